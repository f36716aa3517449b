/*
 * Checks the main screen's decisions about a connected device and its status texts as plain
 * functions, without opening a window. The first test turns table rows into device identities and
 * compares the three parts of the view chosen for each: pictures, upgrade button and status line
 * change. The second feeds literal texts to the two classifiers that tell failures and progress
 * from other messages. The parts meet when a device goes away: its row asks to clear the line
 * unless it holds a failure, and the failure classifier defines what that is.
 */
#include <gtest/gtest.h>

#include "screens/main/device_state_view.h"
#include "screens/main/status_line_texts.h"

namespace {

// The first five fields are the input and the last three the expected view. The version is held in
// hundredths as an integer, so 1.65 is 165 and the comparison with the limit is exact.
struct Row {
  const char* device;
  const char* type;
  const char* firmware;
  const char* state;
  int hundredths;
  FirmwarePictures pictures;
  UpgradeButton upgrade;
  StatusLineChange status;
};

using P = FirmwarePictures;
using U = UpgradeButton;
using S = StatusLineChange;

// The old V2 limit includes 1.60: 160 warns and 165 does not. Untouched differs from None and
// Hidden: it leaves on screen what an earlier device put there, as for an unknown firmware type,
// while None and Hidden take it away. The KRV row stays untouched although its firmware type is
// NORMAL, so the device name has to match as well as the type.
const Row kRows[] = {
    {"ZIREL", "V3", "BASIC", "MAIN_PROGRAM", 200, P::Basic, U::Shown, S::ClearUnsupportedFirmware},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 160, P::None, U::Hidden, S::WarnOldV2},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 150, P::None, U::Hidden, S::WarnOldV2},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 165, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V2", "NORMAL", "MAIN_PROGRAM", 170, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    // Only a V2 main program with the normal firmware is too old.
    {"ZIREL", "V2", "NORMAL", "BOOTLOADER", 100, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V2", "ADVANCED", "MAIN_PROGRAM", 100, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V3", "NORMAL", "MAIN_PROGRAM", 100, P::Advanced, U::Hidden, S::ClearUnsupportedFirmware},
    {"ZIREL", "V3", "EXPERT", "MAIN_PROGRAM", 300, P::Expert, U::Untouched, S::WarnUnsupportedFirmware},
    {"ZIREL", "V3", "UNKNOWN", "MAIN_PROGRAM", 300, P::Untouched, U::Untouched, S::Untouched},
    {"ZIREL", "V3", "basic", "MAIN_PROGRAM", 300, P::Untouched, U::Untouched, S::Untouched},  // exact case
    {"UNSUPPORTED", "UNSUPPORTED", "UNKNOWN", "UNKNOWN", -100, P::None, U::Untouched, S::WarnUnsupportedDevice},
    {"NONE", "UNKNOWN", "UNKNOWN", "UNKNOWN", -100, P::None, U::Hidden, S::ClearUnlessFailure},
    {"KRV", "UNKNOWN", "NORMAL", "MAIN_PROGRAM", 100, P::Untouched, U::Untouched, S::Untouched},
};

TEST(DeviceStateView, FirstMatchingRowDecides) {
  for (const Row& row : kRows) {
    // A new identity for each row keeps fields from the previous row out of the decision.
    DeviceIdentity id;
    id.device = row.device;
    id.deviceType = row.type;
    id.firmwareType = row.firmware;
    id.firmwareState = row.state;
    id.versionHundredths = row.hundredths;
    const DeviceStateView view = ChooseDeviceStateView(id);
    // The rows have no names, so the trace puts the whole input into the message of a failed
    // check.
    SCOPED_TRACE(std::string(row.device) + " " + row.type + " " + row.firmware + " " + row.state + " " +
                 std::to_string(row.hundredths));
    EXPECT_EQ(view.pictures, row.pictures);
    EXPECT_EQ(view.upgrade, row.upgrade);
    EXPECT_EQ(view.status, row.status);
  }
}

// What stays on the status line when the device goes away: the program's
// failure, refusal and abort texts; not progress, success, instructions
// or what the line said about the device that left.
TEST(StatusLineTexts, FailuresAreToldFromEverythingElse) {
  // The texts share no single keyword: some say failed or aborted, others refuse with words such
  // as not connected, invalid or out of range. A new failure text that IsFailureText does not
  // recognise would disappear from the line when the device is unplugged, so it belongs in this
  // list as well.
  const char* const failures[] = {
      "Firmware update failed.",
      "Statistics out of range could not be reset.",
      "Reset statistics (Shots counter) has failed.",
      "Failed to load firmware data [Device type does not match]",
      "Failed to load data [Internal error 666] (3)",
      "Failed to save settings.",
      "Unexpected error occurred during saving configuration.",
      "Error during changing Regional Lock state.",
      "Error. Restart Voltrane and try again.",
      "Unable to load optimal settings.",
      "Permission denied. Unable to save settings.",
      "Calibration failed. Selector movement not detected.",
      "Download failed (unable to validate data).",
      "Download aborted.",
      "Last operation aborted.",
      "Another device has been connected, operation cancelled.",
      "Device is not connected.",
      "Internet not connected.",
      "Current firmware type is not supported.",
      "Regional Lock is not supported by current firmware version number.",
      "Current firmware version number does not support Regional Lock.",
      "Update firmware before reseting statistics.",
      "Disconnect ZIREL before upgrading Padrix.",
      "Invalid file.",
      "The installer could not be started (no such file)",
      "Regional Lock is active. Function not available.",
      "Basic firmware does not support this setting. Please upgrade your ZIREL.",
      "Not available.",
      "Not a valid number.",
      "Out of range value.",
      "Wait a moment before sending next report.",
      "Registration data E-mail can not be empty. Go to Options and fill Registration data.",
  };
  for (const char* text : failures) EXPECT_TRUE(IsFailureText(text)) << text;

  // Some of these come close to a failure in wording. The shots counter text differs from its
  // failed twin only at the end, and two contain Warning. The three constants at the end speak of
  // a device or firmware that is not supported, much like some refusals above, but they describe
  // the connected unit and lose their meaning once it is gone.
  const char* const others[] = {
      "",
      "Saving...",
      "Uploading... (Estimated time: ~12s)",
      "Finalizing... (be patient...)",
      "Settings saved successfully.",
      "Settings saved. Warning! Manual AB setting may result in improper cycle detection.",
      "Regional Lock state changed successfully.",
      "Reset statistics (Shots counter) has been finished successfully.",
      "Default settings loaded - press Save to confirm changes.",
      "The connected device has a beta firmware version.",
      "Warning! Too much external light reaches sensors.",
      "Select counter.",
      kOldV2Text,
      kUnsupportedFirmwareText,
      kUnsupportedDeviceText,
  };
  for (const char* text : others) EXPECT_FALSE(IsFailureText(text)) << text;

  // Progress the worker repeats while it works, against outcomes.
  for (const char* text : {"Saving...", "Uploading... (Estimated time: ~12s)", "Calibrating... Please wait.",
                           "Send -> In progress..."})
    EXPECT_TRUE(IsProgressText(text)) << text;
  // Progress and failure are not opposites: a success text and the empty text are neither. The
  // dots need not end a progress text, as the upload and calibration lines above show.
  for (const char* text : {"Regional Lock state changed successfully.", "Firmware update failed.", ""})
    EXPECT_FALSE(IsProgressText(text)) << text;
}

}  // namespace
