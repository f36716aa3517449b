/*
 * Checks how the worker turns settings, statistics, abort, refresh and sensors-page messages into
 * notifications, task flags and pending setting values on the Device. A fixture wires the models
 * and registers the handlers, and the tests then put the device into a unit state, post a message
 * and compare what changed. One table covers the answer and task for a unit state and message
 * kind, a second the pending values a request leaves. The remaining tests send several messages in
 * a row, because there the state left by an earlier request matters.
 */
#include "worker/device_requests.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/worker/worker_test_support.h"
#include "worker/settings_values.h"

namespace voltrane {
namespace {

using testing::Apply;
using testing::UnitState;

// clang-format off
const UnitState kNothing      {"nothing",       1, D_Device_NONE,        D_DeviceType_UNKNOWN, D_FirmwareState_Unknown,     D_FirmwareType_Unknown, 0.0};
// Equal to kV2 except for the name and the second column. The two request groups treat it
// differently: ReadConfig raises its task and waits, while a statistics reset is dropped.
const UnitState kIdentifying  {"V2 identifying",1, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  2.3};
const UnitState kV2           {"V2",            0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  2.3};
// New enough to pass the general firmware check that stops 1.5, but too old for
// RegionalLockSwitch, which 2.3 accepts.
const UnitState kV2NoLock     {"V2 1.8",        0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  1.8};
const UnitState kV2Old        {"V2 1.5",        0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  1.5};
const UnitState kV2Boot       {"V2 bootloader", 0, D_Device_ZIREL,       D_DeviceType_V2,      D_FirmwareState_Bootloader,  D_FirmwareType_Normal,  0.0};
const UnitState kV3           {"V3",            0, D_Device_ZIREL,       D_DeviceType_V3,      D_FirmwareState_MainProgram, D_FirmwareType_Normal,  0.4};
// Only the firmware type separates this from kV3. ClearDTC is refused here with the same text that
// an outdated V2 gets.
const UnitState kV3Expert     {"V3 expert",     0, D_Device_ZIREL,       D_DeviceType_V3,      D_FirmwareState_MainProgram, D_FirmwareType_Expert,  0.4};
const UnitState kKrv          {"Korvaline",     0, D_Device_KORVALINE,   D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Unknown, 1.0};
// For a settings request the bootloader state wins over the device, so ReadConfig asks for a
// firmware update. A statistics reset looks at the device first and reports that no ZIREL is
// connected.
const UnitState kKrvBoot      {"Korvaline boot",0, D_Device_KORVALINE,   D_DeviceType_UNKNOWN, D_FirmwareState_Bootloader,  D_FirmwareType_Unknown, 0.0};
const UnitState kUnsupported  {"unsupported",   0, D_Device_UNSUPPORTED, D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Unknown, 0.0};
// clang-format on

SettingsValues NumberedValues(std::int16_t base) {
  // Gives each index its own value, so a value that lands in the wrong slot shows where it came
  // from. With base 100, index 15 holds 115, and finding 115 in pending slot 19 proves that
  // mapping.
  SettingsValues values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(base + i);
  return values;
}

// GoogleTest creates a new fixture object for each test, so the device, sink and loop start fresh
// there, but rows looped over inside one test share them. Inheriting from the harness lets the
// test bodies use its members directly.
class DeviceRequestsTest : public ::testing::Test, protected testing::WorkerHarness {
 protected:
  // The harness base is constructed before this body runs, so the loop and context already exist
  // when the handlers are registered.
  DeviceRequestsTest() {
    notifier.SetModels(&device, &padrix);
    RegisterDeviceRequests(loop, context);
  }

  // ASSERT_TRUE returns only from this helper. If the message does not run, the failure is
  // recorded but the calling test goes on to its next line.
  void Run(WorkerMessage message) { ASSERT_TRUE(PostAndRun(std::move(message))); }
  // Sends the kind with no payload, which is also how the tests produce a save without values and
  // a page message without its flag.
  void Run(std::int32_t kind) { Run(MakeWorkerMessage(kind)); }

  // The qualified name is needed: a plain RaisedTasks would find this member and not the helper.
  std::vector<int> RaisedTasks() const { return testing::RaisedTasks(device); }
};

using Texts = std::vector<std::string>;
using Tasks = std::vector<int>;

// An empty task list is a real expectation: the request must have been refused or dropped, or
// needs no task.
struct RequestCase {
  const UnitState* state;
  std::int32_t kind;
  Texts notifications;
  Tasks tasks;  // raised afterwards
};

// The same sentence travels on two channels. Requests that keep their task follow this error text
// with the opened box; the three that give up follow it with the plain status line instead.
const std::string kErrNotConnected = "error-text:Device is not connected.";
const std::string kNotConnected = "status:Device is not connected.";
const std::string kBoxOpen = "error-box:open";

// Every request kind of the settings, reset, abort and refresh group against
// the unit states that decide its path.
const RequestCase kRequestCases[] = {
    // A connected V2 unit: the error text for a failure, then the task.
    {&kV2, E_WorkerMessage_ReadConfig, {"error-text:Error during reading settings."}, {D_Task_ReadConfig}},
    {&kV2, E_WorkerMessage_SaveConfigAll, {"error-text:Error during saving settings."}, {D_Task_SaveConfigAll}},
    {&kV2, E_WorkerMessage_SaveConfigSensors, {"error-text:Error during saving settings."}, {D_Task_SaveConfigSensors}},
    {&kV2, E_WorkerMessage_RestoreFactorySettings, {"error-text:Error during restoring factory settings."},
     {D_Task_RestoreFactorySettings}},
    {&kV2, E_WorkerMessage_LoadDefaultSettings, {"error-text:Error during loading default settings."},
     {D_Task_LoadDefaultSettings}},
    {&kV2, E_WorkerMessage_V2_LoadOptimalSettings, {"error-text:Error during loading optimal settings."},
     {D_Task_V2_LoadOptimalSettings}},
    {&kV2, E_WorkerMessage_V3_LoadOptimalSettings, {"status:ZIREL V3 is not connected."}, {}},
    {&kV2, E_WorkerMessage_RegionalLockSwitch, {"error-text:Error during changing Regional Lock state."},
     {D_Task_RegionalLockSwitch}},
    {&kV2, E_WorkerMessage_ClearDTC, {"error-text:Error during clearing DTC."}, {D_Task_ClearDTC}},
    {&kV3, E_WorkerMessage_V2_LoadOptimalSettings, {"status:ZIREL V2 is not connected."}, {}},
    {&kV3, E_WorkerMessage_V3_LoadOptimalSettings, {"error-text:Error during loading optimal settings."},
     {D_Task_V3_LoadOptimalSettings}},
    {&kV2NoLock, E_WorkerMessage_RegionalLockSwitch,
     {"status:Regional Lock is not supported by current firmware version number."}, {}},
    // Identified but not yet connected: the task waits, the box stays closed.
    {&kIdentifying, E_WorkerMessage_ReadConfig, {"error-text:Error during reading settings."}, {D_Task_ReadConfig}},
    // Nothing connected: most tasks wait behind the open error box ...
    {&kNothing, E_WorkerMessage_ReadConfig, {kErrNotConnected, kBoxOpen}, {D_Task_ReadConfig}},
    {&kNothing, E_WorkerMessage_SaveConfigAll, {kErrNotConnected, kBoxOpen}, {D_Task_SaveConfigAll}},
    {&kNothing, E_WorkerMessage_RestoreFactorySettings, {kErrNotConnected, kBoxOpen}, {D_Task_RestoreFactorySettings}},
    {&kNothing, E_WorkerMessage_LoadDefaultSettings, {kErrNotConnected, kBoxOpen}, {D_Task_LoadDefaultSettings}},
    {&kNothing, E_WorkerMessage_V2_LoadOptimalSettings, {kErrNotConnected, kBoxOpen}, {D_Task_V2_LoadOptimalSettings}},
    {&kNothing, E_WorkerMessage_ClearDTC, {kErrNotConnected, kBoxOpen}, {D_Task_ClearDTC}},
    // ... and three only say so.
    {&kNothing, E_WorkerMessage_SaveConfigSensors, {kErrNotConnected, kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_V3_LoadOptimalSettings, {kErrNotConnected, kNotConnected}, {}},
    {&kNothing, E_WorkerMessage_RegionalLockSwitch, {kErrNotConnected, kNotConnected}, {}},
    // A Korvaline in its main program counts as no unit.
    {&kKrv, E_WorkerMessage_ReadConfig, {kErrNotConnected, kBoxOpen}, {D_Task_ReadConfig}},
    // The bootloader column, whatever the device.
    {&kV2Boot, E_WorkerMessage_ReadConfig, {"status:Update firmware before reading configuration."}, {}},
    {&kV2Boot, E_WorkerMessage_SaveConfigAll, {"status:Update firmware before saving configuration."}, {}},
    {&kV2Boot, E_WorkerMessage_SaveConfigSensors, {"status:Update firmware before saving configuration."}, {}},
    {&kV2Boot, E_WorkerMessage_RestoreFactorySettings, {"status:Update firmware before restoring factory settings."}, {}},
    {&kV2Boot, E_WorkerMessage_LoadDefaultSettings, {"status:Update firmware before loading default settings."}, {}},
    {&kV2Boot, E_WorkerMessage_V2_LoadOptimalSettings, {"status:Update firmware before loading optimal settings."}, {}},
    {&kV2Boot, E_WorkerMessage_V3_LoadOptimalSettings, {"status:Update firmware before loading optimal settings."}, {}},
    {&kV2Boot, E_WorkerMessage_RegionalLockSwitch, {"status:Update firmware before changing Regional Lock state."}, {}},
    {&kV2Boot, E_WorkerMessage_ClearDTC, {"status:Update firmware before clearing DTC."}, {}},
    {&kKrvBoot, E_WorkerMessage_ReadConfig, {"status:Update firmware before reading configuration."}, {}},
    // Refused before anything else.
    {&kUnsupported, E_WorkerMessage_SaveConfigAll, {"status:Device is not supported."}, {}},
    {&kV2Old, E_WorkerMessage_SaveConfigAll, {"status:Current firmware type is not supported."}, {}},
    {&kV3Expert, E_WorkerMessage_ClearDTC, {"status:Current firmware type is not supported."}, {}},
    // Statistics resets: kind k raises task k + 5.
    {&kV3, E_WorkerMessage_StatsResetROF, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetROF}},
    {&kV3, E_WorkerMessage_StatsResetSD, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetSD}},
    {&kV3, E_WorkerMessage_StatsResetTemp, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetTemp}},
    {&kV3, E_WorkerMessage_StatsResetCurr, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetCurr}},
    {&kV3, E_WorkerMessage_StatsResetVolt, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetVolt}},
    {&kV3, E_WorkerMessage_StatsResetBB1, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetBB1}},
    {&kV3, E_WorkerMessage_StatsResetBB2, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetBB2}},
    {&kV3, E_WorkerMessage_StatsResetTotal, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetTotal}},
    {&kV3, E_WorkerMessage_StatsResetAll, {"error-text:Error during reseting statistics."}, {D_Task_StatsResetAll}},
    {&kNothing, E_WorkerMessage_StatsResetAll, {"error-text:ZIREL is not connected.", kBoxOpen}, {D_Task_StatsResetAll}},
    {&kKrvBoot, E_WorkerMessage_StatsResetBB1, {"error-text:ZIREL is not connected.", kBoxOpen}, {D_Task_StatsResetBB1}},
    {&kV2Boot, E_WorkerMessage_StatsResetROF, {"status:Update firmware before reseting statistics."}, {}},
    {&kIdentifying, E_WorkerMessage_StatsResetROF, {}, {}},  // dropped without a word
    {&kUnsupported, E_WorkerMessage_StatsResetTemp, {"status:Device is not supported."}, {}},
    {&kV2Old, E_WorkerMessage_StatsResetTemp, {"status:Current firmware type is not supported."}, {}},
    // Abort with nothing waiting still says so; refresh needs a connected unit.
    {&kNothing, E_WorkerMessage_AbortOperation, {"status:Last operation aborted."}, {}},
    {&kV2, E_WorkerMessage_RefreshSettingsView, {"settings-view:0x21"}, {}},
    {&kNothing, E_WorkerMessage_RefreshSettingsView, {}, {}},
    {&kIdentifying, E_WorkerMessage_RefreshSettingsView, {}, {}},
    {&kKrv, E_WorkerMessage_RefreshSettingsView, {}, {}},
};

// Unit states are applied to one shared device, so the tasks and the sink are emptied before each
// row. A row passes only if the texts match in order and exactly the listed tasks remain.
TEST_F(DeviceRequestsTest, EveryRequestKindChecksTheUnitThenRaisesItsTask) {
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(std::string(c.state->name) + ", kind " + std::to_string(c.kind));
    device.ClearTasks();
    sink.Clear();
    Apply(device, *c.state);

    // Only the two saves take setting values from the message; the other kinds are posted bare.
    // This table does not look at the values themselves.
    if (c.kind == E_WorkerMessage_SaveConfigAll || c.kind == E_WorkerMessage_SaveConfigSensors) {
      Run(MakeWorkerMessage(c.kind, NumberedValues(1)));
    } else {
      Run(c.kind);
    }

    EXPECT_EQ(sink.Described(), c.notifications);
    EXPECT_EQ(RaisedTasks(), c.tasks);
    // The count is kept beside the flags, so both have to agree: 1 after a ReadConfig that was
    // accepted, 0 after one that was refused.
    EXPECT_EQ(device.m_taskCount, static_cast<int>(c.tasks.size()));
  }
}

// The pending setting values each settings request leaves, in the unit
// model's numbering; -1 is "unchanged".
struct PendingCase {
  // Shown in the failure trace, since several rows share the same unit and kind and differ only in
  // their EEPROM values.
  const char* name;
  const UnitState* state;
  std::int32_t kind;
  // On V3 the four trigger values in slots 15 to 18 are taken only if the lower end is not 0 and
  // upper minus lower is at least 3. 0x0203 and 0x0200 differ by 3 and give 120 to 123; 0x0202 and
  // 0x0200 differ by 2 and give four zeros, as does an upper end below the lower one.
  unsigned triggerUpper;  // EEPROM 0x4C/0x4D
  unsigned triggerLower;  // EEPROM 0x3F/0x4B
  // Both selector points must be nonzero for slots 21 and 22 to take 125 and 126. Points 1 and 1
  // pass, while 0 and 300, or 300 and 0, turn both slots into 0. Slot 20 takes 124 in either case.
  unsigned selectorPoint1;  // Device::GetSetting 21
  unsigned selectorPoint2;  // Device::GetSetting 22
  // What the whole array must hold afterwards, including the slots the request should not fill.
  std::array<std::int16_t, kPendingSettingCount> pending;
};

// Because the array is filled with 77 beforehand, a slot expected to be -1 has to be written by
// the request; leaving it alone is not enough.
constexpr std::int16_t U = -1;

// Request values are 100 + SettingIndex.
// clang-format off
const PendingCase kPendingCases[] = {
    {"save all", &kV2, E_WorkerMessage_SaveConfigAll, 0, 0, 0, 0,
     {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, U, U, U, U, 115, U, U, U}},
    {"save all waiting for a unit", &kNothing, E_WorkerMessage_SaveConfigAll, 0, 0, 0, 0,
     {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, U, U, U, U, 115, U, U, U}},
    {"sensors V2", &kV2, E_WorkerMessage_SaveConfigSensors, 0, 0, 0, 0,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 116, 117, 118, 119, U, U, U, U}},
    {"sensors V3 calibrated", &kV3, E_WorkerMessage_SaveConfigSensors, 0x0120, 0x0110, 300, 700,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 120, 121, 122, 123, U, 124, 125, 126}},
    {"sensors V3 range of exactly 3", &kV3, E_WorkerMessage_SaveConfigSensors, 0x0203, 0x0200, 1, 1,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 120, 121, 122, 123, U, 124, 125, 126}},
    {"sensors V3 range of 2, selector points 0 and 300", &kV3, E_WorkerMessage_SaveConfigSensors, 0x0202, 0x0200, 0, 300,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 0, 0, 0, 0, U, 124, 0, 0}},
    {"sensors V3 lower end 0", &kV3, E_WorkerMessage_SaveConfigSensors, 0x0300, 0, 300, 0,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 0, 0, 0, 0, U, 124, 0, 0}},
    {"sensors V3 range upside down", &kV3, E_WorkerMessage_SaveConfigSensors, 0x0100, 0x0300, 5, 6,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, 0, 0, 0, 0, U, 124, 125, 126}},
    {"sensors with no generation known", &kNothing, E_WorkerMessage_SaveConfigSensors, 0, 0, 0, 0,
     {U, 101, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
    {"defaults", &kV3, E_WorkerMessage_LoadDefaultSettings, 0, 0, 0, 0,
     {0, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 1, 1, 1, 0, U, U, U, U, 0, U, U, U}},
    {"read clears", &kV2, E_WorkerMessage_ReadConfig, 0, 0, 0, 0,
     {U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
    {"refused optimal V2 still clears", &kV3, E_WorkerMessage_V2_LoadOptimalSettings, 0, 0, 0, 0,
     {U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
};
// clang-format on

TEST_F(DeviceRequestsTest, SettingsRequestsFillThePendingValues) {
  // Tasks are not cleared between rows, as only the pending values are compared here.
  for (const PendingCase& c : kPendingCases) {
    SCOPED_TRACE(c.name);
    // 77 appears in no expected row, so a slot the handler skipped stands out.
    device.m_pendingSettings.fill(77);  // left over from an earlier request
    // Clears the bytes of the previous row, so that only the trigger and selector bytes written
    // below are set.
    device.m_eeprom.fill(0);
    Apply(device, *c.state);
    // The high byte goes first: 0x0120 is stored as 0x01 here and 0x20 in the next byte.
    device.m_eeprom[0x4C] = static_cast<std::uint8_t>(c.triggerUpper >> 8);
    device.m_eeprom[0x4D] = static_cast<std::uint8_t>(c.triggerUpper);
    // The two halves of the lower end are not neighbours: the high byte is at 0x3F and the low
    // byte at 0x4B.
    device.m_eeprom[0x3F] = static_cast<std::uint8_t>(c.triggerLower >> 8);
    device.m_eeprom[0x4B] = static_cast<std::uint8_t>(c.triggerLower);
    // Point 1: low 6 bits of byte 65 and byte 66 (byte 65's top bits are the selector mode).
    device.m_eeprom[65] = static_cast<std::uint8_t>(0x40 | (c.selectorPoint1 >> 8));
    // For point 300, or 0x012C, byte 65 becomes 0x41 and this one 0x2C. With point 0, byte 65 is
    // still 0x40, so a reader that kept the mode bits would take the point for nonzero and miss
    // the expected zeros.
    device.m_eeprom[66] = static_cast<std::uint8_t>(c.selectorPoint1);
    device.m_eeprom[67] = static_cast<std::uint8_t>(c.selectorPoint2 >> 8);
    device.m_eeprom[68] = static_cast<std::uint8_t>(c.selectorPoint2);

    // Kinds that take no values get them as well, which shows that ReadConfig and
    // LoadDefaultSettings do not copy the payload.
    Run(MakeWorkerMessage(c.kind, NumberedValues(100)));

    EXPECT_EQ(device.m_pendingSettings, c.pending);
  }
}

// The bootloader check has to come before the pending values are touched, or the second save would
// replace 100 with 200 in slot 0. Other refusals differ: V2 optimal settings on a V3 unit are
// refused after the values have been cleared.
TEST_F(DeviceRequestsTest, BootloaderRefusalLeavesThePendingValuesOfTheWaitingSave) {
  Run(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, NumberedValues(100)));
  // A copy, not a reference; otherwise the final comparison would compare the array with itself.
  const auto waiting = device.m_pendingSettings;
  Apply(device, kV2Boot);
  Run(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, NumberedValues(200)));
  EXPECT_EQ(device.m_pendingSettings, waiting);
}

// There is one set of pending values for all settings requests, not one for each waiting task, so
// a later request replaces what an earlier one stored.
TEST_F(DeviceRequestsTest, TheLastSettingsRequestOwnsThePendingValues) {
  Run(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, NumberedValues(100)));
  Run(MakeWorkerMessage(E_WorkerMessage_SaveConfigAll, NumberedValues(200)));
  EXPECT_EQ(device.m_pendingSettings[0], 200);
  // Slot 19 takes request index 15, hence 200 + 15.
  EXPECT_EQ(device.m_pendingSettings[19], 215);

  Run(E_WorkerMessage_ReadConfig);
  // The save stays raised although its values are gone, and the read is listed first although it
  // came last, so the list does not follow the order of the requests. The extra parentheses keep
  // the comma in the braces from splitting the macro's arguments.
  EXPECT_EQ(RaisedTasks(), (Tasks{D_Task_ReadConfig, D_Task_SaveConfigAll}));
  for (std::int16_t v : device.m_pendingSettings) EXPECT_EQ(v, -1);
}

// With no payload, each slot must become -1 instead of keeping the old 5 or receiving a made-up 0.
TEST_F(DeviceRequestsTest, SaveWithoutItsValuesChangesNoSetting) {
  Apply(device, kV3);
  device.m_eeprom[0x4C] = 0x01;  // a usable trigger range: nothing forces a 0
  // Completes an upper end of 0x0120 against a lower end of 0x0110, a range of 16 where 3 is
  // enough.
  device.m_eeprom[0x4D] = 0x20;
  device.m_eeprom[0x3F] = 0x01;
  device.m_eeprom[0x4B] = 0x10;
  // One nonzero low byte makes each selector point nonzero whatever its high byte holds, so slots
  // 21 and 22 are not forced to 0 either.
  device.m_eeprom[66] = 1;
  device.m_eeprom[68] = 1;
  for (std::int32_t kind : {E_WorkerMessage_SaveConfigAll, E_WorkerMessage_SaveConfigSensors}) {
    // Refilled for each kind, since the first save leaves -1 everywhere and would hide a second
    // one that wrote nothing.
    device.m_pendingSettings.fill(5);
    Run(kind);
    for (std::int16_t v : device.m_pendingSettings) EXPECT_EQ(v, -1) << kind;
  }
}

// Abort works on the unit's tasks as a whole, across the settings and statistics groups, while the
// adapter keeps its own separate flags.
TEST_F(DeviceRequestsTest, AbortClearsEveryWaitingUnitTaskButNoAdapterTask) {
  Run(E_WorkerMessage_ReadConfig);
  Run(E_WorkerMessage_StatsResetAll);
  // Set directly on the model, with no request involved, to have something abort must leave alone.
  padrix.m_tasks[3] = true;
  // Stops the test if nothing is waiting, because the checks after the abort would then pass
  // without proving anything.
  ASSERT_EQ(RaisedTasks(), (Tasks{D_Task_ReadConfig, D_Task_StatsResetAll}));
  // Drops the notifications of the two requests above, so the abort's answer is the only one
  // compared.
  sink.Clear();

  Run(E_WorkerMessage_AbortOperation);

  EXPECT_EQ(sink.Described(), (Texts{"status:Last operation aborted."}));
  EXPECT_TRUE(RaisedTasks().empty());
  EXPECT_EQ(device.m_taskCount, 0);
  EXPECT_TRUE(padrix.m_tasks[3]);
}

// Raising a task records the serial number and type of the unit it was meant for, next to the task
// itself.
TEST_F(DeviceRequestsTest, RaisedTaskRemembersTheConnectedUnit) {
  Apply(device, kV3);
  device.m_serialNumber = "A12345";
  Run(E_WorkerMessage_ClearDTC);
  EXPECT_EQ(device.m_taskSerialNumber, "A12345");
  EXPECT_EQ(device.m_taskDeviceType, D_DeviceType_V3);

  // A request that waits for a unit forgets the identity it had recorded.
  Apply(device, kNothing);
  // ReadConfig is one of the requests that keep their task with nothing connected, so the recorded
  // serial number changes even though a task is raised.
  Run(E_WorkerMessage_ReadConfig);
  EXPECT_EQ(device.m_taskSerialNumber, "");
}

// The request table only compares the flags in the notification's text; here the event data is
// opened to check a setting value too.
TEST_F(DeviceRequestsTest, RefreshSendsTheSnapshotOfTheUnit) {
  Apply(device, kV2);
  device.m_eeprom[5] = 4;  // fire selector mode
  Run(E_WorkerMessage_RefreshSettingsView);
  const auto* view = sink.Only<SettingsViewEventData>(NotificationType::EVT_WK_SETTINGS_VIEW);
  // Must stop the test on null, as the next lines read through the pointer.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->flags, 0x21);
  // The 4 written to EEPROM byte 5 has to come out under this setting's index.
  EXPECT_EQ(view->values[D_Setting_FireSelectorMode], 4);
}

// The page flag only changes the pace: it sends no notification and raises no task, which the last
// two checks confirm for all the messages together.
TEST_F(DeviceRequestsTest, TheSensorsPageRequestSetsThePollPaceAndNothingElse) {
  EXPECT_TRUE(device.m_sensorsPageShown) << "fast before any request";
  Run(MakeWorkerMessage(E_WorkerMessage_SensorsPageShown, false));
  EXPECT_FALSE(device.m_sensorsPageShown);
  Run(MakeWorkerMessage(E_WorkerMessage_SensorsPageShown, true));
  EXPECT_TRUE(device.m_sensorsPageShown);
  // Set to false first, so that the message without a flag must switch it back; a leftover true
  // would prove nothing.
  Run(MakeWorkerMessage(E_WorkerMessage_SensorsPageShown, false));
  Run(E_WorkerMessage_SensorsPageShown);
  EXPECT_TRUE(device.m_sensorsPageShown) << "without its flag: the fast pace";
  EXPECT_TRUE(sink.Described().empty());
  EXPECT_TRUE(RaisedTasks().empty());
}

}  // namespace
}  // namespace voltrane
