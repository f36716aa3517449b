// Stands in for voltrane-app in the starter's test: writes the SigBlk line
// of its own /proc status and then its arguments, one line, to the file
// named by STAND_IN_OUTPUT.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* path = std::getenv("STAND_IN_OUTPUT");
  if (path == nullptr) return 2;
  std::ofstream out(path);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) out << line << "\n";
  }
  for (int i = 1; i < argc; ++i) out << (i > 1 ? " " : "") << argv[i];
  out << "\n";
  return 0;
}
