// The `voltrane` command: a small, statically linked starter that blocks the
// signals asking the program to end (SIGTERM, SIGINT, SIGHUP) and then
// becomes the program (execv: the same process, its pid and its arguments).
// The blocked signals stay blocked and pending across execv, so none of them
// can end the program while the system is still loading its libraries, the
// tens of milliseconds before the program's own code runs; from its main()
// on, the program watches them (platform/termination_signals). Being static,
// the starter itself runs its first instructions without that loading.
//
// The program is `voltrane-app` beside the starter (the build tree), or in
// ../libexec/voltrane/ (an installed tree).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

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
    std::fprintf(stderr, "Voltrane could not be started: its own folder is unknown (%s).\n", std::strerror(errno));
    return 1;
  }
  *slash = '\0';
  const char* const places[] = {"/voltrane-app", "/../libexec/voltrane/voltrane-app"};
  char program[PATH_MAX];
  int error = ENOENT;
  for (const char* place : places) {
    std::snprintf(program, sizeof program, "%s%s", self, place);
    execv(program, argv);
    if (errno != ENOENT) error = errno;
  }
  std::fprintf(stderr,
               "Voltrane could not be started: %s/voltrane-app: %s. Build or install the program again "
               "(bash scripts/run.sh builds it).\n",
               self, std::strerror(error));
  return 1;
}
