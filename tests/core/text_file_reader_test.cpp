/*
 * Checks how the raw bytes of a text file become UTF-8 lines, each with a flag telling whether it
 * decoded properly. A byte-order mark decides the encoding; without one, each line is read as
 * UTF-8 or, failing that, as Windows-1252. Most tests pass byte strings straight to the decoder,
 * and the last one goes through real files.
 */
#include "core/text_file_reader.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

using voltrane::DecodeTextLines;
using voltrane::TextEncoding;
using voltrane::TextLine;

// Drops the valid flag, so tests that care about it check it separately.
std::vector<std::string> Texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines) out.push_back(line.text);
  return out;
}

std::string Utf32WithBom(const std::u32string& text, bool bigEndian) {
  // The lengths are explicit because the marks contain zero bytes, at which a plain literal would
  // end. The little-endian mark starts with FF FE, which alone would mean UTF-16, so detection has
  // to look at all four bytes.
  std::string out = bigEndian ? std::string("\x00\x00\xFE\xFF", 4) : std::string("\xFF\xFE\x00\x00", 4);
  for (char32_t cp : text) {
    for (int k = 0; k < 4; ++k) {
      // Big-endian starts with the top byte (shifts 24, 16, 8, 0), little-endian with the lowest.
      // U+017B becomes 00 00 01 7B or 7B 01 00 00.
      const int shift = bigEndian ? (3 - k) * 8 : k * 8;
      out += static_cast<char>((cp >> shift) & 0xFF);
    }
  }
  return out;
}

// The same three lines, one of them empty, in every encoding a file may
// come in: each reads as the same UTF-8 texts.
TEST(TextFileReader, EveryEncodingReadsTheSameLines) {
  const std::vector<std::string> expected = {"Zażółć gęślą", "", "clé=値 😀"};
  // The emoji takes a surrogate pair here but a single unit in UTF-32, so pairs must be joined.
  const std::u16string u16 = u"Zażółć gęślą\r\n\r\nclé=値 😀\r\n";
  const std::u32string u32 = U"Zażółć gęślą\n\nclé=値 😀";
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-8", "Zażółć gęślą\r\n\r\nclé=値 😀\r\n", TextEncoding::Utf8},
      {"UTF-8 BOM", "\xEF\xBB\xBFZażółć gęślą\n\nclé=値 😀", TextEncoding::Utf8Bom},
      {"UTF-16 LE", voltrane::testing::Utf16WithBom(u16, false), TextEncoding::Utf16Le},
      {"UTF-16 BE", voltrane::testing::Utf16WithBom(u16, true), TextEncoding::Utf16Be},
      {"UTF-32 LE", Utf32WithBom(u32, false), TextEncoding::Utf32Le},
      {"UTF-32 BE", Utf32WithBom(u32, true), TextEncoding::Utf32Be},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(voltrane::DetectTextEncoding(c.bytes), c.encoding) << c.name;
    const std::vector<TextLine> lines = DecodeTextLines(c.bytes);
    EXPECT_EQ(Texts(lines), expected) << c.name;
    for (const TextLine& line : lines) EXPECT_TRUE(line.valid) << c.name;
  }
}

TEST(TextFileReader, LinesThatAreNotUtf8AreWindows1252) {
  // "café" in Latin-1, the euro sign and curly quotes of Windows-1252, and a
  // UTF-8 line in the same file, which stays UTF-8.
  const std::vector<TextLine> lines = DecodeTextLines("caf\xE9\n\x80 \x93ok\x94\nżółw\n");
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"café", "€ “ok”", "żółw"}));
  // Falling back to Windows-1252 counts as a proper reading, not as damage.
  for (const TextLine& line : lines) EXPECT_TRUE(line.valid);
  // Overlong and surrogate encodings are not UTF-8 either.
  EXPECT_EQ(Texts(DecodeTextLines("\xC0\xAF")), (std::vector<std::string>{"\xC3\x80\xC2\xAF"}));  // "À¯"
  EXPECT_EQ(Texts(DecodeTextLines("\xED\xA0\x80")), (std::vector<std::string>{"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}));  // í, NBSP, €
}

TEST(TextFileReader, LineEnds) {
  // LF, CR and CRLF each end one line, and bytes after the last end form a line only if there are
  // some. So "\n\r" is two ends with an empty line between, and "\r\r\n" is CR followed by CRLF,
  // also two.
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\xEF\xBB\xBF", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(DecodeTextLines(c.bytes)), c.lines) << '"' << c.bytes << '"';
}

TEST(TextFileReader, BrokenUnicodeMarksTheLine) {
  // An unpaired high surrogate on line 2, a cut-off last unit on line 3.
  std::string bytes = voltrane::testing::Utf16WithBom(u"ok\nab", false);
  // The unit D800 in little-endian order; the "c" that follows is not the low surrogate it needs.
  bytes += std::string("\x00\xD8", 2);
  // Skips the two bytes of the second byte-order mark, which would otherwise land inside the text.
  bytes += voltrane::testing::Utf16WithBom(u"c\nx", false).substr(2);
  bytes += "y";  // one stray byte
  const std::vector<TextLine> lines = DecodeTextLines(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].valid);
  EXPECT_FALSE(lines[1].valid);
  // The lone surrogate becomes U+FFFD and decoding goes on with "c". The literal is split because
  // "c" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(lines[1].text, "ab\xEF\xBF\xBD" "c");
  EXPECT_FALSE(lines[2].valid);
}

TEST(TextFileReader, ReadsFilesAndRefusesOthers) {
  voltrane::testing::TempFolder folder;
  voltrane::testing::WriteBytes(folder / "t.txt", "one\r\ntwo\r\n");
  // The old entry must disappear: a successful read replaces the list instead of appending to it.
  std::vector<TextLine> lines = {TextLine{"stale", true}};
  ASSERT_TRUE(voltrane::ReadTextFileLines(folder / "t.txt", lines));
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(voltrane::ReadTextFileLines(folder / "missing.txt", lines));
  // A failed read empties the list, so the lines of the earlier file cannot be mistaken for this
  // one's.
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(voltrane::ReadTextFileLines(folder.Path(), lines)) << "a folder is not a text file";
}

}  // namespace
