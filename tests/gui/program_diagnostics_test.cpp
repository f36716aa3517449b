// The statistics page, the trouble-code page and the diagnostic report of
// the real program, driven through the X server as a user would: the
// voltrane-emulator program plays the adapter and a unit on a pty, a
// loopback SMTP server (STARTTLS) takes the mailed report, and the
// program's trace tells the texts that pixels cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "program_under_test.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"

namespace {

using voltrane::testing::SmtpTestServer;
using voltrane::testing::TestCertificates;

constexpr int kPage = 144;  // the page host's top in the window

// Tabs of the main screen (window positions, middle of the tab).
const int kStatisticsTab[] = {452 + 81, 114 + 15};
const int kDtcTab[] = {614 + 54, 114 + 15};
// Yes and No in the yes/no dialog (341 x 163).
const int kYesInQuestion[] = {37 + 58, 120 + 15};
const int kNoInQuestion[] = {188 + 58, 120 + 15};

// The middle of a control at a page position of that size.
struct Spot {
  int x, y;
};
Spot Middle(int pageX, int pageY, int width, int height) { return {pageX + width / 2, kPage + pageY + height / 2}; }

// The last line of the trace that starts with `head`, without the head.
std::string LastTraceLine(const std::string& trace, const std::string& head) {
  const std::size_t at = trace.rfind(head);
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + head.size();
  return trace.substr(from, trace.find('\n', from) - from);
}

// The request frames that write the unit's EEPROM ("ab 06 77 <addr> <value> <cs>"),
// as "<addr> <value>", in the order sent.
std::vector<std::string> EepromWrites(const std::vector<LoggedRequest>& requests) {
  static const std::regex write("^ab 06 77 ([0-9a-f]{2}) ([0-9a-f]{2}) [0-9a-f]{2}$");
  std::vector<std::string> writes;
  std::smatch m;
  for (const LoggedRequest& r : requests) {
    if (std::regex_match(r.bytes, m, write)) writes.push_back(m[1].str() + " " + m[2].str());
  }
  return writes;
}

// How many pixels of a screen rectangle are nearly white (text drawn on
// the page's black boxes).
int WhitePixels(X11Probe& x11, const TopWindow& window, int pageX, int pageY, int width, int height) {
  const std::vector<unsigned char> rgb = x11.Grab(window.x + pageX, window.y + kPage + pageY, width, height);
  int white = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    if (rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 200) ++white;
  }
  return white;
}

TEST(ProgramDiagnostics, TheStatisticsPageShowsTheUnitsValuesAndResetsTheRateOfFireOnTheUnit) {
  ProgramUnderTest p;
  ASSERT_TRUE(p.Start({})) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.WaitForTrace("statistics view:")) << p.Trace();
  ASSERT_TRUE(p.Click(kStatisticsTab[0], kStatisticsTab[1]));
  EXPECT_TRUE(p.Shows(452, 114, "main/MENU_STATISTICS_a.png"));

  // The page is on: its background where no control lies, the labels and
  // the reset buttons in their normal look, no counter chosen.
  EXPECT_TRUE(p.ShowsPart(0, kPage, "p_statistics/bg.png", {0, 0, 250, 554}));
  EXPECT_TRUE(p.Shows(426, kPage + 55, "p_statistics/rof_min_n.png"));
  EXPECT_TRUE(p.Shows(1094, kPage + 51, "p_statistics/btn_res1_n.png"));
  EXPECT_TRUE(p.ShowsPart(342, kPage + 438, "p_statistics/rectangle_off.png", {0, 0, 101, 4}));

  // The emulated unit's statistics in their formats: RoF 20/28/35, semi
  // durations 60/80/120 ms, raw temperatures 205 and 170, currents
  // 60/45/180 A, raw voltages 450/480/520, counters 1500, 320 and 12345.
  const std::string values = LastTraceLine(p.Trace(), "statistics view: ");
  const std::regex expected(
      "\\[20 RPS\\] \\[28 RPS\\] \\[35 RPS\\] \\[60 ms\\] \\[80 ms\\] \\[120 ms\\] \\[6 \xC2\xB0""C\\] "
      "\\[-?[0-9]+ \xC2\xB0""C\\] \\[53 \xC2\xB0""C\\] \\[60 A\\] \\[45 A\\] \\[180 A\\] \\[10.11 V\\] "
      "\\[10.78 V\\] \\[11.68 V\\] \\[001500\\] \\[000320\\] \\[012345\\]");
  EXPECT_TRUE(std::regex_match(values, expected)) << values;

  // A label explains its statistic on the status line and is drawn chosen.
  const Spot rofMin = Middle(426, 55, 39, 21);
  ASSERT_TRUE(p.Click(rofMin.x, rofMin.y));
  EXPECT_TRUE(p.WaitForTrace("status line: Rate of fire, minimum:")) << p.Trace();
  EXPECT_TRUE(p.Shows(426, kPage + 55, "p_statistics/rof_min_a.png"));
  // Choosing another label gives the first its normal look back.
  const Spot sdMax = Middle(881, 133, 44, 21);
  ASSERT_TRUE(p.Click(sdMax.x, sdMax.y));
  EXPECT_TRUE(p.Shows(881, kPage + 133, "p_statistics/sd_max_a.png"));
  EXPECT_TRUE(p.Shows(426, kPage + 55, "p_statistics/rof_min_n.png"));

  // A click on the BB2 value chooses that counter: its frame lights alone.
  const Spot bb2 = Middle(607 + 3, 438 + 5, 95, 22);
  ASSERT_TRUE(p.Click(bb2.x, bb2.y));
  EXPECT_TRUE(p.ShowsPart(607, kPage + 438, "p_statistics/rectangle_on.png", {0, 0, 101, 4}));
  EXPECT_TRUE(p.ShowsPart(342, kPage + 438, "p_statistics/rectangle_off.png", {0, 0, 101, 4}));
  EXPECT_TRUE(p.ShowsPart(888, kPage + 438, "p_statistics/rectangle_off.png", {0, 0, 101, 4}));

  // The rate-of-fire reset: no question, the three writes on the unit, the
  // page refilled with the reset values.
  const Spot resetRof = Middle(1094, 51, 96, 28);
  ASSERT_TRUE(p.Click(resetRof.x, resetRof.y));
  ASSERT_TRUE(p.WaitForTrace("status line: Reset statistics (Rate of fire) has been finished successfully."))
      << p.Trace();
  const std::string after = LastTraceLine(p.Trace(), "statistics view: ");
  EXPECT_EQ(after.rfind("[n/a RPS] [0 RPS] [0 RPS] [60 ms] [80 ms] [120 ms]", 0), 0u) << after;
  EXPECT_NE(after.find("[001500] [000320] [012345]"), std::string::npos) << after;

  ASSERT_TRUE(p.Stop());
  const std::vector<std::string> writes = EepromWrites(p.Requests());
  EXPECT_EQ(writes, (std::vector<std::string>{"34 00", "36 00", "35 ff"}));
}

TEST(ProgramDiagnostics, BasicFirmwareSwitchesTheStatisticsPageOff) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "v3,basic,0.4";
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.Click(kStatisticsTab[0], kStatisticsTab[1]));
  // The "off" page without its labels and reset buttons; the frames stay.
  EXPECT_TRUE(p.ShowsPart(0, kPage, "p_statistics/bg_off.png", {0, 0, 1200, 430}, 10000));
  EXPECT_TRUE(p.ShowsPart(1094, kPage + 438, "p_statistics/bg_off.png", {1094, 438, 96, 28}));
  EXPECT_TRUE(p.ShowsPart(342, kPage + 438, "p_statistics/rectangle_off.png", {0, 0, 101, 4}));
  EXPECT_FALSE(p.TraceHas("statistics view:"));
  EXPECT_TRUE(p.Stop());
}

TEST(ProgramDiagnostics, StoredTroubleCodesAreLitExplainedAndClearedOnTheUnit) {
  ProgramUnderTest p;
  ProgramUnderTest::Options options;
  options.scenario = "v3,advanced,0.4,dtc=some";  // MOTR DISC and E10 stored
  ASSERT_TRUE(p.Start(options)) << p.Error();
  ASSERT_TRUE(p.WaitForUnit()) << p.Trace();
  ASSERT_TRUE(p.Click(kDtcTab[0], kDtcTab[1]));
  EXPECT_TRUE(p.Shows(614, 114, "main/MENU_DTC_a.png"));

  // The stored codes lit, the others not; a V3 shows E16-E18 in place of NT1-NT3.
  EXPECT_TRUE(p.Shows(503, kPage + 62, "p_dtc/md_503x62_on_n.png", 10000));
  EXPECT_TRUE(p.Shows(315, kPage + 160, "p_dtc/e10_315x160_on_n.png"));
  EXPECT_TRUE(p.Shows(33, kPage + 62, "p_dtc/uvp1_33x62_off_n.png"));
  EXPECT_TRUE(p.Shows(503, kPage + 111, "p_dtc/e6_503x111_off_n.png"));
  EXPECT_TRUE(p.Shows(315, kPage + 209, "p_dtc/e16_315x209_off_n.png"));

  // A click on a lit lamp moves the chosen frame to it and explains it
  // with the V3 texts.
  ASSERT_TRUE(p.Click(503 + 39, kPage + 62 + 17));
  EXPECT_TRUE(p.ShowsPart(501, kPage + 60, "p_dtc/err_a.png", {0, 0, 83, 2}));
  EXPECT_TRUE(p.ShowsPart(31, kPage + 60, "p_dtc/err_n.png", {0, 0, 83, 2}));
  ASSERT_TRUE(p.WaitForTrace("trouble code shown: MOTR DISC (V3)")) << p.Trace();
  const std::string trace = p.Trace();
  // The short text's "\n" is a line break.
  EXPECT_NE(trace.find("\nexplanation: Motor disconnected:\nno motor was found on the output.\nreason: "),
            std::string::npos)
      << trace;
  EXPECT_EQ(LastTraceLine(trace, "reason: ").rfind("The ZIREL could not find a motor on its output.", 0), 0u);
  EXPECT_EQ(LastTraceLine(trace, "remedy: ").rfind("Check both motor plugs and the motor wires.", 0), 0u);
  // Both boxes show text (white on black).
  EXPECT_TRUE(WaitUntil([&] { return WhitePixels(p.X11(), p.Window(), 40, 340, 250, 186) > 50; }, 5000));
  EXPECT_GT(WhitePixels(p.X11(), p.Window(), 322, 340, 250, 186), 50);

  // Clearing, confirmed in the question: every lamp unlit, the unit cleared.
  ASSERT_TRUE(p.Click(469 + 56, kPage + 258 + 22));
  const auto question = p.WaitForWindow(341, 163);
  ASSERT_TRUE(question.has_value()) << "no question before clearing";
  ASSERT_TRUE(p.ClickIn(*question, kYesInQuestion[0], kYesInQuestion[1]));
  ASSERT_TRUE(p.WaitForTrace("status line: DTC cleared successfully.")) << p.Trace();
  EXPECT_TRUE(p.Shows(503, kPage + 62, "p_dtc/md_503x62_off_n.png"));
  EXPECT_TRUE(p.Shows(315, kPage + 160, "p_dtc/e10_315x160_off_n.png"));

  ASSERT_TRUE(p.Stop());
  const std::vector<LoggedRequest> requests = p.Requests();
  const auto clear = std::find_if(requests.begin(), requests.end(),
                                  [](const LoggedRequest& r) { return r.bytes.rfind("ab 04 43 ", 0) == 0; });
  EXPECT_NE(clear, requests.end()) << "the unit was not told to clear its codes";
  EXPECT_TRUE(EepromWrites(requests).empty());
}

// The report form filled in as a user does, then mailed and saved.
class ProgramReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Started());
    ProgramUnderTest::Options options;
    options.scenario = "v3,advanced,0.4,dtc=some";
    options.environment["GSETTINGS_BACKEND"] = "memory";  // the file dialog's settings stay in the process
    options.configIni =
        "PrivatePolicyAgreement=1\r\nAutoCheckUpdate=0\r\nFirstAndLastName=Jan Kowalski\r\nNickName=jk\r\n"
        "Email=user@example.test\r\nCountry=250\r\n";
    options.installationIni = "SmtpServer=" + m_server.Url() + "\nSmtpUser=" + m_smtp.user + "\nSmtpPassword=" +
                              m_smtp.password + "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\n" +
                              "CaBundle=" + TestCertificates::Get().TrustedCa() + "\n" +
                              "StatsServerUrl=https://127.0.0.1:9\nUpdateBaseUrl=https://127.0.0.1:9/VLT2/\n";
    ASSERT_TRUE(m_p.Start(options)) << m_p.Error();
    ASSERT_TRUE(m_p.WaitForUnit()) << m_p.Trace();
    ASSERT_TRUE(m_p.Click(kDtcTab[0], kDtcTab[1]));
    ASSERT_TRUE(m_p.Shows(614, 114, "main/MENU_DTC_a.png"));
  }

  // Answers YES, NO, YES and types the concern into the box.
  void FillIn() {
    ASSERT_TRUE(m_p.Click(1040 + 7, kPage + 167 + 7));
    ASSERT_TRUE(m_p.Click(1110 + 7, kPage + 189 + 7));
    ASSERT_TRUE(m_p.Click(1040 + 7, kPage + 211 + 7));
    EXPECT_TRUE(m_p.Shows(1040, kPage + 167, "p_dtc/checkbox_a.png"));
    EXPECT_TRUE(m_p.Shows(1110, kPage + 167, "p_dtc/checkbox_n.png"));
    EXPECT_TRUE(m_p.Shows(1040, kPage + 189, "p_dtc/checkbox_n.png"));
    EXPECT_TRUE(m_p.Shows(1110, kPage + 189, "p_dtc/checkbox_a.png"));
    EXPECT_TRUE(m_p.Shows(1040, kPage + 211, "p_dtc/checkbox_a.png"));
    // The pointer stays over the box: the keys go to the window under it.
    X11Probe& x11 = m_p.X11();
    ASSERT_TRUE(x11.ClickAt(m_p.Window().x + 624 + 200, m_p.Window().y + kPage + 235 + 100));
    ASSERT_TRUE(x11.TypeText(kConcernLine1));
    ASSERT_TRUE(x11.PressKey("Return"));
    ASSERT_TRUE(x11.TypeText(kConcernLine2));
  }

  // The user-visible content the report must carry, whichever way it leaves.
  static void ExpectFormIn(const std::string& body) {
    EXPECT_NE(body.find("\r\nE-mail - user@example.test\r\nName - Jan Kowalski\r\nNick - jk\r\n"), std::string::npos)
        << body;
    EXPECT_NE(body.find("Question1: Was this your first ZIREL installation? Answer: YES\r\n"
                        "Question2: Have you already used AEG with this ZIREL? Answer: NO\r\n"
                        "Question3: Does the AEG fire when you press the trigger? Answer: YES\r\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("User note:\r\n" + std::string(kConcernLine1) + "\r\n" + kConcernLine2 + "\r\nEnd of user note"),
              std::string::npos)
        << body;
  }

  // The connected unit's part of the report: its stored codes.
  static void ExpectUnitIn(const std::string& body) {
    EXPECT_NE(body.find("ZIREL's diagnostic report"), std::string::npos) << body;
    EXPECT_NE(body.find("PADRIX: CONNECTED\r\n"), std::string::npos);
    const std::size_t dtc = body.find("DTC:\r\n");
    ASSERT_NE(dtc, std::string::npos);
    const std::string codes = body.substr(dtc, body.find("End of DTC", dtc) - dtc);
    EXPECT_NE(codes.find("\r\nMOTR DISC\r\n"), std::string::npos) << codes;
    EXPECT_NE(codes.find("\r\nE10\r\n"), std::string::npos) << codes;
    EXPECT_EQ(codes.find("UVP1"), std::string::npos) << codes;
  }

  // Clicks "Save to file" and waits for the save dialog (a new window of
  // the program, larger than the question).
  std::optional<TopWindow> OpenSaveDialog() {
    const std::vector<TopWindow> before = m_p.X11().ViewableWindowsOf(m_p.Program()->Pid());
    if (!m_p.Click(879 + 73, kPage + 507 + 16)) return std::nullopt;
    std::optional<TopWindow> dialog;
    WaitUntil([&] {
      for (const TopWindow& w : m_p.X11().ViewableWindowsOf(m_p.Program()->Pid())) {
        const bool old = std::any_of(before.begin(), before.end(), [&](const TopWindow& b) { return b.id == w.id; });
        if (!old && w.width > 200 && w.height > 100 && !(w.width == 341 && w.height == 163)) dialog = w;
      }
      return dialog.has_value();
    }, 10000);
    return dialog;
  }

  // Types `name` into the save dialog's name field (it has the keyboard)
  // in place of what it holds, and presses `key`.
  bool TypeName(const TopWindow& dialog, const std::string& name, const std::string& key = "Return") {
    X11Probe& x11 = m_p.X11();
    return x11.MoveTo(dialog.x + dialog.width / 2, dialog.y + dialog.height / 2) && x11.PressKey("ctrl+a") &&
           x11.TypeText(name) && x11.PressKey(key);
  }

  static constexpr const char* kConcernLine1 = "The gearbox stops after two shots.";
  static constexpr const char* kConcernLine2 = "It's a new battery, fully charged.";

  explicit ProgramReport(const SmtpTestServer::Options& smtp = {}) : m_smtp(smtp), m_server(m_smtp) {}
  static SmtpTestServer::Options MailServerOptions(bool holdMail, bool stallMail) {
    SmtpTestServer::Options options;
    options.holdData = holdMail;
    options.stallAfterData = stallMail;
    return options;
  }

  SmtpTestServer::Options m_smtp;
  SmtpTestServer m_server;
  ProgramUnderTest m_p;
};

// The server stores each mail but answers it only after
// m_server.ReleaseHeldData().
class ProgramReportHeldMail : public ProgramReport {
 protected:
  ProgramReportHeldMail() : ProgramReport(MailServerOptions(true, false)) {}
};

// The server stores each mail and never answers it.
class ProgramReportStalledMail : public ProgramReport {
 protected:
  ProgramReportStalledMail() : ProgramReport(MailServerOptions(false, true)) {}
};

TEST_F(ProgramReport, AFilledInReportIsMailedToSupportWithACopyToTheUser) {
  FillIn();
  ASSERT_TRUE(m_p.Click(1034 + 73, kPage + 507 + 16));
  ASSERT_TRUE(m_p.WaitForTrace("status line: Report has been sent successfully.", 30000)) << m_p.Trace();

  const auto mails = m_server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].envelope,
            (std::vector<std::string>{"AUTH " + m_smtp.user, "MAIL FROM:<reports@mail.test>",
                                      "RCPT TO:<support@mail.test>", "RCPT TO:<user@example.test>"}));
  const std::string& message = mails[0].message;
  const std::size_t blank = message.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  const std::string headers = message.substr(0, blank + 2);
  EXPECT_NE(headers.find("\r\nTo:  support@mail.test\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nCc: \"Jan Kowalski\" <user@example.test>\r\n"), std::string::npos) << headers;
  EXPECT_TRUE(std::regex_search(headers, std::regex("\r\nSubject: NAME: [^;\r\n]+; SW: [^;\r\n]+; SN: [^;\r\n]+\r\n")))
      << headers;
  ExpectFormIn(message.substr(blank + 4));
  ExpectUnitIn(message.substr(blank + 4));
  // The password never reaches the trace.
  EXPECT_FALSE(m_p.TraceHas(m_smtp.password));
  EXPECT_TRUE(m_p.Stop());
}

// The program is told to close (SIGTERM, as at a logout) while the mail
// server holds its answer: the window goes at once, the mail is not
// dropped but finishes when the server answers (within the close's 10 s),
// and only then does the program end, by itself and cleanly.
TEST_F(ProgramReportHeldMail, AReportMailUnderWayWhenTheProgramClosesIsLetFinish) {
  FillIn();
  ASSERT_TRUE(m_p.Click(1034 + 73, kPage + 507 + 16));
  ASSERT_TRUE(WaitUntil([&] { return !m_server.Mails().empty(); }, 30000)) << m_p.Trace();
  ProgramProcess& program = *m_p.Program();
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  EXPECT_TRUE(WaitUntil([&] { return m_p.X11().ViewableWindowsOf(program.Pid()).empty(); }, 10000))
      << "the window stayed while the mail went on";
  EXPECT_TRUE(program.Running()) << "the program ended before the server answered the mail:\n" << m_p.Trace();

  m_server.ReleaseHeldData();
  int status = -1;
  ASSERT_TRUE(program.WaitExit(60000, status)) << "the program did not end after the mail:\n" << m_p.Trace();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string trace = m_p.Trace();
  const std::size_t sent = trace.find("The report mail went on during the close: sent");
  ASSERT_NE(sent, std::string::npos) << trace;
  EXPECT_NE(trace.find("Exit worker thread: OK", sent), std::string::npos) << "the worker ended before the mail";
  ASSERT_EQ(m_server.Mails().size(), 1u);
  ExpectFormIn(m_server.Mails()[0].message);
}

// The same close while the mail server never answers: the mail goes on
// for the close's 10 s and is then stopped, the program ends by itself
// long before the mail's own two minutes (a new start would be refused
// as another instance till then), and the user is told on standard error
// that the report was not sent.
TEST_F(ProgramReportStalledMail, AReportMailThatItsServerNeverAnswersHoldsTheCloseOnlyForItsCloseTimeOut) {
  FillIn();
  ASSERT_TRUE(m_p.Click(1034 + 73, kPage + 507 + 16));
  ASSERT_TRUE(WaitUntil([&] { return !m_server.Mails().empty(); }, 30000)) << m_p.Trace();
  ProgramProcess& program = *m_p.Program();
  const auto close = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  EXPECT_TRUE(WaitUntil([&] { return m_p.X11().ViewableWindowsOf(program.Pid()).empty(); }, 10000))
      << "the window stayed while the mail went on";

  int status = -1;
  ASSERT_TRUE(program.WaitExit(40000, status)) << "the program still waits for the mail:\n" << m_p.Trace();
  EXPECT_GE(std::chrono::steady_clock::now() - close, std::chrono::seconds(10)) << "the mail was not let go on";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string told =
      "The diagnostic report was not sent: the program closed while the mail server did not answer. "
      "Please send it again from the trouble codes page after the next start.";
  EXPECT_NE(m_p.Stderr().find("Voltrane: " + told), std::string::npos) << m_p.Stderr();
  const std::string trace = m_p.Trace();
  const std::size_t notSent = trace.find("The report mail went on during the close: not sent (");
  ASSERT_NE(notSent, std::string::npos) << trace;
  EXPECT_NE(trace.find(told, notSent), std::string::npos) << trace;
  EXPECT_NE(trace.find("Exit worker thread: OK", notSent), std::string::npos) << "the worker ended before the mail";
}

TEST_F(ProgramReport, WithoutAUnitTheReportIsMailedOnlyAfterTheUserAgrees) {
  ASSERT_TRUE(m_p.EmulatorCommand("unit none"));
  ASSERT_TRUE(m_p.Shows(907, 698, "main/dev_none.png", 15000));
  FillIn();

  // Declined: nothing leaves.
  ASSERT_TRUE(m_p.Click(1034 + 73, kPage + 507 + 16));
  auto question = m_p.WaitForWindow(341, 163);
  ASSERT_TRUE(question.has_value()) << "no question without a unit";
  ASSERT_TRUE(m_p.ClickIn(*question, kNoInQuestion[0], kNoInQuestion[1]));
  ASSERT_TRUE(WaitUntil([&] {
    const auto windows = m_p.X11().ViewableWindowsOf(m_p.Program()->Pid());
    return std::none_of(windows.begin(), windows.end(),
                        [](const TopWindow& w) { return w.width == 341 && w.height == 163; });
  }, 5000)) << "the question stayed";
  EXPECT_FALSE(m_p.TraceHas("Report has been sent"));

  // Agreed: the report goes without the unit's data.
  ASSERT_TRUE(m_p.Click(1034 + 73, kPage + 507 + 16));
  question = m_p.WaitForWindow(341, 163);
  ASSERT_TRUE(question.has_value());
  ASSERT_TRUE(m_p.ClickIn(*question, kYesInQuestion[0], kYesInQuestion[1]));
  ASSERT_TRUE(m_p.WaitForTrace("status line: Report has been sent successfully.", 30000)) << m_p.Trace();
  const auto mails = m_server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& message = mails[0].message;
  EXPECT_NE(message.find("\r\nSubject: NAME: N/A; SW: N/A; SN: N/A\r\n"), std::string::npos) << message;
  const std::size_t blank = message.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  ExpectFormIn(message.substr(blank + 4));
  EXPECT_EQ(message.find("ZIREL's diagnostic report"), std::string::npos);
  EXPECT_TRUE(m_p.Stop());
}

TEST_F(ProgramReport, AFilledInReportIsSavedToTheFileChosenInTheSaveDialog) {
  FillIn();
  const std::optional<TopWindow> dialog = OpenSaveDialog();
  ASSERT_TRUE(dialog.has_value()) << "no save dialog";

  // The dialog opens in the folder the program was started in, its home;
  // the name field has the keyboard: the offered name replaced by another.
  // (A typed path would race the field's folder completion.)
  const std::string path = m_p.Home() + "/diagnostic report.txt";
  ASSERT_TRUE(TypeName(*dialog, "diagnostic report.txt"));
  ASSERT_TRUE(m_p.WaitForTrace("status line: Report has been saved successfully.", 20000)) << m_p.Trace();

  const std::string body = voltrane::testing::ReadTestFile(path);
  ExpectFormIn(body);
  ExpectUnitIn(body);
  EXPECT_TRUE(m_server.Mails().empty());
  EXPECT_TRUE(m_p.Stop());
}

// "notes" typed where "notes.txt" exists: the program asks about notes.txt
// before it writes; "no" saves nothing and the file stays, "yes" replaces it.
TEST_F(ProgramReport, SavingOverAnExistingFileAsksAboutTheFileThatWouldBeReplaced) {
  const std::string path = m_p.Home() + "/notes.txt";
  { std::ofstream(path, std::ios::binary) << "my own notes\n"; }
  FillIn();

  std::optional<TopWindow> dialog = OpenSaveDialog();
  ASSERT_TRUE(dialog.has_value()) << "no save dialog";
  ASSERT_TRUE(TypeName(*dialog, "notes"));
  std::optional<TopWindow> question = m_p.WaitForWindow(341, 163, 10000);
  ASSERT_TRUE(question.has_value()) << "no question before replacing notes.txt";
  ASSERT_TRUE(m_p.ClickIn(*question, kNoInQuestion[0], kNoInQuestion[1]));
  ASSERT_TRUE(WaitUntil([&] {
    const auto windows = m_p.X11().ViewableWindowsOf(m_p.Program()->Pid());
    return windows.size() == 1 && windows[0].width == 1200;
  }, 10000)) << "a dialog stayed after the no";
  EXPECT_EQ(voltrane::testing::ReadTestFile(path), "my own notes\n");
  EXPECT_FALSE(m_p.TraceHas("Report has been saved"));

  dialog = OpenSaveDialog();
  ASSERT_TRUE(dialog.has_value()) << "no save dialog the second time";
  ASSERT_TRUE(TypeName(*dialog, "notes"));
  question = m_p.WaitForWindow(341, 163, 10000);
  ASSERT_TRUE(question.has_value());
  ASSERT_TRUE(m_p.ClickIn(*question, kYesInQuestion[0], kYesInQuestion[1]));
  ASSERT_TRUE(m_p.WaitForTrace("status line: Report has been saved successfully.", 20000)) << m_p.Trace();
  const std::string body = voltrane::testing::ReadTestFile(path);
  ExpectFormIn(body);
  EXPECT_FALSE(std::filesystem::exists(m_p.Home() + "/notes")) << "written under the typed name";
  EXPECT_TRUE(m_p.Stop());
}

}  // namespace
