// Downloads the update window's picture into PictureFolder() (private to
// the user). One instance, owned by the main frame; used by the worker only,
// each call blocking it for at most the time-out (30 s by default).
#pragma once

#include <string>

#include "online/http_transfer.h"

namespace voltrane {

class ImageDownloader {
 public:
  // Connect 3 s, whole transfer 30 s, pictures up to 8 MiB.
  static TransferLimits DefaultLimits();

  ImageDownloader();
  explicit ImageDownloader(const TransferLimits& limits);
  ImageDownloader(const ImageDownloader&) = delete;
  ImageDownloader& operator=(const ImageDownloader&) = delete;

  void SetLimits(const TransferLimits& limits) { m_limits = limits; }

  // Fetches `url` into `target` (see DownloadToFile: replaced only by a
  // complete 2xx answer). False with the reason in LastError() and on the
  // trace.
  bool Download(const std::string& url, const std::string& target);

  // The start-up step: checks `name`, creates PictureFolder() and downloads
  // PictureUrl(name) into PicturePath(name). With a non-empty
  // `expectedMd5`, a picture with another digest is removed and refused.
  // Traces "\nOK\n" or "\nERROR\n".
  bool DownloadPicture(const std::string& name, const std::string& expectedMd5);

  const std::string& LastError() const { return m_lastError; }

 private:
  bool Fetch(const std::string& name, const std::string& expectedMd5);

  TransferLimits m_limits;
  std::string m_lastError;
};

}  // namespace voltrane
