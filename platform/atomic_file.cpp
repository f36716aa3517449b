/*
 * Writes the bytes to a temporary sibling, flushes it, sets its mode, closes it and renames it
 * over the target. The rename comes last and only after the earlier steps succeeded, so a reader
 * finds either the old content or the whole new one.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace voltrane {
namespace {

// write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset 4 with
// 6 left. A call interrupted by a signal (EINTR) is repeated.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, const std::string& bytes, unsigned mode) {
  AtomicWriteResult result;
  const std::string pattern = path + ".tmpXXXXXX";
  // mkostemp replaces the X characters in place, so it needs a writable copy that ends with a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemp creates the file 0600: nobody else sees the bytes before the
  // mode is set.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    result.error = "no temporary file";
    return result;
  }
  const std::string tempPath(name.data());
  auto fail = [&](std::string why) {
    ::unlink(tempPath.c_str());
    result.error = std::move(why);
    return result;
  };

  const bool written = WriteAll(fd, bytes);
  const bool synced = written && ::fsync(fd) == 0;  // on disk before the rename makes it the file
  std::string modeError;
  // The reason is turned into text at once, because the close below may change errno.
  if (synced && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) modeError = std::strerror(errno);
  const bool closed = ::close(fd) == 0;
  if (!written || !synced || !closed) return fail("writing the temporary file failed");
  if (!modeError.empty()) return fail("cannot set the file mode: " + modeError);
  if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail(std::strerror(errno));
  result.ok = true;
  return result;
}

}  // namespace voltrane
