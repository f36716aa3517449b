// Starting another program without waiting for it, and making a fetched
// program runnable. Thread-safe.
#pragma once

#include <string>
#include <vector>

namespace voltrane {

// Starts argv[0] (looked up in PATH when it holds no "/") with the
// arguments argv[1..], without a shell: every element reaches the program
// as it is. The environment and working folder are inherited; no file
// descriptors beyond 0-2 are passed on. Does not wait for the program; it
// is reaped when it ends, so no zombie remains.
// False, with a reason in *error when given, when it could not be started
// (empty argv, not found, not executable, ...).
bool StartProgram(const std::vector<std::string>& argv, std::string* error = nullptr);

// Gives the file at `path` read, write and run rights for its owner and
// none for anyone else (0700), so that a program the user fetched can be
// started and nobody else can change it first. False, with the system's
// reason in *error when given, when the mode could not be set.
bool MakeExecutableByOwner(const std::string& path, std::string* error = nullptr);

}  // namespace voltrane
