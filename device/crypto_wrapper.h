// AES-256-CBC with PKCS#7 padding, SHA-256 and HMAC-SHA-256 over OpenSSL's
// EVP interface, for firmware image files. OpenSSL stays out of this header.
//
// One instance per model (adapter, unit); not shared between threads. The
// key is wiped when replaced and on destruction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace voltrane {

class CryptoWrapper {
 public:
  static constexpr std::size_t kKeySize = 32;
  static constexpr std::size_t kIvSize = 16;
  static constexpr std::size_t kBlockSize = 16;
  static constexpr std::size_t kDigestSize = 32;

  CryptoWrapper() = default;
  ~CryptoWrapper();
  CryptoWrapper(const CryptoWrapper&) = delete;
  CryptoWrapper& operator=(const CryptoWrapper&) = delete;

  // 0 when `length` is 32 and the key was taken; -1 otherwise (the old key
  // is forgotten either way).
  int SetAesKey(const std::uint8_t* key, std::size_t length);
  // 0 when `length` is 16 and the IV was taken; -1 otherwise.
  int SetAesIv(const std::uint8_t* iv, std::size_t length);

  // Decrypts `length` bytes with the stored key and IV into `plaintext`
  // (resized to the plaintext). Returns the plaintext length, or -1 on any
  // failure: no key or IV set, a length that is not a whole number of
  // cipher blocks, a wrong padding.
  int AesDecrypt(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& plaintext);
  // Encrypts with PKCS#7 padding; returns the ciphertext length or -1.
  int AesEncrypt(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& ciphertext);

  // 0 and the digest in `digest`, or -1 when the digest function fails.
  static int Sha256(const std::uint8_t* data, std::size_t length,
                    std::array<std::uint8_t, kDigestSize>& digest);
  // HMAC-SHA-256 keyed with `key` (not empty); 0 or -1.
  static int HmacSha256(const std::string& key, const std::uint8_t* data, std::size_t length,
                        std::array<std::uint8_t, kDigestSize>& mac);
  // Fills `length` bytes from OpenSSL's random generator; 0 or -1.
  static int RandomBytes(std::uint8_t* out, std::size_t length);

 private:
  void ForgetKey();

  std::array<std::uint8_t, kKeySize> m_key{};
  std::array<std::uint8_t, kIvSize> m_iv{};
  bool m_hasKey = false;
  bool m_hasIv = false;
};

}  // namespace voltrane
