// The process-wide transfer stop against the loopback servers: every kind
// of transfer the program makes (the update list, a download into memory,
// the installer into a file, the statistics upload, the report mail) ends
// soon after StopTransfers() while its server keeps it waiting, with a
// failure; once stopped, none reaches its server; ResumeTransfers() lets
// them run again. Every test leaves the transfers resumed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "online/curl_handle.h"
#include "online/file_digest.h"
#include "online/file_installer_save.h"
#include "online/http_transfer.h"
#include "online/report_mail.h"
#include "online/stats_queue.h"
#include "online/update_list.h"
#include "online/update_locations.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"

namespace voltrane {
namespace {

using std::chrono::steady_clock;
using testing::HttpsTestServer;
using testing::SmtpTestServer;
using testing::TempFolder;
using testing::TestCertificates;

constexpr int kAbortedByCallback = 42;  // CURLE_ABORTED_BY_CALLBACK

// Far below every limit the transfers here carry (a minute or more, or
// none), far above the stop's own delay (libcurl's progress report comes
// about once a second while a peer is silent).
constexpr auto kPromptly = std::chrono::seconds(3);

// Long enough that only the stop can end a transfer within kPromptly.
TransferLimits Patient() {
  TransferLimits limits;
  limits.connectTimeout = std::chrono::seconds(60);
  limits.totalTimeout = std::chrono::seconds(60);
  limits.caBundle = TestCertificates::Get().TrustedCa();
  return limits;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Waits up to 15 s for `condition`, polling.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(15);
  while (!condition()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class InstallerProgressFlag : public InstallerProgressSink {
 public:
  void OnInstallerProgress(int) override { m_reported = true; }
  std::atomic<bool> m_reported{false};
};

class TransferStop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_cache = new TempFolder();
    setenv("XDG_CACHE_HOME", s_cache->Path().c_str(), 1);
    HttpsTestServer::Options slow;
    slow.dripDelayMs = 200;
    s_https = new HttpsTestServer(slow);
    SmtpTestServer::Options stalling;
    stalling.stallAfterData = true;
    s_smtpOptions = new SmtpTestServer::Options(stalling);
  }
  static void TearDownTestSuite() {
    delete s_smtpOptions;
    delete s_https;
    delete s_cache;
    unsetenv("XDG_CACHE_HOME");
  }
  void SetUp() override {
    ResumeTransfers();
    ASSERT_TRUE(s_https->Started()) << s_https->StartError();
    m_requestsBefore = s_https->Requests().size();
    m_postsBefore = s_https->PostedBodies().size();
    // A large body drips for minutes: one byte every 200 ms.
    ASSERT_TRUE(s_https->Serve("VLT2/app_VLT/slow.run", std::string(4096, 'S')));
  }
  void TearDown() override { ResumeTransfers(); }

  static std::string Url(const std::string& path) { return s_https->Url() + path; }
  // Whether the server has received `request` ("GET /path") since the test began.
  bool Requested(const std::string& request) const {
    const std::vector<std::string> requests = s_https->Requests();
    return std::find(requests.begin() + static_cast<std::ptrdiff_t>(m_requestsBefore), requests.end(), request) !=
           requests.end();
  }

  // Runs `transfer` on a thread of its own, waits until `inProgress` says
  // the server holds it, stops the transfers and waits for it to end; the
  // time from the stop to its end.
  static steady_clock::duration EndAfterStop(const std::function<void()>& transfer,
                                             const std::function<bool()>& inProgress) {
    std::atomic<bool> ended{false};
    std::thread thread([&] {
      transfer();
      ended = true;
    });
    const bool started = WaitFor([&] { return ended || inProgress(); });
    EXPECT_TRUE(started) << "the transfer never reached its server";
    EXPECT_FALSE(ended) << "the transfer ended before the stop";
    const auto stop = steady_clock::now();
    StopTransfers();
    thread.join();
    return steady_clock::now() - stop;
  }

  // The mail for `server`: the compiled-in sender and support mailboxes,
  // the default limits (two minutes in all).
  static int SendMail(const SmtpTestServer& server, const SmtpTestServer::Options& options, std::string& error) {
    const ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "user@example.test",
                                                "Jan Kowalski", "Report", "Statistic data:\r\n");
    return mail.Send(server.Url(), options.user, options.password, TestCertificates::Get().TrustedCa(), true,
                     error);
  }

  static TempFolder* s_cache;
  static HttpsTestServer* s_https;
  static SmtpTestServer::Options* s_smtpOptions;
  TempFolder m_folder;
  std::size_t m_requestsBefore = 0;
  std::size_t m_postsBefore = 0;
};

TempFolder* TransferStop::s_cache = nullptr;
HttpsTestServer* TransferStop::s_https = nullptr;
SmtpTestServer::Options* TransferStop::s_smtpOptions = nullptr;

TEST_F(TransferStop, ADownloadWaitingForItsAnswerEndsAsStopped) {
  TransferResult result;
  std::vector<UpdateEntry> list(1);
  bool listed = true;
  const auto took = EndAfterStop(
      [&] {
        // The handle's own progress report reaches a transfer without a
        // progress function of its caller.
        listed = DownloadUpdateList(list, Url("_stall/VLT2/src_240.txt"), Patient());
        result = HttpTransfer::Get(Url("_stall/firmware.bin"), Patient(),
                                   [](const std::uint8_t*, std::size_t) { return true; });
      },
      [this] { return Requested("GET /_stall/VLT2/src_240.txt"); });
  EXPECT_LT(took, kPromptly);
  EXPECT_FALSE(listed);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.aborted) << "a stop is the ordinary abort";
}

TEST_F(TransferStop, ADownloadWithItsOwnProgressEndsAndKeepsNoPartOfTheBody) {
  TransferResult result;
  std::atomic<bool> receiving{false};
  std::string body;
  const auto took = EndAfterStop(
      [&] {
        result = HttpTransfer::Get(
            Url("_drip/VLT2/app_VLT/slow.run"), Patient(),
            [&body](const std::uint8_t* data, std::size_t size) {
              body.append(reinterpret_cast<const char*>(data), size);
              return true;
            },
            [&receiving](std::int64_t received, std::int64_t) {
              if (received > 0) receiving = true;
              return true;  // the caller never asks to stop: only the switch does
            });
      },
      [&] { return receiving.load(); });
  EXPECT_LT(took, kPromptly);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.aborted);
  EXPECT_LT(body.size(), 4096u);
}

TEST_F(TransferStop, AnInstallerDownloadEndsAbortedWithoutAFile) {
  InstallerProgressFlag progress;
  FileInstallerSave saver(&progress, Url("_drip/VLT2/"), Patient());
  FileInstallerSave::Result result;
  const auto took = EndAfterStop([&] { result = saver.DownloadInstaller("slow.run", Md5Hex(nullptr, 0)); },
                                 [&] { return progress.m_reported.load(); });
  EXPECT_LT(took, kPromptly);
  EXPECT_EQ(result.outcome, InstallerOutcome::Aborted) << result.error;
  EXPECT_FALSE(Exists(InstallerPath("slow.run")));
  EXPECT_FALSE(Exists(InstallerPath("slow.run") + ".part"));
}

// A stopped upload is no try the server could answer: the report stays
// queued (and saved, for the next run) and the failure count is unchanged.
TEST_F(TransferStop, AStoppedStatisticsUploadKeepsItsReportAndCountsNoFailure) {
  StatsUploadSettings settings{Url("_stall/vlt_stats"), std::chrono::seconds(60), std::chrono::seconds(60),
                               TestCertificates::Get().TrustedCa()};
  StatsQueue queue(m_folder / "_vlt", settings);
  StatsReport report;
  report.SetValue(9, "Jan Kowalski");
  EventReportOutcome outcome = EventReportOutcome::Sent;
  const auto took = EndAfterStop([&] { outcome = queue.SendEventReport(report); },
                                 [this] { return s_https->PostedBodies().size() > m_postsBefore; });
  EXPECT_LT(took, kPromptly);
  EXPECT_EQ(outcome, EventReportOutcome::Saved);
  EXPECT_EQ(queue.ErrorCounter(), 0u);
  ASSERT_EQ(queue.Size(), 1u);
  StatsQueue nextRun(m_folder / "_vlt", settings);
  ASSERT_TRUE(nextRun.Load());
  EXPECT_EQ(nextRun.Size(), 1u);

  // The scheduled retry while stopped leaves it first, uncounted.
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Stopped);
  EXPECT_EQ(queue.Size(), 1u);
  EXPECT_EQ(queue.ErrorCounter(), 0u);
}

// The mail's server has taken the message but never confirms it: without
// the stop the transfer would wait for its two-minute limit.
TEST_F(TransferStop, AMailWaitingForTheServerEndsAsFailedNotSent) {
  SmtpTestServer server(*s_smtpOptions);
  ASSERT_TRUE(server.Started());
  int code = 0;
  std::string error;
  const auto took = EndAfterStop([&] { code = SendMail(server, *s_smtpOptions, error); },
                                 [&] { return !server.Mails().empty(); });
  EXPECT_LT(took, kPromptly);
  EXPECT_EQ(code, kAbortedByCallback) << error;
  EXPECT_FALSE(error.empty());
}

// The report a user sent may go on while the program closes: the stop,
// there before the mail starts and during all of it, neither keeps it from
// starting nor ends it within its close time-out. Once that has passed
// since the stop, a mail no longer starts.
TEST_F(TransferStop, AMailThatFinishesAfterTheStopIsSentWhileStoppedWithinItsCloseTimeOut) {
  SmtpTestServer::Options options;
  SmtpTestServer smtp(options);
  ASSERT_TRUE(smtp.Started());
  StopTransfers();
  const auto stop = steady_clock::now();
  ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "user@example.test",
                                        "Jan Kowalski", "Report", "Statistic data:\r\n");
  MailTransportLimits limits;
  limits.finishAfterStop = true;
  limits.closeTimeout = std::chrono::seconds(60);
  mail.SetLimits(limits);
  std::string error;
  EXPECT_EQ(mail.Send(smtp.Url(), options.user, options.password, TestCertificates::Get().TrustedCa(), true, error),
            0)
      << error;
  EXPECT_EQ(smtp.Mails().size(), 1u);
  EXPECT_TRUE(TransfersStopped()) << "the stop holds for the others";

  limits.closeTimeout = std::chrono::milliseconds(50);
  mail.SetLimits(limits);
  ASSERT_TRUE(WaitFor([&] { return steady_clock::now() - stop > limits.closeTimeout; }));
  EXPECT_EQ(mail.Send(smtp.Url(), options.user, options.password, TestCertificates::Get().TrustedCa(), true, error),
            kAbortedByCallback)
      << error;
  EXPECT_EQ(smtp.Mails().size(), 1u) << "a mail started after its close time-out";
}

// The mail's server has taken the message but never confirms it: the mail
// goes on after the stop for its close time-out, not for its whole limit,
// and then ends as not sent.
TEST_F(TransferStop, AMailThatFinishesAfterTheStopEndsOnceItsCloseTimeOutHasPassed) {
  SmtpTestServer server(*s_smtpOptions);
  ASSERT_TRUE(server.Started());
  ReportMail mail = ReportMail::Compose("reports@mail.test", "support@mail.test", "user@example.test",
                                        "Jan Kowalski", "Report", "Statistic data:\r\n");
  MailTransportLimits limits;
  limits.finishAfterStop = true;
  // Longer than the stop's own delay (about two progress reports: one
  // that ends the wait, one that ends the closing of the connection), so
  // that a mail stopped at once is told from one that went on.
  limits.closeTimeout = std::chrono::seconds(5);
  limits.totalTimeout = std::chrono::seconds(30);  // far above, yet a test that waited for it ends soon
  mail.SetLimits(limits);
  int code = 0;
  std::string error;
  const auto took = EndAfterStop(
      [&] {
        code = mail.Send(server.Url(), s_smtpOptions->user, s_smtpOptions->password,
                         TestCertificates::Get().TrustedCa(), true, error);
      },
      [&] { return !server.Mails().empty(); });
  EXPECT_GE(took, limits.closeTimeout) << "the stop ended the mail before its close time-out";
  EXPECT_LT(took, limits.closeTimeout + std::chrono::seconds(10)) << "the mail waited for its total time-out";
  EXPECT_EQ(code, kAbortedByCallback) << error;
  EXPECT_EQ(code, MailStoppedResult);
}

TEST_F(TransferStop, NothingStartsOnceStoppedUntilResumed) {
  SmtpTestServer::Options options;
  SmtpTestServer smtp(options);
  ASSERT_TRUE(smtp.Started());
  ASSERT_TRUE(s_https->Serve("VLT2/src_240.txt", "KRV:IGNORE:1.1:STABLE:krv:x\n"));
  StopTransfers();
  EXPECT_TRUE(TransfersStopped());

  const auto start = steady_clock::now();
  std::vector<UpdateEntry> list;
  EXPECT_FALSE(DownloadUpdateList(list, UpdateListUrl(Url("VLT2/")), Patient()));
  const TransferResult post = HttpTransfer::Post(Url("_stall/vlt_stats"), "vlt0=1", Patient());
  EXPECT_FALSE(post.ok);
  EXPECT_TRUE(post.stopped);
  InstallerProgressFlag progress;
  FileInstallerSave saver(&progress, Url("VLT2/"), Patient());
  EXPECT_EQ(saver.DownloadInstaller("slow.run", Md5Hex(nullptr, 0)).outcome, InstallerOutcome::Aborted);
  std::string error;
  EXPECT_EQ(SendMail(smtp, options, error), kAbortedByCallback) << error;
  EXPECT_LT(steady_clock::now() - start, kPromptly);

  EXPECT_EQ(s_https->Requests().size(), m_requestsBefore) << "no request may reach the server once stopped";
  EXPECT_TRUE(smtp.Mails().empty());
  EXPECT_FALSE(progress.m_reported);

  ResumeTransfers();
  EXPECT_FALSE(TransfersStopped());
  EXPECT_TRUE(DownloadUpdateList(list, UpdateListUrl(Url("VLT2/")), Patient()));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(SendMail(smtp, options, error), 0) << error;
}

}  // namespace
}  // namespace voltrane
