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

    // The header block, each line ended by CR LF ("" when there is no
    // blank line).
    std::string Headers() const;
    // The body as a reader gets it: decoded when the headers say
    // "Content-Transfer-Encoding: quoted-printable"; false (with a test
    // failure) when there is no body or its encoding is broken.
    bool Body(std::string& body) const;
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

// Undoes quoted-printable (RFC 2045): soft line breaks ("=" CR LF) go,
// "=XX" becomes its byte, the rest stays. False on an "=" followed by
// neither, or on an encoded line longer than 76 characters.
bool DecodeQuotedPrintable(const std::string& text, std::string& decoded);

}  // namespace voltrane::testing
