#include "platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace voltrane {
namespace {

const char kProgramFolderName[] = "voltrane";

// Set once at the start, before other threads exist; read-only after that.
std::string g_installedDataFolder;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Drops trailing "/" but keeps a lone root "/".
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// `relative` seen from the absolute `folder`, each ".." taking away a part
// of the folder (which /proc/self/exe gives without links or dots); an
// absolute `relative` as it is.
std::string Resolve(const std::string& folder, const std::string& relative) {
  if (IsAbsolute(relative)) return StripTrailingSlashes(relative);
  return StripTrailingSlashes((std::filesystem::path(folder) / relative).lexically_normal().string());
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The passwd entry of the effective user, or false.
bool OwnPasswdEntry(std::string* home, std::string* name) {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  struct passwd entry {};
  struct passwd* result = nullptr;
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (!result) return false;
  if (home && result->pw_dir) *home = result->pw_dir;
  if (name && result->pw_name) *name = result->pw_name;
  return true;
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are invalid and must be ignored), else ~/<fallback>.
std::string XdgFolder(const char* variable, const char* fallback) {
  std::string base = Env(variable);
  if (!IsAbsolute(base)) base = JoinPath(HomeFolder(), fallback);
  return JoinPath(StripTrailingSlashes(base), kProgramFolderName);
}

}  // namespace

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string exe(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (IsAbsolute(home)) return StripTrailingSlashes(home);
  home.clear();
  if (OwnPasswdEntry(&home, nullptr) && IsAbsolute(home)) return StripTrailingSlashes(home);
  // Nothing usable: the current folder is better than writing to "/".
  return ".";
}

std::string ProgramDataFolder() {
  const std::string overridden = Env("VOLTRANE_DATA_DIR");
  if (!overridden.empty()) return StripTrailingSlashes(overridden);
  const std::string exe_folder = ExecutableFolder();
  if (!exe_folder.empty() && IsFolder(JoinPath(exe_folder, "resources"))) return exe_folder;
  if (exe_folder.empty()) return IsAbsolute(g_installedDataFolder) ? g_installedDataFolder : std::string();
  if (g_installedDataFolder.empty()) return exe_folder;
  return Resolve(exe_folder, g_installedDataFolder);
}

void SetInstalledDataFolder(const std::string& fromProgram) { g_installedDataFolder = fromProgram; }

std::string ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string CacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  const std::string target = StripTrailingSlashes(path);
  // Create each level in turn; an existing level is fine when it is a folder
  // (or a link to one, as with mkdir -p).
  std::size_t pos = 0;
  while (true) {
    pos = target.find('/', pos + 1);
    const std::string part = target.substr(0, pos);
    if (!part.empty() && part != "/" && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    if (pos == std::string::npos) break;
  }
  return IsFolder(target);
}

bool EnsurePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  const std::string target = StripTrailingSlashes(path);
  const std::size_t slash = target.rfind('/');
  if (slash != std::string::npos && slash > 0 && !EnsureFolder(target.substr(0, slash))) {
    return false;
  }
  if (::mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Check and fix through a descriptor opened without following a link, so
  // the folder cannot be swapped between the check and the chmod.
  const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;  // a symbolic link, not a folder, or unreadable
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ok;
}

std::string UserLoginName() {
  std::string name;
  if (OwnPasswdEntry(nullptr, &name) && !name.empty()) return name;
  for (const char* variable : {"USER", "LOGNAME"}) {
    name = Env(variable);
    if (!name.empty()) return name;
  }
  return "user";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  if (start == name.size()) return folder;
  std::string joined = folder;
  while (!joined.empty() && joined.back() == '/') joined.pop_back();
  joined += '/';
  joined.append(name, start, std::string::npos);
  return joined;
}

}  // namespace voltrane
