// Where the program finds its data and keeps its settings and caches.
// All functions are thread-safe as long as no other thread changes the
// process environment at the same time. Paths are UTF-8, no trailing "/".
#pragma once

#include <string>

namespace voltrane {

// The read-only program data (holds "resources/"). In order:
// $VOLTRANE_DATA_DIR when set and not empty; the executable's folder when it
// holds a "resources" folder (running from the build tree); else the
// installed data folder given to SetInstalledDataFolder, whether or not it
// holds anything (the place that was looked at); else the executable's
// folder.
std::string ProgramDataFolder();

// Where the installed program's data lies: `fromProgram` is its path
// relative to the executable's folder (its ".." parts taken away from that
// folder), or an absolute path. Called at the start of main(), before any
// other thread exists.
void SetInstalledDataFolder(const std::string& fromProgram);

// The folder of the running executable ("" when it cannot be told).
std::string ExecutableFolder();

// $XDG_CONFIG_HOME/voltrane, or ~/.config/voltrane when that is unset,
// empty or relative. Not created here.
std::string ConfigFolder();

// $XDG_CACHE_HOME/voltrane, or ~/.cache/voltrane when that is unset,
// empty or relative. Not created here.
std::string CacheFolder();

// The user's home folder: $HOME when absolute, else the password database.
std::string HomeFolder();

// mkdir -p with mode 0755 (less the umask). True when `path` is a folder
// afterwards.
bool EnsureFolder(const std::string& path);

// mkdir -p; the last folder gets mode 0700. An existing last folder of ours
// with wider rights is narrowed to 0700. Refuses (false) when the last
// component is a symbolic link, not a folder, or belongs to another user.
bool EnsurePrivateFolder(const std::string& path);

// The login name of the user running the program; never empty
// ("user" when nothing is known).
std::string UserLoginName();

// `folder` + "/" + `name` with exactly one "/" between them. An empty
// `folder` gives `name`, an empty `name` gives `folder`.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace voltrane
