// The unit and Korvaline firmware update (state 39) against the emulator:
// whole uploads with their frames, progress and estimates; the refusals at
// the start; the repair of stored settings before the reset; and the faults
// an update must survive or end cleanly: lost and late replies, unplugging,
// power loss, check-table mismatches, aborts, another unit after a
// reconnect and a unit that answers only from its bootloader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "connection/unit_update.h"
#include "device/d_device.h"
#include "device/d_firmware_state.h"
#include "device/d_task.h"
#include "device/firmware_pack.h"
#include "emulator/fault_plan.h"
#include "tests/connection/procedure_harness.h"
#include "tests/core/temp_folder.h"

namespace voltrane {
namespace {

using testing::ProcedureHarness;

constexpr int kUpdate = E_ConnectionProcedure_Device_Update;
constexpr const char* kTaskTrace = "E_ConnectionProcedure_Device_Update: ";

// A program image whose bytes are never all zero, so every block is kept.
std::vector<std::uint8_t> Image(std::size_t blocks, int seed = 1) {
  std::vector<std::uint8_t> image(blocks * 128);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i * 131 + seed) % 251 + 1);
  return image;
}

FirmwarePackOptions UnitFile(int format, const std::string& version, char device = 0, char type = 0) {
  FirmwarePackOptions o;
  o.kind = FirmwareKind::Unit;
  o.format = format;
  o.version = version;
  o.deviceLetter = device;
  o.typeLetter = type;
  return o;
}
FirmwarePackOptions V3Advanced(const std::string& version = "0.5") { return UnitFile(2, version, 'Q', 'A'); }
FirmwarePackOptions V3Normal() { return UnitFile(1, "0.5"); }
FirmwarePackOptions V2Normal(const std::string& version = "2.1") { return UnitFile(1, version); }

std::vector<std::uint8_t> Pack(ProcedureHarness& h, FirmwarePackOptions options, std::size_t blocks, int seed = 1) {
  options.secret = h.Unit().m_firmwareKeySecret;
  std::string error;
  std::vector<std::uint8_t> file = PackFirmwareFile(options, Image(blocks, seed), &error);
  EXPECT_FALSE(file.empty()) << error;
  return file;
}

// The unit identified without its EEPROM (a Korvaline, a unit in its
// bootloader), as states 10 to 16 leave it.
bool AttachIdentified(ProcedureHarness& h) {
  if (!h.AttachAdapter()) return false;
  h.Adapter().m_powerOn = 1;
  if (h.Adapter().ExecuteAdapterCommand(ADP_SET_POWER) != 0) return false;
  h.Clock().Advance(20);
  for (int command : {DEV_GET_VERSION, DEV_GET_SERIAL, DEV_GET_PCB_DATA}) {
    if (h.Unit().ExecuteDeviceCommand(command) != 0) return false;
  }
  h.Unit().m_connectionState = 0;
  h.Emulator().ClearLog();
  return true;
}

void SetEeprom(ProcedureHarness& h, const std::map<int, int>& bytes) {
  h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
    for (const auto& [address, value] : bytes) unit->Eeprom().Set(address, static_cast<std::uint8_t>(value));
  });
}

void Inject(ProcedureHarness& h, const std::vector<std::string>& faults) {
  for (const std::string& text : faults) {
    FaultRule fault;
    std::string error;
    ASSERT_TRUE(ParseFaultRule(text, fault, error)) << error;
    h.Emulator().InjectFault(fault);
  }
}

// What the request handlers do for a manual start (the file is stored
// first) and a download start (the entry was stored when it was chosen),
// and what the state handing over to the update does.
void StartManual(ProcedureHarness& h, const std::string& path,
                 int before = E_ConnectionProcedure_Device_Connected_With_Software) {
  h.Unit().m_firmwareFilePath = path;
  h.Unit().SetTask(D_Task_Update_ManualStart, true);
  h.Context().stateBeforeUpdate = before;
  h.Context().Next(kUpdate);
  h.ClearTrace();
  h.Sink().Clear();
}
void StartDownload(ProcedureHarness& h, const UpdateEntry& entry) {
  h.Unit().m_updateEntry = entry;
  h.Unit().SetTask(D_Task_Update_DownloadStart, true);
  h.Context().stateBeforeUpdate = E_ConnectionProcedure_Device_Connected_With_Software;
  h.Context().Next(kUpdate);
  h.ClearTrace();
  h.Sink().Clear();
}

UpdateEntry Entry(const std::string& kind, const std::string& fileName, const std::string& target = "IGNORE") {
  UpdateEntry e;
  e.m_kind = kind;
  e.m_target = target;
  e.m_fileName = fileName;
  return e;
}

bool RunToEnd(ProcedureHarness& h) {
  return h.RunUntil(
      [&] {
        const int s = h.Procedure().State();
        return s != kUpdate && s != E_ConnectionProcedure_Init_Wait && s != E_ConnectionProcedure_Wait;
      },
      20000);
}

// The update task steps traced so far ("WriteBlocks", ..., "End").
std::vector<std::string> Tasks(const ProcedureHarness& h) {
  std::vector<std::string> tasks;
  const std::string prefix = std::string(kTaskTrace) + "D_Task_Update_";
  for (const std::string& line : h.TracedStates()) {
    if (line.rfind(prefix, 0) == 0) tasks.push_back(line.substr(prefix.size()));
    if (line == std::string(kTaskTrace) + "End") tasks.push_back("End");
  }
  return tasks;
}

int Count(const std::vector<std::string>& items, const std::string& item) {
  return static_cast<int>(std::count(items.begin(), items.end(), item));
}

// Runs of one item written once, as "D*200".
std::string Runs(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t j = i;
    while (j < items.size() && items[j] == items[i]) ++j;
    out += (out.empty() ? "" : " ") + items[i] + (j - i > 1 ? "*" + std::to_string(j - i) : "");
    i = j;
  }
  return out;
}

std::vector<LoggedFrame> Requests(ProcedureHarness& h) {
  std::vector<LoggedFrame> out;
  for (const LoggedFrame& f : h.Emulator().Log()) {
    if (f.direction == FrameDirection::kToDevice) out.push_back(f);
  }
  return out;
}

// The requests as letters, with the byte of the mode, power and turbo commands.
std::string Sent(ProcedureHarness& h) {
  std::vector<std::string> tokens;
  for (const LoggedFrame& f : Requests(h)) {
    std::string token(1, f.Letter());
    if (std::string("23tT").find(f.Letter()) != std::string::npos) token += "(" + std::to_string(f.bytes[3]) + ")";
    tokens.push_back(token);
  }
  return Runs(tokens);
}

std::vector<int> BlockWrites(ProcedureHarness& h) {
  std::vector<int> blocks;
  for (const LoggedFrame& f : Requests(h)) {
    if (f.Letter() == 'D' && f.bytes.size() == 133) blocks.push_back(f.bytes[3]);
  }
  return blocks;
}

bool DeviceHoldsImage(ProcedureHarness& h, std::size_t blocks, int seed = 1) {
  const std::vector<std::uint8_t> image = Image(blocks, seed);
  bool same = true;
  h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
    for (std::size_t b = 0; b < blocks; ++b) {
      const auto& stored = unit->Blocks().Block(b);
      same = same && std::equal(stored.begin(), stored.end(), image.begin() + static_cast<std::ptrdiff_t>(b * 128));
    }
  });
  return same;
}

const std::vector<std::string> kLocked = {
    "tab:Settings:0", "tab:Sensors:0", "tab:Statistics:0", "tab:Dtc:0",   "button:DeviceCheck:0",
    "program:0x8:",   "button:PadrixCheck:0", "adapter:0x20:", "button:PadrixManual:0", "button:VltCheck:0",
    "device:0x10:",   "button:DeviceManual:0", "bar:1"};

std::vector<std::string> Restored(const std::string& status) {
  return {"tab:Settings:1", "tab:Sensors:1",       "tab:Statistics:1", "tab:Dtc:1",
          "button:DeviceCheck:1", "program:0x1:",  "button:PadrixCheck:1", "adapter:0x40:",
          "button:PadrixManual:1", "button:VltCheck:1", "device:0x20:", "button:DeviceManual:1",
          "bar:0", "type:" + std::to_string(static_cast<int>(NotificationType::EVT_WK_DEVICE_INFO)),
          "status:" + status};
}

// The interface is unlocked again and the status line tells the end.
void ExpectEnd(ProcedureHarness& h, const std::string& status) {
  const std::vector<std::string> seen = h.Sink().Described();
  const std::vector<std::string> tail = Restored(status);
  ASSERT_GE(seen.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(seen.end() - static_cast<std::ptrdiff_t>(tail.size()), seen.end()), tail);
}

void ExpectFailedAndRestored(ProcedureHarness& h) {
  EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Disconnected);
  ExpectEnd(h, "Firmware update failed.");
  EXPECT_EQ(h.Unit().m_taskCount, 0);
}

// --- Whole updates ---

TEST(UnitUpdate, DownloadsAndWritesA200BlockV3FirmwareWithProgressAndEstimate) {
  ProcedureHarness h("v3,advanced,0.4,after-update=0.5,wire");
  ASSERT_TRUE(h.AttachUnit());
  h.Serve("https://updates.test/VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin", Pack(h, V3Advanced(), 200));
  StartDownload(h, Entry("ZIREL_V3_ADVANCED", "ZIREL_V3_A_0.5", "2020_11_05_P_3.1"));
  ASSERT_TRUE(RunToEnd(h));

  EXPECT_EQ(h.Downloads(), std::vector<std::string>{"https://updates.test/VLT2/bin_ZIREL/ZIREL_V3_A_0.5_VLT.bin"});
  EXPECT_EQ(Runs(Tasks(h)),
            "DownloadStart ResetStatistics Restore_Valid_Equalizer Restore_Valid_GearRatio "
            "Set_Default_ActiveBreak PreReset Reset AfterReset GetSerialNumber GetPCBData ClearProgramFlag "
            "WriteBlocks*200 RecalculateLRCTable GetLRCTable RunNewProgram CheckRestart Success");
  // Mode 4 and a power cycle into the bootloader, turbo for the upload,
  // the new program started at normal speed, then mode 3 again.
  EXPECT_EQ(Sent(h), "2(4) 3(0) t(0) 3(1) V T(1) t(1) G P c D*200 F C N t(0) V 2(3)");
  std::vector<int> order(200);
  for (int i = 0; i < 200; ++i) order[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(BlockWrites(h), order);
  EXPECT_TRUE(DeviceHoldsImage(h, 200));

  // Progress trunc(100 i / 208); the estimate starts at 200 times the
  // first block plus 10 s and loses one block's time per block.
  const std::int64_t block = h.Context().blockTimerMs;
  EXPECT_GT(block, 0);
  std::vector<std::string> expected = {"status:Uploading... (Calculating remaining time...)"};
  expected.insert(expected.end(), kLocked.begin(), kLocked.end());
  for (int i = 1; i <= 200; ++i) {
    expected.push_back("percent:" + std::to_string(100 * i / 208));
    const std::int64_t remaining = block * 200 + 10000 - block * (i - 1);
    expected.push_back("status:Uploading... (Estimated time: ~" + std::to_string(remaining / 1000) + "s)");
  }
  expected.push_back("status:Finalizing... (Estimated time: Less than 10s)");
  const std::vector<std::string> end = Restored("Firmware updated successfully.");
  expected.insert(expected.end(), end.begin(), end.end());
  EXPECT_EQ(h.Sink().Described(), expected);
  EXPECT_EQ(expected[1 + kLocked.size() + 2], "percent:0") << "after the second block";
  EXPECT_EQ(expected[expected.size() - end.size() - 3], "percent:96");
  for (const Notification& n : h.Sink().Notifications()) {
    if (n.type == NotificationType::EVT_WK_PROGRESS_PERCENT || n.type == NotificationType::EVT_WK_PROGRESS_BAR) {
      EXPECT_EQ(n.As<ProgressEventData>()->bar, UiTarget::DeviceProgressBar);
    }
  }

  // Turbo is possible with the new program: the unit is identified again from state 17.
  EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Enable_Turbo_Mode);
  EXPECT_DOUBLE_EQ(h.Unit().m_version, 0.5);
  EXPECT_EQ(h.Unit().m_updateSource, 0);
  EXPECT_EQ(h.Unit().m_taskCount, 0);
  EXPECT_EQ(h.Adapter().m_adapterMode, 3);
}

TEST(UnitUpdate, WritesAV2FileChosenByTheUserAndFixesTheActiveBrakeFirst) {
  ProcedureHarness h("v2,normal,2.0,after-update=2.1");
  SetEeprom(h, {{0x3D, 0x14}});
  ASSERT_TRUE(h.AttachUnit());
  testing::TempFolder folder;
  const std::vector<std::uint8_t> file = Pack(h, V2Normal("2.1"), 40);
  testing::WriteBytes(folder / "zirel.bin", std::string(file.begin(), file.end()));
  StartManual(h, folder / "zirel.bin");
  ASSERT_TRUE(RunToEnd(h));

  // The V2 bootloader takes turbo, its new 2.1 program does not: state 15.
  EXPECT_EQ(Sent(h), "U w 2(4) 3(0) t(0) 3(1) V T(1) t(1) G P c D*40 F C N t(0) V 2(3)");
  EXPECT_TRUE(DeviceHoldsImage(h, 40));
  h.Emulator().WithDevices([](AdapterEmulator&, UnitEmulator* unit) { EXPECT_EQ(unit->Eeprom().At(0x3D), 0x65); });
  EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Get_Serial);
  EXPECT_EQ(h.Unit().m_turboMode, 0);
  EXPECT_EQ(h.Unit().m_updateSource, 1);
  EXPECT_EQ(h.Sink().Described().front(), "status:Uploading... (Calculating estimated time...)");
  EXPECT_EQ(h.Sink().Described()[1 + kLocked.size() + 2 * 39], "percent:83") << "trunc(100 * 40 / 48)";
  ExpectEnd(h, "Firmware updated successfully.");
}

// The Korvaline announces its block count before the blocks and again
// before a block that failed; a block that keeps failing ends the update.
TEST(UnitUpdate, KorvalineUpdateAnnouncesItsBlocksAndGivesUpOnAFailingBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> faults;
    const char* sent;
    bool updated;
  };
  const std::vector<Case> cases = {
      {"clean", {}, "2(4) 3(0) t(0) 3(1) V G P c Q D*12 F C N t(0) V 2(3)", true},
      {"block 3 lost once", {"missing@D#4"}, "2(4) 3(0) t(0) 3(1) V G P c Q D*4 Q D*9 F C N t(0) V 2(3)", true},
      {"block 3 always lost", {"missing@D#4*100"}, "2(4) 3(0) t(0) 3(1) V G P c Q D*4 Q D Q D Q D Q D", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h("korvaline");
    ASSERT_TRUE(AttachIdentified(h));
    FirmwarePackOptions options;
    options.kind = FirmwareKind::Korvaline;
    options.version = "1.1";
    h.Serve("https://updates.test/VLT2/bin_KRV/KRV_1.1_VLT.bin", Pack(h, options, 12));
    Inject(h, c.faults);
    StartDownload(h, Entry("KRV", "KRV_1.1"));
    ASSERT_TRUE(RunToEnd(h));
    EXPECT_EQ(Sent(h), c.sent);
    if (c.updated) {
      EXPECT_TRUE(DeviceHoldsImage(h, 12));
      EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Connected);
      ExpectEnd(h, "Firmware updated successfully.");
    } else {
      EXPECT_EQ(Count(Tasks(h), "WriteBlocks") - 3, UnitUpdate::kMaxKorvalineBlockFailures);
      ExpectFailedAndRestored(h);
    }
  }
}

// --- Start ---

TEST(UnitUpdate, RefusesToStartWithTheReasonAndReturnsToTheStateBefore) {
  struct Case {
    const char* name;
    const char* scenario;
    std::function<void(ProcedureHarness&, const std::string& folder)> start;
    std::string status;
  };
  const std::string v3Url = "https://updates.test/VLT2/bin_ZIREL/F_VLT.bin";
  auto download = [&](const std::string& kind, const std::string& target, std::vector<std::uint8_t> served) {
    return [=](ProcedureHarness& h, const std::string&) {
      if (!served.empty()) h.Serve(v3Url, served);
      StartDownload(h, Entry(kind, "F", target));
    };
  };
  auto manual = [](std::function<std::vector<std::uint8_t>(ProcedureHarness&)> file) {
    return [=](ProcedureHarness& h, const std::string& folder) {
      std::string path;
      if (file) {
        path = folder + "/f.bin";
        const std::vector<std::uint8_t> bytes = file(h);
        testing::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
      }
      StartManual(h, path, E_ConnectionProcedure_Device_Connected_Without_Software);
    };
  };
  auto v3 = [](std::size_t blocks) {
    return [=](ProcedureHarness& h) { return Pack(h, V3Advanced(), blocks); };
  };
  const std::vector<std::uint8_t> garbage(80, 0x5A);
  const std::vector<Case> cases = {
      {"nothing connected", "none",
       [](ProcedureHarness& h, const std::string&) { StartDownload(h, Entry("ZIREL_V3_ADVANCED", "F")); },
       "Device not connected."},
      {"entry of another kind", "v3,advanced", download("ZIREL_V3_BASIC", "IGNORE", {}),
       "Failed to load firmware data."},
      {"entry for another board", "v3,advanced", download("ZIREL_V3_ADVANCED", "2000_01_01_P_9.9", {}),
       "Failed to load firmware data."},
      {"download fails", "v3,advanced", download("ZIREL_V3_ADVANCED", "2020_11_05_P_3.1", {}),
       "Failed to load firmware data."},
      {"downloaded file does not decode", "v3,advanced", download("ZIREL_V3_ADVANCED", "IGNORE", garbage),
       "Failed to load firmware data [Not a valid program file]"},
      {"file name from the list that is not a name", "v3,advanced",
       [](ProcedureHarness& h, const std::string&) {
         h.Serve("https://updates.test/VLT2/bin_ZIREL/../x_VLT.bin", Pack(h, V3Advanced(), 3));
         StartDownload(h, Entry("ZIREL_V3_ADVANCED", "../x"));
       },
       "Failed to load firmware data."},
      {"old V2 board", "v2,normal,2.2,pcb=2016_08_03_P_1.0",
       [](ProcedureHarness& h, const std::string&) {
         h.Serve("https://updates.test/VLT2/bin_ZIREL/F_VLT.bin", Pack(h, V2Normal(), 3));
         StartDownload(h, Entry("ZIREL_V2_NORMAL", "F"));
       },
       "Unsupported ZIREL version - contact with VANT to get more information."},
      {"217 blocks downloaded", "v3,advanced",
       [](ProcedureHarness& h, const std::string&) {
         h.Serve("https://updates.test/VLT2/bin_ZIREL/F_VLT.bin", Pack(h, V3Advanced(), 217));
         StartDownload(h, Entry("ZIREL_V3_ADVANCED", "F"));
       },
       "Failed to load data [Internal error 666] (217)"},
      {"no file chosen", "v3,advanced", manual(nullptr), "Firmware file not selected."},
      {"file missing", "v3,advanced",
       [](ProcedureHarness& h, const std::string& folder) {
         StartManual(h, folder + "/gone.bin", E_ConnectionProcedure_Device_Connected_Without_Software);
       },
       "Invalid file."},
      {"file for another device", "v3,advanced",
       manual([](ProcedureHarness& h) { return Pack(h, UnitFile(2, "2.3", 'U', 'A'), 3); }),
       "Failed to load data [Device type does not match]"},
      {"217 blocks chosen", "v3,advanced", manual(v3(217)), "Failed to load data [Internal error 666] (217)"},
      {"image without a block", "v3,advanced", manual(v3(0)), "Failed to load data [Internal error 666] (0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h(c.scenario);
    if (std::string(c.scenario) != "none") {
      ASSERT_TRUE(h.AttachUnit());
    }
    testing::TempFolder folder;
    c.start(h, folder.Path());
    const int before = h.Context().stateBeforeUpdate;
    h.Step();
    EXPECT_EQ(h.Procedure().State(), before);
    EXPECT_EQ(h.Sink().Described(), std::vector<std::string>{"status:" + c.status});
    EXPECT_EQ(h.Unit().m_taskCount, 0);
    EXPECT_TRUE(h.Emulator().Log().empty()) << h.Emulator().FormatLog();
  }
}

TEST(UnitUpdate, AcceptsUpTo216BlocksAndAnyBoardForAChosenFile) {
  struct Case {
    const char* scenario;
    FirmwarePackOptions file;
    std::size_t blocks;
  };
  const std::vector<Case> cases = {{"v3,advanced", V3Advanced(), 216},
                                   {"v2,normal,2.2,pcb=2016_07_13_P_1.0", V2Normal(), 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(h.AttachUnit());
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, c.file, c.blocks);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    StartManual(h, folder / "f.bin");
    h.Step();
    EXPECT_EQ(h.Unit().m_blockCount, c.blocks);
    EXPECT_TRUE(h.Unit().GetTask(D_Task_Update_ResetStatistics));
    EXPECT_FALSE(h.Unit().GetTask(D_Task_Update_ManualStart));
    std::vector<std::string> expected = {"status:Uploading... (Calculating estimated time...)"};
    expected.insert(expected.end(), kLocked.begin(), kLocked.end());
    EXPECT_EQ(h.Sink().Described(), expected);
  }
}

TEST(UnitUpdate, WithoutAnUpdateTaskTheStateEndsInState9) {
  ProcedureHarness h;
  h.Context().Next(kUpdate);
  h.Step();
  EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Disconnected);
  EXPECT_EQ(Tasks(h), std::vector<std::string>{"End"});
}

// --- Stored settings repaired before the reset ---

TEST(UnitUpdate, RepairsStoredSettingsForTheNewFirmwareBeforeTheReset) {
  struct Case {
    const char* name;
    const char* scenario;
    std::map<int, int> before;
    FirmwarePackOptions file;
    std::map<int, int> after;
    const char* sent;
  };
  FirmwarePackOptions basicOnAdvanced = UnitFile(2, "0.5", 'Q', 'B');
  basicOnAdvanced.edition = 1;
  FirmwarePackOptions beta3 = UnitFile(2, "2.0", 'B', 'T');
  beta3.beta = 3;
  beta3.edition = 1;
  const std::map<int, int> gear = {{0x0C, 4}, {0x1B, 3}, {0x1C, 2}};
  const std::map<int, int> gearCleared = {{0x0C, 0}, {0x1B, 0}, {0x1C, 0}};
  const std::vector<Case> cases = {
      {"V2 Normal 1.7 gets equalizer 1", "v2,normal,1.7", {{0x0E, 0}}, V2Normal("1.8"), {{0x0E, 1}}, "U w"},
      {"Basic file on an Advanced unit", "v3,advanced,0.4",
       {{0x05, 4}, {0x00, 2}, {0x06, 0}, {0x07, 0}, {0x01, 1}, {0x0A, 0}, {0x08, 1}, {0x0D, 0}, {0x0E, 3}},
       basicOnAdvanced,
       {{0x05, 0}, {0x00, 0}, {0x06, 0}, {0x07, 0}, {0x01, 1}, {0x0A, 0}, {0x08, 5}, {0x0D, 0}, {0x0E, 0}},
       "I w*4"},
      {"V2 2.1 to 1.8 clears the gear ratio", "v2,normal,2.1", gear, V2Normal("1.8"), gearCleared, "U w*3"},
      {"V2 2.1 to 2.0 beta 3 likewise", "v2,normal,2.1", gear, beta3, gearCleared, "U w*3"},
      {"V2 2.1 to 2.0 keeps it", "v2,normal,2.1", gear, V2Normal("2.0"), gear, ""},
      {"V2 2.0 to 2.1 sets the active brake", "v2,normal,2.0", {{0x3D, 0x14}}, V2Normal("2.1"), {{0x3D, 0x65}}, "U w"},
      {"V2 2.0 to 2.1 with the brake set", "v2,normal,2.0", {{0x3D, 0x65}}, V2Normal("2.1"), {{0x3D, 0x65}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h(c.scenario);
    SetEeprom(h, c.before);
    ASSERT_TRUE(h.AttachUnit());
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, c.file, 3);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    StartManual(h, folder / "f.bin");
    ASSERT_TRUE(h.RunUntil([&] { return h.Unit().GetTask(D_Task_Update_PreReset); }, 20));
    EXPECT_EQ(Sent(h), c.sent);
    h.Emulator().WithDevices([&](AdapterEmulator&, UnitEmulator* unit) {
      for (const auto& [address, value] : c.after) EXPECT_EQ(unit->Eeprom().At(address), value) << address;
    });
  }
}

// --- Faults during the upload ---

const char* kTurbo = "v3,advanced,0.4,after-update=0.5";
const char* kSlow = "v3,advanced,0.4,after-update=0.5,adapter=0.3";  // the adapter has no turbo

struct FaultCase {
  const char* name;
  const char* scenario;
  std::vector<std::string> faults;
  int reconnects;  // -1: any
  int powerCycles;
  std::vector<int> rewritten;  // blocks written after the 60 of the upload
};

TEST(UnitUpdate, BridgesLostRepliesPowerLossAndTableMismatches) {
  const std::vector<FaultCase> cases = {
      {"reply of block 20 lost once, turbo retries it", kTurbo, {"missing@D#21"}, 0, 0, {}},
      {"reply of block 20 lost once, reconnect", kSlow, {"missing@D#21"}, 1, 0, {}},
      {"stale reply of block 20", kSlow, {"late@D#21:1000"}, -1, 0, {}},
      {"power loss at block 20", kSlow, {"power-loss@D#21"}, 1, 0, {}},
      {"recalculation reply lost", kSlow, {"missing@F"}, 1, 0, {}},
      {"table reply lost on every try", kTurbo, {"missing@C*3"}, 1, 0, {}},
      // The unit refuses turbo after the first reconnect: a power cycle.
      {"turbo lost in the reconnect", kTurbo, {"missing@D#21*2", "missing@T#2"}, 2, 1, {}},
      {"check table differs once", kTurbo, {"corrupt@C#1:5", "corrupt@C#1:9"}, 0, 0, {2, 6}},
      {"check table differs twice", kTurbo, {"corrupt@C#1*2:5", "corrupt@C#1*2:9"}, 0, 0, {2, 6, 2, 6}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(h.AttachUnit());
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, V3Advanced(), 60);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    Inject(h, c.faults);
    StartManual(h, folder / "f.bin");
    ASSERT_TRUE(RunToEnd(h));
    ExpectEnd(h, "Firmware updated successfully.");
    EXPECT_TRUE(DeviceHoldsImage(h, 60));
    const std::vector<std::string> tasks = Tasks(h);
    if (c.reconnects >= 0) {
      EXPECT_EQ(Count(tasks, "ReconnectDevice"), c.reconnects);
    }
    EXPECT_EQ(Count(tasks, "ReconnectDevice_PreReset"), c.powerCycles);
    // Every block of the upload is written in order; a retried one again.
    std::vector<int> writes = BlockWrites(h);
    writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i) expected[static_cast<std::size_t>(i)] = i;
    expected.insert(expected.end(), c.rewritten.begin(), c.rewritten.end());
    EXPECT_EQ(writes, expected);
  }
}

// An update aborted with blocks still to re-send leaves them listed; the
// next upload re-sends only the blocks of its own image.
TEST(UnitUpdate, ANewUploadResendsOnlyItsOwnMismatchingBlocks) {
  ProcedureHarness h(kTurbo);
  ASSERT_TRUE(h.AttachUnit());
  testing::TempFolder folder;
  const std::vector<std::uint8_t> first = Pack(h, V3Advanced(), 60);
  testing::WriteBytes(folder / "first.bin", std::string(first.begin(), first.end()));
  Inject(h, {"corrupt@C#1:43", "corrupt@C#1:53"});
  StartManual(h, folder / "first.bin");
  ASSERT_TRUE(h.RunUntil([&] { return h.Unit().GetTask(D_Task_Update_ReuploadBlocks); }));
  EXPECT_EQ(h.Unit().m_resendList, (std::vector<std::uint8_t>{40, 50}));
  h.Unit().SetTask(D_Task_Update_Abort, true);
  ASSERT_TRUE(RunToEnd(h));
  ExpectFailedAndRestored(h);

  // The unit now waits in its bootloader, which reports no firmware type.
  const std::vector<std::uint8_t> second = Pack(h, V3Normal(), 20, 2);
  testing::WriteBytes(folder / "second.bin", std::string(second.begin(), second.end()));
  h.Emulator().ClearLog();
  Inject(h, {"corrupt@C#1:5", "corrupt@C#1:9"});
  StartManual(h, folder / "second.bin", E_ConnectionProcedure_Device_Connected_Without_Software);
  ASSERT_TRUE(RunToEnd(h));
  ExpectEnd(h, "Firmware updated successfully.");
  const std::vector<int> writes = BlockWrites(h);
  EXPECT_EQ(std::vector<int>(writes.begin() + 20, writes.end()), (std::vector<int>{2, 6}));
  EXPECT_TRUE(DeviceHoldsImage(h, 20, 2));
}

TEST(UnitUpdate, FailsWithTheInterfaceRestoredWhenAFaultPersists) {
  struct Case {
    const char* name;
    const char* scenario;
    std::vector<std::string> faults;
    const char* task;  // counted in the trace
    int count;
  };
  const std::vector<Case> cases = {
      {"reply of block 20 lost on every try", kSlow, {"missing@D#21*1000"}, "ReconnectDevice",
       UnitUpdate::kMaxReconnectCycles + 1},
      {"unplugged at block 20, turbo", kTurbo, {"unplug@D#21"}, "ReconnectDevice_2", 0},
      // The bootloader takes turbo: ten probes.
      {"unplugged at block 20", kSlow, {"unplug@D#21"}, "ReconnectDevice_2", 11},
      {"check table always differs", kTurbo, {"corrupt@C#1*100:5", "corrupt@C#1*100:9"}, "ReuploadBlocks",
       UnitUpdate::kMaxReuploadRounds * 3},
      {"no answer after the reset", kTurbo, {"missing@V*100"}, "AfterReset", 3},
      {"mode refused before the reset", kTurbo, {"missing@2*100"}, "Reset", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(h.AttachUnit());
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, V3Advanced(), 60);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    Inject(h, c.faults);
    StartManual(h, folder / "f.bin");
    ASSERT_TRUE(RunToEnd(h));
    EXPECT_EQ(Count(Tasks(h), c.task), c.count) << Runs(Tasks(h));
    EXPECT_EQ(Tasks(h).back(), "Failed");
    EXPECT_EQ(Count(Tasks(h), "Success"), 0);
    ExpectFailedAndRestored(h);
  }
}

// The new program never starts: four restart checks, the fifth fails. A
// unit without a program, or with a broken one, is updated from its
// bootloader.
TEST(UnitUpdate, UpdatesAUnitThatAnswersOnlyFromItsBootloader) {
  struct Case {
    const char* scenario;
    FirmwarePackOptions file;
    bool updated;
  };
  const std::vector<Case> cases = {
      {"v3,normal,boot", V3Normal(), true},
      {"v2,normal,damaged", V2Normal("2.2"), true},
      {"v3,normal,boot,no-restart", V3Normal(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(AttachIdentified(h));
    ASSERT_EQ(h.Unit().m_firmwareState, D_FirmwareState_Bootloader);
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, c.file, 20);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    StartManual(h, folder / "f.bin", E_ConnectionProcedure_Device_Connected_Without_Software);
    ASSERT_TRUE(RunToEnd(h));
    EXPECT_TRUE(DeviceHoldsImage(h, 20));
    const std::vector<std::string> tasks = Tasks(h);
    if (c.updated) {
      EXPECT_EQ(h.Unit().m_firmwareState, D_FirmwareState_MainProgram);
      EXPECT_EQ(h.Procedure().State(), E_ConnectionProcedure_Device_Enable_Turbo_Mode);
      ExpectEnd(h, "Firmware updated successfully.");
    } else {
      EXPECT_EQ(Count(tasks, "RunNewProgram"), 5);
      EXPECT_EQ(Count(tasks, "CheckRestart"), 5);
      EXPECT_EQ(Sent(h).substr(Sent(h).find('N')), "N t(0) V N t(0) V N t(0) V N t(0) V N t(0)");
      ExpectFailedAndRestored(h);
    }
  }
}

// --- Abort and reconnect ---

TEST(UnitUpdate, AnAbortEndsTheUpdateAtTheNextCallWhereverItIs) {
  struct Case {
    const char* name;
    const char* scenario;
    std::vector<std::string> faults;
    std::function<bool(const Device&)> when;
  };
  const std::vector<Case> cases = {
      {"during the preparation", kTurbo, {},
       [](const Device& d) { return d.GetTask(D_Task_Update_Restore_Valid_Equalizer); }},
      {"during the upload", kTurbo, {},
       [](const Device& d) { return d.GetTask(D_Task_Update_WriteBlocks) && d.m_blockIndex == 10; }},
      {"during the reconnect", kSlow, {"missing@D#21*1000"},
       [](const Device& d) { return d.GetTask(D_Task_Update_ReconnectDevice_2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcedureHarness h(c.scenario);
    ASSERT_TRUE(h.AttachUnit());
    testing::TempFolder folder;
    const std::vector<std::uint8_t> bytes = Pack(h, V3Advanced(), 60);
    testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
    Inject(h, c.faults);
    StartManual(h, folder / "f.bin");
    ASSERT_TRUE(h.RunUntil([&] { return c.when(h.Unit()); }));
    const std::size_t framesBefore = h.Emulator().Log().size();
    const std::size_t tasksBefore = Tasks(h).size();
    h.Unit().SetTask(D_Task_Update_Abort, true);
    ASSERT_TRUE(RunToEnd(h));
    const std::vector<std::string> tasks = Tasks(h);
    EXPECT_EQ(std::vector<std::string>(tasks.begin() + static_cast<std::ptrdiff_t>(tasksBefore), tasks.end()),
              (std::vector<std::string>{"Abort", "Failed"}));
    EXPECT_EQ(h.Emulator().Log().size(), framesBefore) << "nothing is sent after the abort";
    ExpectFailedAndRestored(h);
  }
}

TEST(UnitUpdate, AnotherUnitFoundByTheReconnectFailsTheUpdate) {
  ProcedureHarness h(kSlow);
  ASSERT_TRUE(h.AttachUnit());
  testing::TempFolder folder;
  const std::vector<std::uint8_t> bytes = Pack(h, V3Advanced(), 60);
  testing::WriteBytes(folder / "f.bin", std::string(bytes.begin(), bytes.end()));
  Inject(h, {"missing@D#21"});
  StartManual(h, folder / "f.bin");
  ASSERT_TRUE(h.RunUntil([&] { return h.Unit().GetTask(D_Task_Update_ReconnectDevice); }));
  Scenario other;
  std::string error;
  ASSERT_TRUE(ParseScenario("v3,advanced,0.4,serial=ZR03999999", other, error)) << error;
  h.Emulator().ReplaceUnit(other);
  const std::size_t writes = BlockWrites(h).size();

  ASSERT_TRUE(RunToEnd(h));
  EXPECT_EQ(Runs(Tasks(h)).substr(Runs(Tasks(h)).find("ReconnectDevice")),
            "ReconnectDevice ReconnectDevice_2 ReconnectDevice_3 Failed");
  EXPECT_EQ(h.Unit().m_updateSerialNumber, "654321");
  EXPECT_EQ(h.Unit().m_serialNumber, "999999");
  EXPECT_EQ(BlockWrites(h).size(), writes) << "no block goes to the other unit";
  ExpectFailedAndRestored(h);
}

}  // namespace
}  // namespace voltrane
