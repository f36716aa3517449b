// An HTTPS download straight into a file. The body goes to "<target>.part"
// first and replaces `target` only when the transfer completed with a 2xx
// answer, so a failed, cancelled or refused transfer never leaves a broken
// file under the target's name (an older file of that name stays as it
// was). Calling thread; blocks until the transfer ends.
#pragma once

#include <string>

#include "online/http_transfer.h"

namespace voltrane {

// On failure the ".part" file is removed and result.error says why (also
// when the file cannot be created or written, without any transfer for the
// former).
TransferResult DownloadToFile(const std::string& url, const std::string& target,
                              const TransferLimits& limits,
                              const HttpTransfer::ProgressFn& progress = {});

}  // namespace voltrane
