/*
 * Splits a text at its newlines and fills lines word by word, measuring each candidate line before
 * taking it. WrapText filters the characters and hands each paragraph to WrapParagraph, which
 * turns to BreakWord for a word too wide for a line; all three work on one list of lines.
 */
#include "controls/text_wrap.h"

namespace {

// Splits `word` (wider than `width`) into pieces that fit, at least one
// letter each.
void BreakWord(const wxString& word, int width, const TextMeasure& measure, std::vector<wxString>& lines,
               wxString& current) {
  for (wxUniChar letter : word) {
    const wxString candidate = current + letter;
    // The empty test gives a letter wider than the width a line of its own, without an empty line
    // before it.
    if (!current.empty() && measure(candidate) > width) {
      lines.push_back(current);
      current = letter;
    } else {
      current = candidate;
    }
  }
}

void WrapParagraph(const wxString& paragraph, int width, const TextMeasure& measure, std::vector<wxString>& lines) {
  wxString current;
  std::size_t start = 0;
  const std::size_t length = paragraph.length();
  while (start < length) {
    while (start < length && paragraph[start] == ' ') ++start;
    if (start >= length) break;
    std::size_t end = start;
    while (end < length && paragraph[end] != ' ') ++end;
    const wxString word = paragraph.Mid(start, end - start);
    start = end;
    const wxString joined = current.empty() ? word : current + " " + word;
    if (measure(joined) <= width) {
      current = joined;
      continue;
    }
    if (!current.empty()) lines.push_back(current);
    current.clear();
    if (measure(word) <= width) {
      current = word;
    } else {
      // At 10 pixels a letter and width 50, "cdefgh" adds the line "cdefg" and leaves "h" in
      // current, where the next word can join it.
      BreakWord(word, width, measure, lines, current);
    }
  }
  // Added even when empty, so a blank line in the text survives and an empty text gives one empty
  // line.
  lines.push_back(current);
}

}  // namespace

std::vector<wxString> WrapText(const wxString& text, int width, const TextMeasure& measure) {
  std::vector<wxString> lines;
  wxString paragraph;
  for (wxUniChar c : text) {
    if (c == '\n') {
      WrapParagraph(paragraph, width, measure, lines);
      paragraph.clear();
    } else if (c != '\r') {
      paragraph += (c == '\t') ? wxUniChar(' ') : c;
    }
  }
  WrapParagraph(paragraph, width, measure, lines);
  return lines;
}

wxString WrapTextJoined(const wxString& text, int width, const TextMeasure& measure) {
  wxString joined;
  const std::vector<wxString> lines = WrapText(text, width, measure);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\n";
    joined += lines[i];
  }
  return joined;
}
