#include "app/my_app.h"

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

}  // namespace

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
  // Trace lines are for diagnostics only; users never see them.
  if (!TraceWanted()) {
    voltrane::SetTraceEnabled(false);
    std::cout.setstate(std::ios::badbit);  // nor anything else on standard output
  }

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

  m_mainFrame = new MyMainAppFrame(voltrane::AppName, wxPoint(0, 0),
                                   wxSize(voltrane::AppWindowSize.width, voltrane::AppWindowSize.height),
                                   FrameStyleFor(borderless));
  m_mainFrame->SetIcons(ProgramIcons(m_mainFrame->LanguageResources()));
  m_mainFrame->Centre(wxBOTH);
  m_mainFrame->Show(true);
  SetTopWindow(m_mainFrame);

  // The watcher thread only queues the close to this thread.
  m_terminationSignals = std::make_unique<voltrane::TerminationSignals>(
      [this](int signal) { CallAfter([this, signal] { CloseOnSignal(signal); }); });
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
  m_terminationSignals.reset();
  m_instanceChecker.reset();
  return wxApp::OnExit();
}

int main(int argc, char** argv) {
  // Toolkit assertions and debug messages are not for users.
  wxDisableAsserts();
  wxLog::SetLogLevel(wxLOG_Info);
  return wxEntry(argc, argv);
}
