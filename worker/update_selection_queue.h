// The worker's side of the three version pickers: picks the update-list
// entries that concern a picker (online/update_selection.h) from what the
// unit and adapter models say at the time of the call, and queues them with
// a mode word as one version-list notification (EVT_WK_LAST_CHECK,
// EVT_WK_ADAPTER_VERSIONS, EVT_WK_DEVICE_VERSIONS). Entries keep their list
// order; every call queues exactly one notification, also when it carries
// no entry.
//
// Worker thread only (it reads the models, which belong to the worker). The
// update requests and the connection procedure are its callers. Keeps no
// state of its own; the references must outlive it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/update_entry.h"
#include "online/update_selection.h"

namespace voltrane {

class Device;
class Padrix;
class WorkerNotifier;

// Mode words of the version pickers. A bit means different things in the
// three pickers; the picker applies it (status page).
namespace ProgramPickerMode {
inline constexpr std::uint16_t Replace = 0x001;          // take the given entries
inline constexpr std::uint16_t Checked = 0x020;          // the list counts as checked
inline constexpr std::uint16_t Downloading = 0x040;      // arrows off, abort look
inline constexpr std::uint16_t InstallerReady = 0x080;   // install look
inline constexpr std::uint16_t DownloadLook = 0x100;     // download look again
inline constexpr std::uint16_t ArrowsBySelection = 0x200;
}  // namespace ProgramPickerMode

namespace AdapterPickerMode {
inline constexpr std::uint16_t Replace = 0x001;
inline constexpr std::uint16_t Inactive = 0x020;         // arrows and download button off
inline constexpr std::uint16_t Checked = 0x080;
}  // namespace AdapterPickerMode

namespace DevicePickerMode {
inline constexpr std::uint16_t Replace = 0x001;
inline constexpr std::uint16_t Checked = 0x040;
inline constexpr std::uint16_t Reference = 0x080;        // the running firmware's entry
inline constexpr std::uint16_t Inactive = 0x100;         // arrows and download button off
}  // namespace DevicePickerMode

// What the selection rules read of the unit model, copied.
SelectionDevice SelectionDeviceOf(const Device& device);

class UpdateSelectionQueue {
 public:
  UpdateSelectionQueue(WorkerNotifier& notifier, const Device& device, const Padrix& padrix);

  // Program installers of this platform -> EVT_WK_LAST_CHECK.
  void SelectProgramUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list);
  // "PADRIX" entries for the adapter's board data (or "IGNORE") ->
  // EVT_WK_ADAPTER_VERSIONS. Does not test whether an adapter is present.
  void SelectAdapterUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list);
  // Firmware of the connected unit's or Korvaline's kind for its board data
  // (or "IGNORE"); nothing for no device or an unsupported one ->
  // EVT_WK_DEVICE_VERSIONS.
  void SelectDeviceUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list);
  // The running firmware as one entry, to the unit picker with mode
  // DevicePickerMode::Reference (no entry for no device or an unsupported one).
  void CheckDeviceUpdates();

 private:
  WorkerNotifier& m_notifier;
  const Device& m_device;
  const Padrix& m_padrix;
};

}  // namespace voltrane
