// Closing the worker side while the worker mails a diagnostic report: the
// mail the user sent may go on for its close time-out, and only then does
// the worker end. A server that answers within it gets the mail sent; one
// that takes the message but never confirms it holds the worker no longer
// than the close time-out, and the report is told as not sent, on standard
// error and in the trace.
#include "connection/worker_host.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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
// the given mail limits; its end is recorded.
class MailingHost {
 public:
  MailingHost(const SmtpTestServer& server, const SmtpTestServer::Options& options, MailTransportLimits limits) {
    const std::string ini = m_folder / "installation.ini";
    EXPECT_TRUE(testing::WriteTestFile(
        ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" + options.password +
                 "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
                 testing::TestCertificates::Get().TrustedCa() + "\n"));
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

}  // namespace
}  // namespace voltrane
