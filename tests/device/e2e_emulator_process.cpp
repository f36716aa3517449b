#include "tests/device/e2e_emulator_process.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace voltrane::test {
namespace {

const std::string kProgram = std::string(VOLTRANE_BINARY_DIR) + "/voltrane-emulator";

std::string MakeErrorFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                        "/voltrane-e2e-emulator-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return "";
  ::close(fd);
  return pattern;
}

}  // namespace

E2eEmulatorProcess::E2eEmulatorProcess(const std::vector<std::string>& args)
    : error_path_(MakeErrorFile()) {
  if (error_path_.empty()) return;
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnedProcess::Options options;
  options.errorPath = error_path_;
  process_ = std::make_unique<SpawnedProcess>(std::move(argv), options);
}

E2eEmulatorProcess::~E2eEmulatorProcess() {
  process_.reset();
  if (!error_path_.empty()) ::unlink(error_path_.c_str());
}

std::string E2eEmulatorProcess::ReadLine(int patience_ms) {
  std::string line;
  if (process_ != nullptr) process_->ReadLine(line, patience_ms);
  return line;
}

int E2eEmulatorProcess::Terminate() { return process_ != nullptr ? process_->Stop() : -1; }

std::string E2eEmulatorProcess::ErrorOutput() const {
  std::ifstream in(error_path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace voltrane::test
