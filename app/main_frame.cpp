#include "app/main_frame.h"

#include <cstdlib>
#include <iostream>

#include <wx/msgdlg.h>
#include <wx/scrolwin.h>

#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "app/notification_event.h"
#include "app/serial_bus_choice.h"
#include "app/startup_plan.h"
#include "core/text_helpers.h"
#include "device/device.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "online/image_downloader.h"
#include "online/stats_queue.h"
#include "worker/calibration_requests.h"
#include "worker/device_requests.h"
#include "worker/device_side.h"
#include "worker/report_requests.h"
#include "worker/update_requests.h"
#include "worker/worker_notifier.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/gui/private_fonts.h"
#include "screens/main/base_main_screen.h"
#include "platform/trace.h"

using namespace voltrane;

namespace {

// Identifiers are allocated once, in this order, before the first frame.
struct FrameIds {
  wxWindowID mainScreen = wxWindow::NewControlId();
  wxWindowID timerReports = wxWindow::NewControlId();
  wxWindowID timerRunTime = wxWindow::NewControlId();
};
const FrameIds& Ids() {
  static const FrameIds ids;
  return ids;
}

constexpr int kDesignWidth = AppWindowSize.width;
constexpr int kDesignHeight = AppWindowSize.height;
constexpr int kRunTimePeriodMs = 1000;
constexpr int kReportsPeriodMs = 5000;

// The face our shipped interface fonts (tt0246m.ttf, tt0247m.ttf) carry.
const char* const kInterfaceFontFace = "DejaVu Sans";

}  // namespace

wxWindowID ID_MAIN_SCREEN() { return Ids().mainScreen; }
wxWindowID ID_TIMER_REPORTS() { return Ids().timerReports; }
wxWindowID ID_TIMER_RUNTIME() { return Ids().timerRunTime; }

bool UseBorderlessFrame(int screenWidth, int screenHeight) {
  return screenWidth > 1199 && screenHeight > 767;
}

long FrameStyleFor(bool borderless) {
  return borderless ? (wxBORDER_NONE | wxCLIP_CHILDREN) : wxDEFAULT_FRAME_STYLE;
}

MyMainAppFrame::MyMainAppFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style, "frame"),
      wxThreadHelper(wxTHREAD_JOINABLE),
      m_borderless(style != wxDEFAULT_FRAME_STYLE) {
  if (!m_borderless) {
    SetMinClientSize(wxSize(320, 240));
    SetMaxClientSize(wxSize(kDesignWidth, kDesignHeight));
  }
  m_reportsTimer.SetOwner(this, ID_TIMER_REPORTS());
  m_runTimeTimer.SetOwner(this, ID_TIMER_RUNTIME());

  m_configStore = std::make_unique<voltrane::ConfigStore>();
  CreateDeviceLayer();
  ConnectNotifications();
  const bool firstRun = AnalyseConfiguration(*m_configStore);

  m_languageResources = std::make_unique<voltrane::LanguageResources>(
      std::string(m_configStore->GetConfigValue(1).utf8_str()), ProgramDataFolder());

  RegisterPrivateFont(m_languageResources->ResourcePath(2, "tt0246m.ttf"));
  RegisterPrivateFont(m_languageResources->ResourcePath(2, "tt0247m.ttf"));
  SetFont(wxFont(wxSize(0, 16), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 kInterfaceFontFace));

  const wxSize design(kDesignWidth, kDesignHeight);
  if (m_borderless) {
    m_mainScreen = new BaseMainScreen(this, m_languageResources.get(), ID_MAIN_SCREEN(), wxPoint(0, 0), design,
                                      style);
  } else {
    m_scrolledWindow = new wxScrolledWindow(this, wxID_ANY, wxPoint(0, 0), design,
                                            wxDEFAULT_FRAME_STYLE | wxHSCROLL | wxVSCROLL, "panel");
    m_scrolledWindow->SetScrollbars(1, 1, kDesignWidth, kDesignHeight, 0, 0);
    m_scrolledWindow->SetScrollRate(5, 5);
    m_mainScreen = new BaseMainScreen(m_scrolledWindow, m_languageResources.get(), ID_MAIN_SCREEN(),
                                      wxPoint(0, 0), design, wxDEFAULT_FRAME_STYLE);
  }

  Bind(wxEVT_TIMER, &MyMainAppFrame::OnSendSavedReportsTimer, this, ID_TIMER_REPORTS());
  Bind(wxEVT_TIMER, &MyMainAppFrame::OnRunTimeTimer, this, ID_TIMER_RUNTIME());
  Bind(wxEVT_CLOSE_WINDOW, &MyMainAppFrame::OnClose, this);

  if (!m_borderless) Maximize(true);

  StartupPlan plan = PlanStartup(*m_configStore, firstRun);
  for (WorkerMessage& request : plan.requests) m_messageQueue.Post(std::move(request));
  if (plan.startTimers) {
    m_runTimeTimer.Start(kRunTimePeriodMs);
    m_reportsTimer.Start(kReportsPeriodMs);
  }

  StartWorker();
}

void MyMainAppFrame::CreateDeviceLayer() {
  const char* port = std::getenv("VOLTRANE_PORT");
  std::string error;
  m_serialBus = ChooseSerialBus(port ? port : "", SteadyClock(), error);
  if (!error.empty()) TraceLine() << "\n" << error;
  m_ftdiPort = std::make_unique<FtdiPort>(*m_serialBus);
  m_padrix = std::make_unique<Padrix>(SteadyClock());
  m_deviceModel = std::make_unique<Device>(SteadyClock());
  m_statsQueue = std::make_unique<StatsQueue>();
  if (!m_statsQueue->Load()) TraceLine() << "\nUnable to load reportsData";
  m_fileInstallerSave = std::make_unique<FileInstallerSave>(this);
  m_imageDownloader = std::make_unique<ImageDownloader>();
  const std::string secret = InstallationSettings::Get().Value("FirmwareKeySecret");
  if (!secret.empty()) {
    m_padrix->m_firmwareKeySecret = secret;
    m_deviceModel->m_firmwareKeySecret = secret;
  }
}

void MyMainAppFrame::ConnectNotifications() {
  m_notificationSink = std::make_unique<FrameNotificationSink>(*this);
  m_notifier = std::make_unique<WorkerNotifier>(*m_notificationSink);
  m_notifier->SetModels(m_deviceModel.get(), m_padrix.get());
  m_notificationDispatcher = std::make_unique<NotificationDispatcher>();
  m_notificationDispatcher->Attach(*this);
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_CONFIG_VALUE,
                                       [this](const Notification& n) { OnConfigValue(n); });
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_LAST_CHECK,
                                       [this](const Notification& n) { OnLastCheckDate(n); });
}

void MyMainAppFrame::OnConfigValue(const Notification& notification) {
  const auto* record = notification.As<ConfigValueEventData>();
  if (!record) return;
  m_configStore->SetConfigValue(wxString::FromUTF8(record->key), wxString::FromUTF8(record->value));
  // Before the first-run agreements there is no config.ini, and a value from
  // the worker must not bring one into being: it is written with the rest
  // once the agreements are accepted.
  if (m_configStore->FileExists()) m_configStore->WriteConfigFile();
}

void MyMainAppFrame::OnLastCheckDate(const Notification&) {
  // The program's version picker comes with the status page; the date of the
  // check is kept from now on.
  m_configStore->SetConfigValue("LastCheck", wxString::FromUTF8(FormatLocalTime("%d-%b-%Y")));
}

void MyMainAppFrame::StartWorker() {
  m_deviceSide = std::make_unique<DeviceSide>(*m_padrix, *m_deviceModel, [this] { RunConnectionProcedure(); });
  m_workerLoop = std::make_unique<WorkerLoop>(m_messageQueue, m_exitFlag, *m_deviceSide, SteadyClock());
  m_workerContext.reset(new WorkerContext{*m_deviceModel, *m_padrix, *m_notifier, m_languageResources.get(), {}});
  m_workerContext->fileInstallerSave = m_fileInstallerSave.get();
  m_workerContext->imageDownloader = m_imageDownloader.get();
  m_workerContext->statsQueue = m_statsQueue.get();
  RegisterDeviceRequests(*m_workerLoop, *m_workerContext);
  RegisterCalibrationRequests(*m_workerLoop, *m_workerContext);
  RegisterUpdateRequests(*m_workerLoop, *m_workerContext);
  RegisterReportRequests(*m_workerLoop, *m_workerContext);
  if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
    wxMessageBox("ERROR [C1]", "Error", wxOK | wxICON_ERROR, nullptr);
    Destroy();
    return;
  }
  if (GetThread()->Run() != wxTHREAD_NO_ERROR) {
    wxMessageBox("ERROR [C2]", "Error", wxOK | wxICON_ERROR, nullptr);
    Destroy();
  }
}

MyMainAppFrame::~MyMainAppFrame() {
  UnregisterPrivateFonts();
  m_messageQueue.Clear();
}

void MyMainAppFrame::OnInstallerProgress(int percent) {
  // The status page's progress bar applies it; until that page exists the
  // percentage is carried as a progress notification.
  m_notifier->QueueProgressPercent(UiTarget::VltProgressBar, percent);
}

void MyMainAppFrame::PostRequest(WorkerMessage message) { m_messageQueue.Post(std::move(message)); }

void MyMainAppFrame::RunConnectionProcedure() {
  // The connection procedure has no states yet: nothing to step.
}

wxThread::ExitCode MyMainAppFrame::Entry() {
  const int code = m_workerLoop->Run([this] { return GetThread()->TestDestroy(); });
  return reinterpret_cast<wxThread::ExitCode>(static_cast<std::intptr_t>(code));
}

void MyMainAppFrame::OnExitButton(wxCommandEvent&) {
  TraceLine() << "\n\nExit button pressed...\n\n";
  Close(false);
}

void MyMainAppFrame::OnClose(wxCloseEvent&) {
  TraceLine() << "\nstart MyMainAppFrame::OnClose" << std::endl;
  m_reportsTimer.Stop();
  m_runTimeTimer.Stop();
  m_exitFlag.Raise();
  if (m_configStore->FileExists()) m_configStore->WriteConfigFile();
  TraceLine() << "\nwaiting for closing worker thread...";
  if (wxThread* thread = GetThread(); thread && thread->IsRunning()) thread->Wait();
  if (m_mainScreen) m_mainScreen->Hide();
  TraceLine() << "worker thread closed, Destroy()\n";
  Destroy();
}

void MyMainAppFrame::OnRunTimeTimer(wxTimerEvent&) {
  // The status page's running-time text comes with the status page; the
  // counter itself runs and is stored from the first tick on.
  m_runTimeCounter.Tick(*m_configStore);
}

void MyMainAppFrame::OnSendSavedReportsTimer(wxTimerEvent&) {
  PostRequest(MakeWorkerMessage(E_WorkerMessage_SendSavedReports));
}
