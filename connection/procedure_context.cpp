/*
 * Implements the small operations the state groups share, each a thin layer over the linked
 * objects. The command helpers reduce a result code to true or false and leave `state` untouched,
 * so the calling step decides whether a failure means a lost adapter, a lost unit or just a
 * message.
 */
#include "connection/procedure_context.h"

#include "connection/task_names.h"
#include "core/app_constants.h"
#include "core/language_resources.h"
#include "device/adapter_command.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/padrix.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "worker/ui_target.h"
#include "worker/worker_notifier.h"

namespace voltrane {

std::int64_t ProcedureContext::NowMs() const { return static_cast<std::int64_t>(links.clock.NowMs()); }

std::int64_t ProcedureContext::NowUs() const { return static_cast<std::int64_t>(links.clock.NowUs()); }

bool ProcedureContext::Adapter(int command) { return links.padrix.ExecuteAdapterCommand(command) == 0; }

bool ProcedureContext::Unit(int command, ExchangeTrace trace) {
  return links.device.ExecuteDeviceCommand(command, trace) == 0;
}

// The command takes no arguments of its own: address and value travel through the device object
// and must be set before it runs.
bool ProcedureContext::WriteEeprom(std::uint8_t address, std::uint8_t value) {
  links.device.m_eepromWriteAddress = address;
  links.device.m_eepromWriteValue = value;
  return Unit(DEV_WRITE_EEPROM);
}

// Looks at the reply text as it stands now, so ask directly after the failed write, before another
// command is sent.
bool ProcedureContext::WriteRefused() const { return links.device.m_replyText == "ER"; }

bool ProcedureContext::SendMode(int mode) {
  links.padrix.m_adapterMode = mode;
  return Adapter(ADP_SET_MODE);
}

// Compares with the mode stored in the adapter object; the adapter itself is not asked.
bool ProcedureContext::SendModeIfChanged(int mode) {
  if (links.padrix.m_adapterMode == mode) return true;
  return SendMode(mode);
}

bool ProcedureContext::RunUnitTask(int task) {
  // The first runner that answers true ends the search, so a task should be owned by one runner
  // only.
  for (UnitTaskRunner* runner : unitTaskRunners) {
    if (runner->RunUnitTask(task)) return true;
  }
  return false;
}

std::string ProcedureContext::Text(int n) const {
  // Callers get UTF-8, and an empty string when no language is loaded, so they need no null check.
  return links.texts != nullptr ? std::string(links.texts->GetText(n).utf8_str()) : std::string();
}

void ProcedureContext::Status(const std::string& text) {
  links.notifier.QueueLabelAndColour(UiTarget::StatusText, text, ColourYellow);
}

void ProcedureContext::TraceState(int state) { TraceLine() << "\n" << ConnectionProcedureStateName(state); }

void ProcedureContext::TraceUnitTask(int state, int task) {
  TraceLine() << "\n" << ConnectionProcedureStateName(state) << ": " << UnitTaskName(task);
}

void ProcedureContext::TraceAdapterTask(int state, int task) {
  TraceLine() << "\n" << ConnectionProcedureStateName(state) << ": " << AdapterTaskName(task);
}

}  // namespace voltrane
