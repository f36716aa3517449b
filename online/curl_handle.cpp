#include "online/curl_handle.h"

#include <curl/curl.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/installation_settings.h"
#include "platform/paths.h"

namespace voltrane {
namespace {

const char kShippedCaBundle[] = "curl-ca-bundle.crt";

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string CaBundlePath() {
  const std::string configured = InstallationSettings::Get().Value("CaBundle");
  if (!configured.empty()) return configured;
  const std::string shipped = JoinPath(ProgramDataFolder(), kShippedCaBundle);
  return IsFile(shipped) ? shipped : std::string();
}

CurlHandle::CurlHandle(const char* protocols) {
  // curl_global_init is not thread-safe in every libcurl build; run it once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  m_handle = h;
  if (h == nullptr) return;
  bool ok = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  const std::string ca = CaBundlePath();
  if (!ca.empty()) ok = ok && curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str()) == CURLE_OK;
  // Time-outs without signals: the transfers run on threads that do not
  // expect them.
  ok = ok && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  m_secured = ok;
}

CurlHandle::~CurlHandle() {
  if (m_handle != nullptr) curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

bool CurlHandle::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
  CURL* h = static_cast<CURL*>(m_handle);
  if (h == nullptr) return false;
  bool ok = true;
  if (connect.count() > 0) {
    ok = ok && curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count())) == CURLE_OK;
  }
  if (total.count() > 0) {
    ok = ok && curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count())) == CURLE_OK;
  }
  return ok;
}

}  // namespace voltrane
