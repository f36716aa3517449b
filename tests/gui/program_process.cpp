#include "program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/loopback_installation.h"
#include <vector>

extern char** environ;

ProgramProcess::ProgramProcess(const std::string& program, const std::string& home,
                               std::map<std::string, std::string> env) {
  m_stdoutPath = home + "/stdout-" + std::to_string(std::rand()) + ".txt";
  env.emplace("HOME", home);
  env.emplace("XDG_CONFIG_HOME", home + "/config");
  env.emplace("XDG_CACHE_HOME", home + "/cache");
  env.emplace("XDG_RUNTIME_DIR", home + "/runtime");
  voltrane::testing::WriteLoopbackInstallation(home + "/config/voltrane");
  std::filesystem::create_directories(home + "/runtime");
  ::chmod((home + "/runtime").c_str(), 0700);

  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (!env.count(key)) entries.push_back(entry);
  }
  for (const auto& [key, value] : env) entries.push_back(key + "=" + value);

  m_pid = ::fork();
  if (m_pid == 0) {
    int out = ::open(m_stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) ::dup2(out, 1);
    // As a user starts it from a terminal in their home: the folder its
    // file dialogs open in.
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
}

ProgramProcess::~ProgramProcess() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

bool ProgramProcess::Running() {
  if (m_reaped) return false;
  int status;
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_reaped = true;
    return false;
  }
  return true;
}

bool ProgramProcess::WaitExit(int timeoutMs, int& status) {
  if (m_reaped) return false;
  const bool ended = WaitUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, timeoutMs);
  if (ended) m_reaped = true;
  return ended;
}

std::string ProgramProcess::Stdout() const {
  std::ifstream in(m_stdoutPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempHome::TempHome() {
  char pattern[] = "/tmp/voltrane-gui-XXXXXX";
  m_path = ::mkdtemp(pattern);
}

TempHome::~TempHome() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}
