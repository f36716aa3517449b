// Test fixture pieces for the loopback HTTPS server
// (tests/support/https_server.py) and its throw-away certificates
// (tests/support/test_ca.sh). Shared by the online tests; not thread-safe,
// use from the test's main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/spawned_process.h"

namespace voltrane {
class InstallationSettings;
}  // namespace voltrane

namespace voltrane::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it by
// the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }
  // Path() + "/" + relative.
  std::string operator/(const std::string& relative) const;

 private:
  std::string m_path;
};

// Writes `bytes` to `path`, creating the folders on the way; fails the test
// (and returns false) when that is impossible.
bool WriteTestFile(const std::string& path, const std::string& bytes);
std::string ReadTestFile(const std::string& path);

// The certificates of test_ca.sh, made once per test program.
class TestCertificates {
 public:
  static const TestCertificates& Get();
  // "<folder>/<name>", e.g. File("ca.crt"), File("other-ca.crt").
  std::string File(const std::string& name) const;
  std::string TrustedCa() const { return File("ca.crt"); }

 private:
  TestCertificates();
  TempFolder m_folder;
};

class HttpsTestServer {
 public:
  struct Options {
    // Server certificate: "server" (trusted, localhost and 127.0.0.1),
    // "wronghost" (trusted CA, another host name), "untrusted" (right
    // names, unknown CA).
    std::string certificate = "server";
    int dripDelayMs = 200;
  };

  HttpsTestServer();
  explicit HttpsTestServer(const Options& options);
  // Stops the server (SIGTERM, then waits for it).
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  // False when the server did not start; the reason is in StartError().
  bool Started() const { return m_port > 0; }
  const std::string& StartError() const { return m_startError; }
  int Port() const { return m_port; }
  // "https://127.0.0.1:<port>/".
  std::string Url() const;
  // The folder the server serves GET requests from.
  const std::string& Root() const { return m_root.Path(); }
  // Writes ROOT/relative.
  bool Serve(const std::string& relative, const std::string& bytes) const;
  // The bodies of the POST requests received so far, oldest first.
  std::vector<std::string> PostedBodies() const;
  // Every request received so far as "<method> <path>", oldest first,
  // stalled ones included.
  std::vector<std::string> Requests() const;

 private:
  TempFolder m_root;
  TempFolder m_work;
  std::unique_ptr<test::SpawnedProcess> m_process;
  int m_port = 0;
  std::string m_startError;
};

// Loads into `settings` a file that points UpdateBaseUrl at
// server.Url() + "VLT2/", StatsServerUrl at server.Url() without the
// trailing "/", and CaBundle at `caBundle` (default: the trusted test CA).
// Returns false (and fails the test) when the settings were refused.
bool PointInstallationAt(InstallationSettings& settings, const HttpsTestServer& server,
                         const std::string& caBundle = "");

}  // namespace voltrane::testing
