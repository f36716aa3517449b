#include "online/curl_handle.h"

#include <curl/curl.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/paths.h"

namespace voltrane {
namespace {

const char kShippedCaBundle[] = "curl-ca-bundle.crt";

std::atomic<bool> g_transfersStopped{false};
// When the transfers were stopped (steady clock ticks); written before the
// flag is raised, so whoever sees the flag sees the moment.
std::atomic<std::chrono::steady_clock::rep> g_stoppedAt{0};
std::mutex g_stopMutex;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string CaBundlePath(const std::string& configured) {
  if (!configured.empty()) return configured;
  const std::string shipped = JoinPath(ProgramDataFolder(), kShippedCaBundle);
  return IsFile(shipped) ? shipped : std::string();
}

void StopTransfers() {
  std::lock_guard<std::mutex> lock(g_stopMutex);
  if (g_transfersStopped) return;
  g_stoppedAt = std::chrono::steady_clock::now().time_since_epoch().count();
  g_transfersStopped = true;
}

void ResumeTransfers() {
  std::lock_guard<std::mutex> lock(g_stopMutex);
  g_transfersStopped = false;
}

bool TransfersStopped() { return g_transfersStopped; }

std::chrono::milliseconds TimeSinceTransfersStopped() {
  if (!g_transfersStopped) return std::chrono::milliseconds(0);
  const std::chrono::steady_clock::time_point stoppedAt{std::chrono::steady_clock::duration{g_stoppedAt.load()}};
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stoppedAt);
}

CurlHandle::CurlHandle(const char* protocols, const std::string& caBundle) {
  // curl_global_init is not thread-safe in every libcurl build; run it once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  m_handle = h;
  if (h == nullptr) return;
  bool ok = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  const std::string ca = CaBundlePath(caBundle);
  if (!ca.empty()) ok = ok && curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str()) == CURLE_OK;
  // Time-outs without signals: the transfers run on threads that do not
  // expect them.
  ok = ok && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // A handle makes one transfer, so its connection is closed at the end of
  // it, while the progress function still reaches it: a connection kept
  // for reuse would be closed by curl_easy_cleanup without it, and an SMTP
  // QUIT there waits up to two minutes for a server that has stalled.
  ok = ok && curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
  // Every transfer reports its progress, even one without a caller's
  // progress function, so that the stop switch reaches it while it waits.
  curl_xferinfo_callback report = [](void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t,
                                     curl_off_t) -> int {
    auto* handle = static_cast<CurlHandle*>(self);
    if (handle->EndedByStop()) {
      handle->m_stopped = true;
      return 1;
    }
    if (handle->m_progress &&
        !handle->m_progress(static_cast<std::int64_t>(dlNow), static_cast<std::int64_t>(dlTotal))) {
      return 1;
    }
    return 0;
  };
  ok = ok && curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, report) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_XFERINFODATA, this) == CURLE_OK;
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
  m_totalTimeout = total;
  return ok;
}

bool CurlHandle::EndedByStop() const {
  if (!TransfersStopped()) return false;
  if (m_graceAfterStop.count() <= 0) return true;
  if (TimeSinceTransfersStopped() >= m_graceAfterStop) return true;
  const auto now = std::chrono::steady_clock::now();
  // libcurl's own time-out does not cover the closing of the connection
  // (an SMTP QUIT to a server that has stalled would wait again as long).
  return m_totalTimeout.count() > 0 && now - m_started >= m_totalTimeout;
}

int CurlHandle::Perform() {
  m_stopped = false;
  if (m_handle == nullptr) return CURLE_FAILED_INIT;
  m_started = std::chrono::steady_clock::now();
  if (EndedByStop()) {
    m_stopped = true;
    return CURLE_ABORTED_BY_CALLBACK;
  }
  return curl_easy_perform(static_cast<CURL*>(m_handle));
}

}  // namespace voltrane
