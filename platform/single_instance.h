// One running instance of the program per user login.
// The first object for a name takes an exclusive lock (flock) on a file in
// the user's runtime folder ($XDG_RUNTIME_DIR, else the cache folder); the
// kernel drops the lock when the process ends, so a crashed instance never
// blocks the next start. The lock is held for the object's lifetime.
// Not copyable; use from one thread.
#pragma once

#include <string>

namespace voltrane {

class SingleInstance {
 public:
  // `name` is for example "Voltrane-<login>"; characters outside
  // [A-Za-z0-9._-] are replaced by "_" in the lock file's name.
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another process holds the lock for the same name. When the
  // lock file cannot be made at all, false: a broken runtime folder must
  // not keep the user from starting the program.
  bool IsAnotherRunning() const;

  // The lock file used (empty when none could be opened).
  const std::string& LockPath() const { return m_lockPath; }

 private:
  std::string m_lockPath;
  int m_fd = -1;
  bool m_anotherRunning = false;
};

}  // namespace voltrane
