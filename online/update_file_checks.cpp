/*
 * Compares the MD5 digests of cached files with those in the update list and records the outcome
 * in each entry's m_matches. File names come from the list, so they are checked before a file is
 * read.
 */
#include "online/update_file_checks.h"


#include "core/app_constants.h"
#include "online/download_name.h"
#include "online/file_digest.h"
#include "online/update_locations.h"
#include "platform/trace.h"

namespace voltrane {

int CheckUpdatePicture(std::vector<UpdateEntry>& list, std::string& name) {
  for (UpdateEntry& entry : list) {
    if (entry.m_kind != "VLT" || entry.m_target != "IMG") continue;
    name = entry.m_fileName;
    const std::string refused = DownloadNameError(name);
    if (!refused.empty()) {
      TraceLine() << "\n" << refused << "\n";
      return 0;
    }
    std::string digest;
    // A file that cannot be digested returns before the assignment, so m_matches keeps its earlier
    // value.
    if (!FileMd5Hex(PicturePath(name), digest)) return 1;
    // An exact text comparison: the listed digest must use the same letter case as FileMd5Hex.
    entry.m_matches = digest == entry.m_md5;
    return entry.m_matches ? 0 : 1;
  }
  return 0;
}

void UpdateVLTInstallationFilesStatus(std::vector<UpdateEntry>& list) {
  TraceLine() << "\nUpdateVLTInstallationFilesStatus START\n";
  for (UpdateEntry& entry : list) {
    if (entry.m_kind != "VLT" || entry.m_target != UpdatePlatformTag) {
      TraceLine() << "DONT MATCH:  " << entry.m_kind << " " << entry.m_target << "\n";
      continue;
    }
    TraceLine() << "MATCH:  " << entry.m_kind << " " << entry.m_target << "\n";
    // An empty path means the name was refused; DownloadNameError is called again only to trace
    // the reason.
    const std::string path = InstallerPath(entry.m_fileName);
    if (path.empty()) {
      TraceLine() << "\n" << DownloadNameError(entry.m_fileName) << "\n";
      entry.m_matches = false;
      continue;
    }
    std::string digest;
    if (FileMd5Hex(path, digest)) {
      entry.m_matches = digest == entry.m_md5;
    } else {
      TraceLine() << "\nERROR during calculating checksum";
    }
  }
  TraceLine() << "\nUpdateVLTInstallationFilesStatus STOP\n";
}

}  // namespace voltrane
