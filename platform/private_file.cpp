/*
 * Opens the path once and takes both the rights check and the bytes from that descriptor. Both
 * outputs are reset first, and a failed read empties the bytes again, so a failure never hands out
 * half a file.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace voltrane {

bool ReadFileAndPrivacy(const std::string& path, std::string& bytes, bool& privateToUser,
                        std::string* error) {
  bytes.clear();
  privateToUser = false;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // O_NONBLOCK: a FIFO put in the file's place must not hang the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is copied before close(), which may overwrite it.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // Mode 0640 leaves a group bit under the mask and gives false; 0600 leaves none.
  privateToUser = st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = std::strerror(errno);
      ::close(fd);
      bytes.clear();
      return fail(why);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

}  // namespace voltrane
