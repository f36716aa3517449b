// Stands in for voltrane-app in the starter's test: writes the SigBlk and
// SigIgn lines of its own /proc status, then its arguments from argv[0] on,
// one a line, to the file named by STAND_IN_OUTPUT.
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
    if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) out << line << "\n";
  }
  for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
  return 0;
}
