// The owner of the worker side: the serial bus, the adapter's bridge, the
// adapter and unit models, the report queue, the downloaders, the message
// queue, the worker's request handlers and the worker thread itself. It is
// given everything it depends on (clock, environment, installation
// settings, notification sink); it knows no window.
//
// Threads: construction, Start, Post, RequestExit, HasEnded, Join and the
// destructor on the owning (interface) thread, Post from any thread. Entry
// and RunConnectionProcedure run on the worker thread, which alone touches
// the models, the port and the network once it has started.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "online/file_installer_save.h"
#include "online/report_mail.h"
#include "worker/message_queue.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"

namespace voltrane {

class Clock;
class Device;
class DeviceSide;
class Environment;
class FtdiPort;
class ImageDownloader;
class InstallationSettings;
class LanguageResources;
class NotificationSink;
class Padrix;
class SerialBus;
class StatsQueue;
class WorkerNotifier;
class ConnectionProcedure;
class UpdateSelectionQueue;
struct WorkerContext;

struct WorkerHostServices {
  Clock& clock;
  const Environment& environment;
  const InstallationSettings& installation;
  // Worker -> interface; Queue is called on the worker thread.
  NotificationSink& sink;
  // The adapter's serial bus (the USB adapter, a device path or the emulator).
  std::unique_ptr<SerialBus> serialBus;
  // Texts of the interface language, read-only; may be null.
  const LanguageResources* languageResources = nullptr;
  // The report mail's time limits; a mail under way at the close goes on
  // for at most their close time-out after it.
  MailTransportLimits mailLimits{};
};

class WorkerHost : public InstallerProgressSink {
 public:
  explicit WorkerHost(WorkerHostServices services);
  WorkerHost(const WorkerHost&) = delete;
  WorkerHost& operator=(const WorkerHost&) = delete;
  // Asks the worker to end and joins it, if Join has not been called.
  ~WorkerHost() override;

  // Queues one request for the worker (any thread).
  void Post(WorkerMessage message);

  // Starts the worker thread. `onEnded` is called on the worker thread as
  // its last act (after the closing commands). False when the thread could
  // not be created.
  bool Start(std::function<void()> onEnded);

  // Stops every transfer of the process (StopTransfers: a running one ends
  // within about a second, none starts afterwards; a report mail under way
  // goes on for at most its close time-out), raises the exit flag and wakes
  // the worker; returns at once. The worker handles the diagnostic reports
  // still waiting in its queue (each mail within what is left of that
  // close time-out, or told as not sent), drops every other waiting
  // request, sends its closing commands and ends.
  void RequestExit();
  bool HasEnded() const { return m_ended; }
  // Waits for the worker thread to end (after RequestExit).
  void Join();

  // The worker thread's body: the loop until the exit flag.
  int Entry();
  // One step of the connection procedure; answers its wait (see
  // WorkerDeviceSide::RunConnectionStep).
  std::uint32_t RunConnectionProcedure();

  // What the unsent-reports file could not give at start-up ("" when fine).
  const std::string& StatsQueueLoadError() const { return m_statsQueueLoadError; }

  // For tests, before Start or after the worker ended.
  ConnectionProcedure& Procedure() { return *m_procedure; }
  Device& DeviceModel() { return *m_device; }
  Padrix& Adapter() { return *m_padrix; }
  MessageQueue& Queue() { return m_queue; }

  // Any thread: stops the running installer download at its next progress
  // report (the download request then ends as aborted); nothing while no
  // download runs.
  void CancelInstallerDownload();

  // The installer download's progress (worker thread): queued to the
  // interface as a progress notification.
  void OnInstallerProgress(int percent) override;

 private:
  Clock& m_clock;
  const InstallationSettings& m_installation;
  std::unique_ptr<SerialBus> m_serialBus;
  std::unique_ptr<FtdiPort> m_ftdiPort;
  std::unique_ptr<Padrix> m_padrix;
  std::unique_ptr<Device> m_device;
  std::unique_ptr<StatsQueue> m_statsQueue;
  std::unique_ptr<FileInstallerSave> m_fileInstallerSave;
  std::unique_ptr<ImageDownloader> m_imageDownloader;
  std::unique_ptr<WorkerNotifier> m_notifier;
  std::unique_ptr<WorkerContext> m_context;
  std::unique_ptr<UpdateSelectionQueue> m_selection;
  std::unique_ptr<ConnectionProcedure> m_procedure;
  std::unique_ptr<DeviceSide> m_deviceSide;
  MessageQueue m_queue;
  ExitFlag m_exitFlag;
  std::unique_ptr<WorkerLoop> m_loop;
  std::function<void()> m_onEnded;
  std::thread m_thread;
  std::atomic<bool> m_ended{false};
  std::string m_statsQueueLoadError;
};

}  // namespace voltrane
