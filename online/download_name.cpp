#include "online/download_name.h"

namespace voltrane {
namespace {

constexpr std::size_t kMaxNameBytes = 200;  // leaves room for suffixes below NAME_MAX

}  // namespace

std::string DownloadNameError(const std::string& name) {
  const std::string quoted = "file name \"" + name + "\" from the update list";
  if (name.empty()) return "empty file name in the update list";
  if (name.size() > kMaxNameBytes) return "file name from the update list is too long";
  // Control characters first: the other reasons quote the name, and a line
  // break in it would end the reason's line.
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "file name from the update list holds a control character";
  }
  for (const char c : name) {
    if (c == '/' || c == '\\') return quoted + " holds a path separator";
  }
  if (name[0] == '.') return quoted + " begins with \".\"";
  if (name.find("..") != std::string::npos) return quoted + " holds \"..\"";
  return std::string();
}

}  // namespace voltrane
