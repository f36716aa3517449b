/*
 * Keeps an AES key and IV and does whole-buffer encryption and decryption, hashing, HMAC and
 * random bytes through OpenSSL. A key and an IV must both be set, in either order, before a cipher
 * call. Both directions then go through RunCipher, which makes a new context each time, so no
 * chaining state passes from one call to the next. The hash, HMAC and random functions are static
 * and don't touch the stored key or IV.
 */
#include "device/crypto_wrapper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace voltrane {

namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// One pass of AES-256-CBC in either direction. The output is sized as
// OpenSSL requires: the input plus one cipher block.
int RunCipher(bool encrypt, const std::uint8_t* key, const std::uint8_t* iv,
              const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& out) {
  // OpenSSL takes the length as int, and padding can add up to 16 bytes, so the sum must fit an
  // int too.
  if (length > static_cast<std::size_t>(INT_MAX) - CryptoWrapper::kBlockSize) return -1;
  if (length > 0 && data == nullptr) return -1;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return -1;
  const int init = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv)
                           : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv);
  if (init != 1) return -1;
  out.assign(length + CryptoWrapper::kBlockSize, 0);
  int written = 0;
  int update = 1;
  // Empty input goes straight to the final step: encrypting gives one 16-byte padding block,
  // decrypting fails there.
  if (length > 0) {
    update = encrypt ? EVP_EncryptUpdate(ctx.get(), out.data(), &written, data, static_cast<int>(length))
                     : EVP_DecryptUpdate(ctx.get(), out.data(), &written, data, static_cast<int>(length));
  }
  if (update != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    out.clear();
    return -1;
  }
  int tail = 0;
  const int final = encrypt ? EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail)
                            : EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &tail);
  // When decrypting, the padding is checked only here, after earlier blocks already reached the
  // buffer, so it is wiped before it is emptied.
  if (final != 1) {
    OPENSSL_cleanse(out.data(), out.size());
    out.clear();
    return -1;
  }
  // Decrypting 32 bytes that hold 20 of text: the update writes 16, the final step 4, and the
  // 48-byte buffer shrinks to 20.
  out.resize(static_cast<std::size_t>(written + tail));
  return written + tail;
}

}  // namespace

CryptoWrapper::~CryptoWrapper() {
  ForgetKey();
}

void CryptoWrapper::ForgetKey() {
  // OPENSSL_cleanse is not optimised away, as a plain fill before destruction could be.
  OPENSSL_cleanse(m_key.data(), m_key.size());
  m_hasKey = false;
}

int CryptoWrapper::SetAesKey(const std::uint8_t* key, std::size_t length) {
  ForgetKey();
  if (key == nullptr || length != kKeySize) return -1;
  std::copy(key, key + kKeySize, m_key.begin());
  m_hasKey = true;
  return 0;
}

int CryptoWrapper::SetAesIv(const std::uint8_t* iv, std::size_t length) {
  // Dropped first, so a refused IV leaves none usable instead of the previous one.
  m_hasIv = false;
  if (iv == nullptr || length != kIvSize) return -1;
  std::copy(iv, iv + kIvSize, m_iv.begin());
  m_hasIv = true;
  return 0;
}

int CryptoWrapper::AesDecrypt(const std::uint8_t* data, std::size_t length,
                              std::vector<std::uint8_t>& plaintext) {
  if (!m_hasKey || !m_hasIv || length % kBlockSize != 0) {
    plaintext.clear();
    return -1;
  }
  return RunCipher(false, m_key.data(), m_iv.data(), data, length, plaintext);
}

int CryptoWrapper::AesEncrypt(const std::uint8_t* data, std::size_t length,
                              std::vector<std::uint8_t>& ciphertext) {
  if (!m_hasKey || !m_hasIv) {
    ciphertext.clear();
    return -1;
  }
  return RunCipher(true, m_key.data(), m_iv.data(), data, length, ciphertext);
}

int CryptoWrapper::Sha256(const std::uint8_t* data, std::size_t length,
                          std::array<std::uint8_t, kDigestSize>& digest) {
  // Gives OpenSSL a valid address for null data, which must come with length 0.
  static const std::uint8_t kEmpty = 0;
  unsigned int size = 0;
  if (EVP_Digest(data != nullptr ? data : &kEmpty, length, digest.data(), &size, EVP_sha256(),
                 nullptr) != 1 ||
      size != kDigestSize) {
    return -1;
  }
  return 0;
}

int CryptoWrapper::HmacSha256(const std::string& key, const std::uint8_t* data, std::size_t length,
                              std::array<std::uint8_t, kDigestSize>& mac) {
  if (key.empty() || key.size() > static_cast<std::size_t>(INT_MAX)) return -1;
  static const std::uint8_t kEmpty = 0;
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data != nullptr ? data : &kEmpty,
           length, mac.data(), &size) == nullptr ||
      size != kDigestSize) {
    return -1;
  }
  return 0;
}

int CryptoWrapper::RandomBytes(std::uint8_t* out, std::size_t length) {
  if (length > static_cast<std::size_t>(INT_MAX)) return -1;
  if (length == 0) return 0;
  return RAND_bytes(out, static_cast<int>(length)) == 1 ? 0 : -1;
}

}  // namespace voltrane
