#include "worker/update_requests.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/installation_settings.h"
#include "core/update_entry.h"
#include "device/d_device.h"
#include "device/d_task.h"
#include "device/device.h"
#include "device/padrix.h"
#include "device/u_task.h"
#include "online/file_installer_save.h"
#include "online/http_downloader.h"
#include "online/image_downloader.h"
#include "online/update_file_checks.h"
#include "online/update_list.h"
#include "online/update_locations.h"
#include "platform/trace.h"
#include "worker/status_texts.h"
#include "worker/update_selection_queue.h"
#include "worker/worker_context.h"
#include "worker/worker_loop.h"
#include "worker/worker_message.h"
#include "worker/worker_notifier.h"

namespace voltrane {
namespace {

using namespace worker_text;

// The two adapter firmware requests differ only in their task and in the
// text for an attached device that is neither a ZIREL nor a Korvaline.
struct AdapterUpdateRow {
  std::int32_t kind;
  int task;
  const char* otherDeviceText;
};
constexpr std::array<AdapterUpdateRow, 2> kAdapterUpdateRows = {{
    {E_WorkerMessage_Padrix_Update_ManualStart, U_Task_Update_ManualStart, kAdapterUpdateRefused},
    {E_WorkerMessage_Padrix_Update_DownloadStart, U_Task_Update_DownloadStart, kAdapterUpdateRestart},
}};

// An update runs from its start request to its end step: while any flag of
// its chain is set. The abort itself does not count.
bool UnitUpdateRunning(const Device& device) {
  if (device.GetTask(D_Task_Update_DownloadStart)) return true;
  for (int task = D_Task_Update_ManualStart; task <= D_Task_Update_Success; ++task) {
    if (device.GetTask(task)) return true;
  }
  return false;
}

bool AdapterUpdateRunning(const Padrix& padrix) {
  for (int task = 0; task < kAdapterTaskCount; ++task) {
    if (task != U_Task_Update_Abort && padrix.m_tasks[static_cast<std::size_t>(task)]) return true;
  }
  return false;
}

constexpr std::array<UiTarget, 4> kPageTabs = {UiTarget::TabSettings, UiTarget::TabSensors,
                                               UiTarget::TabStatistics, UiTarget::TabDtc};

class UpdateRequests {
 public:
  UpdateRequests(WorkerContext& context, const TransferLimits& listLimits)
      : m_context(context),
        m_listLimits(listLimits),
        m_selection(context.notifier, context.device, context.padrix) {}

  void ManualUnitUpdate(const ManualFirmwareFile& file) {
    // Stored whatever follows, so that a later request finds the latest choice.
    m_context.device.m_firmwareFilePath = file.path;
    StartUnitTask(D_Task_Update_ManualStart);
  }
  void DownloadUnitUpdate() { StartUnitTask(D_Task_Update_DownloadStart); }

  void ManualAdapterUpdate(const ManualFirmwareFile& file) {
    m_context.padrix.m_firmwareFilePath = file.path;
    StartAdapterTask(kAdapterUpdateRows[0]);
  }
  void DownloadAdapterUpdate() { StartAdapterTask(kAdapterUpdateRows[1]); }

  void SetUnitEntry(const UpdateEntry& entry) { m_context.device.m_updateEntry = entry; }
  void SetAdapterEntry(const UpdateEntry& entry) { m_context.padrix.m_updateEntry = entry; }
  // The interface asks before it aborts, and the update runs on meanwhile:
  // an abort that comes after its update ended must not stay behind, or it
  // would fail the next update at once (and, as a pending unit task, open
  // the error box at the next unplugging). So an abort is taken only while
  // an update of that device runs. The procedure marks the start of an
  // update in m_updateSource (0 download, 1 file); 2 is the value under
  // which an abort is not taken.
  void AbortUnitUpdate() {
    const Device& device = m_context.device;
    if (device.m_updateSource != 2 && UnitUpdateRunning(device)) {
      m_context.device.SetTask(D_Task_Update_Abort, true);
    } else {
      TraceLine() << "\nE_WorkerMessage_Device_Update_Abort: no unit update running, dropped";
    }
  }
  void AbortAdapterUpdate() {
    if (AdapterUpdateRunning(m_context.padrix)) {
      m_context.padrix.SetTask(U_Task_Update_Abort, true);
    } else {
      TraceLine() << "\nE_WorkerMessage_Padrix_Update_Abort: no adapter update running, dropped";
    }
  }

  void CheckProgramUpdates() {
    FetchListWithStatus();
    UpdateVLTInstallationFilesStatus(List());
    m_selection.SelectProgramUpdate(ProgramPickerMode::Checked, List());
    m_selection.SelectProgramUpdate(ProgramPickerMode::Replace, List());
  }

  void CheckAdapterUpdates() {
    FetchListWithStatus();
    if (!AdapterConnected()) return;
    m_selection.SelectAdapterUpdate(AdapterPickerMode::Checked, List());
    m_selection.SelectAdapterUpdate(AdapterPickerMode::Replace, List());
  }

  void CheckUnitUpdates() {
    if (m_context.device.m_device == D_Device_UNSUPPORTED) {
      Status(kDeviceNotSupported);
      return;
    }
    FetchListWithStatus();
    if (!UnitConnected()) return;
    m_selection.SelectDeviceUpdate(DevicePickerMode::Checked, List());
    m_selection.CheckDeviceUpdates();
    m_selection.SelectDeviceUpdate(DevicePickerMode::Replace, List());
  }

  void DownloadInstaller(const InstallerRequest& request);
  void Startup();

 private:
  std::vector<UpdateEntry>& List() { return m_context.updateList; }
  WorkerNotifier& Notifier() { return m_context.notifier; }
  void Status(const std::string& text) { Notifier().QueueStatus(text); }
  bool UnitConnected() const { return m_context.device.m_connectionState == 0; }
  // The adapter counts as present in its main program and in its bootloader.
  bool AdapterConnected() const { return m_context.padrix.m_connectionState < 2; }

  // The installation's refusal of the update server's address ("" when
  // there is none): then nothing is fetched from it, and no name looked up.
  std::string ServerRefusal() const { return m_context.installation->Refusal("UpdateBaseUrl"); }

  bool FetchList() {
    const InstallationSettings& installation = *m_context.installation;
    if (const std::string refusal = ServerRefusal(); !refusal.empty()) {
      List().clear();
      TraceLine() << "\nUpdate list not fetched: " << refusal;
      return false;
    }
    TransferLimits limits = m_listLimits;
    limits.caBundle = installation.Value("CaBundle");
    return DownloadUpdateList(List(), UpdateListUrl(installation.Value("UpdateBaseUrl")), limits);
  }

  void FetchListWithStatus() {
    if (const std::string refusal = ServerRefusal(); !refusal.empty()) {
      FetchList();
      Status(RefusedSettingText(kUpdatesNotChecked, refusal));
      return;
    }
    Status(kChecking);
    Status(FetchList() ? kChecked : kNoInternet);
  }

  void StartUnitTask(int task) {
    Device& device = m_context.device;
    if (device.GetTask(task)) return;
    if (!UnitConnected()) {
      Status(kDeviceNotConnected);
      return;
    }
    if (device.m_device == D_Device_UNSUPPORTED) {
      Status(kDeviceNotSupported);
      return;
    }
    device.SetTask(task, true);
  }

  void StartAdapterTask(const AdapterUpdateRow& row) {
    Padrix& padrix = m_context.padrix;
    if (padrix.m_tasks[static_cast<std::size_t>(row.task)]) return;
    if (!AdapterConnected()) {
      Status(kPadrixNotConnected);
      return;
    }
    // The adapter is only updated with nothing plugged into it.
    if (!UnitConnected()) {
      padrix.SetTask(row.task, true);
      return;
    }
    switch (m_context.device.m_device) {
      case D_Device_ZIREL: Status(kDisconnectZirel); break;
      case D_Device_KORVALINE: Status(kDisconnectKrv); break;
      default: Status(row.otherDeviceText); break;
    }
  }

  void SetTabs(bool active) {
    for (UiTarget tab : kPageTabs) Notifier().QueueToggleState(tab, active);
  }

  WorkerContext& m_context;
  TransferLimits m_listLimits;
  UpdateSelectionQueue m_selection;
};

void UpdateRequests::DownloadInstaller(const InstallerRequest& request) {
  if (m_context.device.m_device == D_Device_UNSUPPORTED) {
    Status(kDeviceNotSupported);
    return;
  }
  if (const std::string refusal = ServerRefusal(); !refusal.empty()) {
    Status(RefusedSettingText(kInstallerNotDownloaded, refusal));
    return;
  }
  Status(kDownloading);

  // The connection procedure makes no step during the request, so what is
  // connected now is still connected when the controls are released.
  const bool unit = UnitConnected();
  const bool adapter = AdapterConnected();
  WorkerNotifier& notifier = Notifier();

  SetTabs(false);
  if (unit) {
    notifier.QueueButtonState(UiTarget::BtnDeviceCheckUpdates, false);
    notifier.QueueButtonState(UiTarget::BtnDeviceManualUpdate, false);
    m_selection.SelectDeviceUpdate(DevicePickerMode::Inactive, List());
  }
  if (adapter) {
    notifier.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, false);
    notifier.QueueButtonState(UiTarget::BtnPadrixManualUpdate, false);
    m_selection.SelectAdapterUpdate(AdapterPickerMode::Inactive, List());
  }
  notifier.QueueButtonState(UiTarget::BtnVltCheckUpdates, false);
  m_selection.SelectProgramUpdate(ProgramPickerMode::Downloading, List());
  notifier.QueueProgressBar(UiTarget::VltProgressBar, true);
  notifier.QueueProgressPercent(UiTarget::VltProgressBar, 0);

  FileInstallerSave::Result result;
  if (m_context.fileInstallerSave != nullptr) {
    result = m_context.fileInstallerSave->DownloadInstaller(request.m_fileName, request.m_md5);
  }
  Status(InstallerOutcomeText(result.outcome));
  if (result.outcome == InstallerOutcome::Completed) {
    m_selection.SelectProgramUpdate(ProgramPickerMode::InstallerReady, List());
    UpdateVLTInstallationFilesStatus(List());
    m_selection.SelectProgramUpdate(ProgramPickerMode::Replace, List());
  } else {
    m_selection.SelectProgramUpdate(ProgramPickerMode::DownloadLook, List());
  }

  if (adapter) {
    notifier.QueueButtonState(UiTarget::BtnPadrixCheckUpdates, true);
    notifier.QueueButtonState(UiTarget::BtnPadrixManualUpdate, true);
    m_selection.SelectAdapterUpdate(AdapterPickerMode::Replace, List());
  }
  if (unit) {
    notifier.QueueButtonState(UiTarget::BtnDeviceCheckUpdates, true);
    notifier.QueueButtonState(UiTarget::BtnDeviceManualUpdate, true);
    m_selection.SelectDeviceUpdate(DevicePickerMode::Replace, List());
  }
  m_selection.SelectProgramUpdate(ProgramPickerMode::ArrowsBySelection, List());
  notifier.QueueButtonState(UiTarget::BtnVltCheckUpdates, true);
  notifier.QueueProgressBar(UiTarget::VltProgressBar, false);
  notifier.QueueProgressPercent(UiTarget::VltProgressBar, 0);
  SetTabs(true);
}

void UpdateRequests::Startup() {
  // Without the list nothing is shown: the update window keeps the picture
  // named by the stored "ImgFirmEdit".
  if (!FetchList()) return;
  std::string name;
  if (CheckUpdatePicture(List(), name) != 1) return;
  std::string expectedMd5;
  for (const UpdateEntry& entry : List()) {
    if (entry.m_kind == "VLT" && entry.m_target == "IMG") {
      expectedMd5 = entry.m_md5;
      break;
    }
  }
  ImageDownloader* downloader = m_context.imageDownloader;
  if (downloader == nullptr || !downloader->DownloadPicture(name, expectedMd5)) return;
  Notifier().QueueImage(UiTarget::UpdateFramePicture, name);
  Notifier().QueueConfigValue("ImgFirmEdit", name);
}

// Installs `method` for `kind`, reading the request's data block as T.
template <class T>
void On(WorkerLoop& loop, std::int32_t kind, const std::shared_ptr<UpdateRequests>& requests,
        void (UpdateRequests::*method)(const T&)) {
  loop.SetHandler(kind, [requests, method](const WorkerMessage& message) {
    if (const T* data = message.DataAs<T>()) ((*requests).*method)(*data);
  });
}

void On(WorkerLoop& loop, std::int32_t kind, const std::shared_ptr<UpdateRequests>& requests,
        void (UpdateRequests::*method)()) {
  loop.SetHandler(kind, [requests, method](const WorkerMessage&) { ((*requests).*method)(); });
}

}  // namespace

void RegisterUpdateRequests(WorkerLoop& loop, WorkerContext& context) {
  RegisterUpdateRequests(loop, context, HttpDownloader::DefaultLimits());
}

void RegisterUpdateRequests(WorkerLoop& loop, WorkerContext& context, const TransferLimits& listLimits) {
  auto requests = std::make_shared<UpdateRequests>(context, listLimits);
  On<ManualFirmwareFile>(loop, E_WorkerMessage_Device_Update_ManualStart, requests,
                         &UpdateRequests::ManualUnitUpdate);
  On<ManualFirmwareFile>(loop, E_WorkerMessage_Padrix_Update_ManualStart, requests,
                         &UpdateRequests::ManualAdapterUpdate);
  On<UpdateEntry>(loop, E_WorkerMessage_SetDeviceUpdateEntry, requests, &UpdateRequests::SetUnitEntry);
  On<UpdateEntry>(loop, E_WorkerMessage_SetPadrixUpdateEntry, requests, &UpdateRequests::SetAdapterEntry);
  On<InstallerRequest>(loop, E_WorkerMessage_Vlt_DownloadStart, requests, &UpdateRequests::DownloadInstaller);
  On(loop, E_WorkerMessage_Device_Update_DownloadStart, requests, &UpdateRequests::DownloadUnitUpdate);
  On(loop, E_WorkerMessage_Padrix_Update_DownloadStart, requests, &UpdateRequests::DownloadAdapterUpdate);
  On(loop, E_WorkerMessage_Device_Update_Abort, requests, &UpdateRequests::AbortUnitUpdate);
  On(loop, E_WorkerMessage_Padrix_Update_Abort, requests, &UpdateRequests::AbortAdapterUpdate);
  On(loop, E_WorkerMessage_Vlt_CheckUpdates, requests, &UpdateRequests::CheckProgramUpdates);
  On(loop, E_WorkerMessage_Padrix_CheckUpdates, requests, &UpdateRequests::CheckAdapterUpdates);
  On(loop, E_WorkerMessage_Device_CheckUpdates, requests, &UpdateRequests::CheckUnitUpdates);
  On(loop, E_WorkerMessage_Startup, requests, &UpdateRequests::Startup);
}

}  // namespace voltrane
