/*
 * Builds the objects of the worker side, wires them together and runs their loop on one thread.
 * The constructor creates the parts and registers the request handlers while that thread does not
 * exist yet; Start launches it, and Entry runs the loop there until it ends. Messages come in
 * through the queue, and the connection procedure is stepped through a callback given to the
 * device side. For the close, RequestExit stops the transfers and raises the exit flag, and Join
 * or the destructor waits for the thread.
 */
#include "connection/worker_host.h"

#include <system_error>

#include "connection/connection_procedure.h"
#include "core/installation_settings.h"
#include "device/device.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "online/curl_handle.h"
#include "online/http_downloader.h"
#include "online/image_downloader.h"
#include "online/stats_queue.h"
#include "platform/clock.h"
#include "platform/serial/serial_bus.h"
#include "platform/thread_name.h"
#include "platform/trace.h"
#include "worker/calibration_requests.h"
#include "worker/device_requests.h"
#include "worker/device_side.h"
#include "worker/report_requests.h"
#include "worker/update_requests.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_context.h"
#include "worker/worker_notifier.h"

namespace voltrane {

// The order of creation matters: later objects take references or raw pointers to earlier ones, so
// each target must exist first and stay alive as long as its user.
WorkerHost::WorkerHost(WorkerHostServices services)
    : m_clock(services.clock),
      m_installation(services.installation),
      m_serialBus(std::move(services.serialBus)) {
  m_ftdiPort = std::make_unique<FtdiPort>(*m_serialBus);
  m_padrix = std::make_unique<Padrix>(m_clock);
  m_device = std::make_unique<Device>(m_clock);
  const std::string secret = m_installation.Value("FirmwareKeySecret");
  const std::string refusal = m_installation.Refusal("FirmwareKeySecret");
  m_padrix->m_firmwareKeySecret = secret;
  m_padrix->m_firmwareKeyRefusal = refusal;
  m_device->m_firmwareKeySecret = secret;
  m_device->m_firmwareKeyRefusal = refusal;

  m_statsQueue = std::make_unique<StatsQueue>(StatsQueue::DefaultFilePath(services.environment),
                                              StatsUploadSettings::FromInstallation(m_installation));
  // A failed load does not stop the construction; the text is kept and the queue is used all the
  // same.
  if (!m_statsQueue->Load()) {
    m_statsQueueLoadError = "Unable to load reportsData";
    Trace("\nUnable to load reportsData");
  }
  // The online layer reads no settings of its own: each service is given
  // the installation's update server and CA bundle here.
  const std::string updateBaseUrl = m_installation.Value("UpdateBaseUrl");
  const std::string caBundle = m_installation.Value("CaBundle");
  auto withCaBundle = [&caBundle](TransferLimits limits) {
    limits.caBundle = caBundle;
    return limits;
  };
  // The installer download is given this host, whose OnInstallerProgress uses m_notifier. That is
  // created only below, so no download may run before then.
  m_fileInstallerSave = std::make_unique<FileInstallerSave>(this, updateBaseUrl,
                                                            withCaBundle(FileInstallerSave::DefaultLimits()));
  m_imageDownloader = std::make_unique<ImageDownloader>(updateBaseUrl, withCaBundle(ImageDownloader::DefaultLimits()));

  m_notifier = std::make_unique<WorkerNotifier>(services.sink);
  m_notifier->SetModels(m_device.get(), m_padrix.get());
  m_context = std::make_unique<WorkerContext>(*m_device, *m_padrix, *m_notifier, m_clock, services.environment,
                                              m_installation);
  m_context->languageResources = services.languageResources;
  m_context->fileInstallerSave = m_fileInstallerSave.get();
  m_context->imageDownloader = m_imageDownloader.get();
  m_context->statsQueue = m_statsQueue.get();
  m_context->mailLimits = services.mailLimits;

  m_selection = std::make_unique<UpdateSelectionQueue>(*m_notifier, *m_device, *m_padrix);
  // firmwareLimits is held by value because the callback outlives the constructor's locals. Each
  // call uses a new downloader, and a failed download leaves bytes empty, so no earlier or partial
  // firmware remains in it.
  ProcedureLinks links{*m_ftdiPort, *m_padrix, *m_device, *m_notifier, *m_selection, m_clock, m_context->updateList,
                       updateBaseUrl,
                       [firmwareLimits = withCaBundle(HttpDownloader::DefaultLimits())](
                           const std::string& url, std::vector<std::uint8_t>& bytes) {
                         HttpDownloader downloader(firmwareLimits);
                         const bool ok = downloader.Download(url);
                         bytes = ok ? downloader.Data() : std::vector<std::uint8_t>();
                         return ok;
                       },
                       services.languageResources};
  m_procedure = std::make_unique<ConnectionProcedure>(std::move(links));
  // At the close, a run of sensor polls ends too: its count goes before the
  // closing commands.
  m_deviceSide = std::make_unique<DeviceSide>(
      *m_padrix, *m_device, [this] { return RunConnectionProcedure(); }, [this] { m_procedure->EndSensorPolls(); });
  m_loop = std::make_unique<WorkerLoop>(m_queue, m_exitFlag, *m_deviceSide, m_clock);
  RegisterDeviceRequests(*m_loop, *m_context);
  RegisterCalibrationRequests(*m_loop, *m_context);
  RegisterUpdateRequests(*m_loop, *m_context);
  RegisterReportRequests(*m_loop, *m_context);
}

// A std::thread that is destroyed while joinable ends the process, so a running worker is told to
// exit and waited for. The queue is cleared only once that thread is gone.
WorkerHost::~WorkerHost() {
  if (m_thread.joinable()) {
    RequestExit();
    m_thread.join();
  }
  m_queue.Clear();
}

void WorkerHost::Post(WorkerMessage message) { m_queue.Post(std::move(message)); }

// onEnded is stored before the thread starts, because Entry calls it there; it must not join or
// destroy this host from that thread. If the thread cannot be created, the result is false and
// onEnded is not called. A second Start while the thread is joinable would end the process.
bool WorkerHost::Start(std::function<void()> onEnded) {
  m_onEnded = std::move(onEnded);
  try {
    m_thread = std::thread([this] {
      NameThisThread("worker");
      Entry();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void WorkerHost::RequestExit() {
  // Every transfer in progress (update list, firmware, picture, installer,
  // statistics upload) ends at its next progress report instead of holding
  // the close up until its time-out, and none starts after this. The one
  // exception is a report mail the user sent: it may go on for its close
  // time-out (see RegisterReportRequests), with the window already gone.
  // The cancel makes the installer request end as aborted.
  StopTransfers();
  m_fileInstallerSave->Cancel();
  // Raised last, when the transfers that could hold up the loop have already been told to stop.
  m_exitFlag.Raise(m_queue);
}

// Only waits: without a RequestExit or another end of the loop it blocks. Afterwards the
// destructor finds nothing left to join.
void WorkerHost::Join() {
  if (m_thread.joinable()) m_thread.join();
}

int WorkerHost::Entry() {
  const int code = m_loop->Run();
  // Set before the callback, so that onEnded already finds the worker marked as ended.
  m_ended = true;
  if (m_onEnded) m_onEnded();
  return code;
}

std::uint32_t WorkerHost::RunConnectionProcedure() { return m_procedure->Step(); }

// Cancels the installer download alone; other transfers and the loop go on, unlike in RequestExit.
void WorkerHost::CancelInstallerDownload() {
  if (m_fileInstallerSave) m_fileInstallerSave->Cancel();
}

void WorkerHost::OnInstallerProgress(int percent) {
  m_notifier->QueueProgressPercent(UiTarget::VltProgressBar, percent);
}

}  // namespace voltrane
