/*
 * Builds the upload settings from the installation and turns one HTTP transfer into a verdict for
 * the caller. Success needs both a completed transfer and a 2xx status; otherwise the error text
 * tells which of the two was missing.
 */
#include "online/stats_upload.h"

#include "core/installation_settings.h"
#include "online/http_transfer.h"

namespace voltrane {

StatsUploadSettings StatsUploadSettings::FromInstallation(const InstallationSettings& installation) {
  // All trailing slashes go, since StatsUploadPath brings its own leading one.
  std::string base = installation.Value("StatsServerUrl");
  while (!base.empty() && base.back() == '/') base.pop_back();
  StatsUploadSettings settings;
  settings.url = base + StatsUploadPath;
  settings.caBundle = installation.Value("CaBundle");
  settings.refusal = installation.Refusal("StatsServerUrl");
  return settings;
}

StatsUploadResult StatsUpload::Send(const StatsUploadSettings& settings, const std::string& body) {
  // The refused result has stopped false, so StatsQueue counts it as an ordinary failure.
  if (!settings.refusal.empty()) {
    StatsUploadResult refused;
    refused.error = settings.refusal;
    return refused;
  }
  // A body is text; anything after a zero byte was never meant to be sent.
  const std::string sent = body.substr(0, body.find('\0'));
  TransferLimits limits;
  limits.connectTimeout = settings.connectTimeout;
  limits.totalTimeout = settings.totalTimeout;
  limits.caBundle = settings.caBundle;
  const TransferResult transfer = HttpTransfer::Post(settings.url, sent, limits);

  StatsUploadResult result;
  result.httpStatus = transfer.httpStatus;
  result.stopped = transfer.stopped;
  if (!transfer.ok) {
    result.error = transfer.error;
  } else if (transfer.httpStatus < 200 || transfer.httpStatus > 299) {
    // The transfer itself worked here, so it supplies no error; a 302 or 500 gets its text from
    // the status.
    result.error = "the server answered HTTP status " + std::to_string(transfer.httpStatus);
  } else {
    result.ok = true;
  }
  return result;
}

}  // namespace voltrane
