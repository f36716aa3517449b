// What the program tests of the sensors page share: where the page and its
// wizards are, the user's hands on the emulated unit, and the unit's writes
// as the emulator logged them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "program_under_test.h"

namespace sensors_page {

inline constexpr int kPage = 144;            // the page host's top in the window
inline constexpr int kSubPage = kPage + 50;  // the V2 and V3 sub-pages' top
// Agreements accepted, no update check, no sounds.
inline const std::string kQuietConfig = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n";

inline constexpr int kWizardWidth = 615;
inline constexpr int kWizardHeight = 397;

// The user's hands on the unit, held until the next command: the command,
// then three more polls, so that what the hands did has reached the program.
inline bool Hands(ProgramUnderTest& p, const std::string& command) {
  return p.EmulatorCommand(command) && p.WaitForPolls(3);
}

inline bool OpenSensorsPage(ProgramUnderTest& p) {
  return p.Click(304 + 74, 114 + 15) && p.Shows(304, 114, "main/MENU_SENSORS_a.png");
}

// The program started against a V3 unit that rests (trigger released,
// selector on SAFE), with the sensors page open.
inline ::testing::AssertionResult StartOnSensorsPage(ProgramUnderTest& p) {
  ProgramUnderTest::Options options;
  options.configIni = kQuietConfig;
  if (!p.Start(options)) return ::testing::AssertionFailure() << p.Error();
  if (!p.WaitForUnit()) return ::testing::AssertionFailure() << "no unit: " << p.Trace();
  if (!p.EmulatorCommand("trigger 0") || !Hands(p, "selector safe")) {
    return ::testing::AssertionFailure() << "the emulator's hands did not answer";
  }
  if (!OpenSensorsPage(p)) return ::testing::AssertionFailure() << "the sensors page did not open";
  return ::testing::AssertionSuccess();
}

// A wizard's picture at a position inside the wizard.
inline ::testing::AssertionResult WizardShows(ProgramUnderTest& p, const TopWindow& wizard, int x, int y,
                                              const std::string& picture, int timeoutMs = 10000) {
  return p.Shows(wizard.x - p.Window().x + x, wizard.y - p.Window().y + y, picture, timeoutMs);
}

inline bool WizardGone(ProgramUnderTest& p, int timeoutMs = 20000) {
  return WaitUntil([&] {
    for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
      if (w.width == kWizardWidth && w.height == kWizardHeight) return false;
    }
    return true;
  }, timeoutMs);
}

// The value of the last write request to `address`, answered or refused
// ("ab 06 77 <address> <value> <check>"), if any.
inline std::optional<int> LastWrite(const std::vector<LoggedRequest>& requests, int address) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ab 06 77 %02x ", address);
  std::optional<int> value;
  for (const LoggedRequest& r : requests) {
    if (r.bytes.rfind(prefix, 0) == 0 && r.bytes.size() >= 17) value = std::stoi(r.bytes.substr(12, 2), nullptr, 16);
  }
  return value;
}

}  // namespace sensors_page
