/*
 * Spawns a program with its home, configuration, cache and runtime folders inside one directory,
 * and catches its standard output and error in files there. The constructor prepares folders and
 * environment before the spawn, and the other methods then poll the process id without blocking.
 * An exit can be collected once, so Running, WaitExit and the destructor share m_reaped.
 */
#include "program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/loopback_installation.h"
#include <vector>

extern char** environ;

ProgramProcess::ProgramProcess(const std::string& program, const std::string& home,
                               std::map<std::string, std::string> env) {
  // The tag gives another process started in the same home its own output files; opening these
  // again would truncate them.
  const std::string tag = std::to_string(std::rand());
  m_stdoutPath = home + "/stdout-" + tag + ".txt";
  m_stderrPath = home + "/stderr-" + tag + ".txt";
  // emplace keeps an entry the caller already passed, so these are only defaults.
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
    // An inherited "HOME=/root" has the key HOME, which env holds, so it is dropped and the child
    // sees one HOME.
    if (!env.count(key)) entries.push_back(entry);
  }
  for (const auto& [key, value] : env) entries.push_back(key + "=" + value);

  // posix_spawn returns once the child runs the program (not a copy of the
  // test that a signal sent at once would end instead).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, m_stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // As a user starts it from a terminal in their home: the folder its file
  // dialogs open in.
  posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
  // These pointers reach into the strings of entries, which must not change until the spawn
  // returns.
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  // On failure m_pid stays -1, and the destructor then signals nothing; kill with -1 would reach
  // every process the user may signal.
  if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) m_pid = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ProgramProcess::~ProgramProcess() {
  // Once reaped, the id may belong to an unrelated process.
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  // What the program wrote there belongs in the test's log, as before it
  // was caught.
  const std::string errors = Stderr();
  if (!errors.empty()) std::cerr << "the program's standard error:\n" << errors << std::flush;
}

// Finding the end here discards the exit status, and a later WaitExit returns false.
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

std::string ProgramProcess::Stdout() const { return ReadWhole(m_stdoutPath); }

std::string ProgramProcess::Stderr() const { return ReadWhole(m_stderrPath); }

std::string ProgramProcess::ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempHome::TempHome() {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/voltrane-gui-XXXXXX";
  m_path = ::mkdtemp(pattern);
}

TempHome::~TempHome() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}
