// Helper program for the platform tests, run as a separate process:
//   lock <name>   takes the single-instance lock, prints "locked" or "busy",
//                 then holds it until its standard input closes;
//   datadir [installed]  prints the program data folder it finds (told
//                 first, with `installed`, where the installed data lies);
//   child <file>  ignores SIGPIPE and blocks SIGTERM, as the program may,
//                 then starts a shell (StartProgram) that writes its own
//                 SigBlk and SigIgn lines to <file>; prints "started".
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "lock" && argc > 2) {
    voltrane::SingleInstance instance(argv[2]);
    std::cout << (instance.IsAnotherRunning() ? "busy" : "locked") << std::endl;
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
  }
  if (mode == "datadir") {
    if (argc > 2) voltrane::SetInstalledDataFolder(argv[2]);
    std::cout << voltrane::ProgramDataFolder() << std::endl;
    return 0;
  }
  if (mode == "child" && argc > 2) {
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    const std::string file = argv[2];
    const bool started = voltrane::StartProgram(
        {"/bin/sh", "-c", "grep -E '^Sig(Blk|Ign):' /proc/$$/status > \"$1.part\" && mv \"$1.part\" \"$1\"", "sh", file});
    std::cout << (started ? "started" : "not started") << std::endl;
    return 0;
  }
  std::cerr << "usage: " << argv[0] << " lock <name> | datadir [installed] | child <file>\n";
  return 2;
}
