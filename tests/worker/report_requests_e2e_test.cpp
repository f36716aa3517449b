// The report requests against the loopback servers, through the worker
// loop's dispatch: the diagnostic report mailed over SMTP (envelope,
// headers, body, the one-minute wait, the failure texts) and the statistics
// reports uploaded over HTTPS (queued on failure, sent later one per
// request, stopped after the sixth failure in a row, resumed by a success).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "online/stats_queue.h"
#include "online/stats_report.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"
#include "tests/worker/report_test_units.h"
#include "worker/diagnostic_report_text.h"
#include "worker/stats_report_fields.h"

namespace voltrane {
namespace {

using testing::HttpsTestServer;
using testing::ReadTestFile;
using testing::ReportWorker;
using testing::SmtpTestServer;
using testing::TempFolder;
using testing::TestCertificates;
using Texts = std::vector<std::string>;

constexpr char kUserAddress[] = "jan@example.test";

// Loads into `settings` the installation for both servers, from a file only
// its owner reads (the SMTP password is a secret).
void PointAt(InstallationSettings& settings, const SmtpTestServer& smtp, const SmtpTestServer::Options& options,
             const HttpsTestServer* https) {
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  std::string text = "SmtpServer=" + smtp.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" +
                     options.password + "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
                     TestCertificates::Get().TrustedCa() + "\n";
  if (https != nullptr) {
    const std::string url = https->Url();
    text += "StatsServerUrl=" + url.substr(0, url.size() - 1) + "\n";
  }
  ASSERT_TRUE(testing::WriteTestFile(ini, text));
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  ASSERT_TRUE(settings.Load({ini}));
}

ReportRequest SendRequest() {
  ReportRequest request = testing::DiagnosticRequest();
  request.m_send = true;
  return request;
}

class ReportMailE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Started());
    PointAt(m_worker.installation, m_server, m_options, nullptr);
    m_worker.clock.SetEpochStart(m_epoch);
  }

  // Moves the wall clock by whole seconds (the loop's 1 ms pauses add far
  // less than a second).
  void AdvanceSeconds(std::int64_t seconds) {
    m_epoch += seconds;
    m_worker.clock.SetEpochStart(m_epoch);
  }

  Texts SendOnce() {
    m_worker.sink.Clear();
    m_worker.Run(E_WorkerMessage_DiagnosticReport, SendRequest());
    return m_worker.sink.Described();
  }

  SmtpTestServer::Options m_options;
  SmtpTestServer m_server{m_options};
  ReportWorker m_worker;
  std::int64_t m_epoch = 1800000000;
};

const Texts kSent{"status:Send -> In progress...", "status:Report has been sent successfully.", "type:27"};
const Texts kHeldBack{"status:Send -> In progress...", "status:Wait a moment before sending next report."};

TEST_F(ReportMailE2eTest, ReportIsMailedToSupportWithACopyAndFollowedByTheUserReport) {
  testing::ConnectAdapterBootloader(m_worker.padrix);
  testing::ConnectV3AdvancedBetaUnit(m_worker.device);
  EXPECT_EQ(SendOnce(), kSent);
  EXPECT_EQ(m_worker.EventReports(), (Texts{"UserReport"}));
  // The event report describes the report that went out, whatever the form
  // holds by the time the interface handles the notification.
  const ReportRequest mailed = SendRequest();
  for (const Notification& n : m_worker.sink.Notifications()) {
    if (const auto* d = n.As<EventReportEventData>()) {
      EXPECT_EQ(d->note, mailed.m_note);
      EXPECT_EQ(d->answers, mailed.m_answers);
    }
  }

  const auto mails = m_server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].envelope, (Texts{"AUTH " + m_options.user, "MAIL FROM:<reports@mail.test>",
                                      "RCPT TO:<support@mail.test>", std::string("RCPT TO:<") + kUserAddress + ">"}));
  const std::string& message = mails[0].message;
  const std::size_t blank = message.find("\r\n\r\n");
  ASSERT_NE(blank, std::string::npos);
  const std::string headers = message.substr(0, blank + 2);
  EXPECT_NE(headers.find("\r\nTo:  support@mail.test\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nFrom: \"Voltrane 2.4.0\" <reports@mail.test>\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nCc: \"Jan Kowalski\" <jan@example.test>\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nSubject: NAME: ZIREL V3; SW: 1.2beta05; SN: Z3B0098765\r\n"), std::string::npos)
      << headers;

  const std::string body = message.substr(blank + 4);
  const std::string timeLabel = "\r\nTime of report - ";
  const std::size_t at = body.find(timeLabel);
  ASSERT_NE(at, std::string::npos);
  const std::string time = body.substr(at + timeLabel.size(), 19);
  EXPECT_EQ(body, DiagnosticReportBody(SendRequest(), m_worker.padrix, m_worker.device, m_worker.environment, time) +
                      "\r\n\r\n");
}

TEST_F(ReportMailE2eTest, OneMailAMinuteAndSavingIsNeverHeldBack) {
  EXPECT_EQ(SendOnce(), kSent) << "the first report of a run goes out";
  AdvanceSeconds(59);
  EXPECT_EQ(SendOnce(), kHeldBack);
  EXPECT_EQ(m_server.Mails().size(), 1u);

  TempFolder folder;
  ReportRequest save = testing::DiagnosticRequest();
  save.m_savePath = folder / "report.txt";
  m_worker.sink.Clear();
  m_worker.Run(E_WorkerMessage_DiagnosticReport, save);
  EXPECT_EQ(m_worker.sink.Described(),
            (Texts{"status:Save -> In progress...", "status:Report has been saved successfully."}));

  AdvanceSeconds(1);
  EXPECT_EQ(SendOnce(), kSent) << "60 s after the accepted mail";
  // A clock set back does not hold the next report back for long.
  AdvanceSeconds(-3600);
  EXPECT_EQ(SendOnce(), kSent);
  EXPECT_EQ(m_server.Mails().size(), 3u);
  EXPECT_EQ(m_worker.EventReports(), (Texts{"UserReport"})) << "since the last Clear";
}

TEST_F(ReportMailE2eTest, UnreachableServerFailsWithoutStartingTheWait) {
  InstallationSettings unreachable;
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(ini, "SmtpServer=smtp://127.0.0.1:1\nSmtpUser=reports@mail.test\n"
                                          "MailSender=reports@mail.test\nSupportAddress=support@mail.test\n"));
  ASSERT_TRUE(unreachable.Load({ini}));
  m_worker.context.installation = &unreachable;
  EXPECT_EQ(SendOnce(),
            (Texts{"status:Send -> In progress...", "status:Failed to send report. Check Internet connection."}));

  m_worker.context.installation = &m_worker.installation;
  EXPECT_EQ(SendOnce(), kSent) << "tried again at once";
}

// A note pasted as one long line with 8-bit text: the mail the server gets
// has no line over 998 octets and reads back as the report with that note.
TEST_F(ReportMailE2eTest, NoteOfOneLongLineArrivesInShortLinesAndWhole) {
  ReportRequest request = SendRequest();
  request.m_note = "Z\xC3\xBCrich: " + std::string(3000, 'x') + "\nsecond line";
  m_worker.sink.Clear();
  m_worker.Run(E_WorkerMessage_DiagnosticReport, request);
  EXPECT_EQ(m_worker.sink.Described().at(1), kSent.at(1));

  const auto mails = m_server.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& message = mails[0].message;
  std::size_t start = 0;
  for (std::size_t end; (end = message.find("\r\n", start)) != std::string::npos; start = end + 2) {
    ASSERT_LE(end - start, 998u) << message.substr(start, 80);
  }
  std::string body;
  ASSERT_TRUE(mails[0].Body(body));
  const std::string timeLabel = "\r\nTime of report - ";
  const std::size_t at = body.find(timeLabel);
  ASSERT_NE(at, std::string::npos);
  const std::string time = body.substr(at + timeLabel.size(), 19);
  EXPECT_EQ(body, DiagnosticReportBody(request, m_worker.padrix, m_worker.device, m_worker.environment, time) +
                      "\r\n\r\n");
  EXPECT_NE(body.find("\r\nZ\xC3\xBCrich: " + std::string(3000, 'x') + "\r\nsecond line\r\n"), std::string::npos);
}

// A password in an installation.ini that others may read: the user is told
// that it was refused and why, and no server is contacted (the server's
// name would be looked up, which the tests' guard stops).
TEST(ReportMailRefusalE2eTest, RefusedPasswordIsToldAndNoServerContacted) {
  ReportWorker worker;
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(ini, "SmtpServer=smtp://mail.example.test:587\nSmtpUser=reports@mail.test\n"
                                          "SmtpPassword=open secret\nMailSender=reports@mail.test\n"
                                          "SupportAddress=support@mail.test\n"));
  ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(worker.installation.Load({ini}));
  worker.Run(E_WorkerMessage_DiagnosticReport, SendRequest());
  const std::string trace = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(worker.sink.Described(),
            (Texts{"status:Send -> In progress...",
                   "status:Failed to send report: SmtpPassword in " + ini +
                       " was refused: a file holding a secret must belong to you and be readable by you alone "
                       "(chmod 600 " + ini + "). Correct installation.ini, then start Voltrane again."}));
  EXPECT_TRUE(worker.EventReports().empty());
  EXPECT_EQ(trace.find("open secret"), std::string::npos);
}

TEST(ReportMailRefusalE2eTest, RefusedOrMissingAddressAsksToValidateIt) {
  SmtpTestServer::Options options;
  options.refuse = {kUserAddress};
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  ReportWorker worker;
  PointAt(worker.installation, server, options, nullptr);
  const Texts refused{"status:Send -> In progress...", "status:Failed to send report. Validate email address."};

  worker.Run(E_WorkerMessage_DiagnosticReport, SendRequest());
  EXPECT_EQ(worker.sink.Described(), refused);
  // The account's placeholder is no address either.
  ReportRequest placeholder = SendRequest();
  placeholder.m_email = "-";
  worker.sink.Clear();
  worker.Run(E_WorkerMessage_DiagnosticReport, placeholder);
  EXPECT_EQ(worker.sink.Described(), refused);
  EXPECT_TRUE(server.Mails().empty());
  EXPECT_TRUE(worker.EventReports().empty());
}

// --- Statistics reports ---

std::map<std::string, std::string> FormFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < body.size()) {
    const std::size_t end = body.find('&', start);
    const std::string pair = body.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    fields[pair.substr(0, eq)] = pair.substr(eq + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

class StatsReportsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_https.Started());
    m_worker.context.statsQueue = &m_queue;
  }

  StatsUploadSettings Good() const { return At(m_https.Url() + "vlt_stats/sc_communication.php"); }
  StatsUploadSettings ServerError() const { return At(m_https.Url() + "_status/500/vlt_stats"); }
  static StatsUploadSettings At(const std::string& url) {
    return {url, {}, {}, TestCertificates::Get().TrustedCa()};
  }

  ReportRequest EventRequest(const std::string& kind) const {
    ReportRequest request;
    request.m_name = "Jan Kowalski";
    request.m_nickName = "jk";
    request.m_email = kUserAddress;
    request.m_country = "172";
    request.m_shareStats = "1";
    request.m_hideSerial = "0";
    request.m_eventKind = kind;
    return request;
  }

  static StatsReport Saved(const std::string& name) {
    StatsReport report;
    report.SetValue(9, name);
    return report;
  }

  HttpsTestServer m_https;
  TempFolder m_folder;
  StatsQueue m_queue{m_folder / "_vlt", Good()};
  ReportWorker m_worker;
};

TEST_F(StatsReportsE2eTest, EventReportIsUploadedWithItsFieldsAndNothingReachesTheScreen) {
  testing::ConnectAdapterMain(m_worker.padrix);
  testing::ConnectV2NormalUnit(m_worker.device);
  ReportRequest request = EventRequest(EventKindUserReport);
  request.m_note = "It''s odd<br>&more";
  m_worker.Run(E_WorkerMessage_EventReport, request);

  const auto posted = m_https.PostedBodies();
  ASSERT_EQ(posted.size(), 1u);
  const auto fields = FormFields(posted[0]);
  StatsReport expected;
  FillStatsReport(expected, request, m_worker.device, m_worker.padrix, m_worker.environment,
                  {fields.at("vlt5"), fields.at("vlt6")});
  EXPECT_EQ(posted[0], expected.PostBody());
  EXPECT_EQ(fields.at("vlt8"), "jan%40example.test");
  EXPECT_EQ(fields.at("vlt120"), "It%27%27s%20odd%3Cbr%3E%26more");
  EXPECT_EQ(fields.at("vlt119"), "1");
  EXPECT_EQ(fields.at("vlt7"), "1");
  EXPECT_EQ(m_queue.Size(), 0u);
  EXPECT_TRUE(m_worker.sink.Notifications().empty());
}

TEST_F(StatsReportsE2eTest, FailedEventReportIsQueuedAndSavedThenSentByTheNextTick) {
  m_queue.SetUploadSettings(ServerError());
  ::testing::internal::CaptureStdout();
  m_worker.Run(E_WorkerMessage_EventReport, EventRequest(""));
  const std::string trace = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(trace.find("\nevent report send status: ERR, report saved\n"), std::string::npos) << trace;
  ASSERT_EQ(m_queue.Size(), 1u);
  const std::string file = ReadTestFile(m_folder / "_vlt");
  EXPECT_EQ(file, m_queue.Entries().front() + "\r\n");
  const std::string failedBody = m_https.PostedBodies().at(0);

  m_queue.SetUploadSettings(Good());
  m_worker.Run(E_WorkerMessage_SendSavedReports);
  EXPECT_EQ(m_https.PostedBodies().back(), failedBody) << "the same report, retried";
  EXPECT_EQ(m_queue.Size(), 0u);
  EXPECT_EQ(ReadTestFile(m_folder / "_vlt"), "");
  EXPECT_TRUE(m_worker.sink.Notifications().empty());
}

TEST_F(StatsReportsE2eTest, ScheduledSendingStopsAfterSixFailuresUntilAnEventReportSucceeds) {
  m_queue.Enqueue(Saved("queued 1"));
  m_queue.Enqueue(Saved("queued 2"));
  ASSERT_TRUE(m_queue.Save());
  m_queue.SetUploadSettings(ServerError());

  for (std::size_t failures = 1; failures <= 6; ++failures) {
    m_worker.Run(E_WorkerMessage_SendSavedReports);
    EXPECT_EQ(m_https.PostedBodies().size(), failures) << "the fifth failure does not stop the ticks";
    EXPECT_EQ(m_https.PostedBodies().back(), Saved("queued 1").PostBody()) << "the oldest stays first";
  }
  ::testing::internal::CaptureStdout();
  m_worker.Run(E_WorkerMessage_SendSavedReports);
  const std::string trace = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace, "\n\nscheduled send report: disabled after 5 tries");
  EXPECT_EQ(m_https.PostedBodies().size(), 6u);
  EXPECT_EQ(m_queue.Size(), 2u);

  // An event report is tried whatever the count; its success re-enables the ticks.
  m_queue.SetUploadSettings(Good());
  m_worker.Run(E_WorkerMessage_EventReport, EventRequest(EventKindFirstRun));
  EXPECT_EQ(m_https.PostedBodies().size(), 7u);
  for (const char* name : {"queued 1", "queued 2"}) {
    m_worker.Run(E_WorkerMessage_SendSavedReports);
    EXPECT_EQ(m_https.PostedBodies().back(), Saved(name).PostBody()) << name;
  }
  EXPECT_EQ(m_queue.Size(), 0u);
  m_worker.Run(E_WorkerMessage_SendSavedReports);
  EXPECT_EQ(m_https.PostedBodies().size(), 9u) << "nothing left to send";
  EXPECT_TRUE(m_worker.sink.Notifications().empty());
}

}  // namespace
}  // namespace voltrane
