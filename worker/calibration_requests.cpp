#include "worker/calibration_requests.h"

#include <cstdint>

#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_task.h"
#include "device/device.h"
#include "worker/status_texts.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// V2 calibration panel words (CALIB_PANEL_GOTO with a step).
constexpr std::uint16_t kPanelIdle = 0x41;
constexpr std::uint16_t kPanelStep1 = 0x42;

// Wizard states sent from here.
constexpr std::int32_t kTriggerOpen = 0;           // E_TriggerCalibration_Open
constexpr std::int32_t kTriggerNotConnected = 9;   // E_TriggerCalibration_NotConnected
constexpr std::int32_t kSelectorOpen = 0;          // E_SelectorCalibration_Open
constexpr std::int32_t kSelectorAkStep1 = 2;       // E_SelectorCalibration_AK_Step1
constexpr std::int32_t kSelectorG36Step1 = 6;      // E_SelectorCalibration_G36_Step1
constexpr std::int32_t kSelectorNotConnected = 16; // E_SelectorCalibration_NotConnected

constexpr std::uint8_t kSelectorTypeAk = 0;
constexpr std::uint8_t kSelectorTypeG36 = 1;

enum class Wizard : std::uint8_t { V2Panel, Trigger, Selector };

// What a passed request does.
enum class Action : std::uint8_t { SetTask, V2Start, OpenTrigger, OpenSelector, ChooseAk, ChooseG36 };

struct CalibrationRequest {
  E_WorkerMessage kind;
  Wizard wizard;
  Action action;
  int task;  // Action::SetTask only
};

// clang-format off
constexpr CalibrationRequest kCalibrationRequests[] = {
    {E_WorkerMessage_CalibStart,          Wizard::V2Panel,  Action::V2Start,      -1},
    {E_WorkerMessage_CalibSafe,           Wizard::V2Panel,  Action::SetTask,      D_Task_CalibSafe},
    {E_WorkerMessage_CalibAuto,           Wizard::V2Panel,  Action::SetTask,      D_Task_CalibAuto},
    {E_WorkerMessage_CalibSave,           Wizard::V2Panel,  Action::SetTask,      D_Task_CalibSave},
    {E_WorkerMessage_V3_TrigCalibShow,    Wizard::Trigger,  Action::OpenTrigger,  -1},
    {E_WorkerMessage_V3_TrigCalibStep1,   Wizard::Trigger,  Action::SetTask,      D_Task_V3_TrigCalibStep1},
    {E_WorkerMessage_V3_TrigCalibStep2,   Wizard::Trigger,  Action::SetTask,      D_Task_V3_TrigCalibStep2},
    {E_WorkerMessage_V3_TrigCalibStepSave,Wizard::Trigger,  Action::SetTask,      D_Task_V3_TrigCalibStepSave},
    {E_WorkerMessage_V3_SelCalibShow,     Wizard::Selector, Action::OpenSelector, -1},
    {E_WorkerMessage_V3_SelCalibTypeAK,   Wizard::Selector, Action::ChooseAk,     -1},
    {E_WorkerMessage_V3_SelCalibTypeG36,  Wizard::Selector, Action::ChooseG36,    -1},
    {E_WorkerMessage_V3_SelCalibStep1,    Wizard::Selector, Action::SetTask,      D_Task_V3_SelCalibStep1},
    {E_WorkerMessage_V3_SelCalibStep2,    Wizard::Selector, Action::SetTask,      D_Task_V3_SelCalibStep2},
    {E_WorkerMessage_V3_SelCalibStep3,    Wizard::Selector, Action::SetTask,      D_Task_V3_SelCalibStep3},
    {E_WorkerMessage_V3_SelCalibStep4,    Wizard::Selector, Action::SetTask,      D_Task_V3_SelCalibStep4},
    {E_WorkerMessage_V3_SelCalibStepSave, Wizard::Selector, Action::SetTask,      D_Task_V3_SelCalibStepSave},
};
// clang-format on

// Tells the wizard side of a refusal: the V2 panel goes back to idle on every
// refusal; the V3 wizards hear only of a missing unit (their RETRY state).
void NotifyRefusal(Wizard wizard, bool unitMissing, WorkerNotifier& notifier) {
  switch (wizard) {
    case Wizard::V2Panel:
      notifier.QueueCalibrationStep(kPanelIdle);
      return;
    case Wizard::Trigger:
      if (unitMissing) notifier.QueueTriggerCalibration(kTriggerNotConnected);
      return;
    case Wizard::Selector:
      if (unitMissing) notifier.QueueSelectorCalibration(kSelectorNotConnected);
      return;
  }
}

// The status that refuses a request of `wizard` on the current unit, or null.
const char* Refusal(Wizard wizard, const Device& device) {
  using namespace worker_text;
  if (device.m_connectionState != 0) return kDeviceNotConnected;
  if (device.m_device == D_Device_UNSUPPORTED) return kDeviceNotSupported;
  if (!device.IsFirmwareSupported()) return kFirmwareTypeNotSupported;
  if (device.m_firmwareState != D_FirmwareState_MainProgram) {
    return wizard == Wizard::Trigger ? kUpdateBeforeTriggerCalibration : kUpdateBeforeSelectorCalibration;
  }
  if (wizard == Wizard::V2Panel) {
    if (device.m_device != D_Device_ZIREL) return kZirelNotConnected;
  } else if (device.m_device != D_Device_ZIREL || device.m_deviceType != D_DeviceType_V3) {
    return kZirelV3NotConnected;
  }
  return nullptr;
}

void HandleCalibrationRequest(const CalibrationRequest& row, WorkerContext& context) {
  Device& device = context.device;
  WorkerNotifier& notifier = context.notifier;

  if (const char* refusal = Refusal(row.wizard, device)) {
    NotifyRefusal(row.wizard, device.m_connectionState != 0, notifier);
    notifier.QueueStatus(refusal);
    return;
  }

  switch (row.action) {
    case Action::SetTask:
      device.SetTask(row.task, true);
      return;
    case Action::V2Start:
      notifier.QueueStatus("");
      if (device.SupportsSelectorCalibration()) {
        notifier.QueueCalibrationStep(kPanelStep1);
      } else {
        notifier.QueueStatus(worker_text::kNoSelectorCalibration);
        notifier.QueueCalibrationStep(kPanelIdle);
      }
      return;
    case Action::OpenTrigger:
      notifier.QueueTriggerCalibration(kTriggerOpen);
      return;
    case Action::OpenSelector:
      notifier.QueueSelectorCalibration(kSelectorOpen);
      return;
    case Action::ChooseAk:
      // Stored before the wizard shows its first step, so the steps that
      // follow run the AK sequence.
      device.m_selectorType = kSelectorTypeAk;
      notifier.QueueSelectorCalibration(kSelectorAkStep1);
      return;
    case Action::ChooseG36:
      device.m_selectorType = kSelectorTypeG36;
      notifier.QueueSelectorCalibration(kSelectorG36Step1);
      return;
  }
}

}  // namespace

void RegisterCalibrationRequests(WorkerLoop& loop, WorkerContext& context) {
  for (const CalibrationRequest& row : kCalibrationRequests) {
    loop.SetHandler(row.kind, [&row, &context](const WorkerMessage&) { HandleCalibrationRequest(row, context); });
  }
  // The user closed the wizard: a step not yet run would read or store a
  // calibration nobody waits for. Dropping a flag needs no unit; nothing is
  // told, the wizard is gone.
  loop.SetHandler(E_WorkerMessage_V3_SelCalibCancel, [&context](const WorkerMessage&) {
    for (int task = D_Task_V3_SelCalibStep1; task <= D_Task_V3_SelCalibStepSave; ++task)
      context.device.SetTask(task, false);
  });
}

}  // namespace voltrane
