// The program's only top-level window. It keeps the windows (the main
// screen, the scrolled window of the resizable kind, the two timers), the
// configuration store and the language resources that the windows read,
// and forwards everything of the device and the network to the worker
// side's owner (WorkerHost), whose worker thread alone touches them.
//
// Interface thread. Closing never blocks it: the close first ends any modal
// window that is open (the close runs once they have all returned), then
// stops the timers, asks the worker to end, writes config.ini and hides the
// window; the frame is destroyed when the worker has ended.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include "app/run_time_counter.h"
#include "worker/notification.h"
#include "worker/worker_message.h"

class MainScreen;
class ModalWindows;
class wxScrolledWindow;

namespace voltrane {
class ConfigStore;
class LanguageResources;
class WorkerHost;
}  // namespace voltrane
class FrameFit;
class FrameNotificationSink;
class NotificationDispatcher;

// Window identifiers allocated once, before the frame exists.
wxWindowID ID_MAIN_SCREEN();
wxWindowID ID_TIMER_REPORTS();
wxWindowID ID_TIMER_RUNTIME();

// The two frame kinds, chosen by the screen size.
bool UseBorderlessFrame(int screenWidth, int screenHeight);
long FrameStyleFor(bool borderless);

class MyMainAppFrame : public wxFrame {
 public:
  MyMainAppFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style);
  ~MyMainAppFrame() override;

  // Posts one request to the worker (any thread).
  void PostRequest(voltrane::WorkerMessage message);

  voltrane::ConfigStore& ConfigStore() { return *m_configStore; }
  const voltrane::LanguageResources& LanguageResources() const { return *m_languageResources; }
  ::MainScreen* MainScreen() const { return m_mainScreen; }
  // True once the close has begun (the window hides; it is destroyed when
  // the worker has ended).
  bool IsClosing() const { return m_closing; }

  // The resizable kind's scrolled window over the whole client area, and
  // never smaller than the smallest client area.
  bool Layout() override;

 private:
  void OnClose(wxCloseEvent& event);
  void OnExitButton(wxCommandEvent& event);
  void OnMinimize(wxCommandEvent& event);
  void OnMove(wxCommandEvent& event);
  void OnDeviceInfo(const voltrane::Notification& notification);
  void OnFirstRun(const voltrane::Notification& notification);
  void OnShowPrivacyPolicy(wxCommandEvent& event);
  void OnRunTimeTimer(wxTimerEvent& event);
  void OnSendSavedReportsTimer(wxTimerEvent& event);
  void OnConfigValue(const voltrane::Notification& notification);
  void OnLastCheckDate(const voltrane::Notification& notification);

  // Worker -> interface: the sink, the dispatcher and the handlers.
  void ConnectNotifications();
  void StartWorker();
  // Called on the interface thread once the worker thread has ended.
  void OnWorkerEnded();
  void FinishClose();
  // Writes config.ini when it exists; a failure is reported, never dropped.
  void SaveConfiguration();
  // What the installation settings and the start-up refused, shown once.
  void ShowStartupProblems();

  wxTimer m_reportsTimer;
  wxTimer m_runTimeTimer;
  std::unique_ptr<voltrane::ConfigStore> m_configStore;
  std::unique_ptr<voltrane::LanguageResources> m_languageResources;
  ::MainScreen* m_mainScreen = nullptr;
  wxScrolledWindow* m_scrolledWindow = nullptr;
  // The resizable kind's limits and place on the screen.
  std::unique_ptr<FrameFit> m_frameFit;
  std::unique_ptr<FrameNotificationSink> m_notificationSink;
  std::unique_ptr<NotificationDispatcher> m_notificationDispatcher;
  // Declared after the sink: the worker ends before the sink goes.
  std::unique_ptr<voltrane::WorkerHost> m_workerHost;
  // The close ends whatever modal window is open before the frame goes.
  std::unique_ptr<ModalWindows> m_modalWindows;
  voltrane::RunTimeCounter m_runTimeCounter;
  std::string m_startupProblems;
  bool m_borderless = true;
  bool m_closing = false;
  bool m_closed = false;
};
