// Where the update files live: addresses on the update server (below its
// base address `base`, the UpdateBaseUrl installation setting: https,
// ending with "VLT2/") and the private cache folders that downloads go to.
// Every function that takes a name from the update list returns "" for a
// name that DownloadNameError refuses. Any thread.
#pragma once

#include <string>

namespace voltrane {

// base + UpdateListFile.
std::string UpdateListUrl(const std::string& base);
// base + "app_VLT/" + name.
std::string InstallerUrl(const std::string& base, const std::string& fileName);
// base + "misc/" + name + ".png".
std::string PictureUrl(const std::string& base, const std::string& pictureName);
// base + folder ("bin_PADRIX/", "bin_ZIREL/", "bin_KRV/") + stem +
// "_VLT.bin".
std::string FirmwareUrl(const std::string& base, const std::string& folder, const std::string& fileStem);

// CacheFolder()/installers and CacheFolder()/pictures; subfolders, so that
// no listed name can meet another file of the cache (the report queue).
std::string InstallerFolder();
std::string PictureFolder();
// InstallerFolder()/name and PictureFolder()/name.png.
std::string InstallerPath(const std::string& fileName);
std::string PicturePath(const std::string& pictureName);

// Creates CacheFolder() and `folder` below it with mode 0700; false, with
// the reason in *error when given, when that is refused.
bool EnsureCacheSubfolder(const std::string& folder, std::string* error = nullptr);

// %XX for every byte outside A-Z a-z 0-9 - . _ ~, so a name stays one path
// segment of the address.
std::string EscapeUrlSegment(const std::string& segment);

}  // namespace voltrane
