// A termination signal (SIGTERM, SIGINT, SIGHUP at a logout) that arrives
// while a modal window runs its own event loop: the agreements of a first
// run, a question, the error box, the selector warning, a GTK file dialog,
// the program's question whether to replace a file after a save dialog,
// GTK's own message on top of a save dialog, the start-up box of refused
// installation settings. Each ends with the program's one close: the modal
// window (and whatever GTK put above it) is ended first, the worker's closing
// commands are the last frames the adapter (the voltrane-emulator program on
// a pty) receives, config.ini is written whole (not on a first run before
// the agreements), nothing GTK complains about reaches standard error, the
// program ends by itself with status 0, and a second start is not refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "program_under_test.h"
#include "tests/support/loopback_installation.h"

namespace {

constexpr int kPage = 144;  // the page host's top in the window

// The agreement dialogs: the down button, OK and the YES box of the
// licence's last page, centres.
const std::string kLicenceTitle = "Voltrane DialogLicense Agreement";
const std::string kPrivacyTitle = "Voltrane DialogPrivacy Agreement";
constexpr int kLicencePages = 4;
constexpr int kDownX = 300, kDownY = 477;
constexpr int kOkX = 347, kOkY = 512;
constexpr int kLicenceYesX = 30 + 385 + 7, kLicenceYesY = 118 + 300 + 7;
// The question and the error box share their size; Yes in the question.
constexpr int kBoxWidth = 341, kBoxHeight = 163;
constexpr int kYesX = 37 + 58, kYesY = 120 + 15;

using Opened = std::optional<TopWindow>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first viewable window of the program, other than the main window and
// `besides`, that `accepts`; waited for.
Opened WaitForOther(ProgramUnderTest& p, const std::function<bool(const TopWindow&)>& accepts,
                    Window besides = 0, int timeoutMs = 15000) {
  Opened found;
  WaitUntil(
      [&] {
        for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
          if (w.id != p.Window().id && w.id != besides && accepts(w)) found = w;
        }
        return found.has_value();
      },
      timeoutMs);
  return found;
}

using Accepts = std::function<bool(const TopWindow&)>;

Accepts Titled(const std::string& title) {
  return [title](const TopWindow& w) { return w.title == title; };
}

Accepts Sized(int width, int height) {
  return [width, height](const TopWindow& w) { return w.width == width && w.height == height; };
}

// Clicks until a window that `accepts` opens: a click the interface was not
// ready for is lost (a second one lands on the main window, which its modal
// window has disabled, or on the window that went).
Opened ClickUntilOpened(ProgramUnderTest& p, const std::function<bool()>& click, const Accepts& accepts,
                        Window besides = 0) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!click()) return std::nullopt;
    if (Opened opened = WaitForOther(p, accepts, besides, 7000)) return opened;
  }
  return std::nullopt;
}

bool Viewable(ProgramUnderTest& p, Window id) {
  for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
    if (w.id == id) return true;
  }
  return false;
}

// A tab of the main screen, clicked until it shows itself chosen.
bool ClickTab(ProgramUnderTest& p, int x, int left, const std::string& picture) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!p.Click(x, 129)) return false;
    if (p.Shows(left, 114, picture, 2500)) return true;
  }
  return false;
}

bool ClickSettingsTab(ProgramUnderTest& p) { return ClickTab(p, 229, 155, "main/MENU_SETTINGS_a.png"); }

Opened ClickLoadDefaults(ProgramUnderTest& p) {
  return ClickUntilOpened(p, [&] { return p.Click(257 + 101, kPage + 508 + 14); }, Sized(kBoxWidth, kBoxHeight));
}

Opened Failed(const std::string& step) {
  ADD_FAILURE() << step;
  return std::nullopt;
}

// The openers: each brings its modal window up as a user would and returns it.
Opened OpenLicence(ProgramUnderTest& p) { return WaitForOther(p, Titled(kLicenceTitle)); }

Opened OpenPrivacy(ProgramUnderTest& p) {
  const Opened licence = WaitForOther(p, Titled(kLicenceTitle));
  if (!licence) return Failed("no licence");
  // Paging past the last page and choosing YES again change nothing, so the
  // whole answer is repeated when a click was lost (only while the licence
  // is there to take it).
  return ClickUntilOpened(
      p,
      [&] {
        if (!Viewable(p, licence->id)) return true;
        for (int page = 1; page < kLicencePages; ++page) p.ClickIn(*licence, kDownX, kDownY);
        return p.ClickIn(*licence, kLicenceYesX, kLicenceYesY) && p.ClickIn(*licence, kOkX, kOkY);
      },
      Titled(kPrivacyTitle));
}

Opened OpenQuestion(ProgramUnderTest& p) {
  if (!p.WaitForUnit()) return Failed("no unit");
  if (!ClickSettingsTab(p)) return Failed("the settings page did not open");
  return ClickLoadDefaults(p);
}

// With no unit behind the adapter, the defaults wait for one in the error box.
Opened OpenErrorBox(ProgramUnderTest& p) {
  if (!p.WaitForTrace("E_ConnectionProcedure_Device_Not_Connected")) return Failed("the adapter was not seen");
  if (!ClickSettingsTab(p)) return Failed("the settings page did not open");
  const Opened question = ClickLoadDefaults(p);
  if (!question) return Failed("no question");
  return ClickUntilOpened(
      p, [&] { return !Viewable(p, question->id) || p.ClickIn(*question, kYesX, kYesY); }, Sized(kBoxWidth, kBoxHeight),
      question->id);
}

Opened OpenSelectorWarning(ProgramUnderTest& p) {
  if (!p.WaitForUnit()) return Failed("no unit");
  if (!ClickTab(p, 304 + 74, 304, "main/MENU_SENSORS_a.png")) return Failed("the sensors page did not open");
  // The arrow beside the selector's first point, on the V3 sub-page.
  return ClickUntilOpened(
      p,
      [&] { return p.X11().ClickAt(p.Window().x + 625 + 251 + 52 + 6, p.Window().y + kPage + 50 + 250 + 52 + 10); },
      Sized(340, 238));
}

Opened OpenFileDialog(ProgramUnderTest& p) {
  // The device column's manual update button on the status page, once the
  // column shows the unit. The dialog would cover the button: one click.
  if (!p.WaitForUnit()) return Failed("no unit");
  if (!p.Shows(819, kPage + 227, "p_status/s1_dev_section_n.png", 20000)) return Failed("the unit is not shown");
  if (!p.Click(898 + 97, kPage + 401 + 15)) return Failed("no click");
  return WaitForOther(p, Titled("Select file"));
}

// The file that the report's save dialog offers, there already.
constexpr char kExistingReport[] = "report.txt";
const std::string kExistingText = "a report saved before\n";

// The report's save dialog on the trouble-code page, where the file that it
// offers is there already.
Opened OpenReportSaveDialog(ProgramUnderTest& p) {
  std::ofstream(p.Home() + "/" + kExistingReport, std::ios::binary) << kExistingText;
  if (!p.WaitForUnit()) return Failed("no unit");
  if (!ClickTab(p, 614 + 54, 614, "main/MENU_DTC_a.png")) return Failed("the trouble-code page did not open");
  if (!p.Click(879 + 73, kPage + 507 + 16)) return Failed("no click");
  const Opened save = WaitForOther(p, [](const TopWindow& w) { return w.width > 200 && w.height > 100; });
  if (!save) return Failed("no save dialog");
  return save;
}

// The save dialog answered with the offered name: the program asks whether
// to replace the file.
Opened OpenReplaceQuestion(ProgramUnderTest& p) {
  const Opened save = OpenReportSaveDialog(p);
  if (!save) return save;
  // The keys go to the window under the pointer: the name field, which has
  // the keyboard. One Return only: a second would answer the question.
  if (!p.X11().MoveTo(save->x + save->width / 2, save->y + 25) || !p.X11().PressKey("Return")) {
    return Failed("no key");
  }
  return WaitForOther(p, [](const TopWindow& w) { return w.width > 100 && w.height > 50; }, save->id);
}

// The save dialog answered with a name under that file, as if it were a
// folder: GTK itself says that it cannot save there, in a message dialog
// above its file chooser that runs a dialog loop of its own.
Opened OpenChooserMessage(ProgramUnderTest& p) {
  const Opened save = OpenReportSaveDialog(p);
  if (!save) return save;
  X11Probe& x11 = p.X11();
  if (!x11.MoveTo(save->x + save->width / 2, save->y + save->height / 2) || !x11.PressKey("ctrl+a") ||
      !x11.TypeText(std::string(kExistingReport) + "/notes") || !x11.PressKey("Return")) {
    return Failed("no key");
  }
  return WaitForOther(p, [](const TopWindow& w) { return w.width > 100 && w.height > 50; }, save->id);
}

Opened OpenStartupBox(ProgramUnderTest& p) {
  // The box comes at once; the unit is waited for so that the adapter has
  // its unit's power, mode and turbo to set back at the close.
  if (!p.WaitForUnit()) return Failed("no unit");
  return WaitForOther(p, [](const TopWindow& w) { return w.width > 100 && w.height > 50; });
}

struct ModalState {
  const char* name;
  bool firstRun;  // no config.ini: the agreements come before anything else
  const char* scenario;
  const char* configExtra;
  const char* installationExtra;  // after the loopback addresses
  Opened (*open)(ProgramUnderTest&);
  // A file in the home that must be left as it was ("" for none).
  const char* untouchedFile;
  // The last frames the adapter receives: what the worker's closing
  // commands set back (none on a first run, which never opens the adapter).
  std::vector<std::string> closing;
};

// The unit's power off, the adapter's mode 2 and turbo off.
const std::vector<std::string> kUnitClosing = {"ab 05 33 00 9d", "ab 05 32 02 9e", "ab 05 74 00 da"};
// With no unit behind it, the adapter keeps mode 2 and no turbo; its unit
// power goes off (by the closing command, or by the search for a unit that
// had just switched it off).
const std::vector<std::string> kNoUnitClosing = {"ab 05 33 00 9d"};

const ModalState kStates[] = {
    {"Licence", true, "v3,advanced,0.4", "", "", OpenLicence, "", {}},
    {"Privacy", true, "v3,advanced,0.4", "", "", OpenPrivacy, "", {}},
    {"Question", false, "v3,advanced,0.4", "", "", OpenQuestion, "", kUnitClosing},
    {"ErrorBox", false, "none", "", "", OpenErrorBox, "", kNoUnitClosing},
    {"SelectorWarning", false, "v3,advanced,0.4", "FineCalibrationWarning=1\r\n", "", OpenSelectorWarning, "",
     kUnitClosing},
    {"FileDialog", false, "v3,advanced,0.4", "", "", OpenFileDialog, "", kUnitClosing},
    {"ReplaceQuestion", false, "v3,advanced,0.4,dtc=some", "", "", OpenReplaceQuestion, kExistingReport, kUnitClosing},
    {"ChooserMessage", false, "v3,advanced,0.4,dtc=some", "", "", OpenChooserMessage, kExistingReport, kUnitClosing},
    {"StartupBox", false, "v3,advanced,0.4", "", "NoSuchSetting=1\n", OpenStartupBox, "", kUnitClosing},
};

struct Signal {
  const char* name;
  int number;
};
const Signal kSignals[] = {{"Sigterm", SIGTERM}, {"Sigint", SIGINT}, {"Sighup", SIGHUP}};

void PrintTo(const ModalState& state, std::ostream* out) { *out << state.name; }
void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

class ProgramModalClose : public ::testing::TestWithParam<std::tuple<ModalState, Signal>> {};

TEST_P(ProgramModalClose, EndsTheModalWindowThenClosesInOrder) {
  const auto& [state, signal] = GetParam();
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = state.scenario;
  options.configIni = state.firstRun ? std::string() : "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nSounds=0\r\n" +
                                                           std::string(state.configExtra);
  if (*state.installationExtra) {
    options.installationIni = voltrane::testing::LoopbackInstallationText() + state.installationExtra;
  }
  options.environment["GSETTINGS_BACKEND"] = "memory";  // the file dialog's settings stay in the process
  ASSERT_TRUE(p.Start(options)) << p.Error();
  const Opened modal = state.open(p);
  ASSERT_TRUE(modal) << state.name << " did not open\n" << p.Trace();

  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(p.Program()->Pid(), signal.number), 0);
  int status = -1;
  // Generous: the program needs well under a second on an idle machine.
  ASSERT_TRUE(p.Program()->WaitExit(30000, status)) << "the program did not end by itself:\n" << p.Trace();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  std::cout << state.name << " " << signal.name << ": ended " << took.count() << " ms after the signal\n";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << p.Stderr() << p.Trace();
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string trace = p.Trace();
  const std::size_t ended = trace.find("\nclosing: modal window ");
  const std::size_t close = trace.find("\nstart MyMainAppFrame::OnClose");
  const std::size_t workerEnd = trace.find("Exit worker thread: OK");
  const std::size_t destroy = trace.find("worker thread closed, Destroy()");
  ASSERT_NE(ended, std::string::npos) << trace;
  ASSERT_NE(close, std::string::npos) << trace;
  ASSERT_NE(workerEnd, std::string::npos) << trace;
  ASSERT_NE(destroy, std::string::npos) << trace;
  const std::string endedLine = trace.substr(ended + 1, trace.find('\n', ended + 1) - ended - 1);
  EXPECT_TRUE(endedLine.size() > 6 && endedLine.compare(endedLine.size() - 6, 6, " ended") == 0) << endedLine;
  EXPECT_LT(ended, close) << "the modal window is ended before the close";
  EXPECT_LT(close, workerEnd);
  EXPECT_LT(workerEnd, destroy) << "the frame goes only after the worker has ended";

  const std::string stderrText = p.Stderr();
  EXPECT_EQ(stderrText.find("-CRITICAL **"), std::string::npos) << stderrText;
  EXPECT_EQ(stderrText.find("-WARNING **"), std::string::npos) << stderrText;

  if (*state.untouchedFile) {
    EXPECT_EQ(ReadFile(p.Home() + "/" + state.untouchedFile), kExistingText) << "nothing is replaced at the close";
  }

  p.Stop();
  const std::vector<LoggedRequest> requests = p.Requests();
  if (state.firstRun) {
    EXPECT_TRUE(requests.empty()) << "the adapter is not touched before the agreements";
    EXPECT_FALSE(std::filesystem::exists(p.Home() + "/config/voltrane/config.ini"));
  } else {
    ASSERT_GE(requests.size(), state.closing.size());
    std::vector<std::string> last;
    for (std::size_t i = requests.size() - state.closing.size(); i < requests.size(); ++i) {
      last.push_back(requests[i].bytes);
    }
    EXPECT_EQ(last, state.closing) << "the closing commands, and nothing after them";
    const std::string ini = ReadFile(p.Home() + "/config/voltrane/config.ini");
    EXPECT_NE(ini.find("PrivatePolicyAgreement=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Version=240\r\n"), std::string::npos) << "written whole at the close";
  }

  // The single-instance lock went with the program.
  EXPECT_TRUE(StartsAgain(p.Home(), p.X11()));
}

INSTANTIATE_TEST_SUITE_P(EveryModalState, ProgramModalClose,
                         ::testing::Combine(::testing::ValuesIn(kStates), ::testing::ValuesIn(kSignals)),
                         [](const ::testing::TestParamInfo<std::tuple<ModalState, Signal>>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

}  // namespace
