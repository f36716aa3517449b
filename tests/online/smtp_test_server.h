// The loopback SMTP server of the report-mail tests
// (tests/support/smtp_server.py, run by the system's python3 with
// python3-aiosmtpd), with the certificates of TestCertificates. Use from
// the test's main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/online/https_test_server.h"
#include "tests/support/spawned_process.h"

namespace voltrane::testing {

class SmtpTestServer {
 public:
  struct Options {
    bool starttls = true;               // false: a server that offers no STARTTLS
    std::string certificate = "server";  // a certificate name of TestCertificates
    std::string user = "reports@mail.test";
    std::string password = "pass word\"'!";
    std::vector<std::string> refuse;  // recipients answered with 550
    bool stallAfterData = false;      // store each mail, then never answer its data
    bool holdData = false;            // store each mail, answer its data after ReleaseHeldData()
  };

  // One mail as the server stored it.
  struct Mail {
    std::vector<std::string> envelope;  // "AUTH ...", "MAIL FROM:<...>", "RCPT TO:<...>"...
    std::string message;                // the data, exactly as received
  };

  explicit SmtpTestServer(const Options& options);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  bool Started() const { return m_port > 0; }
  int Port() const { return m_port; }
  // "smtp://127.0.0.1:<port>".
  std::string Url() const;
  // The mails stored so far, oldest first (with holdData: also those whose
  // answer is still held).
  std::vector<Mail> Mails() const;
  // With holdData: the held answers go out, and every later one at once.
  void ReleaseHeldData();

 private:
  TempFolder m_out;
  std::unique_ptr<test::SpawnedProcess> m_process;
  int m_port = 0;
};

}  // namespace voltrane::testing
