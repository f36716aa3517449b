// The text file reader on any bytes (config.ini, texts.txt and
// installation.ini all go through it). Whatever the encoding, every line
// must come out as valid UTF-8 without a line end in it; a line is marked
// invalid only where the file's own encoding was broken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const voltrane::TextEncoding encoding = voltrane::DetectTextEncoding(bytes);
  const std::vector<voltrane::TextLine> lines = voltrane::DecodeTextLines(bytes);
  std::size_t breaks = 0;
  for (char c : bytes) breaks += c == '\r' || c == '\n';
  for (const voltrane::TextLine& line : lines) {
    FUZZ_CHECK(IsUtf8(line.text));
    FUZZ_CHECK(line.text.find_first_of("\r\n") == std::string::npos);
  }
  // In the 8-bit encodings every line but the last ends at a CR or LF byte.
  if (encoding == voltrane::TextEncoding::Utf8 || encoding == voltrane::TextEncoding::Utf8Bom) {
    FUZZ_CHECK(lines.size() <= breaks + 1);
  }
  if (encoding == voltrane::TextEncoding::Utf8) {
    for (const voltrane::TextLine& line : lines) FUZZ_CHECK(line.valid);
  }
  if (bytes.empty()) FUZZ_CHECK(lines.empty());
  return 0;
}
