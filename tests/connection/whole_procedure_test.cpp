// The whole procedure, every group together, from the adapter search to the
// polled unit and back after a loss: the runs a user's hardware goes
// through, and the guarantee that every task a working unit may hold has a
// step (a flag without one would hold the dispatch with nothing due).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "device/d_firmware_state.h"
#include "device/d_task.h"
#include "tests/connection/procedure_harness.h"

namespace voltrane {
namespace {

using testing::ProcedureHarness;

std::vector<std::string> Distinct(const std::vector<std::string>& states) {
  std::vector<std::string> out;
  for (const std::string& s : states) {
    if (s.rfind("E_ConnectionProcedure_Init_Wait", 0) == 0) continue;
    if (out.empty() || out.back() != s) out.push_back(s);
  }
  return out;
}

std::vector<std::string> Named(std::initializer_list<int> states) {
  std::vector<std::string> out;
  for (int s : states) out.push_back(ConnectionProcedureStateName(s));
  return out;
}

// State 30 reads the sensors once; the working unit's first poll is the
// second reading.
bool Polled(ProcedureHarness& h) {
  int readings = 0;
  for (const LoggedFrame& f : h.Emulator().Log()) {
    if (f.direction == FrameDirection::kToDevice && f.Letter() == 'A') ++readings;
  }
  return readings >= 2;
}

TEST(WholeProcedure, FromTheSearchToThePolledUnit) {
  const struct {
    const char* scenario;
    std::vector<std::string> states;
  } cases[] = {
      {"v3,advanced,0.4",
       Named({3, 4, 5, 12, 10, 17, 15, 16, 24, 25, 26, 27, 28, 29, 30, 18})},
      {"v2,normal,2.2",
       Named({3, 4, 5, 12, 10, 17, 15, 16, 24, 25, 26, 27, 29, 30, 31, 32, 18})},  // 19 writes a line per task only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(h.RunUntil([&] { return Polled(h); })) << h.Trace();
    EXPECT_EQ(Distinct(h.TracedStates()), c.states);
    EXPECT_EQ(h.Adapter().m_connectionState, 0);
    EXPECT_EQ(h.Unit().m_connectionState, 0);
  }
}

TEST(WholeProcedure, AnUnpluggedAdapterIsSearchedForAgainAndFoundWithItsUnit) {
  ProcedureHarness h("v3,advanced,0.4");
  ASSERT_TRUE(h.RunUntil([&] { return Polled(h); }));
  h.Emulator().Unplug(500);  // back after half a second
  h.ClearTrace();
  h.Emulator().ClearLog();
  h.RunFor(100);
  h.Emulator().ClearLog();
  ASSERT_TRUE(h.RunUntil([&] { return Polled(h); }, 20000)) << h.Trace();
  const std::vector<std::string> states = Distinct(h.TracedStates());
  ASSERT_GE(states.size(), 4u);
  // The poll fails, the unit and the adapter are let go, the search begins.
  EXPECT_NE(std::find(states.begin(), states.end(), ConnectionProcedureStateName(9)), states.end());
  EXPECT_NE(std::find(states.begin(), states.end(), ConnectionProcedureStateName(2)), states.end());
  EXPECT_NE(std::find(states.begin(), states.end(), ConnectionProcedureStateName(3)), states.end());
  EXPECT_EQ(h.Unit().m_connectionState, 0);
}

TEST(WholeProcedure, AUnitThatRefusesAStatisticsByteIsNeverPoweredOffForIt) {
  // The unit declines its out-of-range maximum rate of fire (0x34) at
  // connection and again when the user resets that group; it stays the
  // working unit it is, with its firmware, and is not power cycled.
  ProcedureHarness h("v3,advanced,0.4,stats=bad,refuse-write=52,sensors=still");
  ASSERT_TRUE(h.RunUntil([&] { return Polled(h); })) << h.Trace();
  h.Unit().SetTask(D_Task_StatsResetROF, true);
  h.RunFor(30000);

  int powerOffs = 0;
  for (const LoggedFrame& f : h.Emulator().Log()) {
    if (f.direction == FrameDirection::kToDevice && f.Letter() == '3' && f.bytes.size() > 4 && f.bytes[3] == 0) {
      ++powerOffs;
    }
  }
  EXPECT_EQ(powerOffs, 0);
  EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Connected_With_Software);
  EXPECT_EQ(h.Unit().m_firmwareState, D_FirmwareState_MainProgram);
  EXPECT_FALSE(h.Unit().GetTask(D_Task_StatsResetROF));
  const std::vector<std::string> seen = h.Sink().Described();
  for (const char* text : {"status:Statistics out of range could not be reset.",
                           "status:Reset statistics (Rate of fire) has failed."}) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 1) << text;
  }
  const std::vector<std::string> states = Distinct(h.TracedStates());
  for (int lost : {E_ConnectionProcedure_Device_Disconnected, E_ConnectionProcedure_Device_Get_Version_After_Program_Failure}) {
    EXPECT_EQ(std::find(states.begin(), states.end(), ConnectionProcedureStateName(lost)), states.end()) << lost;
  }
}

TEST(WholeProcedure, EveryTaskOfAWorkingUnitHasAStep) {
  // The tasks a working unit's dispatch may hold, but for the update
  // starts, which hand over to state 39.
  for (int task = 0; task < kUnitTaskCount; ++task) {
    if (task == D_Task_Update_ManualStart || task == D_Task_Update_DownloadStart || task == D_Task_Unused35) continue;
    const bool updateChain = (task >= D_Task_Update_ResetStatistics && task <= D_Task_Update_Success) ||
                             task == D_Task_Update_Abort;
    if (updateChain) continue;
    ProcedureHarness h("v3,advanced,0.4");
    ASSERT_TRUE(h.AttachUnit());
    h.Unit().SetTask(task, true);
    h.Context().Next(E_ConnectionProcedure_Device_Connected_With_Software);
    h.ClearTrace();
    h.Step();
    EXPECT_EQ(h.Trace().find("no step for"), std::string::npos) << "task " << task << ": " << h.Trace();
  }
}

}  // namespace
}  // namespace voltrane
