// Starts a downloaded installer, which is the whole point of downloading it:
// but only the file that the update list vouches for. Any thread.
#pragma once

#include <string>

namespace voltrane {

// Checks `fileName`, computes the digest of InstallerPath(fileName) right
// now and requires it to equal `expectedMd5` exactly; then makes the file
// executable by its owner only (0700) and starts it as its own process
// (argv = {path}, no shell), without waiting. False, with the reason in
// *error when given, when any step refuses; nothing is started then.
bool RunInstaller(const std::string& fileName, const std::string& expectedMd5,
                  std::string* error = nullptr);

}  // namespace voltrane
