// The unit model and the unit command set: what is connected behind the
// adapter (the unit V2/V3, the Korvaline, an unsupported device or nothing),
// its identity, the 128-byte EEPROM image with the pending setting changes,
// the live sensor readings and calibration captures, the 58 unit task flags
// (D_Task) and the data of a unit firmware update.
//
// One instance, owned by the main frame; worker thread only, no locks.
// Fields are public: the connection procedure, the request handlers and the
// reports read and write them directly, as their names say.
//
// Sources: device.cpp (model, tasks, capabilities, calibration),
// device_commands.cpp (command set, identification), device_settings.cpp
// (settings image mapping and write list).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "core/update_entry.h"
#include "device/command_packet.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"
#include "device/d_task.h"
#include "device/device_command.h"
#include "device/eeprom_write.h"
#include "device/exchange_trace.h"
#include "device/firmware_block.h"
#include "device/read_data_result.h"
#include "platform/clock.h"

namespace voltrane {

class SerialBus;

inline constexpr std::size_t kEepromSize = 128;
inline constexpr int kPendingSettingCount = 23;

class Device {
 public:
  // `clock` measures the reply time-outs and the 16 ms pauses
  // (production: SteadyClock()).
  explicit Device(Clock& clock);
  virtual ~Device() = default;

  // --- Command set (device_commands.cpp) ---
  // 0 done; 1 the last try failed to send or the driver failed while
  // reading; 2 the last try got no valid reply, or the reply failed the
  // command's own check. Callers test for 0. `trace`: which exchange lines
  // reach the trace (exchange_trace.h).
  int ExecuteDeviceCommand(int command, ExchangeTrace trace = ExchangeTrace::kEvery);
  // which 0: tries, 1: time-out in ms (by m_turboMode); another `which` is
  // returned unchanged; a command outside 0..26 gives 2 tries and 300 ms.
  unsigned CommandRetriesAndTimeout(int command, int which) const;
  // Given `held`, the trace line goes there instead (see frame_exchange.h).
  int SendData(const std::uint8_t* frame, std::size_t length, std::string* held = nullptr);
  ReadDataResult ReadData(std::uint8_t letter, std::uint8_t* reply, std::uint32_t timeoutMs,
                          std::string* held = nullptr);

  // --- Tasks ---
  bool SetTask(int task, bool value);
  bool GetTask(int task) const;
  void ClearTasks();

  // --- State and identity ---
  // 1: no unit (also forgets the identity); 0: a unit is connected.
  void ResetState(int state);
  std::string GetSerialNumberText() const;
  // Main program: the version, plus `separator` and the beta digits for a
  // beta; bootloader: the bootloader version.
  std::string GetVersionText(const std::string& separator) const;
  bool HasBetaVersion() const { return m_betaNumber != 0; }

  // --- Capabilities ---
  bool IsFirmwareSupported() const;
  bool SupportsStatistics() const;
  bool SupportsSelectorCalibration() const;
  bool SupportsRegionalLock() const;
  bool SupportsTurbo() const;
  bool IsRegionalLockOn() const;
  bool IsV3FromVersion03() const;

  // --- Calibration ---
  void SetSelectorCapture(int capture, std::uint16_t temperature, std::uint16_t autoLine,
                          std::uint16_t safeLine);
  void GetSelectorCapture(int capture, std::uint16_t& temperature, std::uint16_t& autoLine,
                          std::uint16_t& safeLine) const;
  // The V2 selector coefficients in tenths, each clamped to 0..255.
  void ComputeSelectorCoefficients(std::uint8_t& coeffAuto, std::uint8_t& coeffSafe) const;
  std::uint8_t GetSelectorThresholds(std::uint16_t& first, std::uint16_t& second) const;
  int GetTriggerAdc() const;
  int GetSelectorAdc() const;
  int GetSelectorMin() const;
  int GetSelectorMax() const;

  // --- Firmware update data ---
  int FirstResendBlock() const;
  void PopResendBlock();
  int BuildResendList();
  bool LoadFirmwareFile(const std::string& path);
  // Checks, decrypts and matches m_rawFirmwareFile (emptied whatever the
  // outcome) against the connected unit or Korvaline, cuts it into m_blocks
  // and m_blockCount, and sets m_newVersion, m_newBetaNumber and
  // m_newFirmwareChar; false with the reason in `error` when refused.
  bool DecodeFirmwareFile(std::string& error);

  // --- Settings (device_settings.cpp) ---
  // Setting n (0..22) from the image; -1 for the V3-only ones on V2 and for
  // an n outside 0..22.
  int GetSetting(int number) const;
  void ClearPendingSettings();
  // Only the V3 trigger settings pending, at their optimal places between a
  // released reading `low` and a pulled reading `high`: both sensitivities
  // at fixed shares of the travel, and the trigger mode that the selector
  // mode asks for.
  void PendV3OptimalTrigger(int low, int high);
  // The writes that turn the image into the pending values. It may change
  // pending values: the Regional Lock holds some at 1, cycle detection off
  // sets the trigger mode to 0, and a fire selector mode outside 0..5 is
  // clamped into that range, so that a list built after writing is empty.
  std::vector<EepromWrite> BuildSettingsWriteList(std::string& warning);
  void FitTriggerSettings(int mode, std::uint8_t& sensitivity, std::uint8_t& augMode,
                          std::uint8_t& sensitivity1, std::uint8_t& sensitivity2) const;
  std::string SettingValueText(int number) const;

  // --- Fields ---
  SerialBus* m_handle = nullptr;
  int m_connectionState = 1;  // 1 no unit, 0 connected
  int m_device = D_Device_NONE;
  int m_deviceType = D_DeviceType_UNKNOWN;
  int m_firmwareType = D_FirmwareType_Unknown;
  std::string m_versionReplyText;
  int m_betaNumber = 0;
  std::string m_betaVersionString = "00";
  double m_newVersion = 0.0;
  int m_newBetaNumber = 0;
  char m_newFirmwareChar = 0;
  std::string m_updateSerialNumber;
  int m_resumeTask = D_Task_Update_Failed;
  int m_updateSource = 0;  // written by the connection procedure: 0 download, 1 file
  bool m_programFlag = false;
  std::string m_versionString = "0";
  std::string m_bootloaderVersionString = "0";
  double m_bootloaderVersion = 0.0;
  double m_version = 0.0;
  int m_firmwareState = D_FirmwareState_Unknown;
  std::string m_serialNumber = "UNKNOWN";
  std::string m_pcbDataText = "UNKNOWN";
  std::string m_replyText = "ER";
  std::uint8_t m_turboMode = 0;
  bool m_turboDisabled = false;
  std::uint8_t m_turboRetries = 0;
  // Whether the interface shows the sensors page, whose live view wants a
  // reading every 10 ms; hidden, the sensors are polled far less often.
  // Shown until the interface says otherwise.
  bool m_sensorsPageShown = true;
  std::string m_statsErrorReportMsg = "-1";
  int m_taskDeviceType = D_DeviceType_UNKNOWN;
  std::string m_taskSerialNumber;
  int m_taskCount = 0;
  std::array<bool, kUnitTaskCount> m_tasks{};
  std::array<std::int16_t, kPendingSettingCount> m_pendingSettings{};
  std::array<std::uint8_t, kEepromSize> m_eeprom{};
  std::uint8_t m_triggerSensorMask = 0;
  std::string m_firmwareFilePath;
  UpdateEntry m_updateEntry;
  // The installation's firmware key secret (installation setting
  // "FirmwareKeySecret"; the program sets it after loading the settings).
  // Never traced.
  std::string m_firmwareKeySecret = DefaultFirmwareKeySecret;
  // Why the installation's secret was refused ("" when it was not): every
  // firmware file is then refused with this text instead of being decoded
  // with another key.
  std::string m_firmwareKeyRefusal;
  std::vector<std::uint8_t> m_rawFirmwareFile;
  std::array<std::uint8_t, kReplyBufferSize> m_replyBuffer{};
  std::uint8_t m_blockCount = 0;
  std::vector<FirmwareBlock> m_blocks;
  std::uint8_t m_blockIndex = 0;
  std::vector<std::uint8_t> m_resendList;
  std::uint16_t m_adcTemp = 0;
  std::uint16_t m_adcSelAuto = 0;
  std::uint16_t m_adcSelSafe = 0;
  std::uint16_t m_v2_adcTempSAFESEMI = 0xFFFF;
  std::uint16_t m_v2_adcSelAutoSAFESEMI = 0xFFFF;
  std::uint16_t m_v2_adcSelSafeSAFESEMI = 0xFFFF;
  std::uint16_t m_v2_adcTempSEMIAUTO = 0xFFFF;
  std::uint16_t m_v2_adcSelAutoSEMIAUTO = 0xFFFF;
  std::uint16_t m_v2_adcSelSafeSEMIAUTO = 0xFFFF;
  std::int16_t m_triggerAdc = 0;
  std::int16_t m_selectorAdc = 0;
  std::uint8_t m_indicatorState = 0;
  std::uint8_t m_selectorBits = 0;
  std::uint8_t m_triggerStage1 = 0;
  std::uint8_t m_triggerStage2 = 0;
  std::uint16_t m_triggerCalibRest = 0;
  std::uint16_t m_triggerCalibPeak = 0;
  std::uint8_t m_triggerCalibSamples = 0;
  std::uint8_t m_selectorType = 0;
  std::array<std::uint16_t, 4> m_selectorCapture{};
  std::uint8_t m_eepromWriteAddress = 0;
  std::uint8_t m_eepromWriteValue = 0;

 private:
  // The shortest reply frame from which `row` can take what it stores.
  std::size_t RequiredReplyLength(const DeviceCommandRow& row) const;
  // Decodes an accepted reply; returns the command's result.
  int DecodeReply(const DeviceCommandRow& row, const std::uint8_t* reply);
  void DecodeVersion(const std::uint8_t* reply);
  void DecodeSerial(const std::uint8_t* reply);
  bool IsUnit() const { return m_device == D_Device_ZIREL; }
  bool IsMain() const { return m_firmwareState == D_FirmwareState_MainProgram; }

  Clock& m_clock;
};

}  // namespace voltrane
