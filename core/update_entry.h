// One entry of the update server's list: a program installer, the update
// window's picture or a firmware file. A plain value record, copied freely
// between the worker, the device models and the interface.
#pragma once

#include <string>

namespace voltrane {

struct UpdateEntry {
  double m_version = 0.0;   // version number
  std::string m_kind;       // "VLT", "KRV", "PADRIX", "ZIREL_V2_NORMAL", ...
  std::string m_target;     // platform, "IMG", board-data text or "IGNORE"
  std::string m_channel;    // "STABLE", "BETA"; "0" for the picture line
  std::string m_fileName;   // installer name, picture name or firmware file stem
  std::string m_md5;        // "xx-xx-...-xx" (47 characters) or empty
  std::string m_extra;      // kept and copied, read by nobody
  bool m_matches = false;   // the local copy has exactly m_md5

  bool operator==(const UpdateEntry&) const = default;
};

}  // namespace voltrane
