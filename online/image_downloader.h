// Downloads the update window's picture from the update server into
// PictureFolder() (private to the user). One instance, owned by the
// worker's owner; used by the worker only, each call blocking it for at
// most the time-out (30 s by default) or until StopTransfers().
#pragma once

#include <string>

#include "online/http_transfer.h"

namespace voltrane {

class ImageDownloader {
 public:
  // Connect 3 s, whole transfer 30 s, pictures up to 8 MiB; no CaBundle
  // setting.
  static TransferLimits DefaultLimits();

  // Pictures from below `updateBaseUrl` (the UpdateBaseUrl installation
  // setting), fetched with `limits` (with the CaBundle setting).
  explicit ImageDownloader(std::string updateBaseUrl, const TransferLimits& limits = DefaultLimits());
  ImageDownloader(const ImageDownloader&) = delete;
  ImageDownloader& operator=(const ImageDownloader&) = delete;

  void SetLimits(const TransferLimits& limits) { m_limits = limits; }

  // Fetches `url` into `target` (see DownloadToFile: replaced only by a
  // complete 2xx answer). False with the reason in LastError() and on the
  // trace.
  bool Download(const std::string& url, const std::string& target);

  // The start-up step: checks `name`, creates PictureFolder() and downloads
  // PictureUrl(base, name) into PicturePath(name); a picture with another
  // digest than `expectedMd5` is removed and refused, and an empty
  // `expectedMd5` is refused before anything is fetched. Traces "\nOK\n"
  // or "\nERROR\n".
  bool DownloadPicture(const std::string& name, const std::string& expectedMd5);

  const std::string& LastError() const { return m_lastError; }

 private:
  bool Fetch(const std::string& name, const std::string& expectedMd5);

  std::string m_baseUrl;
  TransferLimits m_limits;
  std::string m_lastError;
};

}  // namespace voltrane
