#include "app/my_app.h"

#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "core/app_constants.h"
#include "core/language_resources.h"
#include "app/main_frame.h"
#include "app/notification_event.h"
#include "controls/idle_events.h"
#include "controls/program_icons.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/trace.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace {

bool TraceWanted() {
  const char* value = std::getenv("VOLTRANE_TRACE");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

voltrane::TerminationSignals* g_terminationSignals = nullptr;

}  // namespace

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

void MyApp::UseTerminationSignals(voltrane::TerminationSignals* signals) { g_terminationSignals = signals; }

bool MyApp::OnInit() {
  const std::string name = "Voltrane-" + voltrane::UserLoginName();
  m_instanceChecker = std::make_unique<voltrane::SingleInstance>(name);
  if (m_instanceChecker->IsAnotherRunning()) {
    voltrane::Trace("\nAnother program instance is already running, aborting...");
    wxMessageBox("Another program instance is already running, aborting...", voltrane::AppName,
                 wxOK | wxICON_ERROR, nullptr);
    m_instanceChecker.reset();
    return false;
  }

  wxInitAllImageHandlers();
  DeliverIdleEventsOnRequest();
  // A sensor poll's notifications repaint a few controls and leave no idle
  // work to the windows.
  // A poll's views come as one batch event.
  LeaveWindowsIdleAfter({NotificationEventType(voltrane::NotificationType::EVT_WK_SENSOR_STATUS),
                         NotificationEventType(voltrane::NotificationType::EVT_WK_SENSORS_VIEW),
                         NotificationEventType(voltrane::NotificationType::EVT_WK_STATISTICS_VIEW),
                         NotificationBatchEventType()});

  const int width = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
  const int height = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
  voltrane::ProcessEnvironment().SetScreenSize(width, height);  // for the worker's reports
  const bool borderless = UseBorderlessFrame(width, height);
  voltrane::TraceLine() << "\nscreen " << width << " x " << height << (borderless ? ": borderless frame" : ": resizable frame");

  // From here on a close has something to finish: the frame starts the
  // worker, which may open the adapter. A signal now waits for the frame.
  if (g_terminationSignals) g_terminationSignals->Hold();
  m_mainFrame = new MyMainAppFrame(voltrane::AppName, wxPoint(0, 0),
                                   wxSize(voltrane::AppWindowSize.width, voltrane::AppWindowSize.height),
                                   FrameStyleFor(borderless));
  m_mainFrame->SetIcons(ProgramIcons(m_mainFrame->LanguageResources()));
  m_mainFrame->Centre(wxBOTH);
  m_mainFrame->Show(true);
  SetTopWindow(m_mainFrame);

  // The watcher thread only queues the close to this thread; a signal kept
  // while the frame was made is queued at once.
  if (g_terminationSignals) {
    g_terminationSignals->SetHandler([this](int signal) { CallAfter([this, signal] { CloseOnSignal(signal); }); });
  }
  return true;
}

void MyApp::CloseOnSignal(int signal) {
  voltrane::TraceLine() << "\nsignal " << signal << ": closing";
  // The frame is the top window until it is destroyed; after that nothing
  // is left to close.
  if (wxWindow* top = GetTopWindow()) top->Close(true);
}

bool MyApp::ProcessIdle() { return ProcessIdleOfShownWindows(*this); }

int MyApp::OnExit() {
  // Later signals are kept and the process ends without them.
  if (g_terminationSignals) g_terminationSignals->SetHandler(nullptr);
  m_instanceChecker.reset();
  return wxApp::OnExit();
}

#ifndef VOLTRANE_DATA_FROM_PROGRAM
#error "VOLTRANE_DATA_FROM_PROGRAM: the installed data folder's path from the program's folder"
#endif

int main(int argc, char** argv) {
  // The process answers to the command's name (pgrep -x, pidof, killall,
  // top), also where its file is called otherwise (voltrane-app in the build
  // tree); argv, and so the command line, stays as it was typed. The threads
  // started later take this name until they name themselves.
  prctl(PR_SET_NAME, "voltrane", 0, 0, 0);
  voltrane::SetInstalledDataFolder(VOLTRANE_DATA_FROM_PROGRAM);
  // Trace lines are for diagnostics only; users never see them.
  if (!TraceWanted()) {
    voltrane::SetTraceEnabled(false);
    std::cout.setstate(std::ios::badbit);  // nor anything else on standard output
  }
  // Before any thread exists (the toolkit's included), so that every thread
  // inherits the blocked signals and none of them is ended by one. This
  // also holds when the program file is started without the `voltrane`
  // starter (a debugger does so): the signals are blocked from here on.
  voltrane::TerminationSignals signals;
  MyApp::UseTerminationSignals(&signals);
  // Toolkit assertions and debug messages are not for users.
  wxDisableAsserts();
  wxLog::SetLogLevel(wxLOG_Info);
  const int code = wxEntry(argc, argv);
  MyApp::UseTerminationSignals(nullptr);
  return code;
}
