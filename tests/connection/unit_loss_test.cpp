// The unit lost and searched for again, on the emulated adapter and unit:
// the reset of everything that showed it, the power cycle of the search,
// replies lost once, on every try or coming late, the turbo renegotiated
// after a failed poll, and the rule that a failed unit command loses the
// unit while only a failed adapter command loses the adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "device/d_task.h"
#include "tests/connection/unit_states_bench.h"

namespace voltrane {
namespace {

using namespace voltrane::testing;

TEST(UnitLoss, ALostUnitIsResetEverywhereAndSearchedWithAlternatingPowerCuts) {
  Bench b("v3,advanced,0.4");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));
  // Unplugged: nothing answers the probe any more. State 19 sends a failed
  // poll to state 9.
  FaultRule silent;
  silent.letter = 'V';
  silent.times = 1000;
  h.Emulator().InjectFault(silent);
  h.Emulator().ClearLog();
  h.Sink().Clear();
  h.ClearTrace();
  // The state is set by hand, as a failed poll would; the disconnect work itself runs in the first
  // Step of the loop.
  h.Context().Next(E_ConnectionProcedure_Device_Disconnected);
  // The first pass covers state 9 alone. The second and third each step out of Device_Pre_Reset
  // and go round the search once: power off, wait, power on, wait 80, probe.
  for (int i = 0; i < 3; ++i) {
    h.Step();
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Pre_Reset));
  }
  EXPECT_EQ(States(h), (Lines{"Device_Disconnected", "Device_Pre_Reset", "Init_Wait: 200", "Device_Reset",
                              "Init_Wait: 80", "Device_Not_Connected", "Device_Pre_Reset", "Init_Wait: 40",
                              "Device_Reset", "Init_Wait: 80", "Device_Not_Connected"}));
  // State 9 resends the mode and takes the adapter out of turbo; the probe
  // sends "no unit" once.
  EXPECT_EQ(Requests(h), (Lines{"2 03", "t 00", "3 00", "3 01", "V", "V", "2 02", "3 00", "3 01", "V", "V"}));
  const auto times = RequestTimes(h);
  // The indices point into the request list above: 2 and 3 are power off and on of the first
  // round, 4 its first probe, 7 and 8 power off and on of the second. The upper bound of 80 proves
  // that the second cut really was the short one.
  EXPECT_GT(times[3] - times[2], 200u);
  EXPECT_GT(times[4] - times[3], 80u);
  EXPECT_GT(times[8] - times[7], 40u);
  EXPECT_LT(times[8] - times[7], 80u);
  // The entries up to the device line come from state 9, which resets the buttons, pictures,
  // labels and sensor views. The last four come from the two failed probes, which repeat the
  // status and the empty picture.
  EXPECT_EQ(Told(h), (Lines{"button:DeviceCheck:0",
                            "button:DeviceManual:0",
                            "show:Link:LinkOff",
                            "show:Section:SectionOff",
                            "show:Link2:Link2Off",
                            "show:Scheme:SchemeUnitOff",
                            "colour:StatusLabel:grey",
                            "Status=Not connected(grey)",
                            "colour:VersionLabel:grey",
                            "Version=Unknown(grey)",
                            "colour:AvailableLabel:grey",
                            "Available=not checked(grey)",
                            "colour:SerialLabel:grey",
                            "Serial=Unknown(grey)",
                            "show:Device:None",
                            "info:NONE/UNKNOWN/UNKNOWN/UNKNOWN",
                            "v3-sensors:0x02",
                            "dtc:0x04",
                            "device:0x8:",
                            "Status=Not connected(grey)",
                            "show:Device:None",
                            "Status=Not connected(grey)",
                            "show:Device:None"}));
  EXPECT_EQ(h.Unit().m_connectionState, 1);
  EXPECT_EQ(h.Adapter().m_turbo, 0);

  // Plugged in again: found at the next probe.
  h.Emulator().ClearFaults();
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));
  EXPECT_EQ(h.Unit().m_connectionState, 0);
}

TEST(UnitLoss, AUnitLostWithTasksPendingOpensTheErrorDialogAndTheAdapterShowsTheWaitingTasks) {
  // Both units have a task waiting when they are lost. dialog says whether the loss opens the
  // error dialog, and the v2-sensors message is expected under the same condition. For korvaline
  // no t 00 is expected, so its list is one request shorter.
  struct Case {
    const char* scenario;
    bool dialog;
    Lines requests;
  } cases[] = {
      // Mode 1 from state 9 (and the adapter out of turbo); the probe keeps
      // it while the task waits.
      {"v2,normal,2.2", true, {"2 01", "t 00", "3 00", "3 01", "V", "V"}},
      {"korvaline", false, {"2 01", "3 00", "3 01", "V", "V"}},
  };
  for (const Case& c : cases) {
    Bench b(c.scenario);
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software)) << c.scenario;
    h.Unit().SetTask(D_Task_SaveConfigAll, true);
    FaultRule silent;
    silent.letter = 'V';
    silent.times = 1000;
    h.Emulator().InjectFault(silent);
    h.Emulator().ClearLog();
    h.Sink().Clear();
    h.Context().Next(E_ConnectionProcedure_Device_Disconnected);
    h.Step();
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Not_Connected)) << c.scenario;
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Pre_Reset) << c.scenario;
    const Lines told = Told(h);
    EXPECT_EQ(Has(told, "status:Error during communication with device."), c.dialog) << c.scenario;
    EXPECT_EQ(Has(told, "error-box:open"), c.dialog) << c.scenario;
    EXPECT_EQ(Has(told, "v2-sensors:0x02"), c.dialog) << c.scenario;
    EXPECT_EQ(Requests(h), c.requests) << c.scenario;
    // The loss must not drop the request: the task is still counted, so it can run when the unit
    // is back.
    EXPECT_EQ(h.Unit().m_taskCount, 1) << c.scenario;
  }
}

// A unit command that gets no valid reply: retried by the device layer,
// and when every try fails the unit is lost (state 9) while the adapter's
// port stays open and the adapter answers the next state's commands.
TEST(UnitLoss, AReplyLostOnEveryTryLosesTheUnitButNeverTheAdapter) {
  // tries is both the number of replies lost and the number of requests expected. One less and the
  // last try would get its answer; Device_Enable_Turbo_Mode has a single try, the other states
  // two.
  struct Case {
    const char* scenario;
    int state;
    char letter;
    int tries;
  } cases[] = {
      {"v3,advanced,0.4", E_ConnectionProcedure_Device_Enable_Turbo_Mode, 'T', 1},
      {"v3,advanced,0.4", E_ConnectionProcedure_Device_Get_Serial, 'G', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_Device_Get_PCB_Data, 'P', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_EEPROM_Part1, 'r', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_EEPROM_Part2, 'r', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_EEPROM_Part3, 'r', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_EEPROM_Part4, 'r', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_EEPROM_Part5, 'r', 2},
      {"v3,advanced,0.4", E_ConnectionProcedure_ZIREL_Get_ADC, 'A', 2},
      {"v2,normal,1.8", E_ConnectionProcedure_ZIREL_Set_First_Program_Flag, 'r', 2},
      {"v3,advanced,0.4,boot", E_ConnectionProcedure_Device_Check_Firmware_State, 'V', 2},
      {"v3,advanced,0.4,boot", E_ConnectionProcedure_Device_Check_Firmware_State, 'Y', 2},
      {"v3,advanced,0.4,boot", E_ConnectionProcedure_Device_Connected_Without_Software, 'V', 2},
      {"unsupported", E_ConnectionProcedure_Device_Connected_With_Unsupported_Software, 'V', 2},
      {"v2,normal,2.2,damaged", E_ConnectionProcedure_Device_Get_Version_After_Program_Failure, 'V', 2},
      {"v2,normal,2.2,damaged", E_ConnectionProcedure_Device_Get_Serial_After_Program_Failure, 'G', 2},
      {"v2,normal,2.2,damaged", E_ConnectionProcedure_Device_Get_PCB_Data_After_Program_Failure, 'P', 2},
      {"v2,normal,2.2,damaged", E_ConnectionProcedure_Device_Connected_After_Program_Failure, 'V', 2},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.scenario) + " state " + std::to_string(c.state);
    Bench b(c.scenario);
    ProcedureHarness& h = b.h;
    // The fault goes in after the state is reached, since letters such as V and r are used by
    // earlier states too and would use up the rule there.
    ASSERT_TRUE(RunTo(h, c.state)) << name;
    FaultRule lost;
    lost.letter = c.letter;
    lost.times = c.tries;
    h.Emulator().InjectFault(lost);
    h.Emulator().ClearLog();
    h.Step();
    int sent = 0;
    // A state may send other requests as well, Device_Check_Firmware_State for example uses V and
    // Y, so only those with the letter under test are counted.
    for (const std::string& r : Requests(h)) sent += r[0] == c.letter ? 1 : 0;
    EXPECT_EQ(sent, c.tries) << name;
    EXPECT_EQ(NextState(h), E_ConnectionProcedure_Device_Disconnected) << name;
    EXPECT_TRUE(h.Port().IsOpen()) << name;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Disconnected)) << name;
    // State 9 sends adapter commands. Reaching Device_Pre_Reset and not Padrix_Disconnected shows
    // that the adapter still answered them.
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Pre_Reset) << name;
  }
}

TEST(UnitLoss, ARefusedRepairWriteIsPassedOverALostOneIsAUnitLoss) {
  // A unit that declines the byte answers and keeps its own: powering it
  // again would only meet the same refusal, so the connection goes on.
  struct Case {
    const char* scenario;
    Lines requests;
    int next;
  };
  // 29 is 0x1D, the byte that the repair sets to AC. A refusal is an answer, so the write is sent
  // once and the connection continues; two missing replies use up both tries.
  const Case cases[] = {
      {"v2,normal,1.8,refuse-write=29", {"r 1D 01", "U 53", "w 1D AC"}, E_ConnectionProcedure_Device_Connected},
      {"v2,normal,1.8,fault=missing@w*2", {"r 1D 01", "U 53", "w 1D AC", "w 1D AC"},
       E_ConnectionProcedure_Device_Disconnected},
  };
  for (const Case& c : cases) {
    Bench b(c.scenario);
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_ZIREL_Set_First_Program_Flag)) << c.scenario;
    h.Emulator().ClearLog();
    h.Step();
    EXPECT_EQ(Requests(h), c.requests) << c.scenario;
    EXPECT_EQ(h.Context().state, c.next) << c.scenario;
    EXPECT_TRUE(h.Port().IsOpen()) << c.scenario;
  }
}

TEST(UnitLoss, AReplyLostOnceOrComingLateIsRetriedAndTheRunGoesOn) {
  // G is sent for the serial number, r for the EEPROM and P for the PCB data. Each fault hits one
  // reply, so the retry has to succeed.
  for (const char* fault : {"missing@G", "late@G:200", "late@r#2:400", "drop@P"}) {
    Bench b(std::string("v3,advanced,0.4,fault=") + fault);
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software)) << fault;
    // Reaching the working state is not enough: after a loss the search would find the unit again
    // and arrive there too, so the visited states are checked as well.
    for (const std::string& s : States(h)) EXPECT_NE(s, "Device_Disconnected") << fault;
    EXPECT_EQ(h.Unit().GetSerialNumberText(), "654321") << fault;
    EXPECT_EQ(h.Unit().m_pcbDataText, "2020_11_05_P_3.1") << fault;
    h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
      // The first 0x50 bytes are compared with what the unit holds. A late reply taken as the
      // answer to another read would leave bytes at the wrong address and show up here.
      for (std::size_t a = 0; a < 0x50; ++a) EXPECT_EQ(h.Unit().m_eeprom[a], unit->Eeprom().At(a)) << fault << " " << a;
    });
  }
}

TEST(UnitLoss, AnAdapterThatStopsAnsweringIsLostFromTheNextAdapterCommandOnly) {
  // Each state is entered with a dead adapter. Those that must send an adapter command lose the
  // adapter; Device_Not_Connected sends just the unit's probe and goes back to the power cycle,
  // where the next adapter command fails.
  struct Case {
    int state;
    int next;
  } cases[] = {
      {E_ConnectionProcedure_Device_Pre_Reset, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_Device_Reset, E_ConnectionProcedure_Padrix_Disconnected},
      // The probe's own failure is the unit's; the mode is unchanged and so
      // not sent.
      {E_ConnectionProcedure_Device_Not_Connected, E_ConnectionProcedure_Device_Pre_Reset},
      {E_ConnectionProcedure_Device_Disconnected, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_Device_Enable_Power_Supply, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_ZIREL_Pre_Reset_Without_Software, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_ZIREL_Reset_Without_Software, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_Device_Pre_Reset_After_Program_Failure, E_ConnectionProcedure_Padrix_Disconnected},
      {E_ConnectionProcedure_Device_Reset_After_Program_Failure, E_ConnectionProcedure_Padrix_Disconnected},
  };
  for (const Case& c : cases) {
    Bench b("none");
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Not_Connected));
    h.Step();  // mode 2 is the adapter's own from the start
    h.Emulator().Unplug();
    StepFrom(h, c.state);
    EXPECT_EQ(NextState(h), c.next) << c.state;
  }
}

TEST(UnitLoss, TheTurboIsRenegotiatedAfterAFailedPollInTurbo) {
  // A lost reply is retried, up to seven requests in all: with 2 lost the third gets through, with
  // 7 lost the unit is given up. A refusal is an answer and ends the attempt after one request.
  // The adapter's t 01 follows once the unit has accepted T 01, so the failed cases leave the
  // adapter out of turbo.
  struct Case {
    const char* name;
    const char* scenario;
    int lostTurboReplies;
    Lines requests;
    int next;
  } cases[] = {
      {"at once", "v3,advanced,0.4", 0, {"t 00", "T 01", "t 01"}, E_ConnectionProcedure_Device_Connected_With_Software},
      {"third try",
       "v3,advanced,0.4",
       2,
       {"t 00", "T 01", "T 01", "T 01", "t 01"},
       E_ConnectionProcedure_Device_Connected_With_Software},
      {"never",
       "v3,advanced,0.4",
       7,
       {"t 00", "T 01", "T 01", "T 01", "T 01", "T 01", "T 01", "T 01"},
       E_ConnectionProcedure_Device_Disconnected},
      {"unit refuses turbo",
       "v3,advanced,0.4,turbo=no",
       0,
       {"t 00", "T 01"},
       E_ConnectionProcedure_Device_Disconnected},
  };
  for (const Case& c : cases) {
    Bench b(c.scenario);
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software)) << c.name;
    if (c.lostTurboReplies > 0) {
      FaultRule lost;
      lost.letter = 'T';
      lost.times = c.lostTurboReplies;
      h.Emulator().InjectFault(lost);
    }
    h.Emulator().ClearLog();
    // The count starts from zero so that all seven tries are available, whatever the connection
    // used before.
    h.Unit().m_turboRetries = 0;
    h.Context().Next(E_ConnectionProcedure_Device_Pre_Disconnected);
    h.Step();
    EXPECT_EQ(Requests(h), Lines{"t 00"}) << c.name << ": the first call only takes the adapter out of turbo";
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Pre_Disconnected) << c.name;
    // The state is stepped until it moves on. Ten calls leave room for the seven tries and still
    // end the loop if the state never changes; the check of the state below then fails.
    for (int call = 0; call < 10 && h.Context().state == E_ConnectionProcedure_Device_Pre_Disconnected; ++call) {
      h.Step();
    }
    EXPECT_EQ(Requests(h), c.requests) << c.name;
    EXPECT_EQ(h.Context().state, c.next) << c.name;
    // The count is back at zero after success and failure alike, so the next renegotiation has its
    // full number of tries.
    EXPECT_EQ(h.Unit().m_turboRetries, 0) << c.name;
    if (c.next == E_ConnectionProcedure_Device_Connected_With_Software) {
      // The adapter and the unit keep separate turbo marks, and success sets both.
      EXPECT_EQ(h.Adapter().m_turbo, 1) << c.name;
      EXPECT_EQ(h.Unit().m_turboMode, 1) << c.name;
    }
  }
}

}  // namespace
}  // namespace voltrane
