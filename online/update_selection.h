// Which update-list entries each version picker may show. Pure functions
// over copies of what the worker knows of the adapter and the unit, so the
// worker's selection routines only fill a record and queue the result.
// Entries keep their list order. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/update_entry.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"

namespace voltrane {

// What the selection reads of the unit model.
struct SelectionDevice {
  D_Device device = D_Device_NONE;
  D_DeviceType type = D_DeviceType_UNKNOWN;
  D_FirmwareType firmwareType = D_FirmwareType_Unknown;
  D_FirmwareState firmwareState = D_FirmwareState_Unknown;
  double version = 0.0;      // the running firmware's version
  bool hasBeta = false;      // the beta number is not 0
  std::string pcbData = "UNKNOWN";  // board-data text
};

// The list kind of the connected device: "ZIREL_V2_NORMAL" ...
// "ZIREL_V3_ADVANCED", "UNKNOWN" for a unit with another firmware type, ""
// for a unit of unknown generation, "KRV" for the Korvaline; nullopt when
// nothing or an unsupported device is connected.
std::optional<std::string> DeviceKindText(const SelectionDevice& device);

// Program installers of this build's platform (UpdatePlatformTag); the
// picture line and other platforms are never picked.
std::vector<UpdateEntry> PickProgramEntries(const std::vector<UpdateEntry>& list);

// "PADRIX" entries whose target is "IGNORE" or exactly `adapterPcbData`.
std::vector<UpdateEntry> PickAdapterEntries(const std::vector<UpdateEntry>& list,
                                            const std::string& adapterPcbData);

// Entries of the device's kind whose target is "IGNORE" or exactly its
// board-data text; none when DeviceKindText gives nullopt.
std::vector<UpdateEntry> PickDeviceEntries(const std::vector<UpdateEntry>& list,
                                           const SelectionDevice& device);

// The running firmware described as one entry (kind as DeviceKindText, ""
// for none; target "IGNORE"; the version in the main program, else 0;
// channel "BETA" with a beta number, else "STABLE"). The worker passes
// PickDeviceEntries({this}, device) with mode 0x080 to the unit picker.
UpdateEntry DeviceReferenceEntry(const SelectionDevice& device);

}  // namespace voltrane
