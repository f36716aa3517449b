/*
 * Assembles request and reply frames byte by byte, closing them with a check byte, and turns bytes
 * into hex text.
 */
#include "tests/support/test_frames.h"

#include "core/text_helpers.h"

namespace voltrane::test {

Bytes BuildFrame(std::uint8_t start, char letter, const Bytes& payload) {
  Bytes f;
  f.reserve(payload.size() + 4);
  f.push_back(start);
  // The length counts the whole frame: 3 payload bytes give 7. One byte holds it up to 251 payload
  // bytes.
  f.push_back(static_cast<std::uint8_t>(payload.size() + 4));
  f.push_back(static_cast<std::uint8_t>(letter));
  f.insert(f.end(), payload.begin(), payload.end());
  f.push_back(Lrc(f.data(), static_cast<int>(f.size())));
  return f;
}

Bytes RequestFrame(char letter, const Bytes& payload) { return BuildFrame(0xAB, letter, payload); }

Bytes ReplyFrame(char letter, const Bytes& payload) { return BuildFrame(0xAC, letter, payload); }

std::string Hex(const Bytes& bytes) {
  std::string out;
  for (std::uint8_t b : bytes) out += ByteToHex(b) + " ";
  return out;
}

}  // namespace voltrane::test
