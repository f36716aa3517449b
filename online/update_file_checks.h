// Which listed files are already in the private cache with the listed
// digest. Worker thread (they change entries of the worker's update list).
#pragma once

#include <string>
#include <vector>

#include "core/update_entry.h"

namespace voltrane {

// Looks at the first picture line ("VLT", "IMG") only. 0 when there is none
// (`name` unchanged) or when its name is refused by DownloadNameError
// (`name` set, the reason on the trace). Otherwise `name` := its name and:
// 1 when PicturePath(name) is missing (flag unchanged) or differs from the
// listed digest (flag false), 0 when it matches (flag true).
int CheckUpdatePicture(std::vector<UpdateEntry>& list, std::string& name);

// For every program entry of this platform: m_matches := whether
// InstallerPath(m_fileName) has exactly the listed digest; unchanged when
// the file is missing. An entry with a refused name is set to false.
// Traces each entry as "MATCH:  " or "DONT MATCH:  " + kind + " " + target.
void UpdateVLTInstallationFilesStatus(std::vector<UpdateEntry>& list);

}  // namespace voltrane
