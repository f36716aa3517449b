#include <gtest/gtest.h>

#include "screens/main/device_state_view.h"

namespace {

struct Row {
  const char* device;
  const char* type;
  const char* firmware;
  const char* state;
  int tenths;
  FirmwarePictures pictures;
  UpgradeButton upgrade;
  StatusLineChange status;
};

using P = FirmwarePictures;
using U = UpgradeButton;
using S = StatusLineChange;

const Row kRows[] = {
    {"ZIREL", "V3", "BASIC", "MAIN_PROGRAM", 20, P::Basic, U::Shown, S::ClearUnsupportedFirmware},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 16, P::None, U::Hidden, S::WarnOldV2},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 15, P::None, U::Hidden, S::WarnOldV2},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 17, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    // Only a V2 main program with the normal firmware is too old.
    {"ZIREL", "V2", "NORMAL", "BOOTLOADER", 10, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V2", "ADVANCED", "MAIN_PROGRAM", 10, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V3", "NORMAL", "MAIN_PROGRAM", 10, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V3", "EXPERT", "MAIN_PROGRAM", 30, P::Expert, U::Untouched, S::WarnUnsupportedFirmware},
    {"ZIREL", "V3", "UNKNOWN", "MAIN_PROGRAM", 30, P::Untouched, U::Untouched, S::Untouched},
    {"ZIREL", "V3", "basic", "MAIN_PROGRAM", 30, P::Untouched, U::Untouched, S::Untouched},  // exact case
    {"UNSUPPORTED", "UNSUPPORTED", "UNKNOWN", "UNKNOWN", -10, P::None, U::Untouched, S::WarnUnsupportedDevice},
    {"NONE", "UNKNOWN", "UNKNOWN", "UNKNOWN", -10, P::None, U::Hidden, S::ClearUnlessUpdateFailed},
    {"KRV", "UNKNOWN", "NORMAL", "MAIN_PROGRAM", 10, P::Untouched, U::Untouched, S::Untouched},
};

TEST(DeviceStateView, FirstMatchingRowDecides) {
  for (const Row& row : kRows) {
    DeviceIdentity id;
    id.device = row.device;
    id.deviceType = row.type;
    id.firmwareType = row.firmware;
    id.firmwareState = row.state;
    id.versionTenths = row.tenths;
    const DeviceStateView view = ChooseDeviceStateView(id);
    SCOPED_TRACE(std::string(row.device) + " " + row.type + " " + row.firmware + " " + row.state + " " +
                 std::to_string(row.tenths));
    EXPECT_EQ(view.pictures, row.pictures);
    EXPECT_EQ(view.upgrade, row.upgrade);
    EXPECT_EQ(view.status, row.status);
  }
}

TEST(DeviceStateView, VersionsBecomeTenthsWithoutFloatingPointSurprises) {
  EXPECT_EQ(VersionTenths(1.6), 16);
  EXPECT_EQ(VersionTenths(1.7), 17);
  EXPECT_EQ(VersionTenths(0.1 + 0.2 + 1.3), 16);  // 1.5999999999999999
  EXPECT_EQ(VersionTenths(-1.0), -10);
  EXPECT_EQ(VersionTenths(std::numeric_limits<double>::quiet_NaN()), -10);
}

}  // namespace
