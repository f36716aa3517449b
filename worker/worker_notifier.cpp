/*
 * Turns worker calls into typed notifications and passes them to the sink, either at once or
 * gathered into a batch. The builders here fill a payload record and end in Queue, which looks at
 * the notifier's batch depth to pick the route. Batch objects raise and lower that depth, and the
 * end of the outermost one flushes what was gathered. Depth and pending list are plain members
 * without a lock, so batches and builders must stay on one thread.
 */
#include "worker/worker_notifier.h"

#include <utility>

#include "worker/report_request.h"

namespace voltrane {

WorkerNotifier::Batch::Batch(WorkerNotifier& notifier) : m_notifier(notifier) { ++m_notifier.m_batchDepth; }

// Scopes nest by count: with two alive, the inner end takes the depth from 2 to 1 and returns, and
// the outer end reaches 0 and sends. The notifier must outlive the Batch, which holds a reference
// to it.
WorkerNotifier::Batch::~Batch() {
  if (--m_notifier.m_batchDepth > 0 || m_notifier.m_batch.empty()) return;
  std::vector<Notification> batch;
  // The swap leaves the member list empty before the sink is called, so the next batch starts
  // without old entries.
  batch.swap(m_notifier.m_batch);
  m_notifier.m_sink.QueueBatch(std::move(batch));
}

void WorkerNotifier::Queue(NotificationType type, NotificationPayload payload) {
  // Testing the depth here, for single notifications too, keeps one built inside a batch from
  // overtaking those built before it.
  if (m_batchDepth > 0) {
    m_batch.push_back(Notification{type, std::move(payload)});
    return;
  }
  m_sink.Queue(Notification{type, std::move(payload)});
}

void WorkerNotifier::QueueLabelAndColour(UiTarget target, const std::string& label, Rgb colour) {
  Queue(NotificationType::EVT_WK_LABEL_COLOUR, LabelColourEventData{target, label, colour});
}

void WorkerNotifier::QueueColour(UiTarget target, Rgb colour) {
  // Shares the label record with an empty label; the type is what tells a colour-only change from
  // setting an empty text.
  Queue(NotificationType::EVT_WK_COLOUR, LabelColourEventData{target, {}, colour});
}

void WorkerNotifier::QueueTextValue(UiTarget target, const std::string& value) {
  Queue(NotificationType::EVT_WK_TEXT_VALUE, TextValueEventData{target, value});
}

void WorkerNotifier::QueueProgressBar(UiTarget bar, bool active) {
  Queue(NotificationType::EVT_WK_PROGRESS_BAR, ProgressEventData{bar, active, 0});
}

void WorkerNotifier::QueueProgressPercent(UiTarget bar, std::int32_t percent) {
  // The false is filler, as is the 0 in QueueProgressBar: the type decides which field counts.
  Queue(NotificationType::EVT_WK_PROGRESS_PERCENT, ProgressEventData{bar, false, percent});
}

void WorkerNotifier::QueueControlValue(UiTarget panel, UiPicture picture) {
  Queue(NotificationType::EVT_WK_CONTROL_VALUE, ControlValueEventData{panel, picture, false, {}});
}

void WorkerNotifier::QueueImage(UiTarget panel, const std::string& pictureFile) {
  Queue(NotificationType::EVT_WK_IMAGE, ImageEventData{panel, UiPicture::None, false, pictureFile});
}

void WorkerNotifier::QueueShow(UiTarget window, bool show) {
  Queue(NotificationType::EVT_WK_SHOW, ShowEventData{window, UiPicture::None, show, {}});
}

void WorkerNotifier::QueueButtonState(UiTarget button, bool active) {
  Queue(NotificationType::EVT_WK_BUTTON_STATE, ButtonStateEventData{button, active});
}

void WorkerNotifier::QueueToggleState(UiTarget button, bool active) {
  Queue(NotificationType::EVT_WK_TOGGLE_STATE, ButtonStateEventData{button, active});
}

void WorkerNotifier::QueueErrorDialog(bool show) {
  Queue(NotificationType::EVT_WK_ERROR_DIALOG, ErrorDialogEventData{{}, show});
}

void WorkerNotifier::QueueErrorText(const std::string& text) {
  Queue(NotificationType::EVT_WK_ERROR_TEXT, ErrorTextEventData{text, false});
}

void WorkerNotifier::QueueCalibrationStep(std::uint16_t flags) {
  Queue(NotificationType::EVT_WK_CALIBRATION_STEP, CalibrationStepEventData{flags});
}

void WorkerNotifier::QueueTriggerCalibration(std::int32_t state) {
  Queue(NotificationType::EVT_WK_TRIGGER_CALIBRATION, CalibrationStepEventData{state});
}

void WorkerNotifier::QueueSelectorCalibration(std::int32_t state) {
  Queue(NotificationType::EVT_WK_SELECTOR_CALIBRATION, CalibrationStepEventData{state});
}

// The caller picks the type; entries come by value, so a caller can move a long list in.
void WorkerNotifier::QueueUpdateList(NotificationType type, std::uint16_t mode, std::vector<UpdateEntry> entries) {
  Queue(type, UpdateListEventData{mode, std::move(entries)});
}

void WorkerNotifier::QueueFirstRun() { Queue(NotificationType::EVT_WK_FIRST_RUN, std::monostate{}); }

void WorkerNotifier::QueueEventReport(const std::string& eventKind) {
  // Answers of -1 and an empty note fill the fields that only a user report supplies under this
  // same type.
  Queue(NotificationType::EVT_WK_EVENT_REPORT, EventReportEventData{eventKind, {}, {-1, -1, -1}});
}

void WorkerNotifier::QueueUserReport(const std::string& note, const std::array<std::int32_t, 3>& answers) {
  Queue(NotificationType::EVT_WK_EVENT_REPORT, EventReportEventData{EventKindUserReport, note, answers});
}

void WorkerNotifier::QueueInstallFilesStatus() {
  Queue(NotificationType::EVT_WK_INSTALL_FILES_STATUS, std::monostate{});
}

void WorkerNotifier::QueueConfigValue(const std::string& key, const std::string& value) {
  Queue(NotificationType::EVT_WK_CONFIG_VALUE, ConfigValueEventData{key, value});
}

void WorkerNotifier::QueueStatus(const std::string& text) {
  QueueLabelAndColour(UiTarget::StatusText, text, ColourYellow);
}

}  // namespace voltrane
