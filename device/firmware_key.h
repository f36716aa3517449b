// Derivation of a firmware file's AES-256 key from its IV.
//
// The mixing routine combines the file's 16 IV bytes with the installation's
// key secret (installation setting "FirmwareKeySecret") into a 16-byte value:
//   mixed = first 16 bytes of HMAC-SHA-256(key = secret, message = IV)
// and the AES-256 key is SHA-256(mixed). The packer and the decoders use the
// same routine, so files made with one secret open only with that secret.
// The secret is never logged or traced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voltrane {

inline constexpr std::size_t kFirmwareIvSize = 16;
inline constexpr std::size_t kFirmwareMixedSize = 16;
inline constexpr std::size_t kFirmwareAesKeySize = 32;

// The 16-byte mixed value of an IV. False when the secret is empty or the
// MAC fails.
bool MixFirmwareIv(const std::uint8_t* iv, const std::string& secret,
                   std::array<std::uint8_t, kFirmwareMixedSize>& mixed);

// The AES-256 key of a file with this IV: SHA-256 of the mixed value.
// False when mixing or the digest fails.
bool DeriveFirmwareKey(const std::uint8_t* iv, const std::string& secret,
                       std::array<std::uint8_t, kFirmwareAesKeySize>& key);

}  // namespace voltrane
