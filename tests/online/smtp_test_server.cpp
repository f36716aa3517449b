#include "tests/online/smtp_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace voltrane::testing {
namespace {

const std::string kSupportDir = std::string(VOLTRANE_SOURCE_DIR) + "/tests/support";
// aiosmtpd is a Debian package: it lives in the system's interpreter.
const char kSystemPython[] = "/usr/bin/python3";

}  // namespace

SmtpTestServer::SmtpTestServer(const Options& options) {
  const TestCertificates& certs = TestCertificates::Get();
  std::vector<std::string> args = {kSystemPython, kSupportDir + "/smtp_server.py", "--out", m_out.Path(),
                                   "--user", options.user, "--password", options.password,
                                   "--lifetime", "300"};
  if (options.starttls) {
    args.insert(args.end(), {"--cert", certs.File(options.certificate + ".crt"), "--key",
                             certs.File(options.certificate + ".key")});
  } else {
    args.push_back("--no-starttls");
  }
  for (const std::string& address : options.refuse) args.insert(args.end(), {"--refuse", address});
  if (options.stallAfterData) args.push_back("--stall-after-data");
  if (options.holdData) args.push_back("--hold-data");

  m_process = std::make_unique<test::SpawnedProcess>(std::move(args));
  if (!m_process->Started()) {
    ADD_FAILURE() << m_process->StartError();
    return;
  }
  std::string line;
  const bool got = m_process->ReadLine(line, 15000);
  m_process->CloseOutput();
  m_port = got ? std::atoi(line.c_str()) : 0;
  EXPECT_GT(m_port, 0) << "the SMTP test server did not report its port";
}

// The process member stops the server (SIGTERM, then waits for it).
SmtpTestServer::~SmtpTestServer() = default;

std::string SmtpTestServer::Url() const { return "smtp://127.0.0.1:" + std::to_string(m_port); }

std::vector<SmtpTestServer::Mail> SmtpTestServer::Mails() const {
  std::vector<Mail> mails;
  for (int n = 1;; ++n) {
    std::string stem = std::to_string(n);
    stem = m_out / (std::string(4 - std::min<std::size_t>(4, stem.size()), '0') + stem);
    if (!std::filesystem::exists(stem + ".envelope")) break;
    Mail mail;
    std::istringstream lines(ReadTestFile(stem + ".envelope"));
    for (std::string line; std::getline(lines, line);) mail.envelope.push_back(line);
    mail.message = ReadTestFile(stem + ".eml");
    mails.push_back(std::move(mail));
  }
  return mails;
}

void SmtpTestServer::ReleaseHeldData() {
  std::ofstream(m_out / "release") << "release\n";
}

}  // namespace voltrane::testing
