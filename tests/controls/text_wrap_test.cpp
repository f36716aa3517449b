// Breaking dialog texts into lines, measured one pixel per letter so that
// each case reads as the lines it must give.
#include "controls/text_wrap.h"

#include <gtest/gtest.h>

namespace {

int OnePerLetter(const wxString& text) { return static_cast<int>(text.length()); }

struct WrapCase {
  const char* text;
  int width;
  std::vector<wxString> lines;
};

TEST(TextWrap, BreaksBetweenWordsKeepsLineBreaksAndNeverCutsALetter) {
  const std::vector<WrapCase> cases = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"exactly ten", 11, {"exactly ten"}},
      {"exactly ten", 10, {"exactly", "ten"}},
      {"the agreements cannot be stored", 14, {"the agreements", "cannot be", "stored"}},
      {"one  two   three", 8, {"one two", "three"}},
      {"  leading and trailing  ", 11, {"leading and", "trailing"}},
      {"first line\nsecond", 40, {"first line", "second"}},
      {"a\n\nb", 5, {"a", "", "b"}},
      {"crlf\r\nline", 10, {"crlf", "line"}},
      {"tab\tseparated", 3, {"tab", "sep", "ara", "ted"}},
      // A path longer than the box: broken between letters, never cut.
      {"at /home/user/.config", 8, {"at", "/home/us", "er/.conf", "ig"}},
      {"abc", 1, {"a", "b", "c"}},
      {"x abcdef y", 3, {"x", "abc", "def", "y"}},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(WrapText(wxString::FromUTF8(c.text), c.width, OnePerLetter), c.lines)
        << "\"" << c.text << "\" in " << c.width;
  }
}

TEST(TextWrap, JoinedLinesTakeEveryLetterOfTheText) {
  const wxString text = "config.ini could not be written, so the agreements cannot be stored.";
  const wxString joined = WrapTextJoined(text, 20, OnePerLetter);
  EXPECT_EQ(joined, "config.ini could not\nbe written, so the\nagreements cannot be\nstored.");
  wxString unwrapped = joined;
  unwrapped.Replace("\n", " ");
  EXPECT_EQ(unwrapped, text);
}

}  // namespace
