// The unit found and shown by the connection procedure, on the emulated
// adapter and unit: the probe after power-on, identification of every kind
// of device, the EEPROM read and its repairs, what the status page is told,
// the tasks settled on connection, and the states of a device that waits
// for a firmware update. Runs start where the adapter states leave a found
// adapter and stop when the working state 19 is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "device/d_task.h"
#include "device/u_task.h"
#include "tests/connection/unit_states_bench.h"

namespace voltrane {
namespace {

using namespace voltrane::testing;

// The run stops when state 19 is due but has not yet run, so the expected lists hold what leads to
// it and nothing that state does. Each list is compared for equality, so an extra, missing or
// reordered state, frame or notification fails the test. The emulator's log was emptied once the
// adapter was found, which is why the first frame here is the one that powers the unit.
TEST(UnitStates, AV3AdvancedUnitIsPoweredProbedSwitchedToTurboReadAndShown) {
  Bench b("v3,advanced,0.4");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(b.attached);
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));

  // State 29 is missing between the fifth EEPROM part and the ADC reading because RunTo moves the
  // procedure past it before it can run and be traced.
  EXPECT_EQ(States(h), (Lines{"Device_Reset", "Init_Wait: 80", "Device_Not_Connected", "Device_Enable_Turbo_Mode",
                              "Device_Get_Serial", "Device_Get_PCB_Data", "ZIREL_Get_EEPROM_Part1",
                              "ZIREL_Get_EEPROM_Part2", "ZIREL_Get_EEPROM_Part3", "ZIREL_Get_EEPROM_Part4",
                              "ZIREL_Get_EEPROM_Part5", "ZIREL_Get_ADC", "Device_Connected"}));
  // An "r" frame carries the start address and the number of bytes. Four reads of 0x14 (20) bytes
  // start at 0x00, 0x14, 0x28 and 0x3C and so cover 0x00 to 0x4F without a gap; the fifth takes 7
  // bytes from 0x70 to 0x76. The addresses from 0x50 to 0x6F are not requested.
  EXPECT_EQ(Requests(h), (Lines{"3 01", "V", "2 03", "T 01", "t 01", "G", "P", "r 00 14", "r 14 14", "r 28 14",
                                "r 3C 14", "r 70 07", "A"}));
  // Entry 0 is the power frame "3 01" and entry 1 the first "V". The size is asserted first
  // because both entries are indexed, and a run that sent fewer frames would read past the end of
  // the vector.
  const auto times = RequestTimes(h);
  ASSERT_GE(times.size(), 2u);
  EXPECT_GT(times[1] - times[0], 80u) << "the probe comes after 80 ms of power";

  // The scheme picture is told twice: SchemeV2 comes with the link pictures, and SchemeV3 replaces
  // it once the identity rows are out. The later one is what stays on the page, so the order of
  // the two matters for a V3 unit.
  EXPECT_EQ(Told(h), (Lines{"Status=Searching...(white)",
                            "show:Device:Reconnecting",
                            "stats:0x10",
                            "show:Link:LinkOn",
                            "show:Section:SectionOn",
                            "show:Link2:Link2On",
                            "show:Scheme:SchemeV2",
                            "colour:StatusLabel:yellow",
                            "Status=Connected(white)",
                            "colour:VersionLabel:yellow",
                            "Version=0.4(white)",
                            "colour:AvailableLabel:yellow",
                            "Available=not checked(white)",
                            "colour:SerialLabel:yellow",
                            "Serial=654321(white)",
                            "show:Scheme:SchemeV3",
                            "show:Device:UnitV3",
                            "info:ZIREL/V3/ADVANCED/MAIN_PROGRAM",
                            "button:DeviceCheck:1",
                            "button:DeviceManual:1",
                            "dtc:0x02",
                            "stats:0x01",
                            "settings-view:0xC0",
                            "device:0x80:",
                            "device:0x1:",
                            "settings-view:0x22",
                            "settings-view:0x09",
                            "report:"}));

  // These are the program's own copies of the turbo setting and of the adapter's mode; mode 3 is
  // the one sent as "2 03". The block below asks the emulated devices for the same turbo setting,
  // so the test fails if a copy is changed without the device following, or the reverse.
  const Device& unit = h.Unit();
  EXPECT_EQ(unit.m_connectionState, 0);
  EXPECT_EQ(unit.m_turboMode, 1);
  EXPECT_EQ(h.Adapter().m_turbo, 1);
  EXPECT_EQ(h.Adapter().m_adapterMode, 3);
  h.Emulator().WithDevices([&](AdapterEmulator& adapter, UnitEmulator* emulated) {
    // A fatal assertion leaves just this lambda, not the test, but that is enough to keep the
    // lines below from using a null unit.
    ASSERT_NE(emulated, nullptr);
    EXPECT_EQ(adapter.Turbo(), 1);
    EXPECT_EQ(emulated->TurboMode(), 1);
    // The two loops cover exactly the ranges the five reads fetched: 0x00 to 0x4F here and 0x70 to
    // 0x76 below. The bytes between them were not read, so the program's copy of them is not
    // compared.
    for (std::size_t a = 0; a < 0x50; ++a) EXPECT_EQ(unit.m_eeprom[a], emulated->Eeprom().At(a)) << a;
    for (std::size_t a = 0x70; a < 0x77; ++a) EXPECT_EQ(unit.m_eeprom[a], emulated->Eeprom().At(a)) << a;
  });
}

// Compared with the V3 run there is no turbo state and no fifth EEPROM part, while two states are
// added after the ADC reading. The trigger refit finds nothing to change here and sends no frame,
// so the last three requests all belong to the first program flag.
TEST(UnitStates, AV2NormalUnitWithoutTurboIsReadRefittedAndGetsItsFirstProgramFlag) {
  Bench b("v2,normal,1.8");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(b.attached);
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));

  EXPECT_EQ(States(h), (Lines{"Device_Reset", "Init_Wait: 80", "Device_Not_Connected", "Device_Get_Serial",
                              "Device_Get_PCB_Data", "ZIREL_Get_EEPROM_Part1", "ZIREL_Get_EEPROM_Part2",
                              "ZIREL_Get_EEPROM_Part3", "ZIREL_Get_EEPROM_Part4", "ZIREL_Get_ADC",
                              "ZIREL_Reconfigure_Trigger", "ZIREL_Set_First_Program_Flag", "Device_Connected"}));
  // The flag at 0x1D is read first, as one byte. It does not hold 0xAC yet, so "U 53" goes out and
  // then the write "w 1D AC". The emulated EEPROM is checked at the end to show that the write
  // arrived.
  EXPECT_EQ(Requests(h), (Lines{"3 01", "V", "2 03", "G", "P", "r 00 14", "r 14 14", "r 28 14", "r 3C 14", "A",
                                "r 1D 01", "U 53", "w 1D AC"}));
  // No statistics before 2.0: no correction in state 30, the page unsupported.
  EXPECT_EQ(Told(h), (Lines{"Status=Searching...(white)",
                            "show:Device:Reconnecting",
                            "show:Link:LinkOn",
                            "show:Section:SectionOn",
                            "show:Link2:Link2On",
                            "show:Scheme:SchemeV2",
                            "colour:StatusLabel:yellow",
                            "Status=Connected(white)",
                            "colour:VersionLabel:yellow",
                            "Version=1.8(white)",
                            "colour:AvailableLabel:yellow",
                            "Available=not checked(white)",
                            "colour:SerialLabel:yellow",
                            "Serial=123456(white)",
                            "show:Scheme:SchemeV2",
                            "show:Device:UnitV2",
                            "info:ZIREL/V2/NORMAL/MAIN_PROGRAM",
                            "button:DeviceCheck:1",
                            "button:DeviceManual:1",
                            "dtc:0x01",
                            "stats:0x04",
                            "settings-view:0x04",
                            "device:0x80:",
                            "device:0x1:",
                            "settings-view:0x22",
                            "settings-view:0x09",
                            "report:"}));
  EXPECT_EQ(h.Unit().m_turboMode, 0);
  // 0x4D lies in the fourth part read, which runs from 0x3C to 0x4F, so the mask comes from the
  // copy this run has just filled.
  EXPECT_EQ(h.Unit().m_triggerSensorMask, h.Unit().m_eeprom[0x4D]);
  h.Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) { EXPECT_EQ(unit->Eeprom().At(0x1D), 0xAC); });
}

// Three outcomes are told apart: read and written when the byte is missing, read but left alone
// when it already holds 0xAC, and not even read for version 1.9 or for the basic firmware. The
// next state is the same in each case, so the flag never holds up the connection.
TEST(UnitStates, TheFirstProgramFlagIsWrittenOnlyForV2Normal17And18WhenItIsMissing) {
  struct Case {
    const char* scenario;
    int storedFlag;  // -1: as the emulator keeps it
    Lines after;     // requests after the ADC reading
  } cases[] = {
      {"v2,normal,1.8", -1, {"r 1D 01", "U 53", "w 1D AC"}},
      {"v2,normal,1.7", -1, {"r 1D 01", "U 53", "w 1D AC"}},
      {"v2,normal,1.8", 0xAC, {"r 1D 01"}},
      {"v2,normal,1.9", -1, {}},
      {"v2,basic,1.8", -1, {}},
  };
  for (const Case& c : cases) {
    Bench b(c.scenario);
    ProcedureHarness& h = b.h;
    if (c.storedFlag >= 0) {
      // The byte is placed in the emulated unit before the run starts, so the flag state finds it
      // there. With -1 this is skipped and the emulator's own content decides.
      h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
        unit->Eeprom().Set(0x1D, static_cast<std::uint8_t>(c.storedFlag));
      });
    }
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_ZIREL_Set_First_Program_Flag)) << c.scenario;
    // RunTo stops with the flag state due. Clearing the log here and then running a single step
    // leaves just the frames of that state, without the identification and the EEPROM reads before
    // it.
    h.Emulator().ClearLog();
    h.Step();
    EXPECT_EQ(Requests(h), c.after) << c.scenario << " " << c.storedFlag;
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Connected) << c.scenario;
  }
}

// The writes are the difference between the stored settings and the refitted ones, after a single
// "U 53" for the whole group. In the second case 7 at 0x02 becomes 1 and 5 at 0x0F becomes 0,
// while 0x10 and 0x11 need no write. In the third, mask 0x18 has bits 3 and 4 set, and 0x10 and
// 0x11 receive 3 and 4; 0x02 goes from 1 to 3, and 0x0F already holds a fitting 0. With nothing to
// change, "U 53" is not sent either.
TEST(UnitStates, TheTriggerSettingsAreRefittedToTheSensorsPresentAndOnlyChangedBytesWritten) {
  // The V2 unit reports the trigger positions its sensors see (0x4D): none
  // while the trigger is released, the first two at 40 % of the pull.
  struct Case {
    const char* name;
    int pull;
    std::uint8_t mask;
    std::uint8_t sensitivity;  // 0x02
    std::uint8_t augMode;      // 0x0F
    Lines writes;
  } cases[] = {
      {"no sensor, sound set", 0, 0x00, 1, 0, {}},
      {"no sensor, bytes out of range", 0, 0x00, 7, 5, {"U 53", "w 02 01", "w 0F 00"}},
      {"two sensors", 40, 0x18, 1, 0, {"U 53", "w 02 03", "w 10 03", "w 11 04"}},
  };
  for (const Case& c : cases) {
    Bench b("v2,normal,2.2");
    ProcedureHarness& h = b.h;
    // The pull and the two settings must be in place before the run: the procedure takes its
    // EEPROM copy on the way, and the refit works on that copy. Set later, they would leave the
    // refit with the old values.
    h.Emulator().SetTriggerPull(c.pull);
    h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
      unit->Eeprom().Set(0x02, c.sensitivity);
      unit->Eeprom().Set(0x0F, c.augMode);
    });
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_ZIREL_Reconfigure_Trigger)) << c.name;
    // This checks the precondition of the case: if the mask is not the intended one, the list of
    // writes below says nothing about the refit.
    EXPECT_EQ(h.Unit().m_triggerSensorMask, c.mask) << c.name;
    h.Emulator().ClearLog();
    h.Step();
    EXPECT_EQ(Requests(h), c.writes) << c.name;
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_ZIREL_Set_First_Program_Flag) << c.name;
    h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
      // The program's copy must follow the writes, or later states would work with settings the
      // unit no longer has. The bytes that needed no write are compared as well, so a change made
      // in the copy alone is caught.
      for (std::uint8_t a : {0x02, 0x0F, 0x10, 0x11}) EXPECT_EQ(unit->Eeprom().At(a), h.Unit().m_eeprom[a]) << c.name;
    });
  }
}

// The save task is set before anything is connected and is a task for the unit, so finding this
// other device must drop it and tell the user. No EEPROM or ADC state runs for this device: the
// procedure goes from the PCB data straight to Device_Connected.
TEST(UnitStates, AKorvalineIsShownWithItsOwnPicturesAndCancelsTheUnitsTasks) {
  Bench b("korvaline");
  ProcedureHarness& h = b.h;
  h.Unit().SetTask(D_Task_SaveConfigAll, true);
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));

  EXPECT_EQ(States(h), (Lines{"Device_Reset", "Init_Wait: 80", "Device_Not_Connected", "Device_Get_Serial",
                              "Device_Get_PCB_Data", "Device_Connected"}));
  EXPECT_EQ(Requests(h), (Lines{"3 01", "V", "2 03", "G", "P"}));
  const Lines rows = IdentityRows("1.0", "white", "not checked", "777001");
  // The identity rows are taken one by one because the scheme picture comes between the link
  // pictures (rows 0 to 2) and the status label (row 3). Rows 6 and 10 are the version and the
  // serial number. Unlike for a V3 unit, the info line comes before them.
  EXPECT_TRUE(InOrder(
      Told(h), {"info:KRV/UNKNOWN/NORMAL/MAIN_PROGRAM", rows[0], rows[1], rows[2], "show:Scheme:SchemeKorvaline",
                rows[3], rows[6], rows[10], "show:Device:Korvaline",
                "device:0x80:", "device:0x1:", "button:DeviceCheck:1", "button:DeviceManual:1", "error-box:close",
                "status:Another device has been connected, operation cancelled.", "report:"}));
  EXPECT_EQ(h.Unit().m_taskCount, 0);
  EXPECT_EQ(h.Unit().m_connectionState, 0);
}

TEST(UnitStates, AnUnsupportedDeviceIsShownWithoutVersionsAndPolledUntilAnUpdateStarts) {
  Bench b("unsupported");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Unsupported_Software));
  EXPECT_EQ(Requests(h), (Lines{"3 01", "V", "2 03", "G", "P"}));
  EXPECT_TRUE(InOrder(
      Told(h), Concat(IdentityRows("N/A", "white", "N/A", "000001"),
                      {"show:Device:Unknown", "show:Scheme:SchemeUnitOn", "info:UNSUPPORTED/UNKNOWN/NORMAL/UNKNOWN",
                       "button:DeviceCheck:0", "button:DeviceManual:0", "stats:0x04", "report:"})));
  EXPECT_EQ(h.Unit().m_connectionState, 0);

  h.Emulator().ClearLog();
  h.ClearTrace();
  // With a pause of 200 ms after each probe, 700 ms hold four of them, at about 0, 200, 400 and
  // 600 ms. The loop below checks the gaps themselves, so four probes sent in a burst would not
  // pass.
  h.RunFor(700);
  EXPECT_EQ(Requests(h), (Lines{"V", "V", "V", "V"}));
  const auto times = RequestTimes(h);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 200u);

  // The state records itself for a refused update, whatever was recorded.
  h.Unit().SetTask(D_Task_Update_DownloadStart, true);
  // A wrong state is planted on purpose. If the polling state did not record itself, a refused
  // update would send the procedure to Device_Disconnected and the unit would be dropped.
  h.Context().stateBeforeUpdate = E_ConnectionProcedure_Device_Disconnected;
  // The 700 ms may have ended anywhere in the poll's pause, so the procedure is first brought back
  // to the point where the polling state is due. The task is already set by then, and the single
  // step below is the one that sees it.
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Unsupported_Software));
  h.Emulator().ClearLog();
  h.ClearTrace();
  h.Step();
  EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Init_Wait);
  EXPECT_EQ(h.Context().waitMs, 200) << "the poll's pause still applies";
  EXPECT_EQ(h.Context().stateAfterWait, E_ConnectionProcedure_Device_Update);
  EXPECT_EQ(h.Context().stateBeforeUpdate, E_ConnectionProcedure_Device_Connected_With_Unsupported_Software);
  EXPECT_TRUE(Requests(h).empty());
}

// The first probe leads to a power cycle: the unit is off for 40 ms, then gets 400 ms to start
// before it is probed again and asked "Y". It still answers as a bootloader, so turbo mode, serial
// number and PCB data follow, but no EEPROM or ADC state. The firmware type is reported as NORMAL
// although the scenario says advanced.
TEST(UnitStates, AUnitInItsBootloaderIsShownAndWaitsForAnUpdateWithTheModeAlternating) {
  Bench b("v3,advanced,0.4,boot");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_Without_Software));

  EXPECT_EQ(States(h),
            (Lines{"Device_Reset", "Init_Wait: 80", "Device_Not_Connected", "Init_Wait: 40",
                   "Device_Enable_Power_Supply", "Init_Wait: 400", "Device_Check_Firmware_State",
                   "Device_Enable_Turbo_Mode", "Device_Get_Serial", "Device_Get_PCB_Data", "Device_Connected"}));
  EXPECT_EQ(Requests(h), (Lines{"3 01", "V", "2 03", "3 00", "3 01", "V", "Y", "T 01", "t 01", "G", "P"}));
  const Lines told = Told(h);
  EXPECT_TRUE(InOrder(told, Concat(IdentityRows("Unknown (bootloader)", "orange", "not checked", "654321"),
                                   {"show:Scheme:SchemeV3", "show:Device:UnitV3", "info:ZIREL/V3/NORMAL/BOOTLOADER",
                                    "button:DeviceCheck:1", "button:DeviceManual:1", "stats:0x04", "settings-view:0xC0",
                                    "device:0x80:", "device:0x1:", "report:"})));
  // Both lines do appear for the same unit when its main program runs, so their absence here shows
  // that trouble codes and settings are not put on the page for a bootloader.
  EXPECT_FALSE(Has(told, "dtc:0x02"));
  EXPECT_FALSE(Has(told, "settings-view:0x22"));

  // Idle and "no program" by turns, each sent only when it changes: the
  // first turn's idle mode is already the adapter's.
  h.Emulator().ClearLog();
  h.ClearTrace();
  // The step is made inside the condition because the procedure already stands in the wanted
  // state: a plain check of the state would succeed at once and no turn would be run. Each pass
  // therefore makes one turn, a "V", a mode frame if the mode changes, and a 300 ms pause.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(h.RunUntil([&] {
      h.Step();
      return h.Context().state == E_ConnectionProcedure_Device_Connected_Without_Software;
    }));
  EXPECT_EQ(Requests(h), (Lines{"V", "V", "2 00", "V", "2 03"}));
  EXPECT_EQ(States(h),
            (Lines{"Device_Connected_Without_Software", "Init_Wait: 300", "Device_Connected_Without_Software",
                   "Init_Wait: 300", "Device_Connected_Without_Software", "Init_Wait: 300"}));

  // An update request leaves at once and is refused back to this state.
  h.Unit().SetTask(D_Task_Update_ManualStart, true);
  h.Emulator().ClearLog();
  h.Step();
  EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Update);
  EXPECT_EQ(h.Context().stateBeforeUpdate, E_ConnectionProcedure_Device_Connected_Without_Software);
  EXPECT_TRUE(Requests(h).empty());
}

// The command starts the program while the procedure waits in state 21. The next visit to that
// state notices it and goes directly to the first EEPROM part; serial number and PCB data are
// already known from the bootloader and are not asked for in between.
TEST(UnitStates, AUnitWhoseProgramStartsAfterTheBootloaderIsReadFromState21) {
  Bench b("v3,advanced,0.4,boot");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_Without_Software));
  ASSERT_EQ(h.Unit().ExecuteDeviceCommand(DEV_RUN_NEW_PROGRAM), 0);
  h.ClearTrace();
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));
  EXPECT_EQ(States(h).front(), "Device_Connected_Without_Software");
  EXPECT_EQ(States(h)[1], "ZIREL_Get_EEPROM_Part1");
  EXPECT_EQ(h.Unit().m_firmwareState, D_FirmwareState_MainProgram);
}

// The task is set when Device_Connected is already due, so the one step that follows has to settle
// it. The message differs from the one for another device: the unit may be the right one, but
// without its main program it cannot carry out the task.
TEST(UnitStates, PendingTasksAreCancelledWhenTheUnitRunsOnlyItsBootloader) {
  Bench b("v3,advanced,0.4,boot");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected));
  h.Unit().SetTask(D_Task_ReadConfig, true);
  h.Step();
  EXPECT_EQ(h.Unit().m_taskCount, 0);
  EXPECT_TRUE(InOrder(Told(h), {"error-box:close", "status:All operations cancelled.", "report:"}));
}

// Each round passes Device_Enable_Power_Supply once, so counting that name in the trace counts the
// rounds. The fifth one gives the program up, and the state it moves to is due but not yet traced,
// which is why the trace ends with the power supply. The round counter is back at 0 by then, ready
// for a new count.
TEST(UnitStates, AProgramThatNeverStartsIsFoundAfterFiveRoundsAndPowerCycledUntilAnUpdate) {
  Bench b("v2,normal,2.2,damaged");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Get_Version_After_Program_Failure));
  const Lines states = States(h);
  int probes = 0;
  for (const std::string& s : states) probes += s == "Device_Enable_Power_Supply" ? 1 : 0;
  EXPECT_EQ(probes, 5);
  EXPECT_EQ(states.back(), "Device_Enable_Power_Supply");
  EXPECT_NE(h.Trace().find("\n\n\nWYKRYTO USZKODZENIE PROGRAMU\n\n\n"), std::string::npos);
  EXPECT_EQ(h.Context().bootloaderRounds, 0);

  h.Emulator().ClearLog();
  h.Sink().Clear();
  h.ClearTrace();
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_After_Program_Failure));
  // RunTo returns at once if the wanted state is already due, so a step must leave it first. The
  // run before the loop makes one power cycle and the loop three more, which gives the four pairs
  // of "3 00" and "3 01" in the requests.
  for (int round = 0; round < 3; ++round) {
    h.Step();
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_After_Program_Failure));
  }
  EXPECT_EQ(States(h), (Lines{"Device_Get_Version_After_Program_Failure",
                              "Device_Get_Serial_After_Program_Failure",
                              "Device_Get_PCB_Data_After_Program_Failure",
                              "Device_Pre_Reset_After_Program_Failure",
                              "Init_Wait: 50",
                              "Device_Reset_After_Program_Failure",
                              "Init_Wait: 150",
                              "Device_Connected_After_Program_Failure",
                              "Device_Pre_Reset_After_Program_Failure",
                              "Init_Wait: 50",
                              "Device_Reset_After_Program_Failure",
                              "Init_Wait: 150",
                              "Device_Connected_After_Program_Failure",
                              "Device_Pre_Reset_After_Program_Failure",
                              "Init_Wait: 50",
                              "Device_Reset_After_Program_Failure",
                              "Init_Wait: 150",
                              "Device_Connected_After_Program_Failure",
                              "Device_Pre_Reset_After_Program_Failure",
                              "Init_Wait: 50",
                              "Device_Reset_After_Program_Failure",
                              "Init_Wait: 150"}));
  // The probe right after power-on meets the booting unit and is tried
  // again; the mode alternates idle (already the adapter's) and "no program".
  EXPECT_EQ(Requests(h), (Lines{"V", "V", "G", "P", "3 00", "3 01", "V", "3 00", "3 01", "V", "2 00", "3 00", "3 01",
                                "V", "2 03", "3 00", "3 01"}));
  // The list is complete: for a damaged program no info line, statistics, trouble codes or
  // settings are told, just the identity rows, the two pictures and the buttons.
  EXPECT_EQ(Told(h), Concat(IdentityRows("Unknown (programming failed)", "orange", "not checked", "123456"),
                            {"show:Scheme:SchemeV2", "show:Device:UnitV2", "button:DeviceCheck:1",
                             "button:DeviceManual:1", "report:"}));
  EXPECT_EQ(h.Unit().m_connectionState, 0);
}

// Like the bootloader's waiting state, and unlike the unsupported device's, this state goes to
// Device_Update without a pause. No frame is sent either, so the power cycle is not started again
// under an update that is about to begin.
TEST(UnitStates, State38HandsAnUpdateOverAndGetsItBackWhenRefused) {
  Bench b("v2,normal,2.2,damaged");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_After_Program_Failure));
  // An earlier hand-over (the adapter's, from the probe) must not decide.
  h.Context().stateBeforeUpdate = E_ConnectionProcedure_Device_Not_Connected;
  h.Unit().SetTask(D_Task_Update_DownloadStart, true);
  h.Emulator().ClearLog();
  h.Step();
  EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Update);
  EXPECT_EQ(h.Context().stateBeforeUpdate, E_ConnectionProcedure_Device_Connected_After_Program_Failure);
  EXPECT_TRUE(Requests(h).empty());
}

TEST(UnitStates, AnAnswerAfterThePowerCycleStartsTheBootloaderCountAgain) {
  // The bootloader answers after the cycle too, with the program flag set:
  // a program that should start, so the cycle repeats, never counted as
  // damaged.
  Bench b("v2,normal,2.2,damaged,damaged-ms=1000");
  ProcedureHarness& h = b.h;
  // Seven rounds are more than the five after which a program is given up, so a count that was not
  // reset would show here. In each round the firmware check goes back to Device_Disconnected with
  // the counter at 0.
  for (int round = 0; round < 7; ++round) {
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Check_Firmware_State));
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Disconnected) << round;
    EXPECT_EQ(h.Context().bootloaderRounds, 0) << round;
    EXPECT_TRUE(h.Unit().m_programFlag);
  }
  for (const std::string& s : States(h)) EXPECT_NE(s, "Device_Get_Version_After_Program_Failure");
}

TEST(UnitStates, AWorkingUnitLostAgainAndAgainNeverCountsAsADamagedProgram) {
  // Each loss meets the unit's main program in state 10: no bootloader
  // round. When a loss at last leaves the adapter busy (mode 4), the power
  // cycle holds the unit in its bootloader once, and its program then
  // starts: one round, never a damaged program.
  Bench b("v3,advanced,0.4,sensors=still");
  ProcedureHarness& h = b.h;
  // Eight losses again exceed the limit of five. A loss is played by sending the procedure to
  // Device_Disconnected by hand while the emulated unit keeps running.
  for (int loss = 0; loss < 8; ++loss) {
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software)) << loss;
    EXPECT_EQ(h.Context().bootloaderRounds, 0) << loss;
    h.Context().Next(E_ConnectionProcedure_Device_Disconnected);
  }
  h.Adapter().m_adapterMode = 4;  // state 9 sends it again with nothing pending
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Enable_Power_Supply));
  EXPECT_EQ(h.Context().bootloaderRounds, 1);
  h.ClearTrace();
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));
  for (const std::string& s : States(h)) EXPECT_NE(s, "Device_Get_Version_After_Program_Failure");
  EXPECT_EQ(h.Context().bootloaderRounds, 0);
  EXPECT_EQ(h.Unit().m_firmwareState, D_FirmwareState_MainProgram);
}

// Two checks are independent. A task made for one generation is cancelled on the other even if
// serial number and type match, as in the third case, where the neutral save is cleared along with
// it. Other tasks are compared with the unit they were set for: the emulated V3 has serial 654321,
// so both 111111 and the right serial with type V2 count as another device.
TEST(UnitStates, TheTasksPendingOnConnectionAreKeptOnlyForTheSameUnit) {
  struct Case {
    const char* name;
    const char* scenario;
    std::vector<int> tasks;
    const char* taskSerial;
    int taskType;
    const char* status;  // nullptr: the tasks stay pending
  } cases[] = {
      {"V3-only task on V2",
       "v2,normal,2.2",
       {D_Task_V3_TrigCalibStep1},
       "",
       D_DeviceType_UNKNOWN,
       "Device type does not match. Operations cancelled."},
      {"V3 selector save on V2",
       "v2,normal,2.2",
       {D_Task_V3_SelCalibStepSave, D_Task_SaveConfigAll},
       "",
       D_DeviceType_UNKNOWN,
       "Device type does not match. Operations cancelled."},
      {"V2 optimal on V3 clears the save too",
       "v3,advanced,0.4",
       {D_Task_V2_LoadOptimalSettings, D_Task_SaveConfigAll},
       "654321",
       D_DeviceType_V3,
       "Device type does not match. Operations cancelled."},
      {"another serial",
       "v3,advanced,0.4",
       {D_Task_SaveConfigAll},
       "111111",
       D_DeviceType_V3,
       "Another device has been connected, operation cancelled."},
      {"another generation",
       "v3,advanced,0.4",
       {D_Task_SaveConfigAll},
       "654321",
       D_DeviceType_V2,
       "Another device has been connected, operation cancelled."},
      {"the same unit", "v3,advanced,0.4", {D_Task_SaveConfigAll}, "654321", D_DeviceType_V3, nullptr},
      {"no unit when set", "v2,normal,2.2", {D_Task_ReadConfig}, "", D_DeviceType_UNKNOWN, nullptr},
  };
  for (const Case& c : cases) {
    ProcedureHarness h(c.scenario);
    h.Context().links.texts = &EnglishTexts();
    ASSERT_TRUE(h.AttachUnit()) << c.name;
    for (int task : c.tasks) h.Unit().SetTask(task, true);
    // The identity is written after the tasks are set, so the values of the case are the ones the
    // step compares. The sink is then cleared to leave just what that one step tells.
    h.Unit().m_taskSerialNumber = c.taskSerial;
    h.Unit().m_taskDeviceType = c.taskType;
    h.Sink().Clear();
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Connected_With_Software) << c.name;
    const Lines told = Told(h);
    if (c.status != nullptr) {
      EXPECT_EQ(h.Unit().m_taskCount, 0) << c.name;
      EXPECT_TRUE(InOrder(told, {"error-box:close", std::string("status:") + c.status, "settings-view:0x22",
                                 "settings-view:0x09", "report:"}))
          << c.name;
    } else {
      EXPECT_EQ(h.Unit().m_taskCount, static_cast<int>(c.tasks.size())) << c.name;
      EXPECT_FALSE(Has(told, "error-box:close")) << c.name;
      EXPECT_FALSE(Has(told, "settings-view:0x22")) << c.name << ": the tasks refresh the page themselves";
      EXPECT_EQ(told.back(), "report:") << c.name;
    }
  }
}

// The beta number is padded to two digits, so 5 is shown as "0.4beta05". The notice comes after
// the unit's picture and before the info line.
TEST(UnitStates, ABetaFirmwareIsShownWithItsNumberAndANotice) {
  Bench b("v3,advanced,0.4,beta5");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_With_Software));
  EXPECT_TRUE(InOrder(
      Told(h), {"Version=0.4beta05(white)", "show:Device:UnitV3",
                "status:The connected device has a beta firmware version.", "info:ZIREL/V3/ADVANCED/MAIN_PROGRAM"}));
}

TEST(UnitStates, AnAdapterUpdateRequestedWhileProbingIsHandedToTheAdapterUpdate) {
  // Both ways of asking for an update must leave the probing state in the same way. A new bench
  // for each keeps the first task and the state it led to out of the second run. No probe goes out
  // in that step.
  for (int task : {U_Task_Update_ManualStart, U_Task_Update_DownloadStart}) {
    Bench b("none");
    ProcedureHarness& h = b.h;
    ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Not_Connected));
    h.Adapter().SetTask(task, true);
    h.Emulator().ClearLog();
    h.Step();
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Padrix_Update);
    EXPECT_EQ(h.Context().stateBeforeUpdate, E_ConnectionProcedure_Device_Not_Connected);
    EXPECT_TRUE(Requests(h).empty());
  }
}

TEST(UnitStates, TheUnreachedPowerCycleWithoutSoftwareReturnsToState21) {
  Bench b("v3,advanced,0.4,boot");
  ProcedureHarness& h = b.h;
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_Without_Software));
  h.Emulator().ClearLog();
  h.ClearTrace();
  // The procedure is put into this state by hand. The unit is off for 50 ms and then gets 400 ms
  // to start, against 150 ms in the cycle used after a program failure. State 21 is due at the end
  // but has not run, so neither its name nor its probe is in the lists.
  h.Context().Next(E_ConnectionProcedure_ZIREL_Pre_Reset_Without_Software);
  h.Step();
  ASSERT_TRUE(RunTo(h, E_ConnectionProcedure_Device_Connected_Without_Software));
  EXPECT_EQ(States(h), (Lines{"ZIREL_Pre_Reset_Without_Software", "Init_Wait: 50", "ZIREL_Reset_Without_Software",
                              "Init_Wait: 400"}));
  EXPECT_EQ(Requests(h), (Lines{"3 00", "3 01"}));
}

}  // namespace
}  // namespace voltrane
