#include "tests/online/https_test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/installation_settings.h"

extern char** environ;

namespace voltrane::testing {
namespace {

const std::string kSupportDir = std::string(VOLTRANE_SOURCE_DIR) + "/tests/support";

std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs a command to its end; its exit status, or -1 when it could not start.
int RunToEnd(std::vector<std::string> args) {
  std::vector<char*> argv = ArgvOf(args);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one line from `fd`, waiting at most `timeoutMs` for each piece.
bool ReadLine(int fd, std::string& line, int timeoutMs) {
  line.clear();
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

}  // namespace

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/voltrane-online-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  EXPECT_FALSE(m_path.empty()) << "mkdtemp: " << std::strerror(errno);
}

TempFolder::~TempFolder() {
  if (m_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::operator/(const std::string& relative) const { return m_path + "/" + relative; }

bool WriteTestFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return out.good();
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const TestCertificates& TestCertificates::Get() {
  static const TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() {
  const int status = RunToEnd({"sh", kSupportDir + "/test_ca.sh", m_folder.Path()});
  EXPECT_EQ(status, 0) << "test_ca.sh failed";
}

std::string TestCertificates::File(const std::string& name) const { return m_folder / name; }

HttpsTestServer::HttpsTestServer() : HttpsTestServer(Options()) {}

HttpsTestServer::HttpsTestServer(const Options& options) {
  const TestCertificates& certs = TestCertificates::Get();
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    m_startError = "pipe failed";
    ADD_FAILURE() << m_startError;
    return;
  }
  std::vector<std::string> args = {"python3",
                                   kSupportDir + "/https_server.py",
                                   "--cert", certs.File(options.certificate + ".crt"),
                                   "--key", certs.File(options.certificate + ".key"),
                                   "--root", m_root.Path(),
                                   "--post-log", m_work / "posts.log",
                                   "--drip-delay-ms", std::to_string(options.dripDelayMs),
                                   "--lifetime", "300"};
  std::vector<char*> argv = ArgvOf(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    m_startError = "cannot start python3";
    ADD_FAILURE() << m_startError;
    return;
  }
  m_pid = pid;
  std::string line;
  const bool got = ReadLine(out[0], line, 15000);
  close(out[0]);
  const int port = got ? std::atoi(line.c_str()) : 0;
  if (port <= 0) {
    m_startError = "the HTTPS test server did not report its port";
    ADD_FAILURE() << m_startError;
    return;
  }
  m_port = port;
}

HttpsTestServer::~HttpsTestServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string HttpsTestServer::Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

bool HttpsTestServer::Serve(const std::string& relative, const std::string& bytes) const {
  return WriteTestFile(m_root / relative, bytes);
}

std::vector<std::string> HttpsTestServer::PostedBodies() const {
  std::vector<std::string> bodies;
  std::ifstream in(m_work / "posts.log", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) bodies.push_back(line);
  return bodies;
}

bool PointInstallationAt(const HttpsTestServer& server, const std::string& caBundle) {
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  std::string base = server.Url();
  std::string stats = base.substr(0, base.size() - 1);
  const std::string ca = caBundle.empty() ? TestCertificates::Get().TrustedCa() : caBundle;
  if (!WriteTestFile(ini, "UpdateBaseUrl=" + base + "VLT2/\nStatsServerUrl=" + stats +
                              "\nCaBundle=" + ca + "\n")) {
    return false;
  }
  const bool loaded = InstallationSettings::Get().Load({ini});
  EXPECT_TRUE(loaded) << "installation settings refused";
  return loaded;
}

}  // namespace voltrane::testing
