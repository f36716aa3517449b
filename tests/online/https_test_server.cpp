/*
 * Runs a throw-away HTTPS server for the online tests and points installation settings at it.
 * Constructing an HttpsTestServer first has the certificates made by a shell script, once per
 * program, then starts a Python process and waits for it to print its port. Afterwards the two
 * sides share only folders: Serve puts files where the process serves them, and the process
 * appends to logs that PostedBodies and Requests read afresh on each call. Setup problems are
 * recorded as test failures, not thrown, so a test checks Started() before it uses the URL.
 */
#include "tests/online/https_test_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/installation_settings.h"

namespace voltrane::testing {
namespace {

const std::string kSupportDir = std::string(VOLTRANE_SOURCE_DIR) + "/tests/support";

}  // namespace

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/voltrane-online-XXXXXX";
  // mkdtemp replaces the XXXXXX inside the buffer itself, so the pattern holds the real name
  // afterwards. On failure m_path stays empty, which tells the destructor that there is nothing to
  // remove.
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
  // Closing flushes the buffered bytes, so a write that fails only at that point still shows in
  // good() below.
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return out.good();
}

std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened inserts nothing, so the result is then an empty string and not an
  // error.
  text << in.rdbuf();
  return text.str();
}

const TestCertificates& TestCertificates::Get() {
  // Built on the first call and destroyed at program exit, which also removes the certificate
  // folder; paths from File() hold until then.
  static const TestCertificates certificates;
  return certificates;
}

TestCertificates::TestCertificates() {
  test::SpawnedProcess::Options inheritOutput;
  inheritOutput.pipeOutput = false;
  test::SpawnedProcess script({"sh", kSupportDir + "/test_ca.sh", m_folder.Path()}, inheritOutput);
  const int status = script.Wait();
  EXPECT_EQ(status, 0) << "test_ca.sh failed";
}

std::string TestCertificates::File(const std::string& name) const { return m_folder / name; }

HttpsTestServer::HttpsTestServer() : HttpsTestServer(Options()) {}

HttpsTestServer::HttpsTestServer(const Options& options) {
  const TestCertificates& certs = TestCertificates::Get();
  // m_process is declared after both folders, so it is destroyed first and the server has ended
  // before its folders are removed.
  m_process = std::make_unique<test::SpawnedProcess>(std::vector<std::string>{
      "python3",
      kSupportDir + "/https_server.py",
      "--cert", certs.File(options.certificate + ".crt"),
      "--key", certs.File(options.certificate + ".key"),
      "--root", m_root.Path(),
      "--post-log", m_work / "posts.log",
      "--request-log", m_work / "requests.log",
      "--drip-delay-ms", std::to_string(options.dripDelayMs),
      "--lifetime", "300"});
  if (!m_process->Started()) {
    m_startError = m_process->StartError();
    ADD_FAILURE() << m_startError;
    return;
  }
  std::string line;
  const bool got = m_process->ReadLine(line, 15000);
  m_process->CloseOutput();
  // atoi gives 0 for text that is no number, so a garbled line and a missing one both end in the
  // failure below.
  const int port = got ? std::atoi(line.c_str()) : 0;
  if (port <= 0) {
    m_startError = "the HTTPS test server did not report its port";
    ADD_FAILURE() << m_startError;
    return;
  }
  m_port = port;
}

// The process member stops the server (SIGTERM, then waits for it).
HttpsTestServer::~HttpsTestServer() = default;

std::string HttpsTestServer::Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/"; }

bool HttpsTestServer::Serve(const std::string& relative, const std::string& bytes) const {
  return WriteTestFile(m_root / relative, bytes);
}

namespace {

std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  // A log that does not exist yet yields no lines, the same as a server that has received nothing.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<std::string> HttpsTestServer::PostedBodies() const { return LinesOf(m_work / "posts.log"); }

std::vector<std::string> HttpsTestServer::Requests() const { return LinesOf(m_work / "requests.log"); }

bool PointInstallationAt(InstallationSettings& settings, const HttpsTestServer& server,
                         const std::string& caBundle) {
  TempFolder folder;
  const std::string ini = folder / "installation.ini";
  std::string base = server.Url();
  std::string stats = base.substr(0, base.size() - 1);
  const std::string ca = caBundle.empty() ? TestCertificates::Get().TrustedCa() : caBundle;
  if (!WriteTestFile(ini, "UpdateBaseUrl=" + base + "VLT2/\nStatsServerUrl=" + stats +
                              "\nCaBundle=" + ca + "\n")) {
    return false;
  }
  // Load has to run before this function returns, because the folder with the file goes away with
  // it.
  const bool loaded = settings.Load({ini});
  EXPECT_TRUE(loaded) << "installation settings refused";
  return loaded;
}

}  // namespace voltrane::testing
