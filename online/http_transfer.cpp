/*
 * Runs one blocking GET or POST on a fresh CurlHandle and folds libcurl's code, the HTTP status
 * and the callbacks' findings into a TransferResult. Both requests take the common options first,
 * add their own, and perform only if libcurl accepted them all. A GET passes its body through a
 * callback that shares a context on the stack with the request. The callback can tell libcurl no
 * more than that data was refused, so it leaves the reason in that context for the request to read
 * after the transfer.
 */
#include "online/http_transfer.h"

#include <curl/curl.h>

#include "online/curl_handle.h"

namespace voltrane {
namespace {

const char kStoppedText[] = "transfer stopped";

bool Is2xx(long status) { return status >= 200 && status <= 299; }

// State shared with the C callbacks of one GET.
struct GetContext {
  CURL* handle = nullptr;
  const HttpTransfer::WriteFn* write = nullptr;
  std::uint64_t maxBytes = 0;
  std::uint64_t received = 0;
  bool statusChecked = false;
  long refusedStatus = 0;  // a non-2xx status seen before the first body byte
  bool writerFailed = false;
  bool tooLarge = false;
};

// Returning fewer bytes than offered makes libcurl end the transfer with CURLE_WRITE_ERROR,
// whatever the cause; the context field set before each refusal is what tells the causes apart in
// Get.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<GetContext*>(user);
  const size_t n = size * count;
  if (!ctx->statusChecked) {
    // Checked before the first byte is handed on, so an error page never
    // lands in the caller's file or buffer.
    ctx->statusChecked = true;
    long status = 0;
    curl_easy_getinfo(ctx->handle, CURLINFO_RESPONSE_CODE, &status);
    if (!Is2xx(status)) {
      ctx->refusedStatus = status;
      return 0;
    }
  }
  // With a limit of 1000 and 900 received, a block of 100 still passes (1000 > 1000 is false) and
  // one of 101 is refused whole, before the writer sees any of it.
  if (ctx->maxBytes != 0 && ctx->received + n > ctx->maxBytes) {
    ctx->tooLarge = true;
    return 0;
  }
  ctx->received += n;
  if (n != 0 && !(*ctx->write)(reinterpret_cast<const std::uint8_t*>(data), n)) {
    ctx->writerFailed = true;
    return 0;
  }
  return n;
}

// Claims every byte so that the transfer goes on; without a write function libcurl would print the
// answer to standard output.
size_t DropCallback(char*, size_t size, size_t count, void*) { return size * count; }

// The options every request of the program carries besides the handle's
// own security, in one place so that no caller can weaken them. False when
// libcurl refuses one.
bool SetCommonOptions(CurlHandle& handle, const std::string& url, const TransferLimits& limits,
                      char* errorBuffer) {
  CURL* h = static_cast<CURL*>(handle.Get());
  // An unsecured handle fails here, and the chained ok then skips each later option and, in the
  // callers, the transfer itself.
  bool ok = handle.Secured() && handle.SetTimeouts(limits.connectTimeout, limits.totalTimeout);
  ok = ok && curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  // libcurl needs both values for this check, so one alone leaves it off.
  if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedTime.count() > 0) {
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond) == CURLE_OK;
    ok = ok && curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                                static_cast<long>(limits.lowSpeedTime.count())) == CURLE_OK;
  }
  return ok;
}

std::string CurlErrorText(CURLcode code, const char* errorBuffer) {
  std::string text = curl_easy_strerror(code);
  if (errorBuffer[0] != '\0') text += std::string(" (") + errorBuffer + ")";
  return text;
}

}  // namespace

TransferResult HttpTransfer::Get(const std::string& url, const TransferLimits& limits,
                                 const WriteFn& write, const ProgressFn& progress) {
  TransferResult result;
  CurlHandle handle("https", limits.caBundle);
  if (!handle.Created()) {
    result.error = "cannot create a transfer handle";
    return result;
  }
  CURL* h = static_cast<CURL*>(handle.Get());
  char errorBuffer[CURL_ERROR_SIZE] = {};
  GetContext ctx;
  ctx.handle = h;
  ctx.write = &write;
  ctx.maxBytes = limits.maxBytes;
  bool ok = SetCommonOptions(handle, url, limits, errorBuffer);
  ok = ok && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteCallback) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_WRITEDATA, &ctx) == CURLE_OK;
  if (!ok) {
    result.error = "cannot set the transfer options";
    return result;
  }
  handle.SetProgress(progress);

  const auto code = static_cast<CURLcode>(handle.Perform());
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  if (handle.Stopped()) {
    // Checked first: whatever arrived before the stop is not the answer.
    result.aborted = true;
    result.stopped = true;
    result.error = kStoppedText;
  } else if (ctx.refusedStatus != 0 || (code == CURLE_OK && !Is2xx(result.httpStatus))) {
    // A refusing status may come with no body, as a bare 404, and then WriteCallback has not set
    // refusedStatus; the final status catches that case.
    result.error = "the server answered HTTP status " + std::to_string(result.httpStatus);
  } else if (ctx.tooLarge) {
    result.error = "the answer is larger than " + std::to_string(limits.maxBytes) + " bytes";
  } else if (ctx.writerFailed) {
    result.storageFailed = true;
    result.error = "the received data cannot be stored";
  } else if (code != CURLE_OK) {
    // The stop switch was ruled out above, so this code means the caller's progress function
    // returned false.
    result.aborted = code == CURLE_ABORTED_BY_CALLBACK;
    result.error = CurlErrorText(code, errorBuffer);
  } else {
    result.ok = true;
  }
  return result;
}

TransferResult HttpTransfer::Post(const std::string& url, const std::string& body,
                                  const TransferLimits& limits) {
  TransferResult result;
  CurlHandle handle("https", limits.caBundle);
  if (!handle.Created()) {
    result.error = "cannot create a transfer handle";
    return result;
  }
  CURL* h = static_cast<CURL*>(handle.Get());
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool ok = SetCommonOptions(handle, url, limits, errorBuffer);
  ok = ok && curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK;
  // The size is given explicitly so that a zero byte in the body does not end it early.
  ok = ok && curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(body.size())) == CURLE_OK;
  // libcurl keeps this pointer instead of copying the text, so body must stay unchanged until
  // Perform returns.
  ok = ok && curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DropCallback) == CURLE_OK;
  if (!ok) {
    result.error = "cannot set the transfer options";
    return result;
  }
  const auto code = static_cast<CURLcode>(handle.Perform());
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.httpStatus);
  if (handle.Stopped()) {
    result.aborted = true;
    result.stopped = true;
    result.error = kStoppedText;
  } else if (code != CURLE_OK) {
    result.error = CurlErrorText(code, errorBuffer);
  } else {
    result.ok = true;
  }
  return result;
}

}  // namespace voltrane
