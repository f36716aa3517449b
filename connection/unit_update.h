// The connection procedure's state 39: the firmware update of the unit and
// of the Korvaline. Each call runs one step of the first update task whose
// flag is set (in the fixed order of kUpdateTaskOrder): the start from the
// update server or a chosen file, the repair of a few stored settings for
// the new version, the reset into the bootloader, the upload block by block
// with progress and time estimate, the check-byte table comparison and the
// re-upload of mismatching blocks, the start of the new program, and the
// reconnect that bridges a lost connection during the upload.
//
// Every retry has a bound that fails the update: two resets into the
// bootloader, four restart checks, 6 or 10 version probes per reconnect,
// kMaxReconnectCycles reconnects in a row without a step getting further
// (the next one fails), kMaxReuploadRounds re-upload rounds (a table that
// still differs after them fails), kMaxKorvalineBlockFailures failures in a
// row of one Korvaline block. An abort fails the update at the next call,
// also during the preparation and during a reconnect.
//
// Sources: unit_update.cpp (the task order, the start, the stored settings
// and the end), unit_update_upload.cpp (the reset into the bootloader, the
// upload and the reconnect).
//
// Worker thread only.
#pragma once

#include <string>

namespace voltrane {

struct ProcedureContext;

class UnitUpdate {
 public:
  static constexpr int kMaxBlocks = 216;
  static constexpr int kMaxReconnectCycles = 5;
  static constexpr int kMaxReuploadRounds = 3;
  static constexpr int kMaxKorvalineBlockFailures = 5;

  explicit UnitUpdate(ProcedureContext& context) : m_context(context) {}

  // One step of state 39.
  void RunState(int state);

 private:
  void RunTask(int task);

  // Start.
  void DownloadStart();
  void ManualStart();
  void ResetCounters();
  bool BlockCountAccepted(int startTask);
  void Refuse(int startTask, const std::string& text);
  void StartUpload(int startTask);

  // Stored settings repaired for the new firmware.
  void ResetStatistics();
  void RestoreValidEqualizer();
  void RestoreValidGearRatio();
  void SetDefaultActiveBrake();
  void WriteEeprom(int address, int value);

  // Reset into the bootloader and identification there.
  void PreReset();
  void Reset();
  void AfterReset();
  void GetSerialNumber();
  void GetPcbData();
  void ClearProgramFlag();
  void EnableLeds();
  void ReenableLeds();

  // Upload.
  void WriteBlocks();
  void ReuploadBlocks();
  void RecalculateLrcTable();
  void GetLrcTable();
  void RunNewProgram();
  void CheckRestart();

  // Reconnect.
  void Reconnect(int resumeTask);
  void ReconnectDevice();
  void ReconnectDevice2();
  void ReconnectPreReset();
  void ReconnectReset();
  void ReconnectDevice3();

  // End.
  void Success();
  void Failed();
  void Abort();
  void RestoreInterface();

  bool TurboPossible() const;
  void Set(int task);
  void Clear(int task);
  void Fail();

  ProcedureContext& m_context;
  // Reconnects since a step last got further, and re-upload rounds of this
  // update (both reset when an upload starts).
  int m_reconnectCycles = 0;
  int m_reuploadRounds = 0;
};

}  // namespace voltrane
