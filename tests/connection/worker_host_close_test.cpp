// Closing the worker side while a transfer hangs: the worker mails a
// diagnostic report to a server that takes the message but never confirms
// it, and RequestExit ends the mail and lets the worker finish long before
// the mail's own two-minute limit, without the mail counting as sent.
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

TEST(WorkerHostClose, ClosingEndsAStalledReportMailAndTheWorkerFinishes) {
  ResumeTransfers();
  SmtpTestServer::Options options;
  options.stallAfterData = true;
  SmtpTestServer server(options);
  ASSERT_TRUE(server.Started());

  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  ASSERT_TRUE(testing::WriteTestFile(
      ini, "SmtpServer=" + server.Url() + "\nSmtpUser=" + options.user + "\nSmtpPassword=" + options.password +
               "\nMailSender=reports@mail.test\nSupportAddress=support@mail.test\nCaBundle=" +
               testing::TestCertificates::Get().TrustedCa() + "\n"));
  ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
  InstallationSettings installation;
  ASSERT_TRUE(installation.Load({ini}));

  FakeEnvironment environment;
  environment.SetCacheFolder(folder / "cache");
  testing::RecordingSink sink;
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("", scenario, error)) << error;
  auto bus = std::make_unique<EmulatorSerialBus>(std::make_shared<DeviceEmulator>(scenario, SteadyClock()));
  WorkerHost host(WorkerHostServices{SteadyClock(), environment, installation, sink, std::move(bus)});

  std::atomic<bool> ended{false};
  ASSERT_TRUE(host.Start([&ended] { ended = true; }));
  ReportRequest request;
  request.m_send = true;
  request.m_name = "Jan Kowalski";
  request.m_email = "jan@example.test";
  host.Post(MakeWorkerMessage(E_WorkerMessage_DiagnosticReport, request));
  ASSERT_TRUE(WaitFor([&] { return !server.Mails().empty(); }, std::chrono::seconds(20)))
      << "the mail never reached the server";
  EXPECT_FALSE(ended);

  const auto close = steady_clock::now();
  host.RequestExit();
  EXPECT_TRUE(WaitFor([&] { return ended.load(); }, std::chrono::seconds(5)))
      << "the worker still waits for the mail";
  EXPECT_LT(steady_clock::now() - close, std::chrono::seconds(5));
  host.Join();
  EXPECT_TRUE(TransfersStopped());
  ResumeTransfers();

  bool reportedSent = false;
  for (const std::string& line : sink.Described()) {
    if (line == "status:Report has been sent successfully.") reportedSent = true;
  }
  EXPECT_FALSE(reportedSent) << "a stopped mail is no sent mail";
}

}  // namespace
}  // namespace voltrane
