/*
 * Checks an address and, when it passes, hands it to a launcher as the argument of xdg-open. A
 * refused address never reaches the launcher.
 */
#include "platform/web_pages.h"

#include <cctype>

#include "platform/process.h"

namespace voltrane {

namespace {

class SystemLauncher : public ProgramLauncher {
 public:
  bool Start(const std::vector<std::string>& argv, std::string* error) override {
    return StartProgram(argv, error);
  }
};

}  // namespace

ProgramLauncher& SystemProgramLauncher() {
  static SystemLauncher launcher;
  return launcher;
}

bool IsOpenableWebAddress(const std::string& url) {
  static const std::string kScheme = "https://";
  // Refusing the bare scheme too guarantees that the character read after it below exists.
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // The cast matters: tolower is undefined for a negative char other than EOF.
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  // A browser given "https:///x" or "https://?q" guesses; we do not.
  const char first = url[kScheme.size()];
  if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text in an address is accepted.
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

bool OpenWebPage(const std::string& url, ProgramLauncher& launcher, std::string* error) {
  if (!IsOpenableWebAddress(url)) {
    if (error) *error = "not an https address: " + url;
    return false;
  }
  return launcher.Start({"xdg-open", url}, error);
}

}  // namespace voltrane
