// The procedure's own rules, whatever the states do: a pause goes through
// the two wait states on the steady clock and ends on the first step past
// its deadline; Step() tells the worker how long it may sleep; a state out
// of range changes nothing.
#include <gtest/gtest.h>

#include "connection/procedure_state.h"
#include "device/d_device.h"
#include "device/d_firmware_state.h"
#include "tests/connection/procedure_harness.h"

namespace voltrane {
namespace {

using testing::ProcedureHarness;

TEST(ProcedureCore, APauseRunsThroughTheWaitStatesAndEndsPastItsDeadline) {
  ProcedureHarness h;
  h.Emulator().Unplug();  // state 3 finds no adapter and asks for 100 ms
  ProcedureContext& c = h.Context();
  ASSERT_EQ(h.Procedure().State(), E_ConnectionProcedure_Padrix_Not_Connected);

  EXPECT_EQ(h.Procedure().Step(), 0u) << "the wait starts at once";
  EXPECT_EQ(c.state, E_ConnectionProcedure_Init_Wait);
  EXPECT_EQ(c.stateAfterWait, E_ConnectionProcedure_Padrix_Not_Connected);
  EXPECT_EQ(c.waitMs, 100);

  const std::int64_t start = c.NowMs();
  EXPECT_EQ(h.Procedure().Step(), 101u) << "due on the first millisecond past the deadline";
  EXPECT_EQ(c.state, E_ConnectionProcedure_Wait);
  EXPECT_EQ(c.waitMs, 0);
  EXPECT_EQ(c.waitDeadlineMs, start + 100);
  EXPECT_NE(h.Trace().find("\nE_ConnectionProcedure_Init_Wait: 100"), std::string::npos) << h.Trace();

  h.Clock().Advance(100);  // exactly at the deadline: not yet
  EXPECT_EQ(h.Procedure().Step(), 1u);
  EXPECT_EQ(c.state, E_ConnectionProcedure_Wait);
  h.Clock().Advance(1);
  h.Procedure().Step();
  EXPECT_EQ(c.state, E_ConnectionProcedure_Padrix_Not_Connected);
}

TEST(ProcedureCore, AStateOutOfRangeChangesNothingAndNothingIsDue) {
  ProcedureHarness h;
  for (int state : {40, 99, -1}) {
    h.Context().state = state;
    h.ClearTrace();
    EXPECT_EQ(h.Procedure().Step(), 0xffffffffu) << state;
    EXPECT_EQ(h.Context().state, state);
    EXPECT_EQ(h.Trace(), "") << state;
  }
  // A pause still pending is still turned into the wait.
  h.Context().state = 40;
  h.Context().waitMs = 5;
  h.Procedure().Step();
  EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Init_Wait);
  EXPECT_EQ(h.Context().stateAfterWait, 40);
}

TEST(ProcedureHarness, AttachesAV3AndAV2UnitAsTheStatesWouldLeaveThem) {
  for (const char* scenario : {"v3,advanced,0.4", "v2,normal,2.2"}) {
    ProcedureHarness h(scenario);
    ASSERT_TRUE(h.AttachUnit()) << scenario;
    EXPECT_EQ(h.Unit().m_device, D_Device_ZIREL) << scenario;
    EXPECT_EQ(h.Unit().m_firmwareState, D_FirmwareState_MainProgram) << scenario;
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Connected);
  }
}

TEST(ProcedureCore, EveryStateHasItsTraceName) {
  EXPECT_STREQ(ConnectionProcedureStateName(0), "E_ConnectionProcedure_Init_Wait");
  EXPECT_STREQ(ConnectionProcedureStateName(20), "E_ConnectionProcedure_Device_Connected_With_Unsupported_Software");
  EXPECT_STREQ(ConnectionProcedureStateName(39), "E_ConnectionProcedure_Device_Update");
  EXPECT_STREQ(ConnectionProcedureStateName(40), "");
}

}  // namespace
}  // namespace voltrane
