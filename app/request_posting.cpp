/*
 * Turns the main screen's events into worker requests. Connect makes one shared RequestPosting and
 * binds functors that hold it; when an event arrives, its functor calls a handler, which posts a
 * message through m_post. Events without data go from a table straight to PostKind, while handlers
 * that need data from the screen ask m_source for it first and give up when it is null. Nothing is
 * kept between events beyond those two callbacks, so a request carries what the screen holds at
 * that moment.
 */
#include "app/request_posting.h"

#include <memory>
#include <string>
#include <utility>

#include "app/main_frame.h"
#include "platform/trace.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/request_source.h"
#include "worker/settings_values.h"
#include "worker/update_requests.h"

using namespace voltrane;

namespace {

// Interface events whose request has no data.
struct PlainRequest {
  // Held by address and read only when Connect binds, so the table does not depend on the event
  // types being initialised before it.
  const wxEventType* type;
  E_WorkerMessage kind;
};

const PlainRequest kPlainRequests[] = {
    {&EVT_MS_READ_SETTINGS, E_WorkerMessage_ReadConfig},
    {&EVT_MS_AUTOSAVE_ON, E_WorkerMessage_RefreshSettingsView},
    {&EVT_MS_FACTORY_SETTINGS, E_WorkerMessage_RestoreFactorySettings},
    {&EVT_MS_DEFAULT_SETTINGS, E_WorkerMessage_LoadDefaultSettings},
    {&EVT_MS_OPTIMAL_SETTINGS, E_WorkerMessage_V2_LoadOptimalSettings},
    {&EVT_MS_OPTIMAL_SETTINGS_V3, E_WorkerMessage_V3_LoadOptimalSettings},
    {&EVT_MS_REGIONAL_LOCK, E_WorkerMessage_RegionalLockSwitch},
    {&EVT_MS_CLEAR_DTC, E_WorkerMessage_ClearDTC},
    {&EVT_MS_CALIBRATION_START, E_WorkerMessage_CalibStart},
    {&EVT_MS_CALIB_SAFE, E_WorkerMessage_CalibSafe},
    {&EVT_MS_CALIB_AUTO, E_WorkerMessage_CalibAuto},
    {&EVT_MS_CALIB_SAVE, E_WorkerMessage_CalibSave},
    {&EVT_MS_DEVICE_DOWNLOAD, E_WorkerMessage_Device_Update_DownloadStart},
    {&EVT_MS_ADAPTER_DOWNLOAD, E_WorkerMessage_Padrix_Update_DownloadStart},
    {&EVT_MS_DEVICE_ABORT_UPDATE, E_WorkerMessage_Device_Update_Abort},
    {&EVT_MS_ADAPTER_ABORT_UPDATE, E_WorkerMessage_Padrix_Update_Abort},
    {&EVT_MS_VLT_CHECK_UPDATES, E_WorkerMessage_Vlt_CheckUpdates},
    {&EVT_MS_ADAPTER_CHECK_UPDATES, E_WorkerMessage_Padrix_CheckUpdates},
    {&EVT_MS_DEVICE_CHECK_UPDATES, E_WorkerMessage_Device_CheckUpdates},
    {&EVT_MS_RESET_ROF, E_WorkerMessage_StatsResetROF},
    {&EVT_MS_RESET_SD, E_WorkerMessage_StatsResetSD},
    {&EVT_MS_RESET_TEMP, E_WorkerMessage_StatsResetTemp},
    {&EVT_MS_RESET_CURR, E_WorkerMessage_StatsResetCurr},
    {&EVT_MS_RESET_VOLT, E_WorkerMessage_StatsResetVolt},
    {&EVT_MS_RESET_ALL_STATISTICS, E_WorkerMessage_StatsResetAll},
};

// Pairs the text a calibration event carries with its request; the text has to match exactly, case
// included.
struct StepKind {
  const char* step;
  E_WorkerMessage kind;
};

const StepKind kTriggerSteps[] = {
    {"step_show_frame", E_WorkerMessage_V3_TrigCalibShow},
    {"step_1", E_WorkerMessage_V3_TrigCalibStep1},
    {"step_2", E_WorkerMessage_V3_TrigCalibStep2},
    {"step_save", E_WorkerMessage_V3_TrigCalibStepSave},
};

// step_select_type has no row, because its request also depends on the event's number;
// OnSelectorCalibrationStep deals with it before searching here.
const StepKind kSelectorSteps[] = {
    {"step_show_frame", E_WorkerMessage_V3_SelCalibShow},
    {"step_1", E_WorkerMessage_V3_SelCalibStep1},
    {"step_2", E_WorkerMessage_V3_SelCalibStep2},
    {"step_3", E_WorkerMessage_V3_SelCalibStep3},
    {"step_4", E_WorkerMessage_V3_SelCalibStep4},
    {"step_save", E_WorkerMessage_V3_SelCalibStepSave},
    {"step_cancel", E_WorkerMessage_V3_SelCalibCancel},
};

// The system's multibyte text of a path; one that does not convert is empty.
std::string NarrowPath(const wxString& path) {
  const wxCharBuffer narrow = path.mb_str(wxConvLibc);
  return narrow.data() ? std::string(narrow.data(), narrow.length()) : std::string();
}

}  // namespace

RequestPosting::RequestPosting(Post post, SourceLookup source)
    : m_post(std::move(post)), m_source(std::move(source)) {}

void RequestPosting::Connect(wxEvtHandler& frame, wxWindowID screenId, Post post, SourceLookup source) {
  // Shared by the bound functors, so it lives as long as the bindings.
  auto self = std::make_shared<RequestPosting>(std::move(post), std::move(source));
  // Bind takes the event class from the tag, so the plain event type is wrapped in one naming
  // wxCommandEvent. The handler runs only for events that carry screenId.
  auto bind = [&](wxEventType type, std::function<void(wxCommandEvent&)> handler) {
    frame.Bind(wxEventTypeTag<wxCommandEvent>(type), std::move(handler), screenId);
  };
  for (const PlainRequest& request : kPlainRequests) {
    const E_WorkerMessage kind = request.kind;
    bind(*request.type, [self, kind](wxCommandEvent&) { self->PostKind(kind); });
  }
  bind(EVT_MS_SAVE_SETTINGS, [self](wxCommandEvent&) { self->OnSettings(E_WorkerMessage_SaveConfigAll); });
  bind(EVT_MS_SENSOR_SETTINGS, [self](wxCommandEvent&) { self->OnSettings(E_WorkerMessage_SaveConfigSensors); });
  bind(EVT_MS_DEVICE_MANUAL_UPDATE,
       [self](wxCommandEvent&) { self->OnManualUpdate(E_WorkerMessage_Device_Update_ManualStart, true); });
  bind(EVT_MS_ADAPTER_MANUAL_UPDATE,
       [self](wxCommandEvent&) { self->OnManualUpdate(E_WorkerMessage_Padrix_Update_ManualStart, false); });
  bind(EVT_MS_DEVICE_VERSION, [self](wxCommandEvent&) { self->OnVersion(E_WorkerMessage_SetDeviceUpdateEntry, true); });
  bind(EVT_MS_ADAPTER_VERSION,
       [self](wxCommandEvent&) { self->OnVersion(E_WorkerMessage_SetPadrixUpdateEntry, false); });
  bind(EVT_MS_VLT_DOWNLOAD, [self](wxCommandEvent&) { self->OnVltDownload(); });
  bind(EVT_MS_REPORT_SEND, [self](wxCommandEvent&) { self->OnReport(true); });
  bind(EVT_MS_REPORT_SAVE, [self](wxCommandEvent&) { self->OnReport(false); });
  bind(EVT_MS_RESET_COUNTER, [self](wxCommandEvent&) { self->OnResetCounter(); });
  bind(EVT_MS_TRIGGER_CALIBRATION, [self](wxCommandEvent& event) { self->OnTriggerCalibrationStep(event); });
  bind(EVT_MS_SELECTOR_CALIBRATION, [self](wxCommandEvent& event) { self->OnSelectorCalibrationStep(event); });
  // Needs no RequestSource: the event's own number is the data, 0 posted as false and any other
  // number as true.
  bind(EVT_MS_SENSORS_PAGE, [self](wxCommandEvent& event) {
    self->m_post(MakeWorkerMessage(E_WorkerMessage_SensorsPageShown, event.GetInt() != 0));
  });
}

// The lambdas refer to the frame and are stored in its own bindings, so they do not outlive it.
// The screen is looked up again at each use; the cast gives null when there is no screen or it is
// not a RequestSource.
void RequestPosting::Connect(MyMainAppFrame& frame) {
  Connect(
      frame, ID_MAIN_SCREEN(), [&frame](WorkerMessage message) { frame.PostRequest(std::move(message)); },
      [&frame] { return dynamic_cast<RequestSource*>(frame.MainScreen()); });
}

void RequestPosting::PostKind(std::int32_t kind) { m_post(MakeWorkerMessage(kind)); }

// Reads the settings by index into a fresh array, so values[i] is the screen's setting i. The cast
// narrows to 16 bits: a value has to lie in -32768..32767 to arrive unchanged.
void RequestPosting::OnSettings(std::int32_t kind) {
  const RequestSource* source = m_source();
  if (!source) return;
  SettingsValues values{};
  for (std::size_t i = 0; i < kSettingCount; ++i)
    values[i] = static_cast<std::int16_t>(source->GetSettingValue(static_cast<int>(i)));
  m_post(MakeWorkerMessage(kind, values));
}

// The flag must fit the kind, since it alone picks whose path is read; Connect passes them as
// pairs. A path that does not convert is still posted, as an empty string.
void RequestPosting::OnManualUpdate(std::int32_t kind, bool device) {
  const RequestSource* source = m_source();
  if (!source) return;
  const wxString path = device ? source->DeviceFirmwarePath() : source->AdapterFirmwarePath();
  m_post(MakeWorkerMessage(kind, ManualFirmwareFile{NarrowPath(path)}));
}

void RequestPosting::OnVersion(std::int32_t kind, bool device) {
  const RequestSource* source = m_source();
  if (!source) return;
  m_post(MakeWorkerMessage(kind, device ? source->DeviceUpdateEntry() : source->AdapterUpdateEntry()));
}

void RequestPosting::OnVltDownload() {
  const RequestSource* source = m_source();
  if (!source) return;
  const UpdateEntry entry = source->VltUpdateEntry();
  m_post(MakeWorkerMessage(E_WorkerMessage_Vlt_DownloadStart, InstallerRequest{entry.m_fileName, entry.m_md5}));
}

void RequestPosting::OnReport(bool send) {
  const RequestSource* source = m_source();
  if (!source) return;
  ReportRequest request = source->ReportForm(send);
  // Set after the form is read, so the flag follows the event whatever ReportForm filled in.
  request.m_send = send;
  // The save path matters only to a saved report, so a request to send goes out with it empty.
  if (send) request.m_savePath.clear();
  m_post(MakeWorkerMessage(E_WorkerMessage_DiagnosticReport, std::move(request)));
}

// Selection 0, 1 or 2 posts the BB1, BB2 or total reset. Any other value, such as -1, posts
// nothing and writes the prompt on the screen, which is why source is not const here.
void RequestPosting::OnResetCounter() {
  RequestSource* source = m_source();
  if (!source) return;
  switch (source->GetSelectedCounter()) {
    case 0: PostKind(E_WorkerMessage_StatsResetBB1); break;
    case 1: PostKind(E_WorkerMessage_StatsResetBB2); break;
    case 2: PostKind(E_WorkerMessage_StatsResetTotal); break;
    default: source->SetStatusText("Select counter."); break;
  }
}

void RequestPosting::OnTriggerCalibrationStep(const wxCommandEvent& event) {
  // Ends at the first matching row; a text that is not in the table posts nothing.
  for (const StepKind& step : kTriggerSteps)
    if (event.GetString() == step.step) return PostKind(step.kind);
}

void RequestPosting::OnSelectorCalibrationStep(const wxCommandEvent& event) {
  Trace("\n\n\nSELECTOR CALIBRATION BUTTON >" + std::string(event.GetString().utf8_str()) + "<\n\n\n\n");
  // The event's number picks the type: 0 posts the AK request, 1 the G36 one, and another number
  // nothing. The return keeps this step out of the table search.
  if (event.GetString() == "step_select_type") {
    if (event.GetInt() == 0) PostKind(E_WorkerMessage_V3_SelCalibTypeAK);
    if (event.GetInt() == 1) PostKind(E_WorkerMessage_V3_SelCalibTypeG36);
    return;
  }
  for (const StepKind& step : kSelectorSteps)
    if (event.GetString() == step.step) return PostKind(step.kind);
}
