/*
 * The three Select calls share one shape: a Pick function filters the caller's list and the result
 * goes straight to the notifier. The unit's side of that filter is a snapshot of the model, taken
 * anew in each call.
 */
#include "worker/update_selection_queue.h"

#include <string>

#include "device/device.h"
#include "device/padrix.h"
#include "worker/worker_notifier.h"

namespace voltrane {

SelectionDevice SelectionDeviceOf(const Device& device) {
  SelectionDevice copy;
  copy.device = static_cast<D_Device>(device.m_device);
  copy.type = static_cast<D_DeviceType>(device.m_deviceType);
  copy.firmwareType = static_cast<D_FirmwareType>(device.m_firmwareType);
  copy.firmwareState = static_cast<D_FirmwareState>(device.m_firmwareState);
  copy.version = device.m_version;
  copy.hasBeta = device.HasBetaVersion();
  copy.pcbData = device.m_pcbDataText;
  return copy;
}

UpdateSelectionQueue::UpdateSelectionQueue(WorkerNotifier& notifier, const Device& device, const Padrix& padrix)
    : m_notifier(notifier), m_device(device), m_padrix(padrix) {}

void UpdateSelectionQueue::SelectProgramUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list) {
  m_notifier.QueueUpdateList(NotificationType::EVT_WK_LAST_CHECK, mode, PickProgramEntries(list));
}

void UpdateSelectionQueue::SelectAdapterUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list) {
  // An adapter that has not reported its board data yet must not match a
  // list line with an empty target.
  const std::string board = m_padrix.m_pcbDataText.empty() ? "UNKNOWN" : m_padrix.m_pcbDataText;
  // While the board text is still empty, entries marked "IGNORE" can be picked all the same.
  m_notifier.QueueUpdateList(NotificationType::EVT_WK_ADAPTER_VERSIONS, mode, PickAdapterEntries(list, board));
}

void UpdateSelectionQueue::SelectDeviceUpdate(std::uint16_t mode, const std::vector<UpdateEntry>& list) {
  m_notifier.QueueUpdateList(NotificationType::EVT_WK_DEVICE_VERSIONS, mode,
                             PickDeviceEntries(list, SelectionDeviceOf(m_device)));
}

void UpdateSelectionQueue::CheckDeviceUpdates() {
  const SelectionDevice device = SelectionDeviceOf(m_device);
  // The single entry passes through the same filter as a downloaded list, which takes a second
  // snapshot; both agree because the model belongs to this thread. The mode is 0x080 alone,
  // without the Replace bit 0x001.
  SelectDeviceUpdate(DevicePickerMode::Reference, {DeviceReferenceEntry(device)});
}

}  // namespace voltrane
