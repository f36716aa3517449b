// Helper program for the platform tests, run as a separate process:
//   lock <name>   takes the single-instance lock, prints "locked" or "busy",
//                 then holds it until its standard input closes;
//   datadir       prints the program data folder it finds.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/paths.h"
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
    std::cout << voltrane::ProgramDataFolder() << std::endl;
    return 0;
  }
  std::cerr << "usage: " << argv[0] << " lock <name> | datadir\n";
  return 2;
}
