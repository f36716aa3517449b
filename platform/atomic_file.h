// Replacing a file's whole content in one step, so that a failure at any
// point leaves an existing file as it was and nothing half-written behind.
// Thread-safe: every call writes its own temporary file.
#pragma once

#include <string>

namespace voltrane {

struct AtomicWriteResult {
  bool ok = false;
  // Why the write failed, in a few words for a trace line; empty when ok.
  std::string error;
};

// Writes `bytes` to a new temporary file `path` + ".tmpXXXXXX" in the same
// folder (so the rename stays on one file system), flushes it to the disk,
// gives it the permission bits `mode` (e.g. 0600; the umask does not apply)
// and renames it over `path`. The folder must exist. Checks on what `path`
// is now (a folder, a device) are the caller's: the rename replaces any
// file and fails on a folder. On failure the temporary file is removed;
// the errors are "no temporary file", "writing the temporary file failed",
// "cannot set the file mode: <reason>" and the rename's own reason.
AtomicWriteResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode);

}  // namespace voltrane
