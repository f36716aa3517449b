/*
 * Runs the emulator program as a child process with piped input and output and its error text in a
 * temporary file. The constructor creates that file first and starts nothing if this fails, which
 * leaves the process pointer null. ReadLine, Command and Terminate then answer with an empty line,
 * false or -1.
 */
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
  // mkstemp replaces the X characters in place, so pattern holds the real file name afterwards.
  // Only the name is needed, hence the close.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return "";
  ::close(fd);
  return pattern;
}

}  // namespace

E2eEmulatorProcess::E2eEmulatorProcess(const std::vector<std::string>& args)
    : m_errorPath(MakeErrorFile()) {
  if (m_errorPath.empty()) return;
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnedProcess::Options options;
  options.errorPath = m_errorPath;
  options.pipeInput = true;
  m_process = std::make_unique<SpawnedProcess>(std::move(argv), options);
}

E2eEmulatorProcess::~E2eEmulatorProcess() {
  // Ends the child before its error file is removed.
  m_process.reset();
  if (!m_errorPath.empty()) ::unlink(m_errorPath.c_str());
}

std::string E2eEmulatorProcess::ReadLine(int patience_ms) {
  std::string line;
  if (m_process != nullptr) m_process->ReadLine(line, patience_ms);
  return line;
}

bool E2eEmulatorProcess::Command(const std::string& line) {
  return m_process != nullptr && m_process->WriteInput(line + "\n");
}

int E2eEmulatorProcess::Terminate() { return m_process != nullptr ? m_process->Stop() : -1; }

std::string E2eEmulatorProcess::ErrorOutput() const {
  std::ifstream in(m_errorPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace voltrane::test
