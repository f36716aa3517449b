/*
 * Runs the built voltrane program against an emulator process and judges it from outside, by its
 * trace on standard output, its X windows and the pixels on screen. Start must come first: it
 * launches the emulator, hands the pty it names to the program, and records the main window whose
 * corner is the origin for later clicks and picture checks. Waiting methods poll through
 * WaitUntil, so each condition is evaluated afresh until it holds or time runs out. Stop ends the
 * program before the emulator and keeps the emulator's log, which Requests parses.
 */
#include "program_under_test.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane";
// Used both in the trace text waited for and in the emulator's count command, so the spelling has
// to suit both.
const std::string kSensorPollBytes = "ab 04 41 ee";
const std::string kSensorPoll = "SendData - " + kSensorPollBytes;

}  // namespace

::testing::AssertionResult StartsAgain(const std::string& home, X11Probe& x11) {
  ProgramProcess again(kProgram, home, {{"VOLTRANE_TRACE", "1"}, {"VOLTRANE_PORT", "emulator"}});
  const bool shown = WaitUntil([&] {
    for (const TopWindow& w : x11.ViewableWindowsOf(again.Pid())) {
      if (w.width == 1200 && w.height == 728) return true;
    }
    return false;
  });
  if (!shown) return ::testing::AssertionFailure() << "the next start did not come up:\n" << again.Stdout();
  if (again.Stdout().find("Another program instance is already running") != std::string::npos) {
    return ::testing::AssertionFailure() << "the next start was refused";
  }
  int status = -1;
  if (::kill(again.Pid(), SIGTERM) != 0 || !again.WaitExit(30000, status)) {
    return ::testing::AssertionFailure() << "the next start did not end:\n" << again.Stdout();
  }
  // WEXITSTATUS means something only after a normal exit, hence the order. A program killed by the
  // SIGTERM itself fails here too: it has to handle the signal and exit with 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return ::testing::AssertionFailure() << "the next start ended with status " << status;
  }
  return ::testing::AssertionSuccess();
}

ProgramUnderTest::ProgramUnderTest() = default;

ProgramUnderTest::~ProgramUnderTest() {
  // An explicit Stop sets m_stopped, so the shutdown is not run a second time here.
  if (!m_stopped) Stop();
}

bool ProgramUnderTest::Start(const Options& options) {
  if (!m_x11.Ok()) {
    m_error = "no X display: run under tests/support/xvfb-run.sh";
    return false;
  }
  m_emulator = std::make_unique<voltrane::test::E2eEmulatorProcess>(
      std::vector<std::string>{"--scenario", options.scenario, "--commands", "--log"});
  // The emulator's first output line is the pty path. If it did not start, the empty string fails
  // the prefix test below and takes the same error path.
  const std::string pty = m_emulator->Started() ? m_emulator->ReadLine() : std::string();
  if (pty.rfind("/dev/", 0) != 0) {
    m_error = "the emulator gave no pty: " + pty;
    return false;
  }
  const std::string config = m_home.Path() + "/config/voltrane";
  std::filesystem::create_directories(config);
  // Binary mode keeps the \r\n endings as given. The temporary stream closes at the end of the
  // statement, so the file is complete before the program starts.
  if (!options.configIni.empty()) std::ofstream(m_home.ConfigIni(), std::ios::binary) << options.configIni;
  if (!options.installationIni.empty()) {
    std::ofstream(config + "/installation.ini", std::ios::binary) << options.installationIni;
    ::chmod((config + "/installation.ini").c_str(), 0600);
  }
  std::map<std::string, std::string> environment = options.environment;
  // emplace leaves an existing key alone, so a test's own VOLTRANE_TRACE or VOLTRANE_PORT in the
  // options wins over these defaults.
  environment.emplace("VOLTRANE_TRACE", "1");
  environment.emplace("VOLTRANE_PORT", pty);
  m_program = std::make_unique<ProgramProcess>(options.program.empty() ? kProgram : options.program, m_home.Path(),
                                               environment);
  // Returning here leaves m_window unset, so window-relative clicks and picture checks have no
  // origin to work from.
  if (!options.waitForWindow) return true;
  const bool shown = WaitUntil([&] {
    for (const TopWindow& w : m_x11.ViewableWindowsOf(m_program->Pid())) {
      if (w.width == 1200 && w.height == 728) {
        m_window = w;
        return true;
      }
    }
    return false;
  });
  if (!shown) m_error = "the main window did not appear; the trace:\n" + Trace();
  return shown;
}

bool ProgramUnderTest::WaitForUnit(int timeoutMs) { return WaitForTrace(kSensorPoll, timeoutMs); }

bool ProgramUnderTest::WaitForTrace(const std::string& text, int timeoutMs) {
  return WaitUntil([&] { return TraceHas(text); }, timeoutMs);
}

// With the window at (100, 50), Click(10, 20) presses at screen (110, 70) and then at (1299, 650).
// Parking is a real second click, and is skipped when the first fails.
bool ProgramUnderTest::Click(int x, int y) {
  // The park spot: the page host's far right edge, where no control lies.
  return m_x11.ClickAt(m_window.x + x, m_window.y + y) &&
         m_x11.ClickAt(m_window.x + 1199, m_window.y + 600);
}

::testing::AssertionResult ProgramUnderTest::Shows(int x, int y, const std::string& picture, int timeoutMs) {
  return ShowsPart(x, y, picture, PicturePart{}, timeoutMs);
}

::testing::AssertionResult ProgramUnderTest::ShowsPart(int x, int y, const std::string& picture,
                                                       const PicturePart& part, int timeoutMs) {
  // Kept outside the lambda so that a timeout reports the last comparison made.
  PictureMatch last;
  const bool ok = WaitUntil(
      [&] {
        last = CompareWithPicture(m_x11, m_window.x + x, m_window.y + y, GeneratedPicture(picture), 8, part);
        return Matches(last);
      },
      timeoutMs);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << picture << " at " << x << "," << y << ": " << last.Describe();
}

std::optional<TopWindow> ProgramUnderTest::WaitForWindow(int width, int height, int timeoutMs) {
  std::optional<TopWindow> found;
  // The result can be ignored because `found` stays empty on a timeout. If several windows share
  // the size, the last one listed is returned.
  WaitUntil(
      [&] {
        for (const TopWindow& w : m_x11.ViewableWindowsOf(m_program->Pid())) {
          if (w.width == width && w.height == height) found = w;
        }
        return found.has_value();
      },
      timeoutMs);
  return found;
}

bool ProgramUnderTest::ClickIn(const TopWindow& window, int x, int y) {
  return m_x11.ClickAt(window.x + x, window.y + y);
}

bool ProgramUnderTest::EmulatorCommand(const std::string& line) {
  return m_emulator != nullptr && m_emulator->Command(line);
}

std::optional<std::size_t> ProgramUnderTest::SensorPolls() {
  const std::string question = "count " + kSensorPollBytes;
  if (!EmulatorCommand(question)) return std::nullopt;
  const std::string answer = m_emulator->ReadLine(20000);
  // The answer must echo the question: "count ab 04 41 ee: 12" has a 17-character question plus ":
  // ", so the number is read from offset 19.
  if (answer.rfind(question + ": ", 0) != 0) return std::nullopt;
  return static_cast<std::size_t>(std::stoull(answer.substr(question.size() + 2)));
}

bool ProgramUnderTest::WaitForPolls(std::size_t polls, int timeoutMs) {
  // The baseline is taken at the call, so earlier polls do not count: with 12 seen and `polls` 1,
  // the wait ends at 13.
  const std::optional<std::size_t> seen = SensorPolls();
  if (!seen) return false;
  return WaitUntil(
      [&] {
        const std::optional<std::size_t> now = SensorPolls();
        return now && *now >= *seen + polls;
      },
      timeoutMs);
}

bool ProgramUnderTest::Stop() {
  m_stopped = true;
  bool exitedWell = false;
  // A program already reaped is not signalled, since its pid no longer belongs to it, and the
  // result stays false.
  if (m_program && !m_program->Reaped()) {
    ::kill(m_program->Pid(), SIGTERM);
    int status = -1;
    exitedWell = m_program->WaitExit(20000, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (m_emulator) {
    m_emulator->Terminate();
    m_emulatorLog = m_emulator->ErrorOutput();
  }
  return exitedWell;
}

std::string ProgramUnderTest::Stderr() const { return m_program ? m_program->Stderr() : std::string(); }

std::vector<LoggedRequest> ProgramUnderTest::Requests() const { return RequestsOf(m_emulatorLog); }
