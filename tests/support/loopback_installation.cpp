#include "tests/support/loopback_installation.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace voltrane::testing {

std::string LoopbackInstallationText() {
  // Port 9 (discard) is closed here: a connection is refused at once.
  return "UpdateBaseUrl=https://127.0.0.1:9/VLT2/\n"
         "StatsServerUrl=https://127.0.0.1:9\n"
         "SmtpServer=smtp://127.0.0.1:9\n"
         "SmtpUser=reports@mail.test\n"
         "MailSender=reports@mail.test\n"
         "SupportAddress=support@mail.test\n"
         "WebHome=https://127.0.0.1:9/\n"
         "WebRankings=https://127.0.0.1:9/rankings\n"
         "WebStore=https://127.0.0.1:9/store\n";
}

bool WriteLoopbackInstallation(const std::string& folder) {
  const std::filesystem::path path = std::filesystem::path(folder) / "installation.ini";
  std::error_code ec;
  // An existing file is kept and counts as success whatever it holds, so a test can put its own
  // there first.
  if (std::filesystem::exists(path, ec)) return true;
  // The error is not looked at here: without the folder the stream below does not open, and the
  // function returns false.
  std::filesystem::create_directories(folder, ec);
  {
    std::ofstream out(path, std::ios::binary);
    out << LoopbackInstallationText();
    if (!out) return false;
  }
  return ::chmod(path.c_str(), 0600) == 0;
}

}  // namespace voltrane::testing
