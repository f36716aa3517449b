// The real program as an end-to-end test drives it: the voltrane-emulator
// program plays the adapter and a unit on a pty (taking commands on its
// standard input), the program runs in a private home against it, and the
// test clicks through the X server at window positions and compares the
// screen with the generated pictures.
//
// Test main thread only. Positions are relative to the main window's
// top-left corner (the status page's controls lie 144 pixels lower than
// their page positions).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator_frames.h"
#include "program_process.h"
#include "screen_pictures.h"
#include "tests/device/e2e_emulator_process.h"
#include "x11_probe.h"

// Starts the program once more in `home` (on the in-process emulator) and
// checks that it comes up, not refused as a second instance (the lock went
// with the program before), and ends with status 0 on SIGTERM.
::testing::AssertionResult StartsAgain(const std::string& home, X11Probe& x11);

class ProgramUnderTest {
 public:
  struct Options {
    std::string scenario = "v3,advanced,0.4";  // the emulator's scenario
    // config.ini's text; empty: no config.ini (a first run).
    std::string configIni = "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\n";
    // installation.ini's text (mode 0600); empty: every address a closed loopback port.
    std::string installationIni;
    std::map<std::string, std::string> environment;
    // False: Start returns as soon as the program has been started.
    bool waitForWindow = true;
    // The file started; empty: the `voltrane` command of the build tree.
    std::string program;
  };

  ProgramUnderTest();
  ~ProgramUnderTest();  // stops the program (SIGTERM) and the emulator

  // Starts both and waits for the main window (unless told not to); false
  // (with a message in Error()) when something did not come up.
  bool Start(const Options& options);
  const std::string& Error() const { return m_error; }

  // Waits until the unit has been read and its sensors are polled.
  bool WaitForUnit(int timeoutMs = 20000);
  std::string Trace() const { return m_program ? m_program->Stdout() : std::string(); }
  // What the program wrote to standard error so far.
  std::string Stderr() const;
  bool TraceHas(const std::string& text) const { return Trace().find(text) != std::string::npos; }
  bool WaitForTrace(const std::string& text, int timeoutMs = 20000);

  // A left click at a window position, then the pointer parked outside any
  // control so nothing shows its hover look.
  bool Click(int x, int y);
  // Waits until the window region at (x, y) shows the generated picture
  // (path below the images' language folder, e.g. "main/usb_on.png").
  ::testing::AssertionResult Shows(int x, int y, const std::string& picture, int timeoutMs = 5000);
  // As Shows, for `part` of the picture (e.g. the page background where a
  // hidden control would lie).
  ::testing::AssertionResult ShowsPart(int x, int y, const std::string& picture, const PicturePart& part,
                                       int timeoutMs = 5000);

  // A viewable window of the program of that size (a dialog, a secondary
  // window), waited for.
  std::optional<TopWindow> WaitForWindow(int width, int height, int timeoutMs = 5000);
  // Clicks at a position inside `window`.
  bool ClickIn(const TopWindow& window, int x, int y);

  // One --commands line to the emulator ("unit none", "power-loss", ...).
  bool EmulatorCommand(const std::string& line);
  // The sensor polls the emulator has received so far (the trace shows only
  // the first of a run); nothing when it does not answer.
  std::optional<std::size_t> SensorPolls();
  // Waits until the program has sent `polls` more sensor polls, so that
  // what the emulator's hands did before has reached the program.
  bool WaitForPolls(std::size_t polls = 1, int timeoutMs = 20000);
  // Stops the program (SIGTERM, waits) and then the emulator; true when the
  // program exited with 0 (false when a test has already seen it end). The emulator's frame log is then in Requests().
  bool Stop();
  // The request frames the emulator received, once Stop() has run.
  std::vector<LoggedRequest> Requests() const;

  const TopWindow& Window() const { return m_window; }
  const std::string& Home() const { return m_home.Path(); }
  X11Probe& X11() { return m_x11; }
  ProgramProcess* Program() { return m_program.get(); }

 private:

  X11Probe m_x11;
  TempHome m_home;
  std::unique_ptr<voltrane::test::E2eEmulatorProcess> m_emulator;
  std::unique_ptr<ProgramProcess> m_program;
  TopWindow m_window;
  std::string m_error;
  std::string m_emulatorLog;
  bool m_stopped = false;
};
