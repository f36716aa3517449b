// The adapter's states against the emulated adapter: found, identified and
// shown (main program on to the unit, bootloader polled), not found, and
// lost on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "device/u_task.h"
#include "emulator/fault_plan.h"
#include "tests/connection/adapter_rig.h"

namespace voltrane {
namespace {

using namespace testing::adapter_rig;

// --- Finding the adapter ---------------------------------------------------

TEST(AdapterStates, AnAdapterInItsMainProgramIsIdentifiedShownAndTheUnitIsPoweredNext) {
  // The letters in requests spell out the identification: v the version, t turbo, 5 the board
  // data, 4 the serial. Both adapters run their main program, so the edition's middle digit is 1,
  // while adapter-rl=no turns its last digit to 0.
  const struct {
    const char* scenario;
    const char* requests;  // turbo only from adapter version 0.4
    const char* version;
    const char* edition;
  } cases[] = {
      {"none,adapter=0.4", "vt54", "Version=0.4X/yellow", "edition:111"},
      {"none,adapter=0.3,adapter-rl=no", "v54", "Version=0.3/white", "edition:110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    Rig r(c.scenario);
    // The run stops with the unit's reset due but not yet run, so the lists compared below end
    // with the serial step.
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Reset));
    EXPECT_EQ(r.Requests(), c.requests);
    EXPECT_EQ(r.States(), (Lines{"Padrix_Not_Connected", "Padrix_GetPCBData", "Padrix_GetSerial"}));
    EXPECT_EQ(r.Notes(), Concat({{"Status=Searching.../white", "Usb:UsbSearch"}, ColumnFound(c.version, c.edition)}));
    EXPECT_EQ(r.Adapter().m_connectionState, 0);
    EXPECT_EQ(r.Adapter().m_pcbDataText, "PADRIX_2019_v1.3");
    EXPECT_TRUE(r.Port().IsOpen());
    EXPECT_EQ(r.Unit().m_handle, r.Port().m_handle) << "the unit is reached through the adapter";
    EXPECT_EQ(r.Context().waitMs, 0) << "state 12 follows at once";
  }
  // The turbo request switches turbo off.
  Rig r("none,adapter=0.4");
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Reset));
  const std::vector<LoggedFrame> log = r.Emulator().Log();
  const auto turbo = std::find_if(log.begin(), log.end(), [](const LoggedFrame& f) { return f.Letter() == 't'; });
  // Has to end the test on failure, because the next check dereferences the iterator.
  ASSERT_NE(turbo, log.end());
  // Byte 3 carries the request's argument, in the same place where WrittenBlocks finds the block
  // index.
  EXPECT_EQ(turbo->bytes[3], 0);
}

// The first two cases fail before a request goes out, the third after it. Its six missing replies
// cover three rounds of two tries, so vv is expected three times and no answer slips through.
TEST(AdapterStates, WithoutAnAnswerTheSearchRepeatsEvery100Ms) {
  const struct {
    const char* name;
    const char* scenario;
    std::function<void(DeviceEmulator&)> arrange;
    const char* requests;  // of one round
    Lines round;
  } cases[] = {
      {"nothing plugged in", "none", [](DeviceEmulator& e) { e.Unplug(); }, "",
       {"Status=Not connected/grey", "Usb:UsbOff"}},
      {"another bridge is open", "none,other-device=open", [](DeviceEmulator&) {}, "",
       {"Status=Searching.../white", "Usb:UsbSearch"}},
      {"the adapter does not answer", "none",
       [](DeviceEmulator& e) { e.InjectFault(Fault(FaultKind::kMissingReply, 'v', 1, 6)); }, "vv",
       {"Status=Not connected/grey", "Usb:UsbSearch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.scenario);
    c.arrange(r.Emulator());
    const std::uint64_t start = r.Clock().NowMs();
    // Three search steps in the trace do not yet include the last pause. The second run goes on
    // until the search is due again, so the elapsed time holds all three pauses.
    r.RunUntil([&] { return r.States().size() == 3; });
    r.RunUntil([&] { return r.Procedure().State() == E_ConnectionProcedure_Padrix_Not_Connected; });
    EXPECT_EQ(r.States(), Lines(3, "Padrix_Not_Connected"));
    EXPECT_EQ(r.Notes(), c.round) << "the same row and picture are shown once, not every round";
    EXPECT_EQ(r.Requests(), std::string(c.requests) + c.requests + c.requests);
    EXPECT_NE(r.Trace().find("\nE_ConnectionProcedure_Init_Wait: 100"), std::string::npos);
    EXPECT_GE(r.Clock().NowMs() - start, 300u) << "three pauses of 100 ms";
    EXPECT_FALSE(r.Port().IsOpen());
  }
  // Plugged in later, the adapter is found at the next round.
  Rig r("none");
  r.Emulator().Unplug();
  r.RunFor(1000);
  r.Emulator().Replug();
  EXPECT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Reset));
}

// Identification runs as for a main program, apart from turbo, but ends in the polling state
// instead of the unit's reset. Edition 100 stands for an adapter present without its main program.
TEST(AdapterStates, AnAdapterThatAnswersOnlyFromItsBootloaderIsPolledEvery250MsWithoutPoweringTheUnit) {
  Rig r("v2,adapter-state=boot");
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Without_Software));
  EXPECT_EQ(r.Requests(), "v54") << "no turbo from the bootloader";
  EXPECT_EQ(r.Notes(), Concat({{"Status=Searching.../white", "Usb:UsbSearch"},
                               ColumnFound("Version=Unknown (bootloader)/orange", "edition:100")}));
  EXPECT_EQ(r.Adapter().m_connectionState, 1);
  EXPECT_NE(r.Trace().find("\nE_ConnectionProcedure_Init_Wait: 250"), std::string::npos);

  r.Emulator().ClearLog();
  r.Sink().Clear();
  r.ClearTrace();
  r.RunFor(1000);
  const Lines states = r.States();
  // About four rounds of 250 ms fit into the second. The exact number is left open, so the
  // expected lists below take their length from the trace.
  EXPECT_GE(states.size(), 3u);
  EXPECT_EQ(states, Lines(states.size(), "Padrix_Without_Software"));
  EXPECT_EQ(r.Requests(), std::string(states.size(), 'v')) << "one version request per round, the unit never powered";
  EXPECT_EQ(r.Notes(), Lines{});
}

// The polling state is set by hand while the emulated adapter runs its main program. The version
// reply then leads straight to the board data, without a new search, since the first step has
// already opened the port.
TEST(AdapterStates, AnAdapterPolledInItsBootloaderThatAnswersFromItsMainProgramIsIdentifiedAgain) {
  Rig r("none");
  r.Step();  // state 3 opened it
  r.Context().Next(E_ConnectionProcedure_Padrix_Without_Software);
  ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Reset));
  EXPECT_EQ(r.States(), (Lines{"Padrix_Not_Connected", "Padrix_Without_Software", "Padrix_GetPCBData",
                               "Padrix_GetSerial"}));
}

// --- Losing the adapter ----------------------------------------------------

TEST(AdapterStates, AFailedAdapterCommandResetsTheColumnAndTheSearchStartsOver) {
  // The missing replies match the tries a request gets: one lost turbo reply is enough, while the
  // board data and the serial get a second try and need two faults in a row. Turbo belongs to the
  // step that reads the board data, so both cases end with the same states.
  const struct {
    const char* name;
    FaultRule fault;
    Lines states;  // up to state 2
  } cases[] = {
      {"turbo lost", Fault(FaultKind::kMissingReply, 't'), {"Padrix_Not_Connected", "Padrix_GetPCBData"}},
      {"board data lost on every try", Fault(FaultKind::kMissingReply, '5', 1, 2),
       {"Padrix_Not_Connected", "Padrix_GetPCBData"}},
      {"serial lost on every try", Fault(FaultKind::kMissingReply, '4', 1, 2),
       {"Padrix_Not_Connected", "Padrix_GetPCBData", "Padrix_GetSerial"}},
      {"unplugged at the serial request", Fault(FaultKind::kUnplug, '4'),
       {"Padrix_Not_Connected", "Padrix_GetPCBData", "Padrix_GetSerial"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r("none");
    r.Emulator().InjectFault(c.fault);
    ASSERT_TRUE(r.RunUntilState(E_ConnectionProcedure_Padrix_Disconnected));
    EXPECT_EQ(r.States(), c.states);
    r.Sink().Clear();
    r.Step();
    EXPECT_EQ(r.Notes(), kColumnLost);
    EXPECT_FALSE(r.Port().IsOpen());
    EXPECT_EQ(r.Adapter().m_connectionState, 2);
    EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Padrix_Not_Connected);
    // The missing replies are used up by now, but an unplugged adapter stays away until it is
    // plugged in again.
    if (c.fault.kind == FaultKind::kUnplug) r.Emulator().Replug();
    EXPECT_TRUE(r.RunUntilState(E_ConnectionProcedure_Device_Reset)) << "found again";
  }
}

// State 2 runs twice here. With a unit held as connected it passes on to the unit's reset, shows
// nothing and leaves the port open. Once the unit's connection state is 1, the same state resets
// the column and closes the port.
TEST(AdapterStates, ALostAdapterGoesThroughTheUnitsResetWhileAUnitIsHeldAsConnected) {
  Rig r("v3,advanced,0.4");
  ASSERT_TRUE(r.AttachUnit());
  r.Sink().Clear();
  r.Context().Next(E_ConnectionProcedure_Padrix_Disconnected);
  r.Step();
  EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Device_Disconnected);
  EXPECT_EQ(r.Notes(), Lines{}) << "the unit's views first";
  EXPECT_TRUE(r.Port().IsOpen());

  r.Unit().m_connectionState = 1;  // as state 9 leaves it
  r.Context().Next(E_ConnectionProcedure_Padrix_Disconnected);
  r.Step();
  EXPECT_EQ(r.Notes(), kColumnLost);
  EXPECT_FALSE(r.Port().IsOpen());
  EXPECT_EQ(r.Procedure().State(), E_ConnectionProcedure_Padrix_Not_Connected);
}

}  // namespace
}  // namespace voltrane
