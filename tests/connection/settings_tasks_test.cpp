// The settings tasks of a working unit, V3 and V2, each in its one pass:
// the commands on the line (adapter mode, configuration mode, writes at
// their addresses, reads), the notifications in their order, and what a
// refusal, a lost reply or a lost unit makes of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "connection/task_names.h"
#include "device/d_task.h"
#include "tests/connection/unit_task_fixture.h"
#include "worker/settings_values.h"

namespace voltrane {
namespace {

using testing::WorkingUnitHarness;
using Strings = std::vector<std::string>;
using Bytes = std::vector<std::pair<int, int>>;  // {index or address, value}

// A completed or refused task leaves the procedure in this state. A lost unit moves it to
// Device_Disconnected and a lost adapter to Padrix_Disconnected, so comparing with this value
// tells a failure the task reported itself from a broken connection.
constexpr int kWorking = E_ConnectionProcedure_Device_Connected_With_Software;
// The two generations differ on the line: where a task needs configuration mode, the V3 rows
// expect "I 73" and the V2 rows "U 53".
constexpr const char* kV3 = "v3,advanced,0.4";
constexpr const char* kV2 = "v2,normal,2.2";
// The unit still answers here, but with a refusal, so the configuration command appears once in
// the request lists. An unplugged unit gives no answer, and the same command then appears three
// times.
constexpr const char* kV3NoConfig = "v3,advanced,0.4,refuse-config";
constexpr const char* kV2NoConfig = "v2,normal,2.2,refuse-config";

// The pending values of the default-settings request.
const Bytes kDefaults = {{4, 1}, {6, 5}, {11, 1}, {12, 1}, {13, 1}, {0, 0},  {1, 0},  {2, 0},
                         {3, 0}, {5, 0}, {7, 0},  {8, 0},  {9, 0},  {10, 0}, {14, 0}, {19, 0}};
// The writes they make on a V3 unit with factory settings, in the task's frame.
const Strings kDefaultsOnTheLine = {"2 04",    "I 73",    "w 03 00", "w 04 00", "w 0b 01",
                                    "w 06 00", "w 0a 00", "w 0e 01", "2 03"};
// The V3 trigger calibration 100..400 in the image.
const Bytes kCalibration100To400 = {{0x3F, 0}, {0x4B, 100}, {0x4C, 0x01}, {0x4D, 0x90}};

// One table row: the starting point, the task, and the exact traffic and notifications expected.
// Both lists are compared whole and in order, and a repeated try counts as its own entry, so a
// retry that appears or disappears fails the row. A null fault injects nothing.
struct TaskCase {
  const char* name;
  const char* scenario;
  int task;
  Bytes pending;  // Device::GetSetting numbering; all others unchanged
  Bytes image;    // model image bytes set before the task
  const char* fault;
  Strings requests;
  Strings seen;
};

// The first number of a pair is a setting's index, not its address in the unit: on V3, {0, 2} ends
// up on the line as "w 05 02". Clearing first leaves every setting not named here unchanged, so an
// empty list makes a save that writes nothing.
void SetPending(Device& unit, const Bytes& pending) {
  unit.ClearPendingSettings();
  for (const auto& [index, value] : pending) {
    unit.m_pendingSettings[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(value);
  }
}

// Here the first number is an address, and only the program's copy of the unit's memory changes;
// the emulated unit keeps its own bytes. A task that decides from the copy sees the prepared value
// until it reads that address again. The V2 factory restore shows this: its "r 3c 14" covers 0x3C
// to 0x4F and so replaces the prepared byte 0x4D, yet its trigger writes still follow the value
// from before the restore.
void SetImage(Device& unit, const Bytes& image) {
  for (const auto& [address, value] : image) {
    unit.m_eeprom[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
  }
}

// Runs `c.task` once on a fresh working unit (pulled out first when
// `unplugged`) and checks the line and the notifications; returns the
// harness for further checks.
std::unique_ptr<WorkingUnitHarness> RunCase(const TaskCase& c, bool unplugged = false) {
  // Each row gets a harness of its own, so no pending value, fault or log entry carries over from
  // one row to the next.
  auto h = std::make_unique<WorkingUnitHarness>(c.scenario);
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function that
  // returns void.
  EXPECT_TRUE(h->Attached()) << c.name;
  SetPending(h->Unit(), c.pending);
  SetImage(h->Unit(), c.image);
  // Faults go in after the unit is attached, so they strike the task's own commands. In the tables
  // a fault names the command letter, "#2" starts it at the second such command, and "*2" makes it
  // last for two tries. "missing@2#2*2" thus lets "2 04" pass and loses both tries of "2 03".
  if (c.fault != nullptr) h->Inject(c.fault);
  // The unit goes away only after the settings and the image are prepared, so the task starts as
  // if the unit were still there and finds out from its first unanswered command.
  if (unplugged) h->UnplugUnit();
  h->RunTask(c.task);
  // The whole list is compared, so a command sent too often, too early or not at all fails here
  // even when the final bytes would be right.
  EXPECT_EQ(h->Requests(), c.requests) << c.name;
  EXPECT_EQ(h->Seen(), c.seen) << c.name;
  return h;
}

// clang-format off
const TaskCase kCompletedTasks[] = {
    {"V3 read", kV3, D_Task_ReadConfig, {}, {}, nullptr,
     {"2 04", "r 00 13", "r 3d 09", "2 03"},
     {"status:Reading...", "settings-view:0x23", "error-box:close", "status:Settings read successfully."}},
    {"V2 read", kV2, D_Task_ReadConfig, {}, {}, nullptr,
     {"2 04", "r 00 13", "r 3d 09", "2 03"},
     {"status:Reading...", "settings-view:0x23", "error-box:close", "status:Settings read successfully."}},
    {"V3 save", kV3, D_Task_SaveConfigAll, {{0, 2}}, {}, nullptr,
     {"2 04", "I 73", "w 05 02", "2 03"},
     {"status:Saving...", "settings-view:0x23", "error-box:close", "status:Settings saved successfully."}},
    {"V3 save of nothing", kV3, D_Task_SaveConfigAll, {}, {}, nullptr,
     {"2 04", "I 73", "2 03"},
     {"status:Saving...", "settings-view:0x23", "error-box:close", "status:Settings saved successfully."}},
    {"V2 save of a manual active brake", kV2, D_Task_SaveConfigAll, {{19, 3}}, {}, nullptr,
     {"2 04", "U 53", "w 3d 28", "2 03"},
     {"status:Saving...", "settings-view:0x23", "error-box:close",
      "status:Settings saved. Warning! Manual AB setting may result in improper cycle detection."}},
    {"V3 sensor save", kV3, D_Task_SaveConfigSensors, {{15, 0x0150}}, {}, nullptr,
     {"2 04", "I 73", "w 4f 50", "2 03", "A"},
     {"status:Saving...", "settings-view:0x22", "error-box:close", "status:Settings saved successfully."}},
    {"V2 sensor save", kV2, D_Task_SaveConfigSensors, {{15, 3}}, {}, nullptr,
     {"2 04", "U 53", "w 02 03", "2 03", "A"},
     {"status:Saving...", "settings-view:0x22", "error-box:close", "status:Settings saved successfully."}},
    {"V3 defaults", kV3, D_Task_LoadDefaultSettings, kDefaults, {}, nullptr,
     kDefaultsOnTheLine,
     {"settings-view:0x21", "error-box:close", "status:Default settings loaded successfully."}},
    {"V3 factory restore", kV3, D_Task_RestoreFactorySettings, {}, {}, nullptr,
     {"2 04", "I 73", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "w 70 00", "w 71 00", "w 72 00", "2 03"},
     {"status:Restoring...", "settings-view:0xE3", "dtc-view:0x02", "statistics-view:0x01", "error-box:close",
      "status:Factory settings restored successfully."}},
    {"V3 factory restore before 0.3", "v3,advanced,0.2", D_Task_RestoreFactorySettings, {}, {}, nullptr,
     {"2 04", "I 73", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "2 03"},
     {"status:Restoring...", "settings-view:0xE3", "dtc-view:0x02", "statistics-view:0x01", "error-box:close",
      "status:Factory settings restored successfully."}},
    // The trigger sensors flagged before the restore (position 1) move the
    // factory trigger bytes.
    {"V2 factory restore", kV2, D_Task_RestoreFactorySettings, {}, {{0x4D, 0x08}}, nullptr,
     {"2 04", "U 53", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "w 02 03", "w 10 03", "w 11 04", "2 03"},
     {"status:Restoring...", "settings-view:0x27", "dtc-view:0x01", "statistics-view:0x01", "error-box:close",
      "status:Factory settings restored successfully."}},
    {"V2 optimal", kV2, D_Task_V2_LoadOptimalSettings, {}, {{0x4D, 0x08}}, nullptr,
     {"2 04", "U 53", "w 02 03", "w 10 03", "w 11 04", "2 03"},
     {"settings-view:0x06", "error-box:close", "status:Optimal settings loaded successfully."}},
    {"V2 optimal already in place", kV2, D_Task_V2_LoadOptimalSettings, {}, {}, nullptr,
     {"2 04", "2 03"},
     {"settings-view:0x06", "error-box:close", "status:Optimal settings loaded successfully."}},
    // 100..400: sensitivities 146 (0x92) and 246 (0xF6), trigger mode 0.
    {"V3 optimal", kV3, D_Task_V3_LoadOptimalSettings, {}, kCalibration100To400, nullptr,
     {"2 04", "I 73", "w 4e 00", "w 4f 92", "w 02 00", "w 0f 92", "w 11 f6", "2 03"},
     {"settings-view:0x22", "status:Optimal settings loaded successfully.", "error-box:close"}},
    // Selector mode 2: trigger mode 1, which byte 2 already holds.
    {"V3 optimal, selector mode 2", kV3, D_Task_V3_LoadOptimalSettings, {},
     {{0x3F, 0}, {0x4B, 100}, {0x4C, 0x01}, {0x4D, 0x90}, {0x41, 0x81}}, nullptr,
     {"2 04", "I 73", "w 4e 00", "w 4f 92", "w 0f 92", "w 11 f6", "2 03"},
     {"settings-view:0x22", "status:Optimal settings loaded successfully.", "error-box:close"}},
    {"V3 optimal, no calibration", kV3, D_Task_V3_LoadOptimalSettings, {},
     {{0x3F, 0}, {0x4B, 0}, {0x4C, 0}, {0x4D, 0}}, nullptr,
     {"2 04", "I 73", "w 4e 00", "w 4f 00", "w 02 00", "w 0f 00", "w 11 00", "2 03"},
     {"settings-view:0x22", "status:Optimal settings loaded successfully.", "error-box:close"}},
    // Switching on holds the fire selector and the 30-rounds limit at 1;
    // the unit keeps the lock byte in both directions.
    {"V3 Regional Lock on", kV3, D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "I 73", "w 0b 01", "w 05 01", "w 40 01", "6 01", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Regional Lock state changed successfully."}},
    {"V3 Regional Lock off", kV3, D_Task_RegionalLockSwitch, {}, {{0x40, 1}}, nullptr,
     {"2 04", "I 73", "w 40 00", "6 00", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Regional Lock state changed successfully."}},
    {"V2 Regional Lock on", kV2, D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "U 53", "w 0b 01", "w 05 01", "w 40 01", "6 01", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Regional Lock state changed successfully."}},
    {"V3 trouble codes", kV3, D_Task_ClearDTC, {}, {}, nullptr,
     {"2 04", "I 73", "C", "2 03"},
     {"dtc-view:0x02", "error-box:close", "status:DTC cleared successfully."}},
    {"V2 trouble codes", kV2, D_Task_ClearDTC, {}, {}, nullptr,
     {"2 04", "U 53", "C", "2 03"},
     {"dtc-view:0x01", "error-box:close", "status:DTC cleared successfully."}},
};
// clang-format on

TEST(SettingsTasks, EachTaskCompletesInOnePassWithItsCommandsViewsAndText) {
  // Beyond the traffic that RunCase compares, these checks cover what a finished task leaves
  // behind: the state, the task flag and count, the trace line, and the bytes on both sides.
  for (const TaskCase& c : kCompletedTasks) {
    const auto h = RunCase(c);
    EXPECT_EQ(h->Context().state, kWorking) << c.name;
    // A task flag that stayed set would make the procedure run the task again on a later step, as
    // the tests with a lost unit rely on.
    EXPECT_FALSE(h->Unit().GetTask(c.task)) << c.name;
    EXPECT_EQ(h->Unit().m_taskCount, 0) << c.name;
    // The Regional Lock switch is traced with its prefix twice, so its expected text is spelled
    // out here instead of coming from UnitTaskName.
    const std::string traced =
        c.task == D_Task_RegionalLockSwitch ? "D_Task_D_Task_RegionalLockSwitch" : UnitTaskName(c.task);
    // The newlines on both sides make this match a whole trace line, so a longer task name that
    // merely begins the same way does not pass.
    EXPECT_NE(h->Trace().find("\nE_ConnectionProcedure_Device_Connected_With_Software: " + traced + "\n"),
              std::string::npos)
        << c.name << h->Trace();
    // What was acknowledged is in the unit and in the image alike.
    for (const std::string& request : h->Requests()) {
      // Only writes can be checked against memory; mode changes, reads and the single-letter
      // commands are skipped.
      if (request[0] != 'w') continue;
      // An entry has fixed columns, address at 2 and value at 5, both in hex: "w 4f 92" gives
      // address 0x4F and value 0x92, which is 146. A change to the entry format has to be followed
      // here.
      const int address = std::stoi(request.substr(2, 2), nullptr, 16);
      const int value = std::stoi(request.substr(5, 2), nullptr, 16);
      // This looks at memory after the task has ended, so it holds for rows that write each
      // address once, as those in this table do. A row that wrote one address twice would fail on
      // its first entry.
      EXPECT_EQ(h->UnitByte(address), value) << c.name << " " << request;
      EXPECT_EQ(h->Unit().m_eeprom[static_cast<std::size_t>(address)], value) << c.name << " " << request;
    }
  }
}

// Four independent parts, each with its own harness: a read, the V3 optimal settings, the Regional
// Lock switch and the clearing of trouble codes.
TEST(SettingsTasks, TheTasksLeaveTheModelsAsTheUnitNowHasThem) {
  // A read after a change behind the model's back.
  WorkingUnitHarness read(kV3);
  // The byte is changed inside the emulated unit, so the program's copy is out of date until the
  // read. Address 5 lies in the first block the task asks for, "r 00 13", which covers 0x00 to
  // 0x12.
  read.Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) { unit->Eeprom().Set(5, 3); });
  read.RunTask(D_Task_ReadConfig);
  const auto* view = read.Sink().Only<SettingsViewEventData>(NotificationType::EVT_WK_SETTINGS_VIEW);
  ASSERT_NE(view, nullptr);
  // A view filled from the copy before the read would still show the old selector mode instead of
  // 3.
  EXPECT_EQ(view->values[D_Setting_FireSelectorMode], 3) << "the view shows what was read";

  WorkingUnitHarness v3(kV3);
  // The upper calibration value takes two bytes: 400 is 0x0190, stored as 0x01 at 0x4C and 0x90 at
  // 0x4D. The lower one, 100, fits in the byte at 0x4B.
  SetImage(v3.Unit(), kCalibration100To400);
  v3.RunTask(D_Task_V3_LoadOptimalSettings);
  // Setting 15 is spread over two bytes, high one first: 146 is 0x0092, matching the writes "w 4e
  // 00" and "w 4f 92". The V3 sensor save of 0x0150 sends only "w 4f 50", because a byte that
  // already holds its value is not written.
  EXPECT_EQ(v3.Unit().GetSetting(15), 146);
  EXPECT_EQ(v3.Unit().GetSetting(17), 146);
  // 246 is 0xF6, the value the table expects in "w 11 f6".
  EXPECT_EQ(v3.Unit().GetSetting(18), 246);
  EXPECT_EQ(v3.Unit().GetSetting(16), 0);

  WorkingUnitHarness lock(kV3);
  lock.RunTask(D_Task_RegionalLockSwitch);
  // The lock is kept in several places, and the checks go through them in turn: the program's
  // copy, the accessor built on it, the adapter's own state and the device information sent out.
  EXPECT_EQ(lock.Unit().m_eeprom[0x40], 1);
  EXPECT_TRUE(lock.Unit().IsRegionalLockOn());
  // Starting at -1, which is neither on nor off, keeps the check below from passing unless the
  // adapter's state was really fetched.
  int adapterLock = -1;
  lock.Emulator().WithDevices([&](AdapterEmulator& adapter, UnitEmulator*) { adapterLock = adapter.RegionalLock(); });
  // The adapter learns of the lock through its own command, "6 01", sent after the unit has taken
  // "w 40 01". A unit that took the byte does not by itself prove that the adapter was told.
  EXPECT_EQ(adapterLock, 1);
  const auto* info = lock.Sink().Only<DeviceInfoEventData>(NotificationType::EVT_WK_DEVICE_INFO);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->regionalLockState);

  WorkingUnitHarness dtc(kV3);
  // Index 71 is 0x47, inside the range checked below. Without a stored code before the task, the
  // loop could pass although nothing had been cleared.
  ASSERT_NE(dtc.Unit().m_eeprom[71], 0x40) << "the unit stores a code";
  dtc.RunTask(D_Task_ClearDTC);
  // Clearing sends "C" and no read, so the program fills these five bytes of its copy itself.
  // Comparing them with the unit's bytes shows that both sides arrived at the same cleared value,
  // 0x40.
  for (std::size_t address = 0x46; address <= 0x4A; ++address) {
    EXPECT_EQ(dtc.Unit().m_eeprom[address], 0x40) << address;
    EXPECT_EQ(dtc.UnitByte(static_cast<int>(address)), 0x40) << address;
  }
}

// clang-format off
const TaskCase kRefusedTasks[] = {
    // The unit refuses its configuration mode: nothing is written, and the
    // three save tasks leave the adapter busy.
    {"save, configuration refused", kV3NoConfig, D_Task_SaveConfigAll, {{0, 2}}, {}, nullptr,
     {"2 04", "I 73"},
     {"status:Saving...", "settings-view:0x23", "error-box:close", "status:Failed to save settings."}},
    {"sensor save, configuration refused", kV2NoConfig, D_Task_SaveConfigSensors, {{15, 3}}, {}, nullptr,
     {"2 04", "U 53"},
     {"status:Saving...", "settings-view:0x22", "error-box:close",
      "status:Permission denied. Unable to save settings."}},
    {"defaults, configuration refused", kV3NoConfig, D_Task_LoadDefaultSettings, kDefaults, {}, nullptr,
     {"2 04", "I 73"},
     {"settings-view:0x21", "error-box:close", "status:Failed to load default settings."}},
    {"V3 optimal, configuration refused", kV3NoConfig, D_Task_V3_LoadOptimalSettings, {},
     kCalibration100To400, nullptr,
     {"2 04", "I 73", "2 03"},
     {"status:Unable to load optimal settings.", "error-box:close"}},
    {"Regional Lock, configuration refused", kV3NoConfig, D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "I 73", "2 03"},
     {"device-info", "settings-view:0x03", "error-box:close", "status:Unable to change Regional Lock state."}},
    // These go on whatever the answer; a refused byte ends its list, and the
    // task says it did not succeed.
    {"V3 factory restore, configuration refused", kV3NoConfig, D_Task_RestoreFactorySettings, {}, {}, nullptr,
     {"2 04", "I 73", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "w 70 00", "2 03"},
     {"status:Restoring...", "settings-view:0xE3", "dtc-view:0x02", "statistics-view:0x01", "error-box:close",
      "status:Unexpected error occurred during saving configuration."}},
    {"V3 factory restore, a selector limit refused", "v3,advanced,0.4,refuse-write=113", D_Task_RestoreFactorySettings,
     {}, {}, nullptr,
     {"2 04", "I 73", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "w 70 00", "w 71 00", "2 03"},
     {"status:Restoring...", "settings-view:0xE3", "dtc-view:0x02", "statistics-view:0x01", "error-box:close",
      "status:Unexpected error occurred during saving configuration."}},
    {"V2 optimal, configuration refused", kV2NoConfig, D_Task_V2_LoadOptimalSettings, {}, {{0x4D, 0x08}}, nullptr,
     {"2 04", "U 53", "w 02 03", "2 03"},
     {"settings-view:0x06", "error-box:close", "status:Unexpected error occurred during saving configuration."}},
    {"V2 factory restore, a trigger byte refused", "v2,normal,2.2,refuse-write=16", D_Task_RestoreFactorySettings, {},
     {{0x4D, 0x08}}, nullptr,
     {"2 04", "U 53", "D", "r 00 14", "r 14 14", "r 28 14", "r 3c 14", "w 02 03", "w 10 03", "2 03"},
     {"status:Restoring...", "settings-view:0x27", "dtc-view:0x01", "statistics-view:0x01", "error-box:close",
      "status:Unexpected error occurred during saving configuration."}},
    {"trouble codes, configuration refused", kV3NoConfig, D_Task_ClearDTC, {}, {}, nullptr,
     {"2 04", "I 73", "C", "2 03"},
     {"dtc-view:0x02", "error-box:close", "status:DTC cleared successfully."}},
    // A refused write: the earlier ones stay, the later ones are not sent.
    {"save, second write refused", "v3,advanced,0.4,refuse-write=5", D_Task_SaveConfigAll, {{12, 0}, {0, 2}}, {},
     nullptr,
     {"2 04", "I 73", "w 12 00", "w 05 02", "2 03"},
     {"status:Saving...", "settings-view:0x23", "error-box:close",
      "status:Unexpected error occurred during saving configuration."}},
    {"sensor save, write refused", "v2,normal,2.2,refuse-write=2", D_Task_SaveConfigSensors, {{15, 3}}, {}, nullptr,
     {"2 04", "U 53", "w 02 03", "2 03", "A"},
     {"status:Saving...", "settings-view:0x22", "error-box:close",
      "status:Unexpected error occurred during saving configuration."}},
    {"defaults, first write refused", "v3,advanced,0.4,refuse-write=3", D_Task_LoadDefaultSettings, kDefaults, {},
     nullptr,
     {"2 04", "I 73", "w 03 00", "2 03"},
     {"settings-view:0x21", "error-box:close", "status:Unexpected error occurred during loading default settings."}},
    {"V3 optimal, write refused", "v3,advanced,0.4,refuse-write=79", D_Task_V3_LoadOptimalSettings, {},
     kCalibration100To400, nullptr,
     {"2 04", "I 73", "w 4e 00", "w 4f 92", "2 03"},
     {"status:Unable to load optimal settings.", "error-box:close"}},
    {"Regional Lock, write refused", "v3,advanced,0.4,refuse-write=11", D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "I 73", "w 0b 01", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Unexpected error occurred during changing Regional Lock state."}},
    // The unit refuses the lock byte: the adapter is not told either.
    {"Regional Lock, lock byte refused", "v3,advanced,0.4,refuse-write=64", D_Task_RegionalLockSwitch, {}, {},
     nullptr,
     {"2 04", "I 73", "w 0b 01", "w 05 01", "w 40 01", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Unexpected error occurred during changing Regional Lock state."}},
    {"Regional Lock, adapter without it", "v3,advanced,0.4,adapter-rl=no", D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "I 73", "2 03"},
     {"device-info", "settings-view:0x03", "error-box:close", "status:Permission denied."}},
    {"Regional Lock, firmware without it", "v2,normal,1.8", D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "U 53", "2 03"},
     {"device-info", "settings-view:0x03", "error-box:close", "status:Permission denied."}},
    {"Regional Lock, adapter does not answer", kV3, D_Task_RegionalLockSwitch, {}, {}, "missing@6*2",
     {"2 04", "I 73", "w 0b 01", "w 05 01", "w 40 01", "6 01", "6 01", "2 03"},
     {"event-report:RegionalLockChanged", "device-info", "settings-view:0x03", "error-box:close",
      "status:Unable to set Regional Lock state."}},
};
// clang-format on

TEST(SettingsTasks, ARefusalEndsTheTaskWithItsOwnText) {
  // The addresses in "refuse-write=" are decimal while the request lists are in hex: 113 is 0x71,
  // 79 is 0x4F, 64 is 0x40, 16 is 0x10 and 11 is 0x0B. The refused write is still listed, since it
  // was sent; what must be missing is the write after it.
  for (const TaskCase& c : kRefusedTasks) {
    const auto h = RunCase(c);
    EXPECT_EQ(h->Context().state, kWorking) << c.name;
    // A refusal counts as an answer, so the task is finished and not repeated. Only a connection
    // that broke off keeps a task waiting.
    EXPECT_FALSE(h->Unit().GetTask(c.task)) << c.name;
    // Only the refused configuration mode of the saves leaves the adapter busy.
    const bool idleSent = c.requests.back() == "2 03" || c.requests.back() == "A";
    // The emulated adapter is asked directly, because the request list shows only what was sent
    // and not which mode was taken.
    int mode = -1;
    h->Emulator().WithDevices([&](AdapterEmulator& adapter, UnitEmulator*) { mode = adapter.Mode(); });
    // The numbers are those of the mode commands: "2 03" leaves 3 and "2 04" leaves 4. A sensor
    // save that got as far as writing ends with "A", but its "2 03" came just before, so 3 is
    // expected there too.
    EXPECT_EQ(mode, idleSent ? 3 : 4) << c.name;
  }
  // The lock byte keeps its new value when a later step fails.
  for (const TaskCase& c : kRefusedTasks) {
    // The row is found by its name, so the text has to match the table exactly; otherwise the two
    // checks below do not run.
    if (std::string(c.name) != "Regional Lock, write refused") continue;
    const auto h = RunCase(c);
    // The row's requests stop at the refused "w 0b 01", so "w 40 01" was never sent. The 1
    // therefore sits in the program's copy alone, set before the writes began.
    EXPECT_EQ(h->Unit().m_eeprom[0x40], 1);
    EXPECT_EQ(h->UnitByte(0x0B), 0) << "refused";
  }
}

// clang-format off
const TaskCase kUnitLostTasks[] = {
    {"read", kV3, D_Task_ReadConfig, {}, {}, nullptr,
     {"2 04", "r 00 13", "r 00 13", "r 00 13"}, {"status:Reading..."}},
    {"save", kV3, D_Task_SaveConfigAll, {{0, 2}}, {}, nullptr,
     {"2 04", "I 73", "I 73", "I 73"}, {"status:Saving..."}},
    {"sensor save", kV2, D_Task_SaveConfigSensors, {{15, 3}}, {}, nullptr,
     {"2 04", "U 53", "U 53", "U 53"}, {"status:Saving..."}},
    {"factory restore", kV3, D_Task_RestoreFactorySettings, {}, {}, nullptr,
     {"2 04", "I 73", "I 73", "I 73"}, {"status:Restoring..."}},
    {"defaults", kV3, D_Task_LoadDefaultSettings, kDefaults, {}, nullptr,
     {"2 04", "I 73", "I 73", "I 73"}, {}},
    {"V2 optimal", kV2, D_Task_V2_LoadOptimalSettings, {}, {{0x4D, 0x08}}, nullptr,
     {"2 04", "U 53", "U 53", "U 53"}, {}},
    {"trouble codes", kV3, D_Task_ClearDTC, {}, {}, nullptr,
     {"2 04", "I 73", "I 73", "I 73"}, {}},
    // These two fold every failure into their own text.
    {"V3 optimal", kV3, D_Task_V3_LoadOptimalSettings, {}, kCalibration100To400, nullptr,
     {"2 04", "I 73", "I 73", "I 73", "2 03"}, {"status:Unable to load optimal settings.", "error-box:close"}},
    {"Regional Lock", kV3, D_Task_RegionalLockSwitch, {}, {}, nullptr,
     {"2 04", "I 73", "I 73", "I 73", "2 03"},
     {"device-info", "settings-view:0x03", "error-box:close", "status:Unable to change Regional Lock state."}},
};
// clang-format on

TEST(SettingsTasks, AUnitUnpluggedDuringATaskIsALostUnitNeverALostAdapter) {
  // With the unit gone, the first command meant for it is tried three times. Most of the tasks
  // then stop without a closing text, without a view and without returning the adapter to idle
  // mode.
  for (const TaskCase& c : kUnitLostTasks) {
    const auto h = RunCase(c, true);
    // The adapter still answers its mode command, so the port has to stay open; closing it would
    // turn a missing unit into a missing adapter.
    EXPECT_TRUE(h->Port().IsOpen()) << c.name;
    // These two tasks treat a lost unit as a failure of their own: they send "2 03", report it and
    // count as done. The procedure therefore stays in the working state.
    const bool folded = c.task == D_Task_V3_LoadOptimalSettings || c.task == D_Task_RegionalLockSwitch;
    EXPECT_EQ(h->Context().state, folded ? kWorking : E_ConnectionProcedure_Device_Disconnected) << c.name;
    // Both directions are checked: a task cut off must still be set, and one that already reported
    // its failure must not be, or it would run again when the unit returns.
    EXPECT_EQ(h->Unit().GetTask(c.task), !folded) << c.name << ": a cut-off task waits for the unit";
  }
}

// The mode command gets two tries, so "*2" is just enough to lose it for good. Losing one try
// would only lead to a repeat.
TEST(SettingsTasks, AnAdapterThatDoesNotTakeItsModeIsALostAdapter) {
  // clang-format off
  const TaskCase cases[] = {
      {"read", kV3, D_Task_ReadConfig, {}, {}, "missing@2*2", {"2 04", "2 04"}, {"status:Reading..."}},
      {"V3 optimal", kV3, D_Task_V3_LoadOptimalSettings, {}, {}, "missing@2*2", {"2 04", "2 04"}, {}},
      // The idle mode after the work: the task runs again once the adapter is back.
      {"trouble codes", kV3, D_Task_ClearDTC, {}, {}, "missing@2#2*2", {"2 04", "I 73", "C", "2 03", "2 03"}, {}},
      // The Regional Lock switch folds it into its text.
      {"Regional Lock", kV3, D_Task_RegionalLockSwitch, {}, {}, "missing@2*2", {"2 04", "2 04", "I 73", "2 03"},
       {"device-info", "settings-view:0x03", "error-box:close", "status:Unable to change Regional Lock state."}},
  };
  // clang-format on
  for (const TaskCase& c : cases) {
    // The unit stays plugged in throughout, so the adapter's silence is the only cause of what
    // follows.
    const auto h = RunCase(c);
    const bool folded = c.task == D_Task_RegionalLockSwitch;
    // In the trouble code row the unit has already taken "C" when the idle mode fails. The adapter
    // still counts as lost and the task stays set, so the clearing will be sent a second time.
    EXPECT_EQ(h->Context().state, folded ? kWorking : E_ConnectionProcedure_Padrix_Disconnected) << c.name;
    EXPECT_EQ(h->Unit().GetTask(c.task), !folded) << c.name;
  }
}

// A write gets two tries. Losing one reply costs a repeated entry in the list and nothing else;
// losing both stops the task before its third write and before the idle mode.
TEST(SettingsTasks, AWriteWhoseReplyIsLostOnceIsSentAgainAndOnEveryTryLosesTheUnit) {
  // clang-format off
  const TaskCase cases[] = {
      {"reply lost once", kV3, D_Task_SaveConfigAll, {{12, 0}, {0, 2}}, {}, "missing@w#2",
       {"2 04", "I 73", "w 12 00", "w 05 02", "w 05 02", "w 02 00", "2 03"},
       {"status:Saving...", "settings-view:0x23", "error-box:close", "status:Settings saved successfully."}},
      {"reply lost on every try", kV3, D_Task_SaveConfigAll, {{12, 0}, {0, 2}}, {}, "missing@w#2*2",
       {"2 04", "I 73", "w 12 00", "w 05 02", "w 05 02"},
       {"status:Saving..."}},
  };
  // clang-format on
  const auto once = RunCase(cases[0]);
  // The list goes on after the repeat with "w 02 00", which shows that the retry neither skipped
  // nor restarted the remaining writes.
  EXPECT_EQ(once->Context().state, kWorking);
  EXPECT_FALSE(once->Unit().GetTask(D_Task_SaveConfigAll));
  EXPECT_EQ(once->UnitByte(0x05), 2);

  const auto always = RunCase(cases[1]);
  // Silence from the unit during a write is put down to the unit and not to the adapter, which is
  // why the port is still open below.
  EXPECT_EQ(always->Context().state, E_ConnectionProcedure_Device_Disconnected);
  EXPECT_TRUE(always->Unit().GetTask(D_Task_SaveConfigAll));
  EXPECT_TRUE(always->Port().IsOpen());
  // The program's copy takes a byte over only when the unit confirms it. Address 0x12 was
  // confirmed before the fault began, while 0x05 keeps its old 0 although 2 was sent twice.
  EXPECT_EQ(always->Unit().m_eeprom[0x12], 0) << "acknowledged";
  EXPECT_EQ(always->Unit().m_eeprom[0x05], 0) << "never acknowledged";
}

// The write with the lost answer is the interesting one: the unit holds the new byte while the
// program's copy holds the old one. Resuming must work from the unit's real content, neither from
// that copy nor from a remembered position in the list.
TEST(SettingsTasks, ASaveCutOffByALostUnitRunsAgainFromItsFirstStepOnceTheUnitIsBack) {
  WorkingUnitHarness h(kV3);
  ASSERT_TRUE(h.Attached());
  h.Unit().ClearPendingSettings();
  // Together these two settings need three writes, in the order 0x12, 0x05, 0x02. The fault on the
  // second write thus leaves one byte done, one in doubt and one untouched.
  h.Unit().m_pendingSettings[12] = 0;
  h.Unit().m_pendingSettings[0] = 2;
  // The unit is pulled out while it takes its second write: that write
  // reaches it, its answer never comes back, nor any later one.
  h.Inject("missing@w#2*1000");
  h.RunTask(D_Task_SaveConfigAll);
  ASSERT_EQ(h.Context().state, E_ConnectionProcedure_Device_Disconnected);
  ASSERT_TRUE(h.Unit().GetTask(D_Task_SaveConfigAll));
  // No view and no closing text may appear yet, because the save is neither finished nor given up.
  EXPECT_EQ(h.Seen(), Strings{"status:Saving..."});

  // The faults have to be cleared before the unit returns; with a count of 1000 still running, the
  // repeated save would lose its replies too.
  h.UnplugUnit();
  h.Emulator().ClearFaults();
  ASSERT_TRUE(h.ReattachUnit());
  // The pending task has to survive reattaching, since nothing below asks for the save again.
  ASSERT_TRUE(h.Unit().GetTask(D_Task_SaveConfigAll)) << "still waiting";
  // A plain step instead of RunTask: the save must start because its flag is still set.
  h.Step();
  // Busy mode and configuration mode again, and the list built anew from
  // what the unit holds now: only the third byte is still to write.
  EXPECT_EQ(h.Requests(), (Strings{"2 04", "I 73", "w 02 00", "2 03"}));
  // The opening text appears a second time, as the task runs again from its beginning and not from
  // the point where it broke off.
  EXPECT_EQ(h.Seen(), (Strings{"status:Saving...", "settings-view:0x23", "error-box:close",
                               "status:Settings saved successfully."}));
  EXPECT_FALSE(h.Unit().GetTask(D_Task_SaveConfigAll));
  // Each byte got there by a different way: 0x12 was confirmed in the first run, 0x05 was taken in
  // the first run without a confirmation arriving, and 0x02 was written in the second run.
  EXPECT_EQ(h.UnitByte(0x12), 0);
  EXPECT_EQ(h.UnitByte(0x05), 2);
  EXPECT_EQ(h.UnitByte(0x02), 0);
}

// Guards against a leftover from the resumed save, such as its success, showing up in the result
// of a later read that failed.
TEST(SettingsTasks, AReadAfterASaveThatWaitedForTheUnitReportsOnlyWhatItRead) {
  // A read block gets three tries. The first fault loses all three of "r 00 13"; the second lets
  // that block through and loses all three of "r 3d 09", so half of the data has arrived when the
  // task breaks off.
  for (const char* fault : {"missing@r*3", "missing@r#2*3"}) {
    WorkingUnitHarness h(kV3);
    ASSERT_TRUE(h.Attached());
    // The save is asked for while the unit is away, and waits.
    h.UnplugUnit();
    // The settings are chosen while the unit is away, so the value 2 has to last through the
    // failed run and the reattaching before it can be written.
    h.Unit().ClearPendingSettings();
    h.Unit().m_pendingSettings[0] = 2;
    h.RunTask(D_Task_SaveConfigAll);
    ASSERT_EQ(h.Context().state, E_ConnectionProcedure_Device_Disconnected);
    ASSERT_TRUE(h.ReattachUnit());
    h.Step();
    ASSERT_FALSE(h.Unit().GetTask(D_Task_SaveConfigAll));
    // Confirms that the save really reached the unit; the last check of the loop depends on this
    // value.
    ASSERT_EQ(h.UnitByte(0x05), 2);

    // The read that follows gets no answer (the first part, or the second).
    h.Clear();
    // Injected after the unit is back and the save is done, so nothing sent during those steps can
    // use up the fault's count.
    h.Inject(fault);
    h.RunTask(D_Task_ReadConfig);
    // This holds for the second fault too: one good block out of two is not enough for a view.
    EXPECT_EQ(h.Seen(), Strings{"status:Reading..."}) << fault << ": no view, no success";
    EXPECT_EQ(h.Context().state, E_ConnectionProcedure_Device_Disconnected) << fault;
    EXPECT_TRUE(h.Unit().GetTask(D_Task_ReadConfig)) << fault;
    EXPECT_TRUE(h.Port().IsOpen()) << fault;

    // Once the unit answers, the read runs again and shows the saved value.
    h.Emulator().ClearFaults();
    ASSERT_TRUE(h.ReattachUnit());
    // Again a plain step, so it is the waiting read that runs and not a newly requested one.
    h.Step();
    EXPECT_EQ(h.Seen(), (Strings{"status:Reading...", "settings-view:0x23", "error-box:close",
                                 "status:Settings read successfully."}))
        << fault;
    const auto* view = h.Sink().Only<SettingsViewEventData>(NotificationType::EVT_WK_SETTINGS_VIEW);
    ASSERT_NE(view, nullptr);
    // The 2 went to address 0x05 with the save and comes back in the first block read, so the view
    // agrees with the unit after both interruptions.
    EXPECT_EQ(view->values[D_Setting_FireSelectorMode], 2) << fault;
  }
}

}  // namespace
}  // namespace voltrane
