/*
 * Turns a file's IV and the key secret into its AES key in two steps, HMAC then digest, wiping
 * each intermediate value.
 */
#include "device/firmware_key.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "device/crypto_wrapper.h"

namespace voltrane {

bool MixFirmwareIv(const std::uint8_t* iv, const std::string& secret,
                   std::array<std::uint8_t, kFirmwareMixedSize>& mixed) {
  if (iv == nullptr || secret.empty()) return false;
  std::array<std::uint8_t, CryptoWrapper::kDigestSize> mac{};
  const bool ok = CryptoWrapper::HmacSha256(secret, iv, kFirmwareIvSize, mac) == 0;
  // Keeps 16 of the 32 MAC bytes; the copy must precede the wipe below.
  if (ok) std::copy(mac.begin(), mac.begin() + kFirmwareMixedSize, mixed.begin());
  OPENSSL_cleanse(mac.data(), mac.size());
  return ok;
}

bool DeriveFirmwareKey(const std::uint8_t* iv, const std::string& secret,
                       std::array<std::uint8_t, kFirmwareAesKeySize>& key) {
  std::array<std::uint8_t, kFirmwareMixedSize> mixed{};
  bool ok = MixFirmwareIv(iv, secret, mixed);
  if (ok) ok = CryptoWrapper::Sha256(mixed.data(), mixed.size(), key) == 0;
  // Runs on failure too, and the compiler cannot drop this wipe although `mixed` is never read
  // again.
  OPENSSL_cleanse(mixed.data(), mixed.size());
  return ok;
}

}  // namespace voltrane
