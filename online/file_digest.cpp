#include "online/file_digest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "core/text_helpers.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Feeds blocks to one MD5 context; `ok` turns false on any library failure.
class Md5 {
 public:
  Md5() : m_ctx(EVP_MD_CTX_new()) { m_ok = m_ctx && EVP_DigestInit_ex(m_ctx.get(), EVP_md5(), nullptr) == 1; }
  void Update(const void* data, std::size_t size) {
    m_ok = m_ok && EVP_DigestUpdate(m_ctx.get(), data, size) == 1;
  }
  bool Final(std::string& text) {
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    m_ok = m_ok && EVP_DigestFinal_ex(m_ctx.get(), bytes, &length) == 1 && length == 16;
    if (m_ok) text = BytesToHexString(bytes, static_cast<int>(length), '-');
    return m_ok;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> m_ctx;
  bool m_ok = false;
};

}  // namespace

bool FileMd5Hex(const std::string& path, std::string& digest) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    TraceLine() << path << " can't be opened.\n";
    return false;
  }
  Md5 md5;
  char block[1024];
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    md5.Update(block, static_cast<std::size_t>(file.gcount()));
  }
  // A read error part-way leaves no digest: half a file never matches by
  // luck, and the caller learns the file could not be checked.
  if (file.bad()) return false;
  return md5.Final(digest);
}

std::string Md5Hex(const std::uint8_t* data, std::size_t size) {
  Md5 md5;
  md5.Update(data, size);
  std::string text;
  md5.Final(text);
  return text;
}

}  // namespace voltrane
