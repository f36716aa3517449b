#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/paths.h"

namespace voltrane {
namespace {

std::string LockFileName(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    safe += ok ? c : '_';
  }
  if (safe.empty()) safe = "instance";
  // The suffix also keeps names like "." or ".." from naming a folder.
  return safe + ".lock";
}

// $XDG_RUNTIME_DIR when it is an absolute folder of ours we may write to;
// it is private to the user and emptied at log-out.
std::string UsableRuntimeFolder() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (!value || value[0] != '/') return {};
  struct stat st {};
  if (::stat(value, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  if (::access(value, W_OK | X_OK) != 0) return {};
  return value;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& name) {
  std::string folder = UsableRuntimeFolder();
  if (folder.empty()) {
    folder = CacheFolder();
    if (!EnsurePrivateFolder(folder)) return;
  }
  m_lockPath = JoinPath(folder, LockFileName(name));
  // O_NOFOLLOW: a planted link must not make us create or lock another file.
  m_fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (m_fd < 0) {
    m_lockPath.clear();
    return;
  }
  int rc;
  do {
    rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    m_anotherRunning = (errno == EWOULDBLOCK);
    ::close(m_fd);
    m_fd = -1;
  }
}

SingleInstance::~SingleInstance() {
  // The file stays: removing it would let a starting instance lock a fresh
  // file while a third one still holds the old, unlinked one.
  if (m_fd >= 0) ::close(m_fd);
}

bool SingleInstance::IsAnotherRunning() const { return m_anotherRunning; }

}  // namespace voltrane
