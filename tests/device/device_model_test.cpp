// The unit model's rules: capabilities, tasks, identity texts, calibration.
#include <gtest/gtest.h>

#include "device/device.h"
#include "platform/virtual_clock.h"

namespace voltrane {
namespace {

// Tests the rules a Device applies to its own fields, without a bus or any command. A Unit lists
// an identity, Make copies it into a Device, and the tests then read the answers that follow from
// it. They cover which features a version allows, which unit the queued tasks belong to, what a
// reset keeps, how version and serial are written, and the selector arithmetic. The state lives in
// the Device, so the order of steps inside a test matters.
struct Unit {
  int device = D_Device_ZIREL;
  int type = D_DeviceType_V2;
  int firmware = D_FirmwareType_Normal;
  int state = D_FirmwareState_MainProgram;
  double version = 2.2;
  double bootloader = 0.0;
};

// Passing {} gives the defaults, a V2 normal main program 2.2. Only the numeric versions are set;
// m_versionString and the serial stay as constructed, so tests of the texts must fill them in.
Device Make(VirtualClock& clock, const Unit& u) {
  Device d(clock);
  d.m_device = u.device;
  d.m_deviceType = u.type;
  d.m_firmwareType = u.firmware;
  d.m_firmwareState = u.state;
  d.m_version = u.version;
  d.m_bootloaderVersion = u.bootloader;
  return d;
}

// The rows sit on both sides of each limit. For V2 normal, support starts at 1.7, selector
// calibration at 1.9, statistics at 2.0 and turbo at 2.2. Basic firmware has no statistics, and V2
// expert has none of the four. A bootloader counts as supported even beside main program 1.6, and
// its own version decides turbo: 0.8 has it, 0.7 does not.
TEST(DeviceModel, CapabilityRules) {
  VirtualClock clock;
  constexpr int Z = D_Device_ZIREL, V2 = D_DeviceType_V2, V3 = D_DeviceType_V3;
  constexpr int N = D_FirmwareType_Normal, B = D_FirmwareType_Basic, A = D_FirmwareType_Advanced,
                E = D_FirmwareType_Expert;
  constexpr int M = D_FirmwareState_MainProgram, L = D_FirmwareState_Bootloader;
  struct Case {
    const char* name;
    Unit unit;
    bool supported, statistics, selector, turbo;
  } cases[] = {
      {"V2 normal 1.6", {Z, V2, N, M, 1.6}, false, false, false, false},
      {"V2 normal 1.7", {Z, V2, N, M, 1.7}, true, false, false, false},
      {"V2 normal 1.6 bootloader", {Z, V2, N, L, 1.6, 0.7}, true, false, false, false},
      {"V2 normal 1.8", {Z, V2, N, M, 1.8}, true, false, false, false},
      {"V2 normal 1.9", {Z, V2, N, M, 1.9}, true, false, true, false},
      {"V2 normal 2.0", {Z, V2, N, M, 2.0}, true, true, true, false},
      {"V2 normal 2.1", {Z, V2, N, M, 2.1}, true, true, true, false},
      {"V2 normal 2.2", {Z, V2, N, M, 2.2}, true, true, true, true},
      {"V3 normal 0.1", {Z, V3, N, M, 0.1}, true, true, true, false},
      {"V3 advanced 0.3", {Z, V3, A, M, 0.3}, true, true, true, true},
      {"V2 basic 2.2", {Z, V2, B, M, 2.2}, true, false, true, true},
      {"V2 expert", {Z, V2, E, M, 2.2}, false, false, false, false},
      {"bootloader 0.8", {Z, V3, N, L, 0.0, 0.8}, true, false, false, true},
      {"bootloader 0.7", {Z, V3, N, L, 0.0, 0.7}, true, false, false, false},
      {"Korvaline", {D_Device_KORVALINE, 0, N, M, 1.0}, true, false, false, false},
      {"nothing", {D_Device_NONE, 0, D_FirmwareType_Unknown, 2, 0.0}, false, false, false, false},
      {"unsupported", {D_Device_UNSUPPORTED, 0, N, 2, 1.0}, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device d = Make(clock, c.unit);
    EXPECT_EQ(d.IsFirmwareSupported(), c.supported);
    EXPECT_EQ(d.SupportsStatistics(), c.statistics);
    EXPECT_EQ(d.SupportsSelectorCalibration(), c.selector);
    // The regional lock follows the same rule as selector calibration, so both share one column.
    EXPECT_EQ(d.SupportsRegionalLock(), c.selector);
    EXPECT_EQ(d.SupportsTurbo(), c.turbo);
    // The switch overrides the version rule. It is set last because it would spoil the turbo check
    // above.
    d.m_turboDisabled = true;
    EXPECT_FALSE(d.SupportsTurbo());
  }
}

TEST(DeviceModel, RegionalLockAndV3Version) {
  VirtualClock clock;
  Device d = Make(clock, {D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Normal,
                          D_FirmwareState_MainProgram, 0.3});
  EXPECT_FALSE(d.IsRegionalLockOn());
  // Image byte 64 holds the lock flag.
  d.m_eeprom[64] = 1;
  EXPECT_TRUE(d.IsRegionalLockOn());
  EXPECT_TRUE(d.IsV3FromVersion03());
  d.m_version = 0.2;
  EXPECT_FALSE(d.IsV3FromVersion03());
  // The byte is still 1, but unknown hardware has no regional lock, so the answer must be no.
  d.m_deviceType = D_DeviceType_UNKNOWN;
  EXPECT_FALSE(d.IsRegionalLockOn());
}

TEST(DeviceModel, TasksRememberTheUnitTheyWereSetFor) {
  VirtualClock clock;
  Device d(clock);
  // No unit is identified yet, so the task is stored with an empty serial.
  d.SetTask(D_Task_ReadConfig, true);
  EXPECT_EQ(d.m_taskSerialNumber, "");
  EXPECT_EQ(d.m_taskCount, 1);

  // The reset leaves the first task queued, which is why the count below reaches 2 and not 1.
  d.ResetState(0);
  d.m_device = D_Device_ZIREL;
  d.m_deviceType = D_DeviceType_V3;
  d.m_serialNumber = "123456";
  EXPECT_TRUE(d.SetTask(D_Task_ClearDTC, true));
  EXPECT_EQ(d.m_taskSerialNumber, "123456");
  EXPECT_EQ(d.m_taskDeviceType, D_DeviceType_V3);
  // Setting a flag that is already set must not count twice; otherwise the count would no longer
  // match the flags.
  d.SetTask(D_Task_ClearDTC, true);
  EXPECT_EQ(d.m_taskCount, 2);
  EXPECT_FALSE(d.SetTask(D_Task_StatsResetAll, false));  // a clear flag: count unchanged
  EXPECT_EQ(d.m_taskCount, 2);
  EXPECT_EQ(d.m_taskSerialNumber, "");                   // but the unit is forgotten
  EXPECT_TRUE(d.GetTask(D_Task_ClearDTC));
  d.ClearTasks();
  EXPECT_EQ(d.m_taskCount, 0);
  EXPECT_FALSE(d.GetTask(D_Task_ReadConfig));
}

// Identity fields return to their neutral values, while the image, pending settings, turbo switch
// and tasks stay. A new field in Device has to be placed on one side or the other.
TEST(DeviceModel, ResetForgetsTheIdentityOnly) {
  VirtualClock clock;
  Device d = Make(clock, {});
  d.m_serialNumber = "X";
  d.m_eeprom[5] = 9;
  d.m_pendingSettings[3] = 1;
  d.m_turboDisabled = true;
  d.SetTask(D_Task_ReadConfig, true);
  // The argument becomes the new connection state.
  d.ResetState(1);
  EXPECT_EQ(d.m_connectionState, 1);
  EXPECT_EQ(d.m_device, D_Device_NONE);
  EXPECT_EQ(d.m_firmwareType, D_FirmwareType_Unknown);
  EXPECT_EQ(d.m_firmwareState, D_FirmwareState_Unknown);
  EXPECT_EQ(d.m_serialNumber, "UNKNOWN");
  EXPECT_EQ(d.m_replyText, "ER");
  EXPECT_EQ(d.m_versionString, "0");
  EXPECT_EQ(d.m_eeprom[5], 9);
  EXPECT_EQ(d.m_pendingSettings[3], 1);
  EXPECT_TRUE(d.m_turboDisabled);
  EXPECT_TRUE(d.GetTask(D_Task_ReadConfig));
}

TEST(DeviceModel, IdentityTexts) {
  VirtualClock clock;
  Device d = Make(clock, {});
  d.m_versionString = "2.2";
  d.m_betaNumber = 5;
  d.m_betaVersionString = "05";
  // The caller supplies the word between version and beta: "2.2" + "beta" + "05".
  EXPECT_EQ(d.GetVersionText("beta"), "2.2beta05");
  EXPECT_EQ(d.GetVersionText("b"), "2.2b05");
  EXPECT_TRUE(d.HasBetaVersion());
  d.m_firmwareState = D_FirmwareState_Bootloader;
  d.m_bootloaderVersionString = "0.8";
  // The beta number is still 5, yet a bootloader's text leaves it out and uses the bootloader's
  // own string.
  EXPECT_EQ(d.GetVersionText("beta"), "0.8");

  d.m_serialNumber = "ERROR";
  EXPECT_EQ(d.GetSerialNumberText(), "ERROR");
  d.m_serialNumber = "AB12345678";
  // Bytes '2' to '7' on purpose: the last six characters of m_serialNumber are "345678", so the
  // expected "234567" can only come from the image.
  for (int i = 0; i < 6; ++i) d.m_eeprom[120 + i] = static_cast<std::uint8_t>('2' + i);
  EXPECT_EQ(d.GetSerialNumberText(), "234567");
}

// Captures 0 and 1 are the two calibration points, given as temperature, auto and safe. At equal
// temperatures the auto value moves by 2048 and gives 22, the safe value by 1024 and gives 11.
TEST(DeviceModel, CalibrationArithmetic) {
  VirtualClock clock;
  Device d(clock);
  d.SetSelectorCapture(0, 1024, 0, 1024);
  d.SetSelectorCapture(1, 1024, 2048, 0);
  d.SetSelectorCapture(2, 1, 1, 1);  // ignored
  std::uint8_t coeffAuto = 0, coeffSafe = 0;
  d.ComputeSelectorCoefficients(coeffAuto, coeffSafe);
  EXPECT_EQ(coeffAuto, 22);
  EXPECT_EQ(coeffSafe, 11);
  std::uint16_t t, a, s;
  d.GetSelectorCapture(1, t, a, s);
  EXPECT_EQ(a, 2048);

  // A temperature capture at 0.25 V would divide by zero: the bytes stay in range.
  d.SetSelectorCapture(0, 0, 0, 1024);
  d.SetSelectorCapture(1, 0, 2048, 0);
  d.ComputeSelectorCoefficients(coeffAuto, coeffSafe);
  EXPECT_EQ(coeffAuto, 0);

  // Each threshold is a midpoint: (100 + 200) / 2 = 150 from the first and third values, (300 +
  // 500) / 2 = 400 from the second and fourth. The selector type is returned and also marks the
  // first threshold, with 0x8000 for type 2 and 0x4000 for type 1.
  d.m_selectorCapture = {100, 300, 200, 500};
  d.m_selectorType = 2;
  std::uint16_t first = 0, second = 0;
  EXPECT_EQ(d.GetSelectorThresholds(first, second), 2);
  EXPECT_EQ(first, 150 | 0x8000);
  EXPECT_EQ(second, 400);
  d.m_selectorType = 1;
  d.GetSelectorThresholds(first, second);
  EXPECT_EQ(first, 150 | 0x4000);

  // As a signed 16-bit field this is negative, so the top bit must be kept apart from the count
  // before scaling. The count 100 becomes 20 and the bit is put back.
  d.m_selectorAdc = static_cast<std::int16_t>(0x8064);
  d.m_triggerAdc = 0x0064;
  EXPECT_EQ(d.GetSelectorAdc(), 0x8014);
  EXPECT_EQ(d.GetTriggerAdc(), 0x0014);

  // The limits are decoded only for a V3 from version 0.3, so type and version come first.
  d.m_deviceType = D_DeviceType_V3;
  d.m_version = 0.3;
  d.m_eeprom[112] = 0xFA;  // low 4 bits 0xA -> bits 9..6
  d.m_eeprom[113] = 0xB7;  // high 6 bits 0x2D -> bits 5..0; low 2 bits 3 -> bits 9..8
  d.m_eeprom[114] = 0x21;
  // 10 * 64 + 45 = 685. The high four bits of byte 112 are set to show that they are masked off.
  EXPECT_EQ(d.GetSelectorMax(), 0xA << 6 | 0x2D);
  // 3 * 256 + 33 = 801. This is above the maximum just read: the two are unpacked separately and
  // not compared.
  EXPECT_EQ(d.GetSelectorMin(), 3 << 8 | 0x21);
  d.m_version = 0.2;
  // The bytes are unchanged; the older version alone makes the result 0.
  EXPECT_EQ(d.GetSelectorMax(), 0);
}

}  // namespace
}  // namespace voltrane
