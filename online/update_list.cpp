/*
 * Downloads the update list and turns its text into UpdateEntry records. The bytes are split into
 * records and each record into fields at ':'; ReadRecord then decides whether a record is
 * appended, passed over or ends the reading. Entries read before such an end are kept, and the
 * parse still reports success.
 */
#include "online/update_list.h"

#include <algorithm>
#include <new>

#include "core/app_constants.h"
#include "core/text_helpers.h"
#include "online/http_downloader.h"

namespace voltrane {
namespace {

constexpr const char* kFirmwareKinds[] = {
    "KRV",           "PADRIX",         "ZIREL_V2_NORMAL", "ZIREL_V2_BASIC",
    "ZIREL_V2_ADVANCED", "ZIREL_V3_NORMAL", "ZIREL_V3_BASIC",  "ZIREL_V3_ADVANCED",
};

// The list keeps the other platforms' installers; the selection picks ours.
bool IsProgramPlatform(const std::string& target) {
  return target == "MSW" || target == "OSX" || target == UpdatePlatformTag;
}

// Skip passes over a well-sized record of an unknown kind or target; Stop abandons the rest of the
// list.
enum class RecordVerdict { Append, Skip, Stop };

// The kind and target decide which field count is valid, and a wrong count gives Stop. A ':'
// inside a field raises the count, so it ends the list too.
RecordVerdict ReadRecord(const std::vector<std::string>& f, UpdateEntry& entry) {
  if (f.size() < 6) return RecordVerdict::Stop;
  if (f[0] == "VLT") {
    if (IsProgramPlatform(f[1])) {
      if (f.size() != 7) return RecordVerdict::Stop;
      entry.m_version = StringToDouble(f[2]);
      entry.m_kind = f[0];
      entry.m_target = f[1];
      entry.m_channel = f[3];
      entry.m_fileName = f[4];
      entry.m_extra = f[5];
      entry.m_md5 = f[6];
      return RecordVerdict::Append;
    }
    if (f[1] == "IMG") {
      // Picture records have no channel field, so they are one shorter than program records and
      // the file name moves from f[4] to f[3]; the channel is set to "0" instead.
      if (f.size() != 6) return RecordVerdict::Stop;
      entry.m_version = StringToDouble(f[2]);
      // Built rather than assigned from literals: GCC 12's -Wrestrict misfires
      // on the inlined copies of short literals.
      entry.m_kind = std::string("VLT");
      entry.m_target = std::string("IMG");
      entry.m_channel = std::string(1, '0');
      entry.m_fileName = f[3];
      entry.m_extra = f[4];
      entry.m_md5 = f[5];
      return RecordVerdict::Append;
    }
    return RecordVerdict::Skip;
  }
  if (IsFirmwareKind(f[0])) {
    // Firmware records carry no digest, so m_md5 is left as the new entry had it.
    if (f.size() != 6) return RecordVerdict::Stop;
    entry.m_version = StringToDouble(f[2]);
    entry.m_kind = f[0];
    entry.m_target = f[1];
    entry.m_channel = f[3];
    entry.m_fileName = f[4];
    entry.m_extra = f[5];
    return RecordVerdict::Append;
  }
  return RecordVerdict::Skip;
}

}  // namespace

bool IsFirmwareKind(const std::string& kind) {
  return std::find(std::begin(kFirmwareKinds), std::end(kFirmwareKinds), kind) !=
         std::end(kFirmwareKinds);
}

bool ParseUpdateList(const std::vector<std::uint8_t>& bytes, std::vector<UpdateEntry>& list) {
  try {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
      if (byte == 0x0D) continue;
      // Line feeds become '|', so records may be separated by either. A blank line makes an empty
      // record, which has fewer than six fields and therefore stops the reading.
      text += byte == 0x0A ? '|' : static_cast<char>(byte);
    }
    for (const std::string& record : SplitString(text, '|')) {
      UpdateEntry entry;
      const RecordVerdict verdict = ReadRecord(SplitString(record, ':'), entry);
      if (verdict == RecordVerdict::Stop) break;
      if (verdict == RecordVerdict::Append) list.push_back(std::move(entry));
    }
    return true;
  } catch (const std::bad_alloc&) {
    // Entries appended before memory ran out remain in the list.
    return false;
  }
}

bool DownloadUpdateList(std::vector<UpdateEntry>& list, const std::string& url,
                        const TransferLimits& limits) {
  // Cleared first because parsing only appends; after a failed download the caller has an empty
  // list, not the previous one.
  list.clear();
  HttpDownloader downloader(limits);
  if (!downloader.Download(url)) return false;
  return ParseUpdateList(downloader.Data(), list);
}

}  // namespace voltrane
