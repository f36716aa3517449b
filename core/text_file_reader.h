// Reading small text files whose encoding is not known in advance
// (config.ini, texts.txt, installation.ini). Stateless; any thread.
#pragma once

#include <string>
#include <vector>

namespace voltrane {

enum class TextEncoding {
  Utf8,        // no byte-order mark: UTF-8, Windows-1252 for lines that are not UTF-8
  Utf8Bom,
  Utf16Le,
  Utf16Be,
  Utf32Le,
  Utf32Be,
};

// One line of a text file, as UTF-8, without its line end.
// `valid` is false when the line held a sequence that its encoding cannot
// represent (an unpaired UTF-16 surrogate, a code point past U+10FFFF, a
// cut-off last unit); such sequences appear as U+FFFD in `text`.
struct TextLine {
  std::string text;
  bool valid = true;
};

// The encoding selected by the byte-order mark at the start of `bytes`.
TextEncoding DetectTextEncoding(const std::string& bytes);

// Splits `bytes` into lines and converts them to UTF-8.
// A byte-order mark selects UTF-8, UTF-16 or UTF-32 (LE/BE) and is dropped.
// Without one, each line that is valid UTF-8 is taken as it is, and any
// other line is read as Windows-1252 (the usual 8-bit code page of such
// files). CR LF, LF and CR all end a line; a line end after the last line
// adds no empty line, so empty input gives no lines.
std::vector<TextLine> DecodeTextLines(const std::string& bytes);

// Reads the whole file at `path` and decodes it with DecodeTextLines.
// False (and `lines` emptied) when the file cannot be opened or read.
bool ReadTextFileLines(const std::string& path, std::vector<TextLine>& lines);

}  // namespace voltrane
