#include "screens/main/status_line_texts.h"

#include "screens/main/device_state_view.h"

namespace {

// The phrases that every failure, refusal and abort text of the program
// holds (worker, connection procedure, online services and the pages'
// guards word them so), matched exactly, case-sensitive.
constexpr const char* kFailurePhrases[] = {
    "Failed", "failed",      "Error",          "error",         "Unable",      "denied",
    "Invalid", "aborted",    "cancelled",      "could not",     "can not",     "does not",
    "not connected",         "not supported",  "Not available", "not available",
    "Out of range",          "Not a valid",    "Update firmware before",       "Disconnect ",
    "Wait a moment",
};

// What the device-state view shows about the connected device: it no
// longer holds once the device is gone.
constexpr const char* kDeviceWarnings[] = {kOldV2Text, kUnsupportedFirmwareText, kUnsupportedDeviceText};

}  // namespace

bool IsFailureText(const std::string& text) {
  for (const char* warning : kDeviceWarnings)
    if (text == warning) return false;
  for (const char* phrase : kFailurePhrases)
    if (text.find(phrase) != std::string::npos) return true;
  return false;
}

bool IsProgressText(const std::string& text) { return text.find("...") != std::string::npos; }
