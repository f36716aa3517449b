// What the bottom bar's firmware button, the update window's upgrade
// button and the status line show for the connected device: the first row
// of the device-state table whose condition holds. Pure; no windows.
#pragma once

#include "screens/main/device_identity.h"

enum class FirmwarePictures { Untouched, None, Basic, Advanced, Expert };
enum class UpgradeButton { Untouched, Shown, Hidden };
enum class StatusLineChange {
  Untouched,
  ClearUnsupportedFirmware,  // cleared when it reads the unsupported-firmware text
  WarnOldV2,
  WarnUnsupportedFirmware,
  WarnUnsupportedDevice,
  ClearUnlessFailure,  // yellow; emptied unless it reads a failure text (status_line_texts.h)
};

struct DeviceStateView {
  FirmwarePictures pictures = FirmwarePictures::Untouched;
  UpgradeButton upgrade = UpgradeButton::Untouched;
  StatusLineChange status = StatusLineChange::Untouched;
};

inline constexpr const char* kUnsupportedFirmwareText = "Unsupported firmware type. Please update Voltrane.";
inline constexpr const char* kOldV2Text = "Currently connected ZIREL V2 version is not supported.";
inline constexpr const char* kUnsupportedDeviceText = "Unsupported device. Please update Voltrane.";

DeviceStateView ChooseDeviceStateView(const DeviceIdentity& identity);
