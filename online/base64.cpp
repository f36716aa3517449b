/*
 * Converts between bytes and Base64 text by collecting 24 bits in an integer and cutting it into
 * four sextets or three bytes. The string versions only wrap the byte versions, so zero bytes
 * inside a text survive.
 */
#include "online/base64.h"

namespace voltrane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for characters that end the decoding. Letters and digits are tested
// as ASCII, so the result does not depend on the current C locale.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t* bytes, std::size_t length) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += kAlphabet[(group >> 6) & 0x3F];
    out += kAlphabet[group & 0x3F];
  }
  const std::size_t rest = length - i;
  if (rest > 0) {
    // Missing bytes count as zero bits: the single byte 0x4D gives sextets 19 and 16, hence
    // "TQ==".
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
  std::vector<std::uint8_t> out;
  // The extra 2 covers the most an unfinished last group can add.
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    const int sextet = SextetOf(c);
    if (sextet < 0) break;
    group = (group << 6) | static_cast<std::uint32_t>(sextet);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  // Two sextets hold 12 bits, of which the low 4 are filler: "TQ" gives 1232, and 1232 >> 4 is
  // 0x4D again.
  if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (count == 3) {
    // Three sextets hold 18 bits: two bytes and 2 filler bits, which the shifts drop.
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return out;
}

std::string Base64EncodeString(const std::string& text) {
  return Base64Encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Base64DecodeString(const std::string& text) {
  const std::vector<std::uint8_t> bytes = Base64Decode(text);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace voltrane
