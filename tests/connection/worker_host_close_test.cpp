// Closing the worker side while the worker mails a diagnostic report: the
// mail the user sent may go on for its close time-out, and only then does
// the worker end. A server that answers within it gets the mail sent; one
// that takes the message but never confirms it holds the worker no longer
// than the close time-out, and the report is told as not sent, on standard
// error and in the trace. A report the user sent while the worker was
// busy with an update check against a server that never answers is still
// handled at the close, after the stop has ended the check: it is sent when
// its mail server answers within the close time-out, and told as not sent
// when that server stalls too or no time is left.
#include "connection/worker_host.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "core/installation_settings.h"
#include "emulator/device_emulator.h"
#include "emulator/emulator_serial_bus.h"
#include "emulator/scenario.h"
#include "online/curl_handle.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "tests/online/https_test_server.h"
#include "tests/online/smtp_test_server.h"
#include "tests/worker/recording_sink.h"
#include "worker/report_request.h"
#include "worker/worker_message.h"

namespace voltrane {
namespace {

using std::chrono::steady_clock;
using testing::SmtpTestServer;
using testing::TempFolder;

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = steady_clock::now() + limit;
  while (!condition()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A worker side on the emulator whose report mails go to `server`, with
// the given mail limits, and whose update checks go to `updateBaseUrl`
// (none when empty); its end is recorded.
class MailingHost {
 public:
  MailingHost(const SmtpTestServer& server, const SmtpTestServer::Options& options, MailTransportLimits limits,
              const std::string& updateBaseUrl = "") {
    const std::string ini = m_folder / "installation.ini";
    EXPECT_TRUE(testing::WriteTestFile(
        ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" + options.password +
                 "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
                 testing::TestCertificates::Get().TrustedCa() + "\n" +
                 (updateBaseUrl.empty() ? std::string() : "UpdateBaseUrl=" + updateBaseUrl + "\n")));
    EXPECT_EQ(::chmod(ini.c_str(), 0600), 0);
    EXPECT_TRUE(m_installation.Load({ini}));
    m_environment.SetCacheFolder(m_folder / "cache");
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario("", scenario, error)) << error;
    auto bus = std::make_unique<EmulatorSerialBus>(std::make_shared<DeviceEmulator>(scenario, SteadyClock()));
    WorkerHostServices services{SteadyClock(), m_environment, m_installation, m_sink, std::move(bus)};
    services.mailLimits = limits;
    m_host = std::make_unique<WorkerHost>(std::move(services));
    EXPECT_TRUE(m_host->Start([this] { m_ended = true; }));
  }

  void PostReportMail() {
    ReportRequest request;
    request.m_send = true;
    request.m_name = "Jan Kowalski";
    request.m_email = "jan@example.test";
    m_host->Post(MakeWorkerMessage(E_WorkerMessage_DiagnosticReport, request));
  }

  bool Reported(const std::string& status) const {
    for (const std::string& line : m_sink.Described()) {
      if (line == "status:" + status) return true;
    }
    return false;
  }

  WorkerHost& Host() { return *m_host; }
  bool Ended() const { return m_ended; }

 private:
  TempFolder m_folder;
  InstallationSettings m_installation;
  FakeEnvironment m_environment;
  testing::RecordingSink m_sink;
  std::atomic<bool> m_ended{false};
  std::unique_ptr<WorkerHost> m_host;
};

class WorkerHostClose : public ::testing::Test {
 protected:
  void SetUp() override { ResumeTransfers(); }
  void TearDown() override { ResumeTransfers(); }
};

TEST_F(WorkerHostClose, AReportMailUnderWayAtTheCloseIsSentWhenTheServerAnswersAfterIt) {
  SmtpTestServer::Options options;
  options.holdData = true;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  MailingHost side(server, options, MailTransportLimits{});
  side.PostReportMail();
  ASSERT_TRUE(WaitFor([&] { return !server.Mails().empty(); }, std::chrono::seconds(20)))
      << "the mail never reached the server";

  side.Host().RequestExit();
  EXPECT_TRUE(TransfersStopped());
  // The server holds its answer: the worker cannot have ended.
  EXPECT_FALSE(side.Ended()) << "the close dropped the mail";
  server.ReleaseHeldData();
  EXPECT_TRUE(WaitFor([&] { return side.Ended(); }, std::chrono::seconds(60))) << "the worker never ended";
  side.Host().Join();
  EXPECT_TRUE(side.Reported("Report has been sent successfully."));
}

TEST_F(WorkerHostClose, AMailThatItsServerNeverConfirmsHoldsTheCloseOnlyForItsCloseTimeOut) {
  SmtpTestServer::Options options;
  options.stallAfterData = true;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  // A total far above the close time-out, yet short enough that a close
  // which waited for it fails the test soon; a close time-out longer than
  // the stop's own delay (a few seconds), so that a mail stopped at once
  // is told from one that went on.
  MailTransportLimits limits;
  limits.totalTimeout = std::chrono::seconds(30);
  limits.closeTimeout = std::chrono::seconds(5);
  MailingHost side(server, options, limits);
  side.PostReportMail();
  ASSERT_TRUE(WaitFor([&] { return !server.Mails().empty(); }, std::chrono::seconds(20)))
      << "the mail never reached the server";

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const auto stop = steady_clock::now();
  side.Host().RequestExit();
  // Well below the mail's total, which a close without its own time-out
  // would wait for.
  const bool ended = WaitFor([&] { return side.Ended(); }, std::chrono::seconds(20));
  const auto took = steady_clock::now() - stop;
  const std::string trace = ::testing::internal::GetCapturedStdout();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended) << "the worker still waits for the mail";
  side.Host().Join();
  EXPECT_GE(took, limits.closeTimeout) << "the mail was stopped before its close time-out";
  EXPECT_FALSE(side.Reported("Report has been sent successfully.")) << "an unconfirmed mail is no sent mail";
  const std::string told =
      "The diagnostic report was not sent: the program closed while the mail server did not answer. "
      "Please send it again from the trouble codes page after the next start.";
  EXPECT_NE(errors.find("Voltrane: " + told + "\n"), std::string::npos) << errors;
  EXPECT_NE(trace.find("\nThe report mail went on during the close: not sent ("), std::string::npos) << trace;
  EXPECT_NE(trace.find(told), std::string::npos) << trace;
}

// The report waits in the queue behind an update check that the update
// server never answers; the close stops the check, and the report is
// handled then.
struct WaitingReportCase {
  const char* name;
  bool mailServerStalls;
  std::chrono::milliseconds closeTimeout;
  bool sent;
  const char* told;  // on standard error and in the trace; "" when sent
};

void PrintTo(const WaitingReportCase& c, std::ostream* out) { *out << c.name; }

class WorkerHostCloseWithAWaitingReport : public WorkerHostClose,
                                          public ::testing::WithParamInterface<WaitingReportCase> {};

TEST_P(WorkerHostCloseWithAWaitingReport, IsSentOrToldAsNotSent) {
  const WaitingReportCase c = GetParam();
  testing::HttpsTestServer updates;
  ASSERT_TRUE(updates.Started()) << updates.StartError();
  SmtpTestServer::Options options;
  options.stallAfterData = c.mailServerStalls;
  SmtpTestServer mailServer(options);
  ASSERT_TRUE(mailServer.Started());
  MailTransportLimits limits;
  limits.totalTimeout = std::chrono::seconds(30);
  limits.closeTimeout = c.closeTimeout;
  MailingHost side(mailServer, options, limits, updates.Url() + "_stall/VLT2/");

  side.Host().Post(MakeWorkerMessage(E_WorkerMessage_Vlt_CheckUpdates));
  auto checkStalled = [&] {
    for (const std::string& request : updates.Requests()) {
      if (request.rfind("GET /_stall/", 0) == 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitFor(checkStalled, std::chrono::seconds(20))) << "the update check never reached its server";
  // The worker is held in the check: the report waits in the queue.
  side.PostReportMail();
  EXPECT_EQ(side.Host().Queue().Size(), 1u);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  side.Host().RequestExit();
  const bool ended = WaitFor([&] { return side.Ended(); }, std::chrono::seconds(25));
  const std::string trace = ::testing::internal::GetCapturedStdout();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ended) << "the worker never ended\n" << trace;
  side.Host().Join();
  EXPECT_NE(trace.find("Exit worker thread: OK"), std::string::npos) << trace;

  EXPECT_EQ(side.Reported("Report has been sent successfully."), c.sent) << trace;
  if (c.sent) {
    ASSERT_EQ(mailServer.Mails().size(), 1u) << "the waiting report never left\n" << trace;
    EXPECT_EQ(errors.find("not sent"), std::string::npos) << errors;
    EXPECT_NE(trace.find("\nThe report mail went on during the close: sent"), std::string::npos) << trace;
    return;
  }
  // A stalling server took the mail that the close let run; with no time
  // left none reached it.
  EXPECT_EQ(mailServer.Mails().size(), c.mailServerStalls ? 1u : 0u) << trace;
  const std::string told = std::string("The diagnostic report was not sent: ") + c.told +
                           ". Please send it again from the trouble codes page after the next start.";
  EXPECT_NE(errors.find("Voltrane: " + told + "\n"), std::string::npos) << errors;
  EXPECT_NE(trace.find("\nThe report mail went on during the close: not sent ("), std::string::npos) << trace;
  EXPECT_NE(trace.find(told), std::string::npos) << trace;
}

INSTANTIATE_TEST_SUITE_P(
    BehindAStalledUpdateCheck, WorkerHostCloseWithAWaitingReport,
    ::testing::Values(
        WaitingReportCase{"SentWhenTheMailServerAnswers", false, std::chrono::seconds(10), true, ""},
        // A close time-out above the stop's own delay (about a second), so
        // that what is left of it after the check still lets the mail run.
        WaitingReportCase{"NotSentWhenTheMailServerStallsToo", true, std::chrono::seconds(5), false,
                          "the program closed while the mail server did not answer"},
        // No close time-out at all: the check's stop has used it up.
        WaitingReportCase{"NotStartedWhenNoTimeIsLeft", false, std::chrono::milliseconds(0), false,
                          "the program closed before it could be sent"}),
    [](const ::testing::TestParamInfo<WaitingReportCase>& param) { return param.param.name; });

}  // namespace
}  // namespace voltrane
