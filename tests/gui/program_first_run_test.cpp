// The real program's first run and its secondary windows as a user meets
// them: the licence and privacy agreements paged through and accepted (or
// declined), config.ini written, the account and options windows filled in
// and saved from the top bar, and the web links handed to the desktop's
// opener (here a stand-in xdg-open on PATH that records its arguments).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_under_test.h"

namespace {

// The agreement dialogs (615 x 548): the down button, OK and exit, and the
// YES box of the last page (page panel at 30,118), centres.
constexpr int kAgreementWidth = 615;
constexpr int kAgreementHeight = 548;
constexpr int kDownX = 300, kDownY = 477;
constexpr int kOkX = 347, kOkY = 512;
constexpr int kExitX = 509, kExitY = 512;

struct Agreement {
  const char* title;
  int pages;
  int yesX, yesY;
};
const Agreement kLicense{"Voltrane DialogLicense Agreement", 4, 30 + 385 + 7, 118 + 300 + 7};
const Agreement kPrivacy{"Voltrane DialogPrivacy Agreement", 5, 30 + 405 + 7, 118 + 300 + 7};

// The top bar's buttons (28 x 28), centres.
constexpr int kAccountX = 1111 + 14, kOptionsX = 1139 + 14, kInfoX = 1167 + 14, kTopBarY = 115 + 14;

const char* const kConfigKeys[] = {"Version",
                                   "Language",
                                   "FirstAndLastName",
                                   "NickName",
                                   "Email",
                                   "Country",
                                   "Sounds",
                                   "AutoSave",
                                   "AutoCheckUpdate",
                                   "LastCheck",
                                   "RunTime",
                                   "ShareStats",
                                   "HideSerial",
                                   "PrivatePolicyAgreement",
                                   "ImgFirmEdit",
                                   "FastRead",
                                   "FineCalibrationWarning",
                                   "NoCalibrationReadings"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a file, each required to end with CR LF; a line without it
// ends the list with "<no CR LF>".
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) {
      lines.push_back("<no CR LF>");
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// The value of `key` in config.ini's text ("<absent>" when no line has it).
std::string ConfigValue(const std::string& text, const std::string& key) {
  for (const std::string& line : CrLfLines(text)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<absent>";
}

// The program's viewable window titled `title`, waited for.
std::optional<TopWindow> WaitForTitled(ProgramUnderTest& p, const std::string& title, int timeoutMs = 15000) {
  std::optional<TopWindow> found;
  WaitUntil(
      [&] {
        for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
          if (w.title == title) found = w;
        }
        return found.has_value();
      },
      timeoutMs);
  return found;
}

// Waits until `window` shows the generated `picture` at (x, y) of the
// window: the window is drawn and can take the user's clicks.
::testing::AssertionResult Drawn(ProgramUnderTest& p, const TopWindow& window, int x, int y,
                                 const std::string& picture) {
  PictureMatch last;
  if (WaitUntil(
          [&] {
            last = CompareWithPicture(p.X11(), window.x + x, window.y + y, GeneratedPicture(picture));
            return Matches(last);
          },
          5000)) {
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << picture << " at " << x << "," << y << " of the window at " << window.x << "," << window.y << ": "
          << last.Describe() << "; the program's windows now:";
  for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
    failure << " \"" << w.title << "\" " << w.width << "x" << w.height << " at " << w.x << "," << w.y << ";";
  }
  return failure;
}

// A click on a top-bar button. Not ProgramUnderTest::Click: its parking
// click lands on the main window, which (with no window manager to keep a
// window above its parent) would then cover the window just opened.
bool ClickTopBar(ProgramUnderTest& p, int x) { return p.X11().ClickAt(p.Window().x + x, p.Window().y + kTopBarY); }

bool ShowsTitled(ProgramUnderTest& p, const std::string& title) {
  for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
    if (w.title == title) return true;
  }
  return false;
}

// Pages to the end of the agreement, chooses YES and presses OK; false when
// the dialog did not appear or did not go.
::testing::AssertionResult Accept(ProgramUnderTest& p, const Agreement& agreement) {
  const std::optional<TopWindow> dialog = WaitForTitled(p, agreement.title);
  if (!dialog) return ::testing::AssertionFailure() << agreement.title << " did not appear";
  if (dialog->width != kAgreementWidth || dialog->height != kAgreementHeight) {
    return ::testing::AssertionFailure() << agreement.title << " is " << dialog->width << "x" << dialog->height;
  }
  // OK is not usable before YES: pressing it first leaves the dialog open.
  p.ClickIn(*dialog, kOkX, kOkY);
  for (int page = 1; page < agreement.pages; ++page) p.ClickIn(*dialog, kDownX, kDownY);
  p.ClickIn(*dialog, agreement.yesX, agreement.yesY);
  if (!ShowsTitled(p, agreement.title)) {
    return ::testing::AssertionFailure() << agreement.title << " went before OK was pressed";
  }
  p.ClickIn(*dialog, kOkX, kOkY);
  if (!WaitUntil([&] { return !ShowsTitled(p, agreement.title); }, 5000)) {
    return ::testing::AssertionFailure() << agreement.title << " stayed after YES and OK";
  }
  return ::testing::AssertionSuccess();
}

// The lines of `stderrText` other than blank ones and the statistics
// upload's failure lines.
std::string ErrorsBesidesUploadFailures(const std::string& stderrText) {
  std::string rest;
  std::size_t from = 0;
  while (from < stderrText.size()) {
    std::size_t end = stderrText.find('\n', from);
    if (end == std::string::npos) end = stderrText.size();
    const std::string line = stderrText.substr(from, end - from);
    if (!line.empty() && line.rfind("curl_easy_perform() failed: ", 0) != 0) rest += line + "\n";
    from = end + 1;
  }
  return rest;
}

ProgramUnderTest::Options FirstRunOptions() {
  ProgramUnderTest::Options options;
  options.configIni.clear();
  return options;
}

// A stand-in for the desktop's xdg-open, first on PATH: it records its
// arguments, one per line, in `record`.
std::string InstallRecordingOpener(const std::string& home, const std::string& record) {
  const std::string bin = home + "/bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record
                                   << "'; done\n";
  ::chmod((bin + "/xdg-open").c_str(), 0700);
  const char* path = std::getenv("PATH");
  return bin + ":" + (path ? path : "/usr/bin:/bin");
}

TEST(ProgramFirstRun, AcceptingBothAgreementsStoresThemShowsTheAccountWindowAndStartsTheDeviceWork) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start(FirstRunOptions())) << p.Error();
  ASSERT_TRUE(WaitForTitled(p, kLicense.title)) << p.Trace();
  // Nothing is opened or stored before the agreements are accepted.
  EXPECT_FALSE(p.TraceHas("SendData")) << p.Trace();
  EXPECT_FALSE(std::filesystem::exists(p.Home() + "/config/voltrane/config.ini"));
  EXPECT_FALSE(p.TraceHas("status line: Checking...")) << "the update check ran before the agreements";

  ASSERT_TRUE(Accept(p, kLicense)) << p.Trace();
  ASSERT_TRUE(WaitForTitled(p, kPrivacy.title)) << p.Trace();
  EXPECT_FALSE(p.TraceHas("SendData")) << "a device was opened with the licence alone accepted";
  ASSERT_TRUE(Accept(p, kPrivacy)) << p.Trace();

  // config.ini: the 18 options in their order, CR LF after each, the
  // acceptance stored and every other option at its default.
  const std::string config = ReadFile(p.Home() + "/config/voltrane/config.ini");
  const std::vector<std::string> lines = CrLfLines(config);
  ASSERT_EQ(lines.size(), 18u) << config;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, lines[i].find('=')), kConfigKeys[i]) << "line " << i;
  }
  EXPECT_EQ(lines[0], "Version=240");
  EXPECT_EQ(lines[13], "PrivatePolicyAgreement=1");
  EXPECT_EQ(lines[10], "RunTime=0");
  EXPECT_NE(static_cast<unsigned char>(config[0]), 0xEF) << "no byte-order mark";

  // The account window comes up for the account data.
  EXPECT_TRUE(p.WaitForWindow(847, 528)) << "no account window";

  // The connection procedure finds the unit; the event report and the
  // saved-report timer run.
  EXPECT_TRUE(p.WaitForUnit()) << p.Trace();
  EXPECT_TRUE(p.Shows(907, 698, "main/dev_zirel_v3.png"));
  EXPECT_TRUE(p.WaitForTrace("event report send: in progress")) << p.Trace();
  EXPECT_TRUE(p.WaitForTrace("scheduled send report: processing")) << p.Trace();
  // AutoCheckUpdate is "1" by default: the program's update check follows.
  EXPECT_TRUE(p.WaitForTrace("status line: Checking...")) << p.Trace();
  EXPECT_TRUE(p.Stop());
  // A normal run writes nothing on standard error but the statistics
  // upload's own failure line (the loopback server's port is closed).
  EXPECT_EQ(ErrorsBesidesUploadFailures(p.Program()->Stderr()), "");

  // The running-time timer counted the seconds the program ran.
  const std::string runTime = ConfigValue(ReadFile(p.Home() + "/config/voltrane/config.ini"), "RunTime");
  EXPECT_GT(std::atoi(runTime.c_str()), 0) << runTime;
}

TEST(ProgramFirstRun, AStoredRefusalIsAFirstRunAndTheUpdateCheckFollowsTheStoredOption) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.configIni = "PrivatePolicyAgreement=0\r\nAutoCheckUpdate=0\r\nNickName=anka\r\n";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(Accept(p, kLicense)) << p.Trace();
  ASSERT_TRUE(Accept(p, kPrivacy)) << p.Trace();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  // The update check would have been handled before the unit's polling.
  EXPECT_FALSE(p.TraceHas("status line: Checking...")) << p.Trace();
  EXPECT_TRUE(p.Stop());
  const std::string config = ReadFile(p.Home() + "/config/voltrane/config.ini");
  EXPECT_EQ(ConfigValue(config, "PrivatePolicyAgreement"), "1");
  EXPECT_EQ(ConfigValue(config, "NickName"), "anka") << "the stored options are kept";
}

// config.ini cannot be written: the message box says so, and once it is
// dismissed the program goes on as after any acceptance.
TEST(ProgramFirstRun, AConfigIniThatCannotBeWrittenIsToldAndTheRunGoesOnWithTheAgreementsAccepted) {
  ProgramUnderTest p;
  // A folder where config.ini should be: it can be neither read nor replaced.
  std::filesystem::create_directories(p.Home() + "/config/voltrane/config.ini/held");
  ASSERT_TRUE(p.Start(FirstRunOptions())) << p.Error();
  ASSERT_TRUE(Accept(p, kLicense)) << p.Trace();
  ASSERT_TRUE(Accept(p, kPrivacy)) << p.Trace();

  std::optional<TopWindow> box;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
          if (w.width == 341 && w.height >= 163) box = w;
        }
        return box.has_value();
      },
      10000))
      << "no message box: " << p.Trace();
  EXPECT_TRUE(p.TraceHas("config.ini not written, agreements accepted for this run only")) << p.Trace();
  ASSERT_TRUE(p.X11().PressKey("Return"));
  EXPECT_TRUE(WaitUntil([&] {
    for (const TopWindow& w : p.X11().ViewableWindowsOf(p.Program()->Pid())) {
      if (w.id == box->id) return false;
    }
    return true;
  }, 5000)) << "the message box stayed";

  EXPECT_TRUE(p.WaitForWindow(847, 528)) << "no account window";
  EXPECT_TRUE(p.WaitForUnit()) << p.Trace();
  EXPECT_TRUE(p.Stop()) << "the program did not end cleanly";
  EXPECT_TRUE(std::filesystem::is_directory(p.Home() + "/config/voltrane/config.ini"));
}

TEST(ProgramFirstRun, DecliningEitherAgreementEndsTheProgramWithoutConfigIni) {
  struct Case {
    const char* what;
    bool acceptLicense;
    const Agreement* declined;
  };
  for (const Case& c : {Case{"licence declined", false, &kLicense}, Case{"privacy declined", true, &kPrivacy}}) {
    SCOPED_TRACE(c.what);
    ProgramUnderTest p;
    ASSERT_TRUE(p.Start(FirstRunOptions())) << p.Error();
    if (c.acceptLicense) {
      ASSERT_TRUE(Accept(p, kLicense)) << p.Trace();
    }
    const std::optional<TopWindow> dialog = WaitForTitled(p, c.declined->title);
    ASSERT_TRUE(dialog) << p.Trace();
    ASSERT_TRUE(p.ClickIn(*dialog, kExitX, kExitY));
    int status = -1;
    ASSERT_TRUE(p.Program()->WaitExit(20000, status)) << p.Trace();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(p.Home() + "/config/voltrane/config.ini"));
    EXPECT_FALSE(p.TraceHas("SendData")) << "a device was opened before the agreements were accepted";
  }
}

TEST(ProgramFirstRun, AccountDataTypedAndSavedIsInConfigIniAfterTheProgramCloses) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(ClickTopBar(p, kAccountX));
  const std::optional<TopWindow> account = p.WaitForWindow(847, 528);
  ASSERT_TRUE(account) << p.Trace();
  ASSERT_TRUE(Drawn(p, *account, 675, 486, "f_acc/acc_save_n.png"));

  // Each field's centre (290 x 19 fields); the stored "-" goes on entering.
  const struct {
    int x, y;
    const char* text;
  } fields[] = {{301 + 145, 153 + 9, "Anna Kowal"}, {301 + 145, 108 + 9, "anka"}, {301 + 145, 198 + 9, "anna@mail.test"}};
  for (const auto& f : fields) {
    ASSERT_TRUE(p.ClickIn(*account, f.x, f.y));
    ASSERT_TRUE(p.X11().TypeText(f.text));
  }
  ASSERT_TRUE(p.ClickIn(*account, 620 + 7, 362 + 7));  // hide the serial number: YES
  ASSERT_TRUE(p.ClickIn(*account, 675 + 76, 486 + 15));  // Save
  EXPECT_TRUE(WaitUntil([&] { return !p.WaitForWindow(847, 528, 0); }, 5000)) << "Save left the window open";
  EXPECT_TRUE(p.Stop());
  EXPECT_EQ(ErrorsBesidesUploadFailures(p.Program()->Stderr()), "") << "the account window, opened and typed in";

  const std::string config = ReadFile(p.Home() + "/config/voltrane/config.ini");
  EXPECT_EQ(CrLfLines(config).size(), 18u) << config;
  EXPECT_EQ(ConfigValue(config, "FirstAndLastName"), "Anna Kowal");
  EXPECT_EQ(ConfigValue(config, "NickName"), "anka");
  EXPECT_EQ(ConfigValue(config, "Email"), "anna@mail.test");
  EXPECT_EQ(ConfigValue(config, "HideSerial"), "1");
  EXPECT_EQ(ConfigValue(config, "PrivatePolicyAgreement"), "1");
}

TEST(ProgramFirstRun, AnOptionChangedInTheOptionsWindowIsSaved) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(ClickTopBar(p, kOptionsX));
  const std::optional<TopWindow> options = p.WaitForWindow(1000, 528);
  ASSERT_TRUE(options) << p.Trace();
  ASSERT_TRUE(Drawn(p, *options, 828, 486, "f_options/btn_save_n.png"));
  EXPECT_TRUE(Drawn(p, *options, 790, 194, "f_options/circle_a.png"));
  ASSERT_TRUE(p.ClickIn(*options, 868 + 7, 194 + 7));  // automatic saving: NO
  EXPECT_TRUE(Drawn(p, *options, 790, 194, "f_options/circle_n.png")) << "YES still looks chosen";
  ASSERT_TRUE(p.ClickIn(*options, 828 + 76, 486 + 15));  // Save
  EXPECT_TRUE(WaitUntil([&] { return !p.WaitForWindow(1000, 528, 0); }, 5000)) << "Save left the window open";
  // Saved at once, not only when the program closes.
  EXPECT_TRUE(WaitUntil([&] {
    return ConfigValue(ReadFile(p.Home() + "/config/voltrane/config.ini"), "AutoSave") == "0";
  }, 5000)) << ReadFile(p.Home() + "/config/voltrane/config.ini");
  EXPECT_TRUE(p.Stop());
  const std::string config = ReadFile(p.Home() + "/config/voltrane/config.ini");
  EXPECT_EQ(ConfigValue(config, "AutoSave"), "0");
  EXPECT_EQ(ConfigValue(config, "Sounds"), "1");
  EXPECT_EQ(CrLfLines(config).size(), 18u) << config;
}

TEST(ProgramFirstRun, TheAboutAndAccountLinksGoToTheDesktopsOpener) {
  ProgramUnderTest p;
  const std::string record = p.Home() + "/opened.txt";
  ProgramUnderTest::Options options;
  options.environment["PATH"] = InstallRecordingOpener(p.Home(), record);
  ASSERT_TRUE(p.Start(options)) << p.Error();

  ASSERT_TRUE(ClickTopBar(p, kInfoX));
  const std::optional<TopWindow> about = p.WaitForWindow(340, 325);
  ASSERT_TRUE(about) << p.Trace();
  ASSERT_TRUE(Drawn(p, *about, 107, 208, "f_about/www_n.png"));
  ASSERT_TRUE(p.ClickIn(*about, 107 + 66, 208 + 8));  // the home page link
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record) == "https://127.0.0.1:9/\n"; }, 5000)) << ReadFile(record);
  ASSERT_TRUE(p.ClickIn(*about, 94 + 76, 275 + 15));  // OK
  EXPECT_TRUE(WaitUntil([&] { return !p.WaitForWindow(340, 325, 0); }, 5000)) << "OK left the about window open";

  ASSERT_TRUE(ClickTopBar(p, kAccountX));
  const std::optional<TopWindow> account = p.WaitForWindow(847, 528);
  ASSERT_TRUE(account) << p.Trace();
  ASSERT_TRUE(Drawn(p, *account, 408, 317, "f_acc/rankings_link_n.png"));
  ASSERT_TRUE(p.ClickIn(*account, 408 + 75, 317 + 8));  // the rankings link
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record) == "https://127.0.0.1:9/\nhttps://127.0.0.1:9/rankings\n"; },
                        5000))
      << ReadFile(record);
  EXPECT_TRUE(p.Stop());
}

}  // namespace
