/*
 * Runs the calibration wizards for the V2 selector, the V3 trigger and the V3 selector as tasks of
 * a connected unit. Capture steps put readings into the device model, a judging step decides
 * whether they are usable, and a save step turns them into EEPROM bytes. Captures stay in the
 * model between calls, so the steps must run in wizard order. Results reach the interface through
 * queued step or state numbers and the status line.
 */
#include "connection/calibration_tasks.h"

#include <algorithm>
#include <string>

#include "connection/working_unit.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/device_command.h"
#include "platform/trace.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

// V2 panel words: CALIB_PANEL_GOTO (0x40) with the target step.
constexpr std::uint16_t kPanelStep2 = 0x44;
// One bit above 0x40 picks the target: 0x40 with 0x08 is this step, with 0x10 the finished page
// and with 0x20 the cancelled one.
constexpr std::uint16_t kPanelStep3 = 0x48;
constexpr std::uint16_t kPanelFinished = 0x50;
constexpr std::uint16_t kPanelCancelled = 0x60;

// TriggerCalibrationState values.
constexpr std::int32_t kTriggerStep2 = 2;
constexpr std::int32_t kTriggerCalibrating = 3;
constexpr std::int32_t kTriggerFailed = 4;
constexpr std::int32_t kTriggerStickerWarning = 5;
constexpr std::int32_t kTriggerWrongOrder = 6;
constexpr std::int32_t kTriggerTooMuchLight = 7;
constexpr std::int32_t kTriggerDone = 8;

// SelectorCalibrationState values (the AK and G36 step states are in the
// step table below).
constexpr std::int32_t kSelectorFailed = 10;
constexpr std::int32_t kSelectorTooMuchLight = 11;
constexpr std::int32_t kSelectorStickerWarning = 12;
constexpr std::int32_t kSelectorWrongMovement = 13;
constexpr std::int32_t kSelectorNoMovement = 14;
constexpr std::int32_t kSelectorDone = 15;
constexpr std::int32_t kSelectorNotConnected = 16;

// Any other selector type is shown with the G36 states.
constexpr std::uint8_t kSelectorTypeAk = 0;

// Settings views after a save: the trigger and the selector controls.
constexpr std::uint16_t kTriggerSettingsView = 0x62;
constexpr std::uint16_t kSelectorSettingsView = 0x82;

// The released readings taken before the trigger calibration is judged, and
// its thresholds on pulled minus released maximum.
constexpr std::uint8_t kTriggerSamples = 20;
// A distance below 3 counts as the wrong order, 3 to 99 gives the sticker warning, and 100 or more
// is saved.
constexpr int kTriggerMinimumDistance = 3;
constexpr int kTriggerGoodDistance = 100;

// The selector's spread over the four captures: up to 2 no movement, up to
// 10 a sticker on the sensor.
constexpr int kSelectorNoMovementSpread = 2;
constexpr int kSelectorStickerSpread = 10;

// Bit 15 marks a reading as unusable. It has to be tested before the value is stored or compared,
// as it would pass for a very large reading.
constexpr std::uint16_t kTooMuchLight = 0x8000;
// The top two bits of the first selector threshold are not part of its position and are masked off
// before it is compared.
constexpr std::uint16_t kSelectorTypeBits = 0xC000;

constexpr const char* kV2CaptureFailed = "Failed to communicate with ZIREL. Please try again after connection.";
constexpr const char* kV2SaveFailed = "Failed to communicate with ZIREL V2. Please try again after connection.";

// The selector wizard's capture steps: which capture each fills, and the
// state that moves the wizard on (AK, G36); step 4 is judged instead.
struct SelectorStep {
  int task;
  // Index into the model's four captures. It does not follow the step number: step 3 fills capture
  // 3 and step 4 fills capture 2.
  int capture;
  std::int32_t akState;
  std::int32_t g36State;
};
constexpr SelectorStep kSelectorSteps[] = {
    {D_Task_V3_SelCalibStep1, 0, 3, 7},
    {D_Task_V3_SelCalibStep2, 1, 4, 8},
    {D_Task_V3_SelCalibStep3, 3, 5, 9},
    {D_Task_V3_SelCalibStep4, 2, -1, -1},
};

// The EEPROM is written byte by byte: 0x1234 is split into 0x12 here and 0x34 in LowByte.
std::uint8_t HighByte(unsigned value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
std::uint8_t LowByte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

// True means that the task belonged here, not that it succeeded; failures are reported through the
// notifier. The range test relies on the calibration tasks being numbered without strangers
// between them. A task added inside the range needs its own case or a row in kSelectorSteps,
// because the default hands it to CaptureSelector.
bool CalibrationTasks::RunUnitTask(int task) {
  if (task < D_Task_CalibSafe || task > D_Task_V3_SelCalibStepSave) return false;
  ProcedureContext::TraceUnitTask(E_ConnectionProcedure_Device_Connected_With_Software, task);
  switch (task) {
    case D_Task_CalibSafe:
      CaptureV2Selector(task, 0, kPanelStep2);
      break;
    case D_Task_CalibAuto:
      CaptureV2Selector(task, 1, kPanelStep3);
      break;
    case D_Task_CalibSave:
      SaveV2Selector();
      break;
    case D_Task_V3_TrigCalibStep1:
      CaptureTriggerPulled();
      break;
    case D_Task_V3_TrigCalibStep2:
      SampleTriggerReleased();
      break;
    case D_Task_V3_TrigCalibStepSave:
      SaveTrigger();
      break;
    case D_Task_V3_SelCalibStepSave:
      SaveSelector();
      break;
    default:
      CaptureSelector(task);
      break;
  }
  return true;
}

// The flag goes first, so a failed reading is not repeated by itself; the panel is sent to its
// cancelled page and the user starts again.
void CalibrationTasks::CaptureV2Selector(int task, int capture, std::uint16_t nextStep) {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  ClearTask(task);
  if (!m_context.Unit(DEV_GET_ADC)) {
    m_context.Status(kV2CaptureFailed);
    notifier.QueueCalibrationStep(kPanelCancelled);
    return;
  }
  device.SetSelectorCapture(capture, device.m_adcTemp, device.m_adcSelAuto, device.m_adcSelSafe);
  notifier.QueueCalibrationStep(nextStep);
}

void CalibrationTasks::SaveV2Selector() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  ClearTask(D_Task_CalibSave);
  // The captures may be older than the present connection, so the unit is checked again before
  // anything is written to it.
  if (device.m_connectionState != 0 || device.m_device != D_Device_ZIREL || device.m_deviceType != D_DeviceType_V2) {
    m_context.Status(kV2SaveFailed);
    notifier.QueueCalibrationStep(kPanelCancelled);
    return;
  }
  if (!device.SupportsSelectorCalibration()) {
    m_context.Status("Selector calibration failed.");
    notifier.QueueCalibrationStep(kPanelCancelled);
    return;
  }
  std::uint8_t coefficient12 = 0;
  std::uint8_t coefficient23 = 0;
  device.ComputeSelectorCoefficients(coefficient12, coefficient23);
  // All three go out whatever the earlier ones answered; the configuration
  // mode's answer text is not judged (a refusal shows in the writes).
  bool ok = m_context.Unit(DEV_ENTER_CONFIG);
  // The call stands left of `&& ok` so that it runs even after an earlier failure; the other way
  // round a false `ok` would skip it. On a V3 unit these two addresses hold the second selector
  // threshold instead, see SaveSelector.
  ok = m_context.WriteEeprom(0x43, coefficient12) && ok;
  ok = m_context.WriteEeprom(0x44, coefficient23) && ok;
  if (!ok) {
    m_context.Status(kV2SaveFailed);
    notifier.QueueCalibrationStep(kPanelCancelled);
    return;
  }
  notifier.QueueCalibrationStep(kPanelFinished);
}

void CalibrationTasks::CaptureTriggerPulled() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  if (!m_context.Unit(DEV_GET_ADC)) {
    notifier.QueueTriggerCalibration(kTriggerFailed);
    ClearTask(D_Task_V3_TrigCalibStep1);
    return;
  }
  // Despite its name this field holds the pulled reading; m_triggerCalibPeak collects the highest
  // released one.
  device.m_triggerCalibRest = static_cast<std::uint16_t>(device.GetTriggerAdc());
  device.m_triggerCalibPeak = 0;
  // Has to be 0 before step 2 runs: the zero count makes it announce the calibration and take a
  // full set of readings.
  device.m_triggerCalibSamples = 0;
  notifier.QueueTriggerCalibration(kTriggerStep2);
  ClearTask(D_Task_V3_TrigCalibStep1);
}

// One pass: one released reading, or the verdict once twenty are taken.
void CalibrationTasks::SampleTriggerReleased() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  if (device.m_triggerCalibSamples == 0) notifier.QueueTriggerCalibration(kTriggerCalibrating);
  // The flag stays set between passes, so this step is called again until it ends. Passes 1 to 20
  // take a reading, and pass 21 sends no command and judges.
  if (device.m_triggerCalibSamples >= kTriggerSamples) {
    ClearTask(D_Task_V3_TrigCalibStep2);
    const std::uint16_t pulled = device.m_triggerCalibRest;
    const std::uint16_t released = device.m_triggerCalibPeak;
    // Signed, so that a released value above the pulled one gives a negative distance instead of
    // wrapping. Pulled 700 and released 500 give 200 and are saved; 550 and 500 give 50 and the
    // sticker warning; 501 and 500 give 1 and the wrong order.
    const int distance = static_cast<int>(pulled) - static_cast<int>(released);
    if (released > pulled || distance < kTriggerMinimumDistance) {
      notifier.QueueTriggerCalibration(kTriggerWrongOrder);
    } else if (distance < kTriggerGoodDistance) {
      notifier.QueueTriggerCalibration(kTriggerStickerWarning);
    } else {
      // Saving runs as a task of its own in a later pass.
      device.SetTask(D_Task_V3_TrigCalibStepSave, true);
    }
    return;
  }
  if (!m_context.Unit(DEV_GET_ADC)) {
    ClearTask(D_Task_V3_TrigCalibStep2);
    notifier.QueueTriggerCalibration(kTriggerFailed);
    return;
  }
  ++device.m_triggerCalibSamples;
  const auto reading = static_cast<std::uint16_t>(device.GetTriggerAdc());
  // Tested before the maximum is updated. A single flagged reading ends the step, whatever was
  // collected before it.
  if ((reading & kTooMuchLight) != 0) {
    ClearTask(D_Task_V3_TrigCalibStep2);
    notifier.QueueTriggerCalibration(kTriggerTooMuchLight);
    return;
  }
  // Keeping the highest released reading makes the distance the smallest one seen, so an unsteady
  // sensor is judged by its worst case.
  if (reading > device.m_triggerCalibPeak) device.m_triggerCalibPeak = reading;
}

void CalibrationTasks::SaveTrigger() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  // Unlike the selector saves, this one stops when the configuration mode cannot be entered,
  // before any byte is written.
  if (!m_context.Unit(DEV_ENTER_CONFIG)) {
    ClearTask(D_Task_V3_TrigCalibStepSave);
    notifier.QueueTriggerCalibration(kTriggerFailed);
    m_context.Status("Permission denied.");
    return;
  }
  const std::uint16_t released = device.m_triggerCalibPeak;
  const std::uint16_t pulled = device.m_triggerCalibRest;
  // The bytes of the released value are not neighbours: 0x0123 puts 0x01 at 0x3F and 0x23 at 0x4B.
  // The pulled value follows at 0x4C and 0x4D.
  bool written = m_context.WriteEeprom(0x3F, HighByte(released));
  written = m_context.WriteEeprom(0x4B, LowByte(released)) && written;
  written = m_context.WriteEeprom(0x4C, HighByte(pulled)) && written;
  written = m_context.WriteEeprom(0x4D, LowByte(pulled)) && written;

  // The stage points follow from the fresh calibration as the optimal
  // settings would place them.
  device.PendV3OptimalTrigger(released, pulled);
  // Required by the call; its text is not shown here.
  std::string unusedWarning;
  const std::vector<EepromWrite> list = device.BuildSettingsWriteList(unusedWarning);
  // The settings list is sent only after all four calibration bytes were written.
  if (written) written = WriteEepromList(m_context, list) == EepromListOutcome::kWritten;

  if (!written) {
    notifier.QueueTriggerCalibration(kTriggerFailed);
  } else {
    // The trigger controls are refreshed before the wizard is told that it is done.
    notifier.QueueSettingsView(kTriggerSettingsView);
    m_context.Status("Trigger calibration completed.");
    notifier.QueueTriggerCalibration(kTriggerDone);
  }
  ClearTask(D_Task_V3_TrigCalibStepSave);
}

// Steps 1 to 4 take the reading that the sensor poll left in the model; no
// command is sent.
void CalibrationTasks::CaptureSelector(int task) {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  const SelectorStep* step = std::find_if(std::begin(kSelectorSteps), std::end(kSelectorSteps),
                                          [task](const SelectorStep& s) { return s.task == task; });
  // Every way out clears the flag: a step left set would hold back the
  // sensor poll, and with it the reading it waits for.
  ClearTask(task);
  // The reading comes from the model, so without this test a value left by another unit could be
  // taken as a capture.
  if (device.m_connectionState != 0 || device.m_device != D_Device_ZIREL || device.m_deviceType != D_DeviceType_V3) {
    notifier.QueueSelectorCalibration(kSelectorNotConnected);
    return;
  }
  const auto reading = static_cast<std::uint16_t>(device.GetSelectorAdc());
  if ((reading & kTooMuchLight) != 0) {
    notifier.QueueSelectorCalibration(kSelectorTooMuchLight);
    return;
  }
  device.m_selectorCapture[static_cast<std::size_t>(step->capture)] = reading;
  if (task != D_Task_V3_SelCalibStep4) {
    // After step 1, for example, an AK selector moves the wizard to state 3 and a G36 one to state
    // 7.
    notifier.QueueSelectorCalibration(device.m_selectorType == kSelectorTypeAk ? step->akState : step->g36State);
    return;
  }

  std::uint16_t first = 0;
  std::uint16_t second = 0;
  device.GetSelectorThresholds(first, second);
  // Without the mask the type bits would count as position: 0x8123 would compare as 33059 instead
  // of 0x0123, which is 291, and look larger than the second point.
  const std::uint16_t firstPoint = first & static_cast<std::uint16_t>(~kSelectorTypeBits);
  TraceLine() << "\n\ncoeff12 = >" << firstPoint << "<; coeff23 = >" << second << "<\n";
  if (firstPoint > second) {
    notifier.QueueSelectorCalibration(kSelectorWrongMovement);
    return;
  }
  const auto [lowest, highest] = std::minmax_element(device.m_selectorCapture.begin(), device.m_selectorCapture.end());
  // Taken over all four captures. Values from 500 to 502 differ by 2 and count as no movement, 500
  // to 508 differ by 8 and give the sticker warning, and a spread of 11 or more is saved.
  const int spread = static_cast<int>(*highest) - static_cast<int>(*lowest);
  if (spread <= kSelectorNoMovementSpread) {
    notifier.QueueSelectorCalibration(kSelectorNoMovement);
  } else if (spread <= kSelectorStickerSpread) {
    notifier.QueueSelectorCalibration(kSelectorStickerWarning);
  } else {
    device.SetTask(D_Task_V3_SelCalibStepSave, true);
  }
}

void CalibrationTasks::SaveSelector() {
  Device& device = m_context.links.device;
  WorkerNotifier& notifier = m_context.links.notifier;
  ClearTask(D_Task_V3_SelCalibStepSave);
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  // Computed again from the captures in the model, which have to be unchanged since step 4 judged
  // them.
  device.GetSelectorThresholds(first, second);
  // Every command goes out whatever the others answered; the configuration
  // mode's answer text is not judged (a refusal shows in the writes).
  bool ok = m_context.Unit(DEV_ENTER_CONFIG);
  // Written with the type bits still in the high byte; the masked value serves the comparison in
  // CaptureSelector alone.
  ok = m_context.WriteEeprom(0x41, HighByte(first)) && ok;
  ok = m_context.WriteEeprom(0x42, LowByte(first)) && ok;
  ok = m_context.WriteEeprom(0x43, HighByte(second)) && ok;
  ok = m_context.WriteEeprom(0x44, LowByte(second)) && ok;
  if (device.IsV3FromVersion03()) {
    const auto [lowest, highest] =
        std::minmax_element(device.m_selectorCapture.begin(), device.m_selectorCapture.end());
    // The maximum from bit 10 up, the minimum in bits 0 to 9.
    const std::uint32_t limits = static_cast<std::uint32_t>(*highest) * 1024u + *lowest;
    // Highest first, in three bytes. A maximum of 600 and a minimum of 500 give 614900, or
    // 0x0961F4, stored as 0x09, 0x61 and 0xF4. The minimum must stay below 1024, or it would run
    // into the bits of the maximum.
    ok = m_context.WriteEeprom(0x70, static_cast<std::uint8_t>((limits >> 16) & 0xFF)) && ok;
    ok = m_context.WriteEeprom(0x71, static_cast<std::uint8_t>((limits >> 8) & 0xFF)) && ok;
    ok = m_context.WriteEeprom(0x72, static_cast<std::uint8_t>(limits & 0xFF)) && ok;
  }
  // One failed command is enough to report a failure, though the bytes that did go through stay in
  // the unit.
  if (!ok) {
    notifier.QueueSelectorCalibration(kSelectorFailed);
    return;
  }
  notifier.QueueSettingsView(kSelectorSettingsView);
  m_context.Status("Selector calibration completed.");
  notifier.QueueSelectorCalibration(kSelectorDone);
}


// The flags live in the device model, where RunUnitTask's caller and the judging steps also find
// them.
void CalibrationTasks::ClearTask(int task) { m_context.links.device.SetTask(task, false); }

}  // namespace voltrane
