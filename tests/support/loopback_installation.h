// An installation.ini for tests that start the program or its frame: every
// address points at a closed port on the loopback interface, so nothing a
// test starts ever asks the DNS or reaches another machine.
#pragma once

#include <string>

namespace voltrane::testing {

// The file's text.
std::string LoopbackInstallationText();
// Writes `folder`/installation.ini (mode 0600; folders made as needed)
// unless the file exists already; false when it cannot be written.
bool WriteLoopbackInstallation(const std::string& folder);

}  // namespace voltrane::testing
