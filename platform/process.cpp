#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/ignored_signal.h"
#include "platform/thread_name.h"

extern char** environ;

namespace voltrane {
namespace {

// Children whose reaper thread could not be started; collected without
// blocking on the next call.
std::mutex g_pending_mutex;
std::vector<pid_t> g_pending;

void ReapPending() {
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  for (auto it = g_pending.begin(); it != g_pending.end();) {
    const pid_t rc = ::waitpid(*it, nullptr, WNOHANG);
    if (rc == *it || (rc < 0 && errno == ECHILD)) {
      it = g_pending.erase(it);
    } else {
      ++it;
    }
  }
}

void Reap(pid_t pid) {
  NameThisThread("reaper");
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Every signal but those ignored when the program started (read before
// main() runs, before the program or a library could change one).
sigset_t NotIgnoredAtStart() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) {
    // sigaddset refuses what is no signal (the C library's own are left out too).
    if (!SignalIgnored(signal)) sigaddset(&set, signal);
  }
  return set;
}

const sigset_t g_defaultInChildren = NotIgnoredAtStart();

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool StartProgram(const std::vector<std::string>& argv, std::string* error) {
  ReapPending();
  if (argv.empty() || argv[0].empty()) {
    SetError(error, "no program given");
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    SetError(error, "cannot prepare to start \"" + argv[0] + "\"");
    return false;
  }
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    SetError(error, "cannot prepare to start \"" + argv[0] + "\"");
    return false;
  }
  // Only 0-2 go to the child, even descriptors opened without O_CLOEXEC
  // (by libraries, or in another thread at this very moment).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The calling thread blocks the termination signals, and a mask survives
  // exec: the child starts with none blocked. Ignored signals survive exec
  // too: those ignored when the program started (nohup's SIGHUP) stay so in
  // the child, as they would in any program's child; every other one starts
  // at its default.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &g_defaultInChildren);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetError(error, "cannot start \"" + argv[0] + "\": " + std::strerror(rc));
    return false;
  }
  try {
    std::thread(Reap, pid).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    g_pending.push_back(pid);
  }
  if (error) error->clear();
  return true;
}

bool MakeExecutableByOwner(const std::string& path, std::string* error) {
  if (::chmod(path.c_str(), S_IRWXU) == 0) return true;
  SetError(error, std::strerror(errno));
  return false;
}

}  // namespace voltrane
