// The `voltrane` command: a small, statically linked starter that blocks the
// signals asking the program to end (SIGTERM, SIGINT, SIGHUP) and then
// becomes the program (execv: the same process, its pid and its arguments).
// The blocked signals stay blocked and pending across execv, so none of them
// can end the program while the system is still loading its libraries, the
// tens of milliseconds before the program's own code runs; from its main()
// on, the program watches them (platform/termination_signals). Being static,
// the starter itself runs its first instructions without that loading.
// It leaves every signal's disposition as it found it: a signal ignored by
// whoever started the command (nohup) stays ignored in the program.
//
// Where the program is depends on the tree the starter is in: in a build
// tree (a CMakeCache.txt beside the starter) it is `voltrane-app` beside it;
// in an installed tree it is at VOLTRANE_PROGRAM_FROM_STARTER, the path from
// the starter's folder that the build computed from the install folders.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#ifndef VOLTRANE_PROGRAM_FROM_STARTER
#error "VOLTRANE_PROGRAM_FROM_STARTER: the program's path from the starter's folder"
#endif

namespace {

// `folder` (absolute, without "." or ".." parts, as /proc/self/exe gives it)
// joined with `relative` into `out`, each ".." taking away the folder before
// it; an absolute `relative` is taken as it is. False when it does not fit.
bool Join(const char* folder, const char* relative, char* out, std::size_t size) {
  const int n = relative[0] == '/' ? std::snprintf(out, size, "%s", relative)
                                   : std::snprintf(out, size, "%s/%s", folder, relative);
  if (n < 0 || static_cast<std::size_t>(n) >= size) return false;
  if (relative[0] == '/') return true;
  std::size_t kept = std::strlen(folder);
  const char* part = out + kept + 1;
  char joined[PATH_MAX];
  std::memcpy(joined, folder, kept);
  while (*part != '\0') {
    const char* end = std::strchr(part, '/');
    const std::size_t length = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
    if (length == 2 && part[0] == '.' && part[1] == '.') {
      while (kept > 0 && joined[kept - 1] != '/') --kept;
      if (kept > 1) --kept;  // the "/" before it, unless it is the root
    } else if (length > 0 && !(length == 1 && part[0] == '.')) {
      if (kept == 0 || joined[kept - 1] != '/') joined[kept++] = '/';
      std::memcpy(joined + kept, part, length);
      kept += length;
    }
    part += length + (end ? 1 : 0);
  }
  if (kept == 0) joined[kept++] = '/';
  joined[kept] = '\0';
  std::memcpy(out, joined, kept + 1);
  return true;
}

}  // namespace

int main(int, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  sigprocmask(SIG_BLOCK, &set, nullptr);

  char self[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  char* slash = length > 0 ? std::strrchr(self, '/') : nullptr;
  if (slash == nullptr) {
    std::fprintf(stderr,
                 "Voltrane could not be started: its own folder is unknown (/proc/self/exe: %s). "
                 "Start it where /proc is mounted.\n",
                 std::strerror(errno));
    return 1;
  }
  *slash = '\0';
  if (self[0] == '\0') std::strcpy(self, "/");

  char cache[PATH_MAX];
  const bool buildTree = Join(self, "CMakeCache.txt", cache, sizeof cache) && access(cache, F_OK) == 0;
  char program[PATH_MAX];
  if (!Join(self, buildTree ? "voltrane-app" : VOLTRANE_PROGRAM_FROM_STARTER, program, sizeof program)) {
    std::fprintf(stderr, "Voltrane could not be started: the path of its folder is too long (%s). "
                 "Install the program in a shorter folder.\n", self);
    return 1;
  }
  execv(program, argv);
  const int error = errno;
  if (buildTree) {
    std::fprintf(stderr,
                 "Voltrane could not be started: %s: %s. Build the program again "
                 "(bash scripts/run.sh builds it).\n",
                 program, std::strerror(error));
  } else {
    std::fprintf(stderr, "Voltrane could not be started: %s: %s. Install the program again.\n", program,
                 std::strerror(error));
  }
  return 1;
}
