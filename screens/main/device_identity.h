// What the adapter has behind it, as the last device-info notification
// told the main screen. The pages read it to decide what a click may do.
// Texts compare exactly, case-sensitive.
#pragma once

#include <cstdint>
#include <string>

struct DeviceIdentity {
  std::string device = "NONE";            // "ZIREL", "KRV", "UNSUPPORTED" or "NONE"
  std::string deviceType = "UNKNOWN";     // "V2", "V3", "UNKNOWN", "UNSUPPORTED"
  std::string firmwareType = "UNKNOWN";   // "NORMAL", "BASIC", "ADVANCED", "EXPERT", "UNKNOWN"
  std::string firmwareState = "UNKNOWN";  // "MAIN_PROGRAM", "BOOTLOADER", "UNKNOWN"
  // Firmware version in hundredths (160 for 1.6, 205 for 2.05; see
  // core/version_number.h); -100 while unknown. Versions are compared in
  // hundredths, exactly, never as floating-point numbers.
  std::int64_t versionHundredths = -100;
  std::int32_t betaVersion = 0;  // 0 for a release
  bool regionalLock = false;

  bool IsUnit() const { return device == "ZIREL"; }
  bool IsUnitV2() const { return IsUnit() && deviceType == "V2"; }
  bool IsUnitV3() const { return IsUnit() && deviceType == "V3"; }
};
