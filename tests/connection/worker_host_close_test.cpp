// Closing the worker side while the worker mails a diagnostic report: the
// mail the user sent is let finish, within its own time limits, and only
// then does the worker end. A server that answers after the close gets the
// mail sent; one that takes the message but never confirms it holds the
// worker no longer than the mail's own limit, and the mail does not count
// as sent.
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

TEST_F(WorkerHostClose, AMailThatItsServerNeverConfirmsHoldsTheCloseOnlyForItsOwnTimeLimit) {
  SmtpTestServer::Options options;
  options.stallAfterData = true;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());
  MailTransportLimits limits;
  limits.connectTimeout = std::chrono::seconds(20);
  limits.totalTimeout = std::chrono::seconds(4);
  MailingHost side(server, options, limits);
  side.PostReportMail();
  ASSERT_TRUE(WaitFor([&] { return !server.Mails().empty(); }, std::chrono::seconds(20)))
      << "the mail never reached the server";

  side.Host().RequestExit();
  // Its own limit is a few seconds; without one the stalled server (and the
  // closing of its connection) would hold the worker for minutes.
  EXPECT_TRUE(WaitFor([&] { return side.Ended(); }, std::chrono::seconds(60))) << "the worker still waits for the mail";
  side.Host().Join();
  EXPECT_FALSE(side.Reported("Report has been sent successfully.")) << "an unconfirmed mail is no sent mail";
}

}  // namespace
}  // namespace voltrane
