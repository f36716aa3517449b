// The program's only top-level window and the owner of everything that lives
// as long as the program: the configuration store, the language resources,
// the device models, the message queue to the worker, the two timers and the
// worker thread itself (through wxThreadHelper).
//
// Interface thread, except Entry(), which is the worker thread's body.
#pragma once

#include <memory>

#include <wx/frame.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "app/run_time_counter.h"
#include "online/file_installer_save.h"
#include "worker/message_queue.h"
#include "worker/notification.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"

class BaseMainScreen;
class wxScrolledWindow;

namespace voltrane {
class ConfigStore;
class Device;
class DeviceSide;
class FtdiPort;
class LanguageResources;
class FileInstallerSave;
class ImageDownloader;
class Padrix;
class SerialBus;
class StatsQueue;
class WorkerNotifier;
}  // namespace voltrane
class FrameNotificationSink;
class NotificationDispatcher;

// Window identifiers allocated once, before the frame exists.
wxWindowID ID_MAIN_SCREEN();
wxWindowID ID_TIMER_REPORTS();
wxWindowID ID_TIMER_RUNTIME();

// The two frame kinds, chosen by the screen size.
bool UseBorderlessFrame(int screenWidth, int screenHeight);
long FrameStyleFor(bool borderless);

class MyMainAppFrame : public wxFrame, public wxThreadHelper, public voltrane::InstallerProgressSink {
 public:
  MyMainAppFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style);
  ~MyMainAppFrame() override;

  // Posts one request to the worker (any thread).
  void PostRequest(voltrane::WorkerMessage message);

  // The installer download's progress (worker thread): queued to the frame.
  void OnInstallerProgress(int percent) override;

  // One step of the connection procedure (worker thread).
  void RunConnectionProcedure();

  voltrane::ConfigStore& ConfigStore() { return *m_configStore; }
  const voltrane::LanguageResources& LanguageResources() const { return *m_languageResources; }

 protected:
  wxThread::ExitCode Entry() override;

 private:
  void OnClose(wxCloseEvent& event);
  void OnExitButton(wxCommandEvent& event);
  void OnRunTimeTimer(wxTimerEvent& event);
  void OnSendSavedReportsTimer(wxTimerEvent& event);
  void OnConfigValue(const voltrane::Notification& notification);
  void OnLastCheckDate(const voltrane::Notification& notification);
  void StartWorker();

 public:
  // Members named after their roles; the worker's body reads the queue and
  // the exit flag, everything else stays on the interface thread.
  wxTimer m_reportsTimer;
  wxTimer m_runTimeTimer;
  std::unique_ptr<voltrane::ConfigStore> m_configStore;
  std::unique_ptr<voltrane::LanguageResources> m_languageResources;
  BaseMainScreen* m_mainScreen = nullptr;
  wxScrolledWindow* m_scrolledWindow = nullptr;
  std::unique_ptr<voltrane::SerialBus> m_serialBus;
  std::unique_ptr<voltrane::FtdiPort> m_ftdiPort;
  std::unique_ptr<voltrane::Padrix> m_padrix;
  std::unique_ptr<voltrane::Device> m_deviceModel;
  std::unique_ptr<voltrane::StatsQueue> m_statsQueue;
  std::unique_ptr<voltrane::FileInstallerSave> m_fileInstallerSave;
  std::unique_ptr<voltrane::ImageDownloader> m_imageDownloader;
  voltrane::MessageQueue m_messageQueue;
  voltrane::ExitFlag m_exitFlag;

  // Worker -> interface: the worker's builders queue through the sink to
  // this frame, where the dispatcher applies each notification.
  std::unique_ptr<FrameNotificationSink> m_notificationSink;
  std::unique_ptr<voltrane::WorkerNotifier> m_notifier;
  std::unique_ptr<NotificationDispatcher> m_notificationDispatcher;

 private:
  // The serial bus, the device models, the report queue and the downloaders.
  void CreateDeviceLayer();
  // Worker -> interface: the sink, the builders and the handlers.
  void ConnectNotifications();

  bool m_borderless = true;
  std::unique_ptr<voltrane::DeviceSide> m_deviceSide;
  // What the worker's request handlers work on; lives as long as the loop.
  std::unique_ptr<voltrane::WorkerContext> m_workerContext;
  std::unique_ptr<voltrane::WorkerLoop> m_workerLoop;
  voltrane::RunTimeCounter m_runTimeCounter;
};
