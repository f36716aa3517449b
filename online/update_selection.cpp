/*
 * Filters the update list down to what one picker shows. The Pick functions share PickWhere and
 * differ only in their condition, comparing kind and target as exact text. DeviceKindText turns
 * the unit's model into the kind word that list entries carry; PickDeviceEntries and
 * DeviceReferenceEntry both use it, so the two agree on the kind.
 */
#include "online/update_selection.h"

#include "core/app_constants.h"

namespace voltrane {
namespace {

const char kAnyBoard[] = "IGNORE";

template <typename Keep>
std::vector<UpdateEntry> PickWhere(const std::vector<UpdateEntry>& list, Keep keep) {
  std::vector<UpdateEntry> picked;
  for (const UpdateEntry& entry : list) {
    if (keep(entry)) picked.push_back(entry);
  }
  return picked;
}

const char* FirmwareTypeWord(D_FirmwareType type) {
  switch (type) {
    case D_FirmwareType_Normal: return "NORMAL";
    case D_FirmwareType_Basic: return "BASIC";
    case D_FirmwareType_Advanced: return "ADVANCED";
    default: return nullptr;  // EXPERT and unknown firmware have no list kind
  }
}

}  // namespace

std::optional<std::string> DeviceKindText(const SelectionDevice& device) {
  if (device.device == D_Device_KORVALINE) return std::string("KRV");
  if (device.device != D_Device_ZIREL) return std::nullopt;
  const char* generation = device.type == D_DeviceType_V2   ? "V2"
                           : device.type == D_DeviceType_V3 ? "V3"
                                                            : nullptr;
  // An empty kind is not the same as nullopt: PickDeviceEntries still searches the list with it,
  // whereas nullopt ends the search at once.
  if (!generation) return std::string();
  const char* word = FirmwareTypeWord(device.firmwareType);
  if (!word) return std::string("UNKNOWN");
  // A V3 unit with advanced firmware gives "ZIREL_V3_ADVANCED".
  return std::string("ZIREL_") + generation + "_" + word;
}

std::vector<UpdateEntry> PickProgramEntries(const std::vector<UpdateEntry>& list) {
  return PickWhere(list, [](const UpdateEntry& e) {
    return e.m_kind == "VLT" && e.m_target == UpdatePlatformTag;
  });
}

std::vector<UpdateEntry> PickAdapterEntries(const std::vector<UpdateEntry>& list,
                                            const std::string& adapterPcbData) {
  return PickWhere(list, [&](const UpdateEntry& e) {
    return e.m_kind == "PADRIX" && (e.m_target == kAnyBoard || e.m_target == adapterPcbData);
  });
}

std::vector<UpdateEntry> PickDeviceEntries(const std::vector<UpdateEntry>& list,
                                           const SelectionDevice& device) {
  const std::optional<std::string> kind = DeviceKindText(device);
  if (!kind) return {};
  return PickWhere(list, [&](const UpdateEntry& e) {
    return e.m_kind == *kind && (e.m_target == kAnyBoard || e.m_target == device.pcbData);
  });
}

UpdateEntry DeviceReferenceEntry(const SelectionDevice& device) {
  UpdateEntry entry;
  // Nullopt becomes an empty kind here, so this field alone does not tell an unsupported device
  // from an unknown generation.
  entry.m_kind = DeviceKindText(device).value_or(std::string());
  // This target lets the entry pass the board test in PickDeviceEntries whatever board the unit
  // has.
  entry.m_target = kAnyBoard;
  // The version field counts only while the main program runs; in other states the entry carries
  // 0.
  entry.m_version = device.firmwareState == D_FirmwareState_MainProgram ? device.version : 0.0;
  entry.m_channel = device.hasBeta ? "BETA" : "STABLE";
  return entry;
}

}  // namespace voltrane
