/*
 * Turns the raw bytes of a text file into UTF-8 lines. The whole file is loaded into memory, its
 * byte-order mark picks a decoder, and the length of that mark is passed on as the offset where
 * decoding starts. Eight-bit input is split into lines first and each line is then judged on its
 * own, while UTF-16 and UTF-32 input becomes code points first and is split afterwards. Both
 * routes use the same line splitter, and nothing is kept between calls.
 */
#include "core/text_file_reader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace voltrane {
namespace {

// Stands in for input that cannot be decoded; wherever it is used, the line or code point is also
// marked as not valid.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to the C1
// control of the same value, as the system converter of that code page does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Does not check cp, so callers must replace surrogates and values past U+10FFFF beforehand.
// Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(const std::string& s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms; like stray
    // continuation bytes 0x80..0xBF, they end in the rejecting branch.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1; cp = c & 0x1F; min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2; cp = c & 0x0F; min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3; cp = c & 0x07; min = 0x10000;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so this keeps the loop below inside the string
    // and rejects a sequence cut off by the end of the line.
    if (i + static_cast<std::size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The lead byte alone does not reveal longer overlong forms: E0 80 80 passes the checks above
    // but decodes to 0, which is below its min of 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string Cp1252ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c <= 0x9F) {
      AppendUtf8(out, kCp1252High[c - 0x80]);
    } else {
      // Outside 0x80..0x9F the byte value already is the code point, so 0xE9 becomes C3 A9.
      AppendUtf8(out, c);
    }
  }
  return out;
}

// Line splitting shared by every encoding: works on code points (or bytes
// for the 8-bit path, where CR and LF are the same values).
template <typename Unit, typename Emit>
void SplitLines(const std::vector<Unit>& units, Emit emit) {
  std::size_t start = 0;
  const std::size_t n = units.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (units[i] == Unit('\r') || units[i] == Unit('\n')) {
      emit(start, i);
      // Steps over the LF of a CR LF pair, which would otherwise emit an extra empty line.
      if (units[i] == Unit('\r') && i + 1 < n && units[i + 1] == Unit('\n')) ++i;
      start = i + 1;
    }
  }
  // When the input ends with a line end, start equals n here and nothing is added. Empty lines in
  // the middle are kept, since emit also runs for b == e.
  if (start < n) emit(start, n);
}

// The encoding is decided line by line, so an unmarked file may mix UTF-8 and Windows-1252 lines.
// forceUtf8 rules out the second reading once a UTF-8 mark was found.
std::vector<TextLine> DecodeEightBit(const std::string& bytes, std::size_t offset, bool forceUtf8) {
  std::vector<char> units(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
  std::vector<TextLine> lines;
  SplitLines(units, [&](std::size_t b, std::size_t e) {
    std::string raw(units.begin() + static_cast<std::ptrdiff_t>(b),
                    units.begin() + static_cast<std::ptrdiff_t>(e));
    TextLine line;
    if (IsValidUtf8(raw)) {
      line.text = std::move(raw);
    } else if (forceUtf8) {
      // A signed UTF-8 file with a bad sequence: keep what is readable.
      std::string fixed;
      for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        // Each byte from 0x80 up gets its own U+FFFD, even when it belongs to a well-formed
        // character elsewhere in the line; only the ASCII part is kept.
        if (u < 0x80) fixed += c; else AppendUtf8(fixed, kReplacement);
      }
      line.text = std::move(fixed);
      line.valid = false;
    } else {
      // valid stays true, because each byte value has a mapping in this conversion.
      line.text = Cp1252ToUtf8(raw);
    }
    lines.push_back(std::move(line));
  });
  return lines;
}

struct CodePoint {
  char32_t value;
  bool valid;
};

std::vector<CodePoint> DecodeUtf16(const std::string& bytes, std::size_t offset, bool bigEndian) {
  std::vector<CodePoint> cps;
  auto unitAt = [&](std::size_t i) -> char16_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  };
  std::size_t i = offset;
  while (i + 1 < bytes.size()) {
    const char16_t u = unitAt(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        const char16_t low = unitAt(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          cps.push_back({0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00), true});
          continue;
        }
      }
      // Only the high surrogate has been consumed; the unit after it is read again in the next
      // pass, so a line end standing there still counts.
      cps.push_back({kReplacement, false});
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      cps.push_back({kReplacement, false});
    } else {
      cps.push_back({u, true});
    }
  }
  // An odd byte is left over that cannot form a unit.
  if (i < bytes.size()) cps.push_back({kReplacement, false});
  return cps;
}

std::vector<CodePoint> DecodeUtf32(const std::string& bytes, std::size_t offset, bool bigEndian) {
  std::vector<CodePoint> cps;
  std::size_t i = offset;
  while (i + 3 < bytes.size()) {
    char32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // The most significant byte must come first for the shift below, so little-endian input is
      // read from its fourth byte backwards.
      const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(bigEndian ? k : 3 - k)]);
      v = (v << 8) | b;
    }
    i += 4;
    const bool ok = v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
    cps.push_back({ok ? v : kReplacement, ok});
  }
  // One to three leftover bytes give a single replacement, not one each.
  if (i < bytes.size()) cps.push_back({kReplacement, false});
  return cps;
}

std::vector<TextLine> LinesFromCodePoints(const std::vector<CodePoint>& cps) {
  std::vector<char32_t> values;
  values.reserve(cps.size());
  // The copy keeps the positions of cps, so the ranges found by the splitter also locate the valid
  // flags.
  for (const CodePoint& cp : cps) values.push_back(cp.value);
  std::vector<TextLine> lines;
  SplitLines(values, [&](std::size_t b, std::size_t e) {
    TextLine line;
    for (std::size_t k = b; k < e; ++k) {
      AppendUtf8(line.text, cps[k].value);
      if (!cps[k].valid) line.valid = false;
    }
    lines.push_back(std::move(line));
  });
  return lines;
}

bool StartsWith(const std::string& bytes, std::initializer_list<unsigned char> mark) {
  if (bytes.size() < mark.size()) return false;
  std::size_t i = 0;
  for (unsigned char m : mark) {
    // Without the cast, a signed char would be negative for mark bytes from 0x80 up and never
    // match.
    if (static_cast<unsigned char>(bytes[i++]) != m) return false;
  }
  return true;
}

}  // namespace

TextEncoding DetectTextEncoding(const std::string& bytes) {
  // UTF-32 LE first: its mark begins with the UTF-16 LE one.
  if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return TextEncoding::Utf32Le;
  if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return TextEncoding::Utf32Be;
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return TextEncoding::Utf8Bom;
  if (StartsWith(bytes, {0xFF, 0xFE})) return TextEncoding::Utf16Le;
  if (StartsWith(bytes, {0xFE, 0xFF})) return TextEncoding::Utf16Be;
  // Also the answer for empty input and for input shorter than a mark.
  return TextEncoding::Utf8;
}

std::vector<TextLine> DecodeTextLines(const std::string& bytes) {
  switch (DetectTextEncoding(bytes)) {
    case TextEncoding::Utf8Bom: return DecodeEightBit(bytes, 3, true);
    case TextEncoding::Utf16Le: return LinesFromCodePoints(DecodeUtf16(bytes, 2, false));
    case TextEncoding::Utf16Be: return LinesFromCodePoints(DecodeUtf16(bytes, 2, true));
    case TextEncoding::Utf32Le: return LinesFromCodePoints(DecodeUtf32(bytes, 4, false));
    case TextEncoding::Utf32Be: return LinesFromCodePoints(DecodeUtf32(bytes, 4, true));
    case TextEncoding::Utf8: break;
  }
  return DecodeEightBit(bytes, 0, false);
}

bool ReadTextFileLines(const std::string& path, std::vector<TextLine>& lines) {
  // Cleared first, so that each early return below leaves the caller with no old lines.
  lines.clear();
  std::error_code ec;
  // The error_code form reports a failed file query as false instead of throwing; folders are
  // refused here too.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  lines = DecodeTextLines(bytes);
  return true;
}

}  // namespace voltrane
