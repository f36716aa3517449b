// The unit's version text (payload of DEV_GET_VERSION) taken apart:
//   device letter, major (one digit, or two without a leading zero), '.',
//   minor (one or two digits), then nothing, or a capital type letter, or
//   '-', a two-digit beta number and an optional capital type letter.
// Examples: T2.2, a0.3B, u1.9-05, q0.4-12A. Pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"

namespace voltrane {

struct VersionInfo {
  bool valid = false;              // the text has the form above
  std::vector<std::string> parts;  // the non-empty captured parts, in order
  D_Device device = D_Device_UNSUPPORTED;
  D_DeviceType deviceType = D_DeviceType_UNKNOWN;
  D_FirmwareState firmwareState = D_FirmwareState_Unknown;
  const char* identityTrace = "D_Device_UNSUPPORTED\n";
  std::string versionString;  // major "." minor, as written
  double version = 0.0;       // the same as a number (0.10 reads as 0.1)
  D_FirmwareType firmwareType = D_FirmwareType_Unknown;
  bool beta = false;
  std::string betaVersionString = "00";
  int betaNumber = 0;
};

VersionInfo ParseVersionText(const std::string& text);

// The firmware type that a type letter stands for: 'B' Basic, 'A' Advanced,
// 'P' Expert, any other letter Unknown.
D_FirmwareType FirmwareTypeFromLetter(char letter);

// The trace line of a firmware type ("D_FirmwareType_Normal\n", ...).
const char* FirmwareTypeTrace(D_FirmwareType type);

}  // namespace voltrane
