#include "online/installer_runner.h"

#include "online/download_name.h"
#include "online/file_digest.h"
#include "online/update_locations.h"
#include "platform/process.h"

namespace voltrane {
namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool RunInstaller(const std::string& fileName, const std::string& expectedMd5, std::string* error) {
  const std::string refused = DownloadNameError(fileName);
  if (!refused.empty()) return Fail(error, refused);
  const std::string path = InstallerPath(fileName);
  // Checked again here, not only after the download: the file may have been
  // changed or replaced in the meantime.
  std::string digest;
  if (!FileMd5Hex(path, digest)) return Fail(error, "cannot read the installer " + path);
  if (digest != expectedMd5) {
    return Fail(error, "the installer " + path + " does not have the listed digest");
  }
  std::string why;
  if (!MakeExecutableByOwner(path, &why)) return Fail(error, "cannot make " + path + " executable: " + why);
  if (!StartProgram({path}, &why)) return Fail(error, "cannot start " + path + ": " + why);
  return true;
}

}  // namespace voltrane
