// Reading a file together with whether only its owner, the current user,
// can reach it: the check for files that may hold secrets. Thread-safe.
#pragma once

#include <string>

namespace voltrane {

// Reads the whole regular file at `path` into `bytes` and sets
// `privateToUser` when it belongs to the effective user and its mode gives
// group and others no rights at all (e.g. 0600, 0400). The check and the
// read use one open descriptor, so the file checked is the file read.
// False, with a reason in *error when given, when it is not a regular file
// or cannot be opened or read.
bool ReadFileAndPrivacy(const std::string& path, std::string& bytes, bool& privateToUser,
                        std::string* error = nullptr);

}  // namespace voltrane
