// The update server's list of installers, the update window's picture and
// firmware files, and its parser. Worker thread (the list belongs to it).
//
// Format: 8-bit text; every CR is dropped; records end at LF or "|"; fields
// are separated by ":" and never trimmed. Program line: 7 fields
// VLT:<platform>:<version>:<channel>:<installer>:<extra>:<md5>, with the
// platforms "MSW", "OSX" and this build's UpdatePlatformTag; picture line:
// 6 fields VLT:IMG:<version>:<name>:<extra>:<md5>; firmware line: 6 fields
// <kind>:<target>:<version>:<channel>:<stem>:<extra>. The list ends at the
// first record with fewer than 6 fields, or a known kind with the wrong
// field count; records of other kinds or platforms are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/update_entry.h"
#include "online/http_transfer.h"

namespace voltrane {

// The eight firmware kinds as the list writes them.
bool IsFirmwareKind(const std::string& kind);

// Appends the entries of `bytes` to `list` in file order. False only when
// parsing ran out of memory; the entries read before then stay.
bool ParseUpdateList(const std::vector<std::uint8_t>& bytes, std::vector<UpdateEntry>& list);

// Empties `list`, downloads `url` (the program's: UpdateListUrl, with
// HttpDownloader::DefaultLimits and the installation's CA bundle) and
// parses it. True when the download succeeded (also when it held no
// entry); false, with an empty list, when it failed (no connection,
// time-out, certificate, non-2xx status, transfers stopped) or with the
// entries read so far when parsing ran out of memory.
bool DownloadUpdateList(std::vector<UpdateEntry>& list, const std::string& url,
                        const TransferLimits& limits);

}  // namespace voltrane
