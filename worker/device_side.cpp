/*
 * Connects the worker's device calls to the real layer: the connection step goes to the supplied
 * callback, the turbo permission is written into the unit's model, and closing runs the optional
 * hook before the adapter commands.
 */
#include "worker/device_side.h"

#include "device/adapter_command.h"
#include "device/device.h"
#include "device/padrix.h"

namespace voltrane {

void SendAdapterClosingCommands(Padrix& padrix) {
  if (padrix.m_connectionState != 0 || padrix.m_firmwareState != 1) return;
  if (padrix.m_powerOn != 0) {
    // The command call passes only a code and no value, so the new value must already be in the
    // model.
    padrix.m_powerOn = 0;
    padrix.ExecuteAdapterCommand(ADP_SET_POWER);
  }
  if (padrix.m_adapterMode != 2) {
    padrix.m_adapterMode = 2;
    padrix.ExecuteAdapterCommand(ADP_SET_MODE);
  }
  if (padrix.m_turbo != 0) {
    padrix.m_turbo = 0;
    padrix.ExecuteAdapterCommand(ADP_SET_TURBO);
  }
}

DeviceSide::DeviceSide(Padrix& padrix, Device& device, std::function<std::uint32_t()> step,
                       std::function<void()> beforeClosing)
    : m_padrix(padrix), m_device(device), m_step(std::move(step)), m_beforeClosing(std::move(beforeClosing)) {}

std::uint32_t DeviceSide::RunConnectionStep() { return m_step ? m_step() : kNothingDue; }

void DeviceSide::SetTurboDisabled(bool disabled) { m_device.m_turboDisabled = disabled; }

void DeviceSide::SendClosingCommands() {
  if (m_beforeClosing) m_beforeClosing();
  SendAdapterClosingCommands(m_padrix);
}

}  // namespace voltrane
