// The settings image: setting numbers, the write list, the V2 trigger fit
// and the report texts.
#include <gtest/gtest.h>

#include <vector>

#include "device/device.h"
#include "device/trigger_fit.h"
#include "platform/virtual_clock.h"

namespace voltrane {
namespace {

using List = std::vector<EepromWrite>;

// Fixture that fills the settings image (m_eeprom) and the pending values of a Device by hand,
// then compares the whole write list. Entries are {address, data} pairs and the comparison
// includes their order, so reordering the writes breaks these tests even when the final bytes are
// the same.
class SettingsTest : public ::testing::Test {
 protected:
  // Puts the device fields straight into the state of a ZIREL unit in its main program. The
  // default version 2.2 lies above 2.1, from which the V2 cases below accept the active break
  // setting.
  void Unit(int type, int firmware, double version = 2.2) {
    m_device.m_device = D_Device_ZIREL;
    m_device.m_deviceType = type;
    m_device.m_firmwareType = firmware;
    m_device.m_firmwareState = D_FirmwareState_MainProgram;
    m_device.m_version = version;
  }
  List Build() { return m_device.BuildSettingsWriteList(m_warning); }
  // Indexes by setting number, not by image address: setting 8 is stored in byte 3. The value is
  // narrowed to 16 bits, so values down to -32768 reach the list builder unchanged.
  void Pending(int k, int v) { m_device.m_pendingSettings[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(v); }

  VirtualClock m_clock;
  Device m_device{m_clock};
  // Starts non-empty so that the first test can show that building a list clears an old warning
  // even when there is nothing to write.
  std::string m_warning = "old";
};

TEST_F(SettingsTest, NothingPendingOrEqualValuesGiveAnEmptyList) {
  Unit(D_DeviceType_V2, D_FirmwareType_Normal);
  EXPECT_TRUE(Build().empty());
  EXPECT_EQ(m_warning, "");
  m_device.m_eeprom[3] = 2;
  Pending(8, 2);
  EXPECT_TRUE(Build().empty());
  // For a KORVALINE the list stays empty although the pending 1 now differs from the stored 2.
  m_device.m_device = D_Device_KORVALINE;
  Pending(8, 1);
  EXPECT_TRUE(Build().empty());
}

TEST_F(SettingsTest, WritingTheListMakesTheNextListEmpty) {
  Unit(D_DeviceType_V3, D_FirmwareType_Normal);
  // Makes all 23 settings pending at once. 0x0123 does not fit in one byte, so settings 15, 21 and
  // 22 bring a high and a low byte into play.
  for (int k = 0; k < 23; ++k) Pending(k, k == 21 || k == 22 || k == 15 ? 0x0123 : 1);
  Pending(20, 2);
  const List list = Build();
  EXPECT_FALSE(list.empty());
  // Applies the list as the unit would. Were a stored byte to differ from what the builder derives
  // from the same pending value, the second list would ask for that write again.
  for (const EepromWrite& w : list) m_device.m_eeprom[w.address] = w.data;
  EXPECT_TRUE(Build().empty());
}

TEST_F(SettingsTest, GearRatioClearsTheLearntBytes) {
  Unit(D_DeviceType_V2, D_FirmwareType_Normal);
  // Byte 12 holds setting 14 and already equals the pending 2, so the ratio itself gives no write.
  // The two learnt bytes are still cleared, because a pending ratio is enough to trigger that.
  m_device.m_eeprom[12] = 2;
  m_device.m_eeprom[27] = 5;
  m_device.m_eeprom[28] = 6;
  Pending(14, 2);
  EXPECT_EQ(Build(), (List{{27, 0}, {28, 0}}));
}

TEST_F(SettingsTest, RegionalLockHoldsItsBytesAtOne) {
  Unit(D_DeviceType_V2, D_FirmwareType_Normal);
  // A 1 in byte 64 turns the lock on. The pending 3 and 0 below are then both replaced by 1.
  m_device.m_eeprom[64] = 1;
  Pending(0, 3);
  Pending(5, 0);
  const List list = Build();
  // Bytes 18 and 11 are in the list although their settings were not pending: the lock adds them
  // by itself.
  EXPECT_EQ(list, (List{{18, 1}, {11, 1}, {5, 1}, {10, 1}}));
  // The builder also rewrites the pending values, so they agree with the bytes that will be
  // stored.
  EXPECT_EQ(m_device.m_pendingSettings[0], 1);
  EXPECT_EQ(m_device.m_pendingSettings[5], 1);
  EXPECT_EQ(m_device.m_pendingSettings[11], 1);
  EXPECT_EQ(m_device.m_pendingSettings[12], 1);
}

TEST_F(SettingsTest, BasicFirmwareLimits) {
  // Basic firmware turns the pending mode 4 into 0, or into 1 when the lock is on. The lock's own
  // writes come first in the list, and the burst limits follow in both cases.
  struct Case {
    bool lock;
    int byte5;
    List expected;
  } cases[] = {
      {false, 2, {{5, 0}, {7, 0}, {1, 1}}},
      {true, 2, {{18, 1}, {11, 1}, {5, 1}, {7, 0}, {1, 1}}},
      {false, 0, {{7, 0}, {1, 1}}},  // 0 is already there: no write
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    // A new Device for each case, because the builder changes pending values and would carry them
    // over into the next one.
    Device d(m_clock);
    d.m_device = D_Device_ZIREL;
    d.m_deviceType = D_DeviceType_V2;
    d.m_firmwareType = D_FirmwareType_Basic;
    d.m_version = 2.0;
    d.m_eeprom[64] = c.lock ? 1 : 0;
    d.m_eeprom[5] = static_cast<std::uint8_t>(c.byte5);
    d.m_eeprom[7] = 1;
    d.m_eeprom[1] = 4;
    d.m_pendingSettings[0] = 4;
    d.m_pendingSettings[3] = 1;  // whatever burst mode: 0
    d.m_pendingSettings[4] = 5;  // whatever burst: 1
    EXPECT_EQ(d.BuildSettingsWriteList(m_warning), c.expected);
  }
}

// Normal firmware clamps to the nearest end of 0..5, so 6 and 300 both become 5. Basic does not
// clamp to its highest mode: 9 becomes 0, not 2.
TEST_F(SettingsTest, FireSelectorModeOutOfRangeIsClampedAndSettles) {
  struct Case {
    int firmware;
    int pending;
    std::uint8_t written;
  } cases[] = {
      {D_FirmwareType_Normal, -2, 0},       {D_FirmwareType_Normal, -32768, 0},
      {D_FirmwareType_Normal, 6, 5},        {D_FirmwareType_Normal, 300, 5},
      {D_FirmwareType_Basic, -2, 0},        {D_FirmwareType_Basic, -200, 0},
      {D_FirmwareType_Basic, 9, 0},  // Basic knows modes 0..2 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firmware << " " << c.pending);
    Unit(D_DeviceType_V2, c.firmware);
    m_device.ClearPendingSettings();
    // The stored 3 differs from each expected result, so every case must produce a write.
    m_device.m_eeprom[5] = 3;
    Pending(0, c.pending);
    const List list = Build();
    EXPECT_EQ(list, (List{{5, c.written}}));
    for (const EepromWrite& w : list) m_device.m_eeprom[w.address] = w.data;
    EXPECT_TRUE(Build().empty());
  }
}

TEST_F(SettingsTest, CycleDetectionOffSwitchesTheTriggerModeOff) {
  Unit(D_DeviceType_V2, D_FirmwareType_Normal);
  m_device.m_eeprom[18] = 1;
  m_device.m_eeprom[15] = 1;
  // Setting 12 is kept in byte 18. Switching it off also forces setting 16, kept in byte 15 on V2,
  // to 0.
  Pending(12, 0);
  EXPECT_EQ(Build(), (List{{18, 0}, {15, 0}}));
  EXPECT_EQ(m_device.m_pendingSettings[16], 0);
}

TEST_F(SettingsTest, ActiveBreak) {
  // Options 1 to 6 store (option - 1) * 20, so option 3 gives 40 and option 6 gives 100. Option 0
  // and the out-of-range 9 store 101, which the report shows as AUTO. Options 1 and 3 warn, while
  // 6 and the automatic value do not. Version 2.0 on V2 ignores the setting.
  struct Case {
    double version;
    int option;
    List expected;
    bool warns;
  } cases[] = {
      {2.0, 3, {}, false},
      {2.1, 3, {{61, 40}}, true},
      {2.1, 1, {{61, 0}}, true},
      {2.1, 6, {{61, 100}}, false},
      {2.1, 0, {{61, 101}}, false},
      {2.1, 9, {{61, 101}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Unit(D_DeviceType_V2, D_FirmwareType_Normal, c.version);
    m_device.ClearPendingSettings();
    // 7 is not a value that an option produces, so a missing write cannot pass as an equal one.
    m_device.m_eeprom[61] = 7;
    Pending(19, c.option);
    EXPECT_EQ(Build(), c.expected);
    EXPECT_EQ(!m_warning.empty(), c.warns);
  }
  EXPECT_EQ(m_warning, "");
  Unit(D_DeviceType_V3, D_FirmwareType_Normal, 0.1);  // no version condition on V3
  Pending(19, 2);
  EXPECT_EQ(Build(), (List{{61, 20}}));
  EXPECT_EQ(m_warning,
            "Settings saved. Warning! Manual AB setting may result in improper cycle detection.");
}

TEST_F(SettingsTest, V3ModeAndValuePairs) {
  Unit(D_DeviceType_V3, D_FirmwareType_Normal, 0.3);
  m_device.m_eeprom[65] = 0x41;
  m_device.m_eeprom[66] = 0x23;
  Pending(20, 2);
  // The top two bits of byte 65 hold the mode, and its low six bits with byte 66 hold the value.
  // 0x41 is mode 1 with high part 0x01; mode 2 makes it 0x81 and keeps that high part. Byte 66
  // does not change and is not written.
  EXPECT_EQ(Build(), (List{{65, 0x81}}));

  m_device.ClearPendingSettings();
  m_device.m_eeprom[65] = 0x40;
  m_device.m_eeprom[66] = 0x00;
  Pending(21, 0x0123);
  // The other way round: the value 0x0123 goes in and mode 1 in the top bits stays, giving 0x40 |
  // 0x01 = 0x41.
  EXPECT_EQ(Build(), (List{{65, 0x41}, {66, 0x23}}));

  // Mode 2 means nothing on the trigger pair: the mode bits go.
  m_device.ClearPendingSettings();
  m_device.m_eeprom[2] = 0x45;
  Pending(16, 2);
  // 0x45 is mode bits 01 with high part 5, and only the 5 is left.
  EXPECT_EQ(Build(), (List{{2, 0x05}}));

  // 16-bit values: only the bytes that differ.
  m_device.ClearPendingSettings();
  m_device.m_eeprom[78] = 0x01;
  m_device.m_eeprom[79] = 0x00;
  Pending(15, 0x0120);
  m_device.m_eeprom[16] = 0x00;
  m_device.m_eeprom[17] = 0x10;
  Pending(18, 0x0210);
  // Against the stored 0x0100, 0x0120 differs in the low byte only; against 0x0010, 0x0210 differs
  // in the high byte only. The high byte is at the lower address in both pairs.
  EXPECT_EQ(Build(), (List{{79, 0x20}, {16, 0x02}}));
}

TEST_F(SettingsTest, GetSettingReadsEachGenerationsBytes) {
  m_device.m_eeprom[2] = 0x83;
  m_device.m_eeprom[15] = 0x44;
  m_device.m_eeprom[16] = 0x01;
  m_device.m_eeprom[17] = 0x02;
  m_device.m_eeprom[65] = 0x7F;
  m_device.m_eeprom[66] = 0x10;
  m_device.m_eeprom[78] = 0x03;
  m_device.m_eeprom[79] = 0x04;
  m_device.m_eeprom[61] = 101;
  m_device.m_eeprom[5] = 4;
  m_device.m_deviceType = D_DeviceType_V2;
  EXPECT_EQ(m_device.GetSetting(0), 4);
  // V2 takes byte 2 whole as setting 15, while V3 splits the same byte into a mode (0x83 >> 6 = 2,
  // setting 16) and the high six bits of setting 17 (0x83 & 0x3F = 3).
  EXPECT_EQ(m_device.GetSetting(15), 0x83);
  EXPECT_EQ(m_device.GetSetting(16), 0x44);
  EXPECT_EQ(m_device.GetSetting(19), 101);
  EXPECT_EQ(m_device.GetSetting(20), -1);
  m_device.m_deviceType = D_DeviceType_V3;
  EXPECT_EQ(m_device.GetSetting(15), 0x0304);
  EXPECT_EQ(m_device.GetSetting(16), 2);
  EXPECT_EQ(m_device.GetSetting(17), 0x0344);
  EXPECT_EQ(m_device.GetSetting(18), 0x0102);
  EXPECT_EQ(m_device.GetSetting(20), 1);
  // 0x7F without its mode bits is 0x3F, which is joined with byte 66 (0x10).
  EXPECT_EQ(m_device.GetSetting(21), 0x3F10);
  m_device.m_deviceType = D_DeviceType_UNKNOWN;
  // An unknown type reads 0 for these type-dependent settings; -1 is left for a number outside the
  // table.
  EXPECT_EQ(m_device.GetSetting(15), 0);
  EXPECT_EQ(m_device.GetSetting(22), 0);
  EXPECT_EQ(m_device.GetSetting(23), -1);
}

struct FitCase {
  const char* name;
  std::uint8_t mask;
  int mode;
  TriggerBytes in, out;  // P, A, R, S
};

// Position 0 is bit 4 and position 4 is bit 0, so Flag({0, 1, 2}) is 0x1C. Positions must lie in
// 0..4, as a larger one would shift by a negative count.
std::uint8_t Flag(std::initializer_list<int> positions) {
  std::uint8_t m = 0;
  for (int k : positions) m |= static_cast<std::uint8_t>(1 << (4 - k));
  return m;
}

// The unusable reading 0x24 gives the same result as an empty mask, and the last case shows that
// out-of-range input bytes are brought back into range.
TEST(TriggerFit, Examples) {
  // clang-format off
  const FitCase cases[] = {
    {"mode 1, nothing flagged",      0,             1, {3, 1, 2, 0}, {1, 0, 1, 2}},
    {"mode 1, position 0 flagged",   Flag({0}),     1, {1, 0, 1, 3}, {2, 0, 2, 3}},
    {"mode 1, position 2 flagged",   Flag({2}),     1, {1, 0, 1, 1}, {4, 0, 3, 4}},
    {"mode 1, position 4 flagged",   Flag({4}),     1, {2, 0, 1, 1}, {2, 0, 2, 3}},
    {"mode 1, unusable reading", 0x24,             1, {3, 1, 1, 1}, {1, 0, 1, 2}},
    {"mode 0, A 0, flagged below P", Flag({0, 1}),  0, {3, 0, 1, 1}, {3, 0, 3, 4}},
    {"mode 0, A 0, flagged at P",    Flag({1}),     0, {1, 0, 0, 0}, {3, 0, 3, 4}},
    {"mode 0, A 1, position 1",      Flag({1}),     0, {2, 1, 0, 2}, {3, 1, 3, 4}},
    {"mode 0, A 1, nothing flagged", 0,             0, {4, 1, 1, 1}, {1, 1, 1, 2}},
    {"mode 0, A 1, flagged at 3",    Flag({3}),     0, {2, 1, 1, 1}, {2, 0, 2, 3}},
    {"mode 0, A 1, three flagged",   Flag({0, 1, 2}), 0, {1, 1, 0, 1}, {3, 0, 3, 4}},
    {"clamps",                       0,             0, {9, 0, 7, 9}, {1, 0, 1, 3}},
  };
  // clang-format on
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // FitTriggerBytes changes its argument in place, so it works on a copy of the case.
    TriggerBytes b = c.in;
    FitTriggerBytes(c.mask, c.mode, b);
    EXPECT_EQ(b.sensitivity, c.out.sensitivity);
    EXPECT_EQ(b.augMode, c.out.augMode);
    EXPECT_EQ(b.sensitivity1, c.out.sensitivity1);
    EXPECT_EQ(b.sensitivity2, c.out.sensitivity2);
  }
}

TEST(SettingValueText, Table) {
  VirtualClock clock;
  Device d(clock);
  d.m_deviceType = D_DeviceType_V2;
  struct Case {
    int number, byte, value;
    const char* text;
  } cases[] = {
      {0, 5, 4, "SAFE-SEMI-BST/AUTO"}, {0, 5, 6, "OUT OF RANGE (06)"},
      {4, 1, 5, "10"},                 {7, 13, 0x83, "2s / VIB: ON"},
      {7, 13, 0x85, "OUT OF RANGE (85)"}, {14, 12, 4, "19-TOOTH"},
      {16, 15, 1, "ON"},               {19, 61, 101, "AUTO"},
      {19, 61, 55, "CUSTOM (37)"},     {18, 17, 4, "5"},
  };
  for (const Case& c : cases) {
    // Bytes set by earlier rows stay in the image. Codes in brackets are hexadecimal: 55 is shown
    // as 37.
    d.m_eeprom[static_cast<std::size_t>(c.byte)] = static_cast<std::uint8_t>(c.value);
    EXPECT_EQ(d.SettingValueText(c.number), c.text) << c.number;
  }
  d.m_eeprom[4] = 1;
  d.m_eeprom[3] = 2;
  // The voltage text needs two bytes: with byte 4 at 1, byte 3 turns 2.7V into 3.2V, and then byte
  // 4 at 2 makes it 3.4V.
  EXPECT_EQ(d.SettingValueText(10), "2.7V");
  d.m_eeprom[3] = 1;
  EXPECT_EQ(d.SettingValueText(10), "3.2V");
  d.m_eeprom[4] = 2;
  EXPECT_EQ(d.SettingValueText(10), "3.4V");
  d.m_deviceType = D_DeviceType_V3;
  d.m_eeprom[2] = 0x45;
  // On V3 only the mode bits of byte 2 choose the text: 0x45 has mode 1. 0x85 has mode 2, which
  // has no text, and the whole byte is reported.
  EXPECT_EQ(d.SettingValueText(16), "ON");
  d.m_eeprom[2] = 0x85;
  EXPECT_EQ(d.SettingValueText(16), "OUT OF RANGE (85)");
  // Setting 20 can be read on V3 but has no report text, so it is answered like the invalid number
  // -1.
  EXPECT_EQ(d.SettingValueText(20), "INVALID INPUT PARAMETER");
  EXPECT_EQ(d.SettingValueText(-1), "INVALID INPUT PARAMETER");
}

}  // namespace
}  // namespace voltrane
