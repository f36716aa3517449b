/*
 * Joins server addresses and cache paths from fixed folder names and names read from the update
 * list. A listed name passes IsSafeDownloadName before it is used, and a refused one gives an
 * empty string, so callers must test for empty before they download or open anything. Addresses
 * are percent-escaped, while disk paths keep the name as it is.
 */
#include "online/update_locations.h"

#include "core/app_constants.h"
#include "online/download_name.h"
#include "platform/paths.h"

namespace voltrane {
namespace {

std::string Below(const std::string& base, const std::string& folder, const std::string& name,
                  const char* suffix) {
  if (!IsSafeDownloadName(name)) return std::string();
  // The folder is joined unescaped because its slash must stay a separator; name and suffix are
  // escaped together as one segment.
  return base + folder + EscapeUrlSegment(name + suffix);
}

}  // namespace

std::string EscapeUrlSegment(const std::string& segment) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : segment) {
    // Where char is signed, a byte above 0x7F would be negative and index kHex out of range; as
    // unsigned, 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

std::string UpdateListUrl(const std::string& base) { return base + UpdateListFile; }

std::string InstallerUrl(const std::string& base, const std::string& fileName) {
  return Below(base, "app_VLT/", fileName, "");
}

std::string PictureUrl(const std::string& base, const std::string& pictureName) {
  return Below(base, "misc/", pictureName, ".png");
}

std::string FirmwareUrl(const std::string& base, const std::string& folder, const std::string& fileStem) {
  return Below(base, folder, fileStem, "_VLT.bin");
}

std::string InstallerFolder() { return JoinPath(CacheFolder(), "installers"); }

std::string PictureFolder() { return JoinPath(CacheFolder(), "pictures"); }

std::string InstallerPath(const std::string& fileName) {
  if (!IsSafeDownloadName(fileName)) return std::string();
  return JoinPath(InstallerFolder(), fileName);
}

std::string PicturePath(const std::string& pictureName) {
  if (!IsSafeDownloadName(pictureName)) return std::string();
  return JoinPath(PictureFolder(), pictureName + ".png");
}

bool EnsureCacheSubfolder(const std::string& folder, std::string* error) {
  // The cache folder comes first because the subfolder is created inside it; if it is refused, the
  // subfolder is not tried.
  if (EnsurePrivateFolder(CacheFolder()) && EnsurePrivateFolder(folder)) return true;
  if (error) *error = "cannot create the private folder " + folder;
  return false;
}

}  // namespace voltrane
