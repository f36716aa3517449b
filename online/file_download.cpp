/*
 * The body of a GET flows into a sibling ".part" file, which is renamed onto the target as the
 * last step. Creating, writing and renaming can each fail. All report through one TransferResult,
 * where storageFailed marks the disk side.
 */
#include "online/file_download.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace voltrane {

TransferResult DownloadToFile(const std::string& url, const std::string& target,
                              const TransferLimits& limits,
                              const HttpTransfer::ProgressFn& progress) {
  const std::string part = target + ".part";
  std::ofstream file(part, std::ios::binary | std::ios::trunc);
  if (!file.is_open()) {
    TransferResult result;
    result.storageFailed = true;
    result.error = "cannot create " + part + ": " + std::strerror(errno);
    return result;
  }
  TransferResult result = HttpTransfer::Get(
      url, limits,
      [&file](const std::uint8_t* data, std::size_t size) {
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(file);
      },
      progress);
  // Closing flushes what the stream still buffers, so a full disk may show only now; the state is
  // therefore tested afterwards.
  file.close();
  if (result.ok && file.fail()) {
    result.ok = false;
    result.storageFailed = true;
    result.error = "cannot write " + part;
  }
  if (result.ok && std::rename(part.c_str(), target.c_str()) != 0) {
    result.ok = false;
    result.storageFailed = true;
    result.error = "cannot rename " + part + " to " + target + ": " + std::strerror(errno);
  }
  if (!result.ok) std::remove(part.c_str());
  return result;
}

}  // namespace voltrane
