#include "app/main_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include <wx/scrolwin.h>

#include "app/notification_event.h"
#include "app/event_report_posting.h"
#include "app/first_run.h"
#include "app/frame_fit.h"
#include "app/installer_actions.h"
#include "app/modal_windows.h"
#include "app/notification_handlers.h"
#include "app/request_posting.h"
#include "app/serial_bus_choice.h"
#include "app/startup_plan.h"
#include "connection/worker_host.h"
#include "controls/paint_attributes.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/installation_settings.h"
#include "core/language_resources.h"
#include "core/text_helpers.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/gui/native_look.h"
#include "platform/gui/private_fonts.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_screen_events.h"
#include "screens/status/status_page.h"
#include "windows/options/dialog_privacy.h"
#include "platform/gui/window_drag.h"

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
// The resizable frame's smallest client area.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 240;
// How far a scroll bar's arrow or a key moves the view.
constexpr int kScrollLinePixels = 20;
constexpr int kRunTimePeriodMs = 1000;
constexpr int kReportsPeriodMs = 5000;

// Moves the resizable frame's view by a line, as a bar's arrow or a key asks.
void ScrollByLine(wxScrolledWindow& view, const wxScrollWinEvent& event) {
  const int step = event.GetEventType() == wxEVT_SCROLLWIN_LINEUP ? -kScrollLinePixels : kScrollLinePixels;
  int x = 0;
  int y = 0;
  view.GetViewStart(&x, &y);
  if (event.GetOrientation() == wxHORIZONTAL) {
    view.Scroll(std::max(0, x + step), -1);
  } else {
    view.Scroll(-1, std::max(0, y + step));
  }
}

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
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style, "frame"), m_borderless(style != wxDEFAULT_FRAME_STYLE) {
  m_modalWindows = std::make_unique<ModalWindows>();
  m_reportsTimer.SetOwner(this, ID_TIMER_REPORTS());
  m_runTimeTimer.SetOwner(this, ID_TIMER_RUNTIME());

  m_configStore = std::make_unique<voltrane::ConfigStore>();
  const bool firstRun = AnalyseConfiguration(*m_configStore);
  m_languageResources = std::make_unique<voltrane::LanguageResources>(
      std::string(m_configStore->GetConfigValue(1).utf8_str()), ProgramDataFolder());

  const InstallationSettings& installation = InstallationSettings::Get();
  for (const std::string& error : installation.Errors()) m_startupProblems += error + "\n";

  RegisterPrivateFont(m_languageResources->ResourcePath(2, "tt0246m.ttf"));
  RegisterPrivateFont(m_languageResources->ResourcePath(2, "tt0247m.ttf"));
  SetFont(wxFont(wxSize(0, 16), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                 InterfaceFontFace));
  // The frame takes part in every paint of the window.
  KeepPaintAttributes(*this);

  const wxSize design(kDesignWidth, kDesignHeight);
  if (m_borderless) {
    m_mainScreen = new ::MainScreen(this, m_languageResources.get(), m_configStore.get(), ID_MAIN_SCREEN(),
                                    wxPoint(0, 0), design, style);
  } else {
    m_scrolledWindow = new wxScrolledWindow(this, wxID_ANY, wxPoint(0, 0), design,
                                            wxDEFAULT_FRAME_STYLE | wxHSCROLL | wxVSCROLL, "panel");
    // Scrolled pixel by pixel: at the end of either bar the view ends at
    // the design's edge, whatever the view's size (with a coarser unit it
    // could stop up to a unit short of it and show background beyond).
    m_scrolledWindow->SetScrollbars(1, 1, kDesignWidth, kDesignHeight, 0, 0);
    // A bar's arrows and the keys still move the view by a line.
    wxScrolledWindow* view = m_scrolledWindow;
    const auto scrollByLine = [view](wxScrollWinEvent& event) { ScrollByLine(*view, event); };
    m_scrolledWindow->Bind(wxEVT_SCROLLWIN_LINEUP, scrollByLine);
    m_scrolledWindow->Bind(wxEVT_SCROLLWIN_LINEDOWN, scrollByLine);
    // Both bars always painted at the frame's right and bottom edges, so
    // that a screen too small for the design shows that there is more.
    m_scrolledWindow->ShowScrollbars(wxSHOW_SB_ALWAYS, wxSHOW_SB_ALWAYS);
    PaintScrollBarsBeside(*m_scrolledWindow);
    // At its largest the frame shows the whole design beside the bars.
    const wxSize bars = m_scrolledWindow->GetSize() - m_scrolledWindow->GetClientSize();
    // It opens maximised; un-maximised it shows as much of the design as
    // the work area holds.
    m_frameFit = std::make_unique<FrameFit>(*this, wxSize(kSmallestWidth, kSmallestHeight), design + bars, true);
    m_mainScreen = new ::MainScreen(m_scrolledWindow, m_languageResources.get(), m_configStore.get(),
                                    ID_MAIN_SCREEN(), wxPoint(0, 0), design, wxDEFAULT_FRAME_STYLE);
  }

  ConnectNotifications();
  const char* port = std::getenv("VOLTRANE_PORT");
  std::string portError;
  WorkerHostServices services{SteadyClock(), ProcessEnvironment(), installation, *m_notificationSink,
                              ChooseSerialBus(port ? port : "", SteadyClock(), portError),
                              m_languageResources.get()};
  if (!portError.empty()) Trace("\n" + portError);
  m_workerHost = std::make_unique<WorkerHost>(std::move(services));

  Bind(wxEVT_TIMER, &MyMainAppFrame::OnSendSavedReportsTimer, this, ID_TIMER_REPORTS());
  Bind(wxEVT_TIMER, &MyMainAppFrame::OnRunTimeTimer, this, ID_TIMER_RUNTIME());
  Bind(wxEVT_CLOSE_WINDOW, &MyMainAppFrame::OnClose, this);
  Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_EXIT), &MyMainAppFrame::OnExitButton, this, ID_MAIN_SCREEN());
  Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_MINIMIZE), &MyMainAppFrame::OnMinimize, this, ID_MAIN_SCREEN());
  Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_MOVE), &MyMainAppFrame::OnMove, this, ID_MAIN_SCREEN());
  Bind(wxEventTypeTag<wxCommandEvent>(EVT_MS_ACCOUNT), &MyMainAppFrame::OnShowPrivacyPolicy, this, ID_MAIN_SCREEN());
  RequestPosting::Connect(*this);
  InstallerActions::Connect(*this, ID_MAIN_SCREEN(),
                            {[this] { return static_cast<RequestSource*>(m_mainScreen); },
                             [this] { m_workerHost->CancelInstallerDownload(); }, [this] { Close(false); },
                             [this](const wxString& message) {
                               m_mainScreen->ShowMessage("Installer not started", message);
                             },
                             [this] { m_mainScreen->Status()->InstallerUnavailable(); }});

  StartupPlan plan = PlanStartup(*m_configStore, firstRun);
  for (WorkerMessage& request : plan.requests) m_workerHost->Post(std::move(request));
  // The worker polls fast until told which page is on screen.
  m_workerHost->Post(MakeWorkerMessage(E_WorkerMessage_SensorsPageShown, m_mainScreen->SensorsPageShown()));
  if (plan.startTimers) {
    m_runTimeTimer.Start(kRunTimePeriodMs);
    m_reportsTimer.Start(kReportsPeriodMs);
  }

  StartWorker();
  if (!m_startupProblems.empty()) CallAfter(&MyMainAppFrame::ShowStartupProblems);
}

bool MyMainAppFrame::Layout() {
  if (!m_scrolledWindow) return wxFrame::Layout();
  // Under a window manager the toolkit shows the frame with a client area
  // of 2 x 1 at first, while it learns the decorations: far too small for
  // the scroll bars, which GTK would complain about on standard error.
  const wxSize client = GetClientSize();
  m_scrolledWindow->SetSize(0, 0, std::max(client.x, kSmallestWidth), std::max(client.y, kSmallestHeight));
  return true;
}

void MyMainAppFrame::ConnectNotifications() {
  m_notificationSink = std::make_unique<FrameNotificationSink>(*this);
  m_notificationDispatcher = std::make_unique<NotificationDispatcher>();
  m_notificationDispatcher->Attach(*this);
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_CONFIG_VALUE,
                                       [this](const Notification& n) { OnConfigValue(n); });
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_LAST_CHECK,
                                       [this](const Notification& n) { OnLastCheckDate(n); });
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_DEVICE_INFO,
                                       [this](const Notification& n) { OnDeviceInfo(n); });
  m_notificationDispatcher->SetHandler(NotificationType::EVT_WK_FIRST_RUN,
                                       [this](const Notification& n) { OnFirstRun(n); });
  EventReportPosting::Attach(*m_notificationDispatcher, *m_configStore,
                             [this](WorkerMessage message) { PostRequest(std::move(message)); });
  NotificationHandlers::Attach(*m_notificationDispatcher, *m_languageResources, m_mainScreen->Targets(),
                               [this](WorkerMessage message) { PostRequest(std::move(message)); });
  // What the pages apply themselves goes to the main screen, which routes
  // it; the frame's own handlers above deliver to the pages themselves.
  for (NotificationType type : m_mainScreen->PageNotifications()) {
    if (type == NotificationType::EVT_WK_LAST_CHECK) continue;
    m_notificationDispatcher->SetHandler(type, [this](const Notification& n) { m_mainScreen->Deliver(n); });
  }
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

void MyMainAppFrame::OnLastCheckDate(const Notification& notification) {
  m_configStore->SetConfigValue("LastCheck", wxString::FromUTF8(FormatLocalTime("%d-%b-%Y")));
  // The program column's picker and its date of the last check.
  m_mainScreen->Deliver(notification);
}

void MyMainAppFrame::StartWorker() {
  // The worker's last act queues the end of the close to this frame, which
  // lives until that close has finished.
  const bool started = m_workerHost->Start([this] { CallAfter(&MyMainAppFrame::OnWorkerEnded); });
  if (!started) {
    m_mainScreen->ShowMessage("Error", "ERROR [C1]");
    m_closing = true;
    Destroy();
  }
}

void MyMainAppFrame::ShowStartupProblems() {
  if (m_closing || m_startupProblems.empty()) return;
  wxString text = wxString::FromUTF8(
      "Some installation settings were refused, so the features that need them will refuse to work "
      "until they are mended:\n\n" + m_startupProblems);
  text.Trim(true);
  m_startupProblems.clear();
  m_mainScreen->ShowMessage("Installation settings refused", text);
}

MyMainAppFrame::~MyMainAppFrame() {
  // The host's destructor joins a worker that is still running (a frame
  // destroyed without its close).
  m_workerHost.reset();
  UnregisterPrivateFonts();
}

void MyMainAppFrame::PostRequest(WorkerMessage message) { m_workerHost->Post(std::move(message)); }

void MyMainAppFrame::OnDeviceInfo(const Notification& notification) {
  const auto* record = notification.As<DeviceInfoEventData>();
  if (!record) return;
  m_mainScreen->ApplyDeviceState(record->device, record->deviceType, record->deviceFirmwareType,
                                 record->deviceFirmwareState, record->deviceVersionNumber,
                                 record->deviceBetaVersionNumber, record->regionalLockState);
}

void MyMainAppFrame::OnMinimize(wxCommandEvent&) { Iconize(true); }

void MyMainAppFrame::OnShowPrivacyPolicy(wxCommandEvent&) { m_mainScreen->Privacy()->ShowPolicyOnly(); }

void MyMainAppFrame::OnFirstRun(const Notification&) {
  if (m_closing) return;
  FirstRun::Actions actions{[this] { Close(false); }, [this](WorkerMessage message) { PostRequest(std::move(message)); },
                            [this] {
                              m_runTimeTimer.Start(kRunTimePeriodMs);
                              m_reportsTimer.Start(kReportsPeriodMs);
                            },
                            [this](const wxString& text) {
                              m_mainScreen->ShowMessage("Agreements not stored", text);
                            }};
  FirstRun(*m_mainScreen->License(), *m_mainScreen->Privacy(), *m_mainScreen->Account(), *m_configStore,
           std::move(actions))
      .Run();
}

void MyMainAppFrame::OnMove(wxCommandEvent& event) {
  const auto* offset = static_cast<const DragOffset*>(event.GetClientData());
  if (!offset || !m_borderless) return;
  if (WindowSystemPlacesWindows()) {
    Move(wxGetMousePosition() - wxPoint(offset->x, offset->y));
    return;
  }
  // The window manager takes the pointer over, so this press brings no
  // further moves.
  BeginWindowManagerMove(*this);
}

void MyMainAppFrame::OnExitButton(wxCommandEvent&) {
  Trace("\n\nExit button pressed...\n\n");
  Close(false);
}

void MyMainAppFrame::OnClose(wxCloseEvent&) {
  if (m_closing) return;  // a second close (another signal): the first finishes
  if (m_modalWindows->AnyOpen()) {
    // This handler runs inside the innermost modal window's loop (a signal,
    // a request of the worker): the close goes on once every one of them
    // has returned to the code that opened it.
    m_modalWindows->EndAll([this] { Close(true); });
    return;
  }
  m_closing = true;
  m_modalWindows->EndAll(nullptr);  // nothing modal opens any more
  Trace("\nstart MyMainAppFrame::OnClose");
  m_reportsTimer.Stop();
  m_runTimeTimer.Stop();
  m_workerHost->RequestExit();
  SaveConfiguration();
  Trace("\nwaiting for closing worker thread...");
  // The resizable kind hides its scrolled window, not the main screen in
  // it: GTK may still scroll the view as the frame goes, and it warns about
  // every hidden window that a scroll moves.
  if (m_scrolledWindow) {
    m_scrolledWindow->Hide();
  } else if (m_mainScreen) {
    m_mainScreen->Hide();
  }
  Hide();
  if (m_workerHost->HasEnded()) FinishClose();
}

void MyMainAppFrame::OnWorkerEnded() {
  if (m_closing) FinishClose();
}

void MyMainAppFrame::FinishClose() {
  if (m_closed) return;
  if (m_modalWindows->AnyOpen()) {
    m_modalWindows->EndAll([this] { FinishClose(); });
    return;
  }
  m_closed = true;
  m_workerHost->Join();
  Trace("worker thread closed, Destroy()\n");
  Destroy();
}

void MyMainAppFrame::SaveConfiguration() {
  if (!m_configStore->FileExists()) return;
  if (m_configStore->WriteConfigFile()) return;
  // The store has traced the reason; the user hears of it too, since the
  // window is going away and the options of this run would be lost unseen.
  const ConfigWriteProblem problem = m_configStore->WriteProblem();
  std::cerr << ("Voltrane: your options could not be saved: " + problem.what + ". To have them saved, " +
                problem.remedy + ".\n")
            << std::flush;
}

void MyMainAppFrame::OnRunTimeTimer(wxTimerEvent&) {
  m_mainScreen->Status()->SetRunTimeText(wxString::FromUTF8(m_runTimeCounter.Tick(*m_configStore)));
}

void MyMainAppFrame::OnSendSavedReportsTimer(wxTimerEvent&) {
  PostRequest(MakeWorkerMessage(E_WorkerMessage_SendSavedReports));
}
