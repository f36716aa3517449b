/*
 * Runs a Python SMTP server script as a child process and turns what it stores into values the
 * tests can check. The constructor passes the options as command-line arguments and waits for one
 * line with the port. Mails then reads numbered files from the shared folder m_out, and
 * ReleaseHeldData signals the other way by placing a file in that same folder.
 */
#include "tests/online/smtp_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

  // m_out is declared before m_process and so destroyed after it: the folder outlives the server
  // that writes to it. If the process does not start, m_port stays 0 and Started returns false.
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
    // Pads to four digits, so mail 7 is 0007; min keeps the number of zeros from wrapping for
    // longer numbers. The first number without an envelope file ends the list.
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

std::string SmtpTestServer::Mail::Headers() const {
  const std::size_t blank = message.find("\r\n\r\n");
  // Keeps the CR LF of the last header, so Body can look for a header line with a CR LF on both
  // sides even when it comes last.
  return blank == std::string::npos ? std::string() : message.substr(0, blank + 2);
}

bool SmtpTestServer::Mail::Body(std::string& body) const {
  const std::size_t blank = message.find("\r\n\r\n");
  if (blank == std::string::npos) {
    ADD_FAILURE() << "no blank line after the headers";
    return false;
  }
  // Holds the raw text until decoding succeeds, so after a broken encoding the caller still has
  // the undecoded body.
  body = message.substr(blank + 4);
  if (Headers().find("\r\nContent-Transfer-Encoding: quoted-printable\r\n") == std::string::npos) return true;
  std::string decoded;
  if (!DecodeQuotedPrintable(body, decoded)) {
    ADD_FAILURE() << "broken quoted-printable body";
    return false;
  }
  body = decoded;
  return true;
}

bool DecodeQuotedPrintable(const std::string& text, std::string& decoded) {
  decoded.clear();
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      if (i - lineStart > 76) return false;
      decoded += "\r\n";
      // Moves i onto the LF and puts the next line behind it: in ab CR LF cd the CR is at 2, i
      // becomes 3 and lineStart 4.
      lineStart = ++i + 1;
    } else if (text[i] != '=') {
      decoded += text[i];
    } else if (text.compare(i + 1, 2, "\r\n") == 0) {
      // The = of a soft break counts towards the 76 characters, hence the + 1.
      if (i + 1 - lineStart > 76) return false;
      i += 2;
      lineStart = i + 1;
    } else if (i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      return false;
    }
  }
  return text.size() - lineStart <= 76;
}

void SmtpTestServer::ReleaseHeldData() {
  std::ofstream(m_out / "release") << "release\n";
}

}  // namespace voltrane::testing
