// The option and account value rules, without windows.
#include "windows/options/option_values.h"

#include <gtest/gtest.h>

namespace voltrane {
namespace {

// Checks how stored and typed texts are read: a switch knows only the exact texts "0" and "1", an
// account field is brought onto one line, and a lone "-" counts as no nickname.
TEST(OptionValues, SwitchTextsAreExact) {
  const std::pair<const char*, SwitchValue> cases[] = {
      {"0", SwitchValue::Off},       {"1", SwitchValue::On},       {"2", SwitchValue::Unknown},
      {"", SwitchValue::Unknown},    {" 1", SwitchValue::Unknown}, {"01", SwitchValue::Unknown},
      {"yes", SwitchValue::Unknown},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseSwitch(text), value) << text;
}

TEST(AccountFields, StoredTextsStayOnOneLine) {
  // A run of breaks and control characters becomes one space, and nothing at either end, while
  // typed spaces stay. The literal after "a\x7f" is split because the b would be read as another
  // hex digit.
  const std::pair<wxString, wxString> cases[] = {
      {"Ann Lee", "Ann Lee"},
      {"Ann\nLee", "Ann Lee"},
      {"Ann\r\n\tLee", "Ann Lee"},
      {"\nAnn\n", "Ann"},
      {"a\x7f"
       "b",
       "a b"},
      {wxString::FromUTF8("Zo\u00eb\u2028Smith"), wxString::FromUTF8("Zo\u00eb Smith")},
      {wxString::FromUTF8("x\u0085y"), "x y"},
      {"key=value", "key=value"},
      {"-", "-"},
      {"", ""},
      {"  spaced  ", "  spaced  "},
  };
  for (const auto& [typed, stored] : cases) EXPECT_EQ(CleanAccountField(typed), stored) << typed;
}

TEST(AccountFields, NicknameMissing) {
  EXPECT_TRUE(NicknameMissing(""));
  EXPECT_TRUE(NicknameMissing("-"));
  EXPECT_FALSE(NicknameMissing("--"));
  // The text is not trimmed first, so a dash with a space is a nickname.
  EXPECT_FALSE(NicknameMissing("- "));
  EXPECT_FALSE(NicknameMissing("Ace"));
}

}  // namespace
}  // namespace voltrane
