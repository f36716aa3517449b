#include "tests/online/smtp_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace voltrane::testing {
namespace {

const std::string kSupportDir = std::string(VOLTRANE_SOURCE_DIR) + "/tests/support";
// aiosmtpd is a Debian package: it lives in the system's interpreter.
const char kSystemPython[] = "/usr/bin/python3";

bool ReadLine(int fd, std::string& line, int timeoutMs) {
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char c = 0;
    if (read(fd, &c, 1) <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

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

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    ADD_FAILURE() << "cannot start " << kSystemPython;
    return;
  }
  m_pid = pid;
  std::string line;
  const bool got = ReadLine(out[0], line, 15000);
  close(out[0]);
  m_port = got ? std::atoi(line.c_str()) : 0;
  EXPECT_GT(m_port, 0) << "the SMTP test server did not report its port";
}

SmtpTestServer::~SmtpTestServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
}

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

}  // namespace voltrane::testing
