// The statistics upload and the queue of unsent reports against the
// loopback HTTPS server: the failure counter, retries, the stop after the
// sixth failure in a row, the restart on a success and the drop of a
// damaged saved line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/installation_settings.h"
#include "online/base64.h"
#include "online/stats_queue.h"
#include "online/stats_upload.h"
#include "platform/environment.h"
#include "tests/online/https_test_server.h"

namespace voltrane {
namespace {

using testing::HttpsTestServer;
using testing::ReadTestFile;
using testing::TempFolder;
using testing::TestCertificates;

class StatsUploadE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Started()); }

  // The endpoint `url` without time-outs, verified against the test CA.
  static StatsUploadSettings At(const std::string& url, std::chrono::milliseconds total = {}) {
    return {url, {}, total, TestCertificates::Get().TrustedCa()};
  }
  StatsUploadSettings Good() const { return At(m_server.Url() + "vlt_stats/sc_communication.php"); }
  StatsUploadSettings ServerError() const { return At(m_server.Url() + "_status/500/vlt_stats"); }

  static StatsReport Report(const std::string& name) {
    StatsReport report;
    report.SetValue(9, name);
    report.SetValue(120, "a&b=c");
    return report;
  }

  HttpsTestServer m_server;
  TempFolder m_folder;
};

TEST_F(StatsUploadE2eTest, SuccessfulEventReportIsPostedEncodedAndNotQueued) {
  StatsQueue queue(m_folder / "_vlt", Good());
  const StatsReport report = Report("Jan Kowalski");
  EXPECT_EQ(queue.SendEventReport(report), EventReportOutcome::Sent);
  EXPECT_EQ(queue.ErrorCounter(), 0u);
  EXPECT_EQ(queue.Size(), 0u);
  const auto posted = m_server.PostedBodies();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], report.PostBody());
  EXPECT_NE(posted[0].find("&vlt9=Jan%20Kowalski&"), std::string::npos);
  EXPECT_NE(posted[0].find("&vlt120=a%26b%3Dc&"), std::string::npos);
}

TEST_F(StatsUploadE2eTest, DefaultEndpointComesFromTheInstallationSettings) {
  InstallationSettings installation;
  ASSERT_TRUE(testing::PointInstallationAt(installation, m_server));
  FakeEnvironment fake;
  fake.SetCacheFolder(m_folder / "cache");
  StatsQueue queue(StatsQueue::DefaultFilePath(fake), StatsUploadSettings::FromInstallation(installation));
  EXPECT_EQ(queue.FilePath(), m_folder / "cache/_vlt");
  EXPECT_TRUE(queue.UploadReport(StatsReport().PostBody()));
  ASSERT_EQ(m_server.PostedBodies().size(), 1u);
}

// A StatsServerUrl that installation.ini gave as no https address: every
// upload fails at once with the refusal, and no name is looked up (the
// tests' guard would stop the test), neither the given one nor the
// built-in placeholder's. The report is kept for when it is mended.
TEST_F(StatsUploadE2eTest, RefusedServerAddressFailsEveryUploadWithTheRefusal) {
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(ini, "StatsServerUrl=http://stats.example.test\n"));
  InstallationSettings installation;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(installation.Load({ini}));
  const std::string refusal = "StatsServerUrl in " + ini + " was refused: it must be an https:// address";
  const StatsUploadResult direct = StatsUpload::Send(StatsUploadSettings::FromInstallation(installation), "a=1");
  EXPECT_FALSE(direct.ok);
  EXPECT_EQ(direct.error, refusal);

  StatsQueue queue(m_folder / "_vlt", StatsUploadSettings::FromInstallation(installation));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(queue.SendEventReport(Report("kept")), EventReportOutcome::Saved);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(refusal), std::string::npos);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(queue.Size(), 1u);
}

TEST_F(StatsUploadE2eTest, ServerErrorKeepsTheReportAndCountsAsFailure) {
  StatsQueue queue(m_folder / "_vlt", ServerError());
  EXPECT_EQ(queue.SendEventReport(Report("first")), EventReportOutcome::Saved);
  EXPECT_EQ(queue.ErrorCounter(), 1u);
  ASSERT_EQ(queue.Size(), 1u);
  EXPECT_EQ(m_server.PostedBodies().size(), 1u);  // it did reach the server

  // The saved report is in the file, ready for the next run.
  StatsQueue nextRun(m_folder / "_vlt", Good());
  ASSERT_TRUE(nextRun.Load());
  std::string saved;
  ASSERT_TRUE(nextRun.Front(saved));
  EXPECT_EQ(saved, Report("first").SavedLine());

  // A scheduled retry that meets the server error again keeps it first.
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Failed);
  EXPECT_EQ(queue.Size(), 1u);
  EXPECT_EQ(queue.ErrorCounter(), 2u);

  // Once the server takes it, it leaves the queue and the file.
  queue.SetUploadSettings(Good());
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Sent);
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(queue.ErrorCounter(), 0u);
  EXPECT_EQ(ReadTestFile(m_folder / "_vlt"), "");
  EXPECT_EQ(m_server.PostedBodies().back(), Report("first").PostBody());
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::NothingToSend);
}

TEST_F(StatsUploadE2eTest, ScheduledSendingStopsAfterTheSixthFailureUntilASuccess) {
  StatsQueue queue(m_folder / "_vlt", ServerError());
  queue.Enqueue(Report("queued 1"));
  queue.Enqueue(Report("queued 2"));
  ASSERT_TRUE(queue.Save());

  for (std::uint32_t failures = 1; failures <= 6; ++failures) {
    // At five failures the sixth attempt is still made.
    EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Failed) << failures;
    EXPECT_EQ(queue.ErrorCounter(), failures);
  }
  const std::size_t posts = m_server.PostedBodies().size();
  EXPECT_EQ(posts, 6u);
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Disabled);
  EXPECT_EQ(m_server.PostedBodies().size(), posts);  // nothing was tried
  EXPECT_EQ(queue.Size(), 2u);

  // The upload itself has no limit: a new event report is still tried,
  // and its failure is queued behind the others.
  EXPECT_EQ(queue.SendEventReport(Report("event 1")), EventReportOutcome::Saved);
  EXPECT_EQ(queue.ErrorCounter(), 7u);
  EXPECT_EQ(queue.Size(), 3u);

  // A successful event report sets the counter back and the scheduled
  // sending resumes with the oldest report.
  queue.SetUploadSettings(Good());
  EXPECT_EQ(queue.SendEventReport(Report("event 2")), EventReportOutcome::Sent);
  EXPECT_EQ(queue.ErrorCounter(), 0u);
  for (const char* name : {"queued 1", "queued 2", "event 1"}) {
    EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Sent) << name;
    EXPECT_EQ(m_server.PostedBodies().back(), Report(name).PostBody()) << name;
  }
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::NothingToSend);
}

TEST_F(StatsUploadE2eTest, TransferFailuresCountAndReportsAreKept) {
  HttpsTestServer::Options untrustedOptions;
  untrustedOptions.certificate = "untrusted";
  HttpsTestServer untrusted(untrustedOptions);
  ASSERT_TRUE(untrusted.Started());

  const StatsUploadSettings failing[] = {
      At(untrusted.Url() + "vlt_stats/sc_communication.php"),                // certificate not trusted
      At(m_server.Url() + "_stall/vlt_stats", std::chrono::milliseconds(500)),  // no answer within the total time
      At("http://127.0.0.1:" + std::to_string(m_server.Port()) + "/vlt_stats"),  // not https
  };
  StatsQueue queue(m_folder / "_vlt", Good());
  std::uint32_t expected = 0;
  for (const StatsUploadSettings& settings : failing) {
    queue.SetUploadSettings(settings);
    EXPECT_EQ(queue.SendEventReport(Report(settings.url)), EventReportOutcome::Saved) << settings.url;
    EXPECT_EQ(queue.ErrorCounter(), ++expected);
  }
  EXPECT_EQ(queue.Size(), 3u);
  EXPECT_TRUE(untrusted.PostedBodies().empty());
}

TEST_F(StatsUploadE2eTest, TraceLinesTellWhatHappened) {
  StatsQueue queue(m_folder / "_vlt", ServerError());
  ::testing::internal::CaptureStdout();
  queue.SendEventReport(Report("x"));
  const std::string failed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(failed,
            "\nevent report send: in progress...\n\n\nm_errCounter 1\n"
            "\nevent report send status: ERR, report saved\n");

  for (int i = 0; i < 5; ++i) queue.SendNextSaved();
  ::testing::internal::CaptureStdout();
  queue.SendNextSaved();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n\nscheduled send report: disabled after 5 tries");

  queue.SetUploadSettings(Good());
  ::testing::internal::CaptureStdout();
  queue.SendEventReport(Report("y"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nevent report send: in progress...\n\n\nevent report send status: OK\n");
  ::testing::internal::CaptureStdout();
  queue.SendNextSaved();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nscheduled send report: processing...\n" + Report("x").SavedLine() +
                "\nevent report send: in progress...\n\n\nsend status: OK");
  ::testing::internal::CaptureStdout();
  queue.SendNextSaved();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nscheduled send report: processing...\nsend status: nothing to send\n");
}

TEST_F(StatsUploadE2eTest, DamagedSavedLineIsDroppedUnsentAndTheNextOneIsStillSent) {
  const std::string path = m_folder / "_vlt";
  const std::string good = Base64EncodeString(Report("good").SavedLine());
  const std::string cut = Base64EncodeString(Report("cut").SavedLine().substr(0, 40));
  ASSERT_TRUE(testing::WriteTestFile(path, cut + "\r\n" + good + "\r\n"));
  StatsQueue queue(path, Good());
  ASSERT_TRUE(queue.Load());

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Dropped);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nscheduled send report: processing...\n" +
                                                          Report("cut").SavedLine().substr(0, 40) +
                                                          "\ninvalid report data");
  EXPECT_TRUE(m_server.PostedBodies().empty());
  EXPECT_EQ(queue.ErrorCounter(), 0u);
  EXPECT_EQ(ReadTestFile(path), good + "\r\n");

  EXPECT_EQ(queue.SendNextSaved(), ScheduledSendOutcome::Sent);
  ASSERT_EQ(m_server.PostedBodies().size(), 1u);
  EXPECT_EQ(m_server.PostedBodies()[0], Report("good").PostBody());
  EXPECT_EQ(ReadTestFile(path), "");
}

TEST_F(StatsUploadE2eTest, FailedSaveIsReportedAndTheReportStaysInMemory) {
  testing::WriteTestFile(m_folder / "blocker", "not a folder");
  StatsQueue queue(m_folder / "blocker/_vlt", ServerError());
  EXPECT_EQ(queue.SendEventReport(Report("x")), EventReportOutcome::NotSaved);
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace voltrane
