// The user-visible texts of the worker's request handlers, as they appear
// on the status line (WorkerNotifier::QueueStatus) or in the error box
// (QueueErrorText), in one place so that a wording is reviewed and changed
// once. The interface shows them as they are.
#pragma once

#include <string>

namespace voltrane::worker_text {

// A feature refused because installation.ini held a setting it needs that
// the program refused: `failure` (e.g. kSendNotStarted), the installation's
// refusal (what was refused, where and why) and what to do.
inline std::string RefusedSettingText(const char* failure, const std::string& refusal) {
  return std::string(failure) + " " + refusal + ". Correct installation.ini, then start Voltrane again.";
}

// What is connected.
inline constexpr char kDeviceNotConnected[] = "Device is not connected.";
inline constexpr char kDeviceNotSupported[] = "Device is not supported.";
inline constexpr char kFirmwareTypeNotSupported[] = "Current firmware type is not supported.";
inline constexpr char kZirelNotConnected[] = "ZIREL is not connected.";
inline constexpr char kZirelV2NotConnected[] = "ZIREL V2 is not connected.";
inline constexpr char kZirelV3NotConnected[] = "ZIREL V3 is not connected.";
inline constexpr char kPadrixNotConnected[] = "Padrix is not connected.";
inline constexpr char kRegionalLockNotSupported[] =
    "Regional Lock is not supported by current firmware version number.";
inline constexpr char kLastOperationAborted[] = "Last operation aborted.";

// Settings and statistics requests: refused while the unit runs its
// bootloader, and the error box text of a failure.
inline constexpr char kUpdateBeforeReading[] = "Update firmware before reading configuration.";
inline constexpr char kUpdateBeforeSaving[] = "Update firmware before saving configuration.";
inline constexpr char kUpdateBeforeRestoring[] = "Update firmware before restoring factory settings.";
inline constexpr char kUpdateBeforeLoadingDefaults[] = "Update firmware before loading default settings.";
inline constexpr char kUpdateBeforeLoadingOptimal[] = "Update firmware before loading optimal settings.";
inline constexpr char kUpdateBeforeRegionalLock[] = "Update firmware before changing Regional Lock state.";
inline constexpr char kUpdateBeforeClearingDtc[] = "Update firmware before clearing DTC.";
inline constexpr char kUpdateBeforeResettingStatistics[] = "Update firmware before reseting statistics.";
inline constexpr char kReadingFailed[] = "Error during reading settings.";
inline constexpr char kSavingFailed[] = "Error during saving settings.";
inline constexpr char kRestoringFailed[] = "Error during restoring factory settings.";
inline constexpr char kLoadingDefaultsFailed[] = "Error during loading default settings.";
inline constexpr char kLoadingOptimalFailed[] = "Error during loading optimal settings.";
inline constexpr char kRegionalLockFailed[] = "Error during changing Regional Lock state.";
inline constexpr char kClearingDtcFailed[] = "Error during clearing DTC.";
inline constexpr char kResettingStatisticsFailed[] = "Error during reseting statistics.";

// Calibration wizards.
inline constexpr char kUpdateBeforeTriggerCalibration[] = "Update firmware before calibrating trigger.";
inline constexpr char kUpdateBeforeSelectorCalibration[] = "Update firmware before calibrating selector.";
inline constexpr char kNoSelectorCalibration[] = "Current ZIREL firmware does not support selector calibration.";

// Updates: checks, downloads and the adapter's firmware.
inline constexpr char kChecking[] = "Checking...";
inline constexpr char kChecked[] = "Updates have been checked successfully.";
inline constexpr char kNoInternet[] = "Internet not connected.";
inline constexpr char kUpdatesNotChecked[] = "Updates not checked:";
inline constexpr char kInstallerNotDownloaded[] = "Installer not downloaded:";
inline constexpr char kDownloading[] = "Downloading...";
inline constexpr char kDisconnectZirel[] = "Disconnect ZIREL before upgrading Padrix.";
inline constexpr char kDisconnectKrv[] = "Disconnect KRV before upgrading Padrix.";
// An adapter update refused for an attached device that is neither a
// ZIREL nor a Korvaline: from a chosen file, and from the download.
inline constexpr char kAdapterUpdateRefused[] = "Error.";
inline constexpr char kAdapterUpdateRestart[] = "Error. Restart Voltrane and try again.";

// Diagnostic reports.
inline constexpr char kSendInProgress[] = "Send -> In progress...";
inline constexpr char kSaveInProgress[] = "Save -> In progress...";
inline constexpr char kWaitBeforeNext[] = "Wait a moment before sending next report.";
inline constexpr char kSendRefused[] = "Failed to send report. Validate email address.";
inline constexpr char kSendFailed[] = "Failed to send report. Check Internet connection.";
inline constexpr char kSendNotStarted[] = "Failed to send report:";
inline constexpr char kSent[] = "Report has been sent successfully.";
inline constexpr char kSaveFailed[] = "Failed to save report.";
inline constexpr char kSaved[] = "Report has been saved successfully.";

}  // namespace voltrane::worker_text
