// Requests from the interface to the worker thread.
//
// A request owns its data block from the moment it is posted; the worker
// releases it when it has handled the request (or dropped it), so two
// requests never share data.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace voltrane {

// The request catalogue; a kind's value is what travels in the queue.
enum E_WorkerMessage : std::int32_t {
  E_WorkerMessage_ReadConfig = 0,
  E_WorkerMessage_SaveConfigAll = 1,
  E_WorkerMessage_SaveConfigSensors = 2,
  E_WorkerMessage_AbortOperation = 3,
  E_WorkerMessage_RefreshSettingsView = 4,
  E_WorkerMessage_RestoreFactorySettings = 5,
  E_WorkerMessage_LoadDefaultSettings = 6,
  E_WorkerMessage_V2_LoadOptimalSettings = 7,
  E_WorkerMessage_V3_LoadOptimalSettings = 8,
  E_WorkerMessage_RegionalLockSwitch = 9,
  E_WorkerMessage_ClearDTC = 10,
  E_WorkerMessage_Device_Update_ManualStart = 11,
  E_WorkerMessage_Padrix_Update_ManualStart = 12,
  E_WorkerMessage_CalibStart = 13,
  E_WorkerMessage_CalibSafe = 14,
  E_WorkerMessage_CalibAuto = 15,
  E_WorkerMessage_CalibSave = 16,
  E_WorkerMessage_V3_TrigCalibShow = 17,
  E_WorkerMessage_V3_TrigCalibStep1 = 18,
  E_WorkerMessage_V3_TrigCalibStep2 = 19,
  E_WorkerMessage_V3_TrigCalibStepSave = 20,
  E_WorkerMessage_V3_SelCalibShow = 21,
  E_WorkerMessage_V3_SelCalibTypeAK = 22,
  E_WorkerMessage_V3_SelCalibTypeG36 = 23,
  E_WorkerMessage_V3_SelCalibStep1 = 24,
  E_WorkerMessage_V3_SelCalibStep2 = 25,
  E_WorkerMessage_V3_SelCalibStep3 = 26,
  E_WorkerMessage_V3_SelCalibStep4 = 27,
  E_WorkerMessage_V3_SelCalibStepSave = 28,
  E_WorkerMessage_SetDeviceUpdateEntry = 29,
  E_WorkerMessage_SetPadrixUpdateEntry = 30,
  E_WorkerMessage_Vlt_DownloadStart = 31,
  E_WorkerMessage_Device_Update_DownloadStart = 32,
  E_WorkerMessage_Padrix_Update_DownloadStart = 33,
  E_WorkerMessage_Device_Update_Abort = 34,
  E_WorkerMessage_Padrix_Update_Abort = 35,
  E_WorkerMessage_Vlt_CheckUpdates = 36,
  E_WorkerMessage_Padrix_CheckUpdates = 37,
  E_WorkerMessage_Device_CheckUpdates = 38,
  E_WorkerMessage_FirstRun = 39,
  E_WorkerMessage_StartConnectionProcedure = 40,
  E_WorkerMessage_DiagnosticReport = 41,
  E_WorkerMessage_EventReport = 42,
  E_WorkerMessage_SendSavedReports = 43,
  E_WorkerMessage_StatsResetROF = 44,
  E_WorkerMessage_StatsResetSD = 45,
  E_WorkerMessage_StatsResetTemp = 46,
  E_WorkerMessage_StatsResetCurr = 47,
  E_WorkerMessage_StatsResetVolt = 48,
  E_WorkerMessage_StatsResetBB1 = 49,
  E_WorkerMessage_StatsResetBB2 = 50,
  E_WorkerMessage_StatsResetTotal = 51,
  E_WorkerMessage_StatsResetAll = 52,
  E_WorkerMessage_Startup = 53,
  E_WorkerMessage_SetFastRead = 54,
  // The selector wizard was closed while a step was with the worker.
  E_WorkerMessage_V3_SelCalibCancel = 55,
  // The sensors page was shown (data: true) or hidden (false); the working
  // unit polls the sensors slowly while nothing shows their readings.
  E_WorkerMessage_SensorsPageShown = 56,
};

constexpr int kWorkerMessageKinds = 57;

// Base of every request data block.
struct RequestData {
  virtual ~RequestData() = default;
};

// A data block holding one value of type T (the 27 setting values, a file
// path, an update entry, the fast-read byte, ...).
template <class T>
struct RequestDataOf final : RequestData {
  explicit RequestDataOf(T v) : value(std::move(v)) {}
  T value;
};

struct WorkerMessage {
  std::int32_t kind = 0;
  std::int32_t parameter = 0;  // carried, never read
  std::unique_ptr<RequestData> data;

  // The block as a T, or null when the request carries none or another type.
  template <class T>
  const T* DataAs() const {
    auto* block = dynamic_cast<const RequestDataOf<T>*>(data.get());
    return block ? &block->value : nullptr;
  }
};

template <class T>
WorkerMessage MakeWorkerMessage(std::int32_t kind, T value) {
  WorkerMessage message;
  message.kind = kind;
  message.data = std::make_unique<RequestDataOf<T>>(std::move(value));
  return message;
}

inline WorkerMessage MakeWorkerMessage(std::int32_t kind) {
  WorkerMessage message;
  message.kind = kind;
  return message;
}

}  // namespace voltrane
