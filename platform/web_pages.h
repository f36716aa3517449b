// Opening a web page in the desktop's browser. Only https addresses are
// opened, and only through xdg-open with the address as its one argument
// (no shell), so an address can never become a command. The launcher is the
// seam: production starts the program, tests record the argument vector.
// Thread-safe as the launcher is; the system launcher is.
#pragma once

#include <string>
#include <vector>

namespace voltrane {

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts argv[0] with argv[1..] without waiting; false, with a reason in
  // *error when given, when it could not be started.
  virtual bool Start(const std::vector<std::string>& argv, std::string* error) = 0;
};

// StartProgram (platform/process.h).
ProgramLauncher& SystemProgramLauncher();

// True for "https://" (scheme in any case) followed by a host, with no
// blank or control character anywhere.
bool IsOpenableWebAddress(const std::string& url);

// Hands {"xdg-open", url} to `launcher`. False, launching nothing, for an
// address IsOpenableWebAddress refuses; false also when the launcher fails.
bool OpenWebPage(const std::string& url, ProgramLauncher& launcher = SystemProgramLauncher(),
                 std::string* error = nullptr);

}  // namespace voltrane
