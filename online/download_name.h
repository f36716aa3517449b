// Names that the update list gives for files (installer names, picture
// names, firmware file stems) come from a server: before one becomes part of
// a path or an address it must pass this check. Pure; any thread.
#pragma once

#include <string>

namespace voltrane {

// "" when `name` may be used as a single file name in one of our folders;
// otherwise a one-line reason naming it. Refused: empty, longer than 200
// bytes, a "/" or "\", a leading ".", "..", control characters or DEL.
std::string DownloadNameError(const std::string& name);

inline bool IsSafeDownloadName(const std::string& name) { return DownloadNameError(name).empty(); }

}  // namespace voltrane
