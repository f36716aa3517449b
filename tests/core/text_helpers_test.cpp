/*
 * Checks the free text helpers: check bytes, hex forms, fixed-width fields, number formatting and
 * parsing, splitting, replacing, time texts and starting a program. Most tests are tables that put
 * ordinary inputs beside empty, malformed and overflowing ones. Where a helper's printed trace is
 * part of its contract, the call runs inside a stdout capture. Two tests reach beyond plain
 * values: one swaps the process-wide locale and puts it back, the other starts a real script and
 * waits for its signal.
 */
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale>
#include <regex>

#include "temp_folder.h"

namespace {

using voltrane::testing::TempFolder;

// The action's own result is dropped, so callers pass values out through captured references.
std::string CaptureOut(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

TEST(TextHelpers, LrcIsXorOfTheRange) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  // 0x61 ^ 0x62 is 0x03, and 0x03 ^ 0x63 is 0x60.
  EXPECT_EQ(Lrc(abc, 3), 0x60);
  EXPECT_EQ(Lrc(abc, 0), 0);
  // A negative length counts as an empty range.
  EXPECT_EQ(Lrc(abc, -2), 0);
  EXPECT_EQ(Lrc(abc, 1), 'a');
  // The last byte is the XOR of the four before it, 0xFD, so running over all five cancels to 0.
  const std::uint8_t frame[] = {0xAB, 0x03, 0x42, 0x17, static_cast<std::uint8_t>(0xAB ^ 0x03 ^ 0x42 ^ 0x17)};
  EXPECT_EQ(Lrc(frame, 5), 0) << "bytes followed by their own check byte";
}

TEST(TextHelpers, HexAndBinaryForms) {
  EXPECT_EQ(ByteToHex(0x00), "00");
  EXPECT_EQ(ByteToHex(0xAB), "ab");
  EXPECT_EQ(ByteToHex(0x0F), "0f");
  const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00};
  // The separator stands only between bytes: three bytes, two colons.
  EXPECT_EQ(BytesToHexString(bytes, 3, ':'), "0a:ff:00");
  EXPECT_EQ(BytesToHexString(bytes, 1, ':'), "0a");
  EXPECT_EQ(BytesToHexString(bytes, 0, ':'), "");
  EXPECT_EQ(BytesToHexString(bytes, -1, ':'), "");
  EXPECT_EQ(ByteToBinaryString(0x00), "00000000");
  EXPECT_EQ(ByteToBinaryString(0x81), "10000001");
  // The highest bit comes first: 0x4C is 64 + 8 + 4.
  EXPECT_EQ(ByteToBinaryString(0x4C), "01001100");
}

TEST(TextHelpers, FixedWidthFields) {
  const char full[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  // The field is full and has no terminator, so only the width stops the read.
  EXPECT_EQ(FixedCharsToString(full, 8), "ABCDEFGH");
  const char cut[8] = {'Z', 'I', '\0', 'R', 'E', 'L', '\0', '\0'};
  // Reading ends at the first zero byte, and the leftover "REL" behind it is ignored. MakeString
  // below keeps all eight bytes, zeros included.
  EXPECT_EQ(FixedCharsToString(cut, 8), "ZI");
  EXPECT_EQ(MakeString(cut, 8), std::string(cut, 8));
  EXPECT_EQ(MakeString(cut, 8).size(), 8u);

  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // No buffer size is passed, so the caller must provide at least as many bytes as the text has.
  CopyToCharBuffer(buffer, "abc");
  EXPECT_EQ(std::string(buffer, 8), "abc#####") << "no terminator after the text";
  std::memset(buffer, '#', sizeof buffer);
  // Five bytes are written: "ab", then zeros in place of the rest. The last three bytes of the
  // buffer stay untouched.
  CopyToCharBuffer(buffer, std::string("ab\0cd", 5));
  EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0###", 8)) << "zero byte ends the copy, rest zero-filled";

  std::string text = "line\r";
  StripTrailingCr(text);
  EXPECT_EQ(text, "line");
  StripTrailingCr(text);
  EXPECT_EQ(text, "line");
  text = "\r\r";
  StripTrailingCr(text);
  // Each call removes at most one carriage return.
  EXPECT_EQ(text, "\r");
  text.clear();
  StripTrailingCr(text);
  EXPECT_EQ(text, "");
}

TEST(TextHelpers, NumberTexts) {
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-42), "-42");
  EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToString(1234567), "1234567") << "no digit grouping";
  EXPECT_EQ(UShortToString(65535), "65535");
  EXPECT_EQ(IntToZeroPaddedString(7, 3), "007");
  // The width is a minimum; longer numbers are not cut.
  EXPECT_EQ(IntToZeroPaddedString(1234, 2), "1234");
  EXPECT_EQ(IntToZeroPaddedString(0, 0), "0");
  EXPECT_EQ(DoubleToFixedString(3.14159, 2), "3.14");
  EXPECT_EQ(DoubleToFixedString(3.14159, 0), "3");
  EXPECT_EQ(DoubleToFixedString(2.675, 1), "2.7");
  EXPECT_EQ(DoubleToFixedString(-0.5, 3), "-0.500");
  EXPECT_EQ(DoubleToString(1.0), "1.00000");
  EXPECT_EQ(DoubleToString(1234567.123456), "1234567.12346");
  EXPECT_EQ(NumberToDottedDigits(240), "2.4.0");
  // The value is rounded to 240 before its digits are separated.
  EXPECT_EQ(NumberToDottedDigits(239.6), "2.4.0");
  EXPECT_EQ(NumberToDottedDigits(7), "7");
  EXPECT_EQ(NumberToDottedDigits(1234), "1.2.3.4");
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit.
  EXPECT_EQ(SecondsToDurationString(90061), "1d 1h 1m 1s");
  EXPECT_EQ(SecondsToDurationString(0), "0d 0h 0m 0s");
  EXPECT_EQ(SecondsToDurationString(86399), "0d 23h 59m 59s");
  // Days have no upper limit: 4294967295 s is 49710 days plus 23295 s, which is 6 h 28 min 15 s.
  EXPECT_EQ(SecondsToDurationString(UINT32_MAX), "49710d 6h 28m 15s");
  EXPECT_DOUBLE_EQ(RoundTo5Decimals(1.234564999), 1.23456);
  EXPECT_DOUBLE_EQ(RoundTo5Decimals(-2.000005001), -2.00001);
}

TEST(TextHelpers, StringToIntReadsLikeAStream) {
  // Leading blanks are skipped and reading stops at the first character that does not fit, so
  // "0x1A" gives 0 and "3.9" gives 3. Values out of range are clamped to the nearest limit, a sign
  // must touch its digits, and leading zeros do not mean octal.
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},          {" 12abc", 12},         {"0x1A", 0},
      {"+5", 5},           {"-17", -17},           {"abc", 0},
      {"", 0},             {"   ", 0},            {"\t\n 8", 8},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
      {"99999999999999", INT32_MAX}, {"-2147483649", INT32_MIN},
      {"3.9", 3},          {"- 4", 0},             {"007", 7},
  };
  for (const auto& c : cases) {
    std::string out = CaptureOut([&] { EXPECT_EQ(StringToInt(c.text), c.expected) << '"' << c.text << '"'; });
    EXPECT_EQ(out, "") << "StringToInt never traces";
  }
}

TEST(TextHelpers, StringToDoubleTracesOnlyFailures) {
  // Trailing text such as "kg" is accepted. An overflow counts as a failure and is traced, yet it
  // returns the largest finite value with the right sign instead of 0.
  const struct {
    const char* text;
    double expected;
    bool fails;
  } cases[] = {
      {"2.5kg", 2.5, false}, {"abc", 0.0, true},       {" -1.25", -1.25, false},
      {"1e3", 1000.0, false}, {"", 0.0, true},         {"   ", 0.0, true},
      {"1e999", DBL_MAX, true}, {"-1e999", -DBL_MAX, true}, {".5", 0.5, false},
      {"12", 12.0, false},
  };
  for (const auto& c : cases) {
    double value = -1;
    const std::string out = CaptureOut([&] { value = StringToDouble(c.text); });
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    EXPECT_EQ(out, c.fails ? std::string("Conversion error on: ") + c.text + "\n" : "") << '"' << c.text << '"';
  }
}

TEST(TextHelpers, TryParseDoubleLeavesOutputOnFailure) {
  // A failed parse must leave this value alone, so callers can preset a default.
  double out = 7.0;
  std::string trace = CaptureOut([&] {
    EXPECT_FALSE(TryParseDouble("x", out));
    EXPECT_FALSE(TryParseDouble("", out));
  });
  EXPECT_EQ(out, 7.0);
  EXPECT_EQ(trace, "");
  EXPECT_TRUE(TryParseDouble(" 3.5V", out));
  EXPECT_EQ(out, 3.5);
}

// A global locale with "," as decimal point and "." grouping must not leak
// into texts that go to files, reports and the device.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit: groups of three digits.
  std::string do_grouping() const override { return "\3"; }
};

TEST(TextHelpers, NumbersIgnoreTheGlobalLocale) {
  // The locale takes ownership of the facet, so it needs no delete. The call returns the old
  // global locale, which is kept for restoring.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  EXPECT_EQ(DoubleToFixedString(1234.5, 1), "1234.5");
  EXPECT_EQ(IntToString(1234567), "1234567");
  EXPECT_EQ(StringToDouble("2.5"), 2.5);
  // Under the installed locale "." separates groups, so a locale-aware read could take this as
  // 1234. The result 1 shows that reading stops at the dot.
  EXPECT_EQ(StringToInt("1.234"), 1);
  // The global locale belongs to the whole process, so later tests would inherit the comma form.
  // The checks above do not end the test on failure, so this line is still reached.
  std::locale::global(previous);
}

TEST(TextHelpers, HexDigitsAndHexToBytes) {
  const struct {
    char c;
    int value;
  } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', 48}, {' ', 48}, {'\0', 48}};
  // A character that is not a hex digit gives 48, outside the range 0 to 15, so callers can tell
  // it apart.
  for (const auto& d : digits) EXPECT_EQ(HexDigitValue(d.c), d.value) << d.c;

  // A byte is high digit * 16 + low digit. An invalid high digit counts as 0, so "zf" is 15; an
  // invalid low one adds 48, so "1z" is 16 + 48 = 64.
  const struct {
    const char* text;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"", {}},
      {"00ff1A", {0x00, 0xFF, 0x1A}},
      {"abc", {0xAB}},            // odd last digit ignored
      {"zf", {0x0F}},             // invalid high digit counts as 0
      {"1z", {0x10 + 48}},        // invalid low digit adds 48
      {"zz", {48}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out = {0x99};
    // The result is true even for odd lengths and invalid digits, so it does not tell whether the
    // text was well formed.
    EXPECT_TRUE(HexToBytes(c.text, out));
    std::vector<std::uint8_t> expected = {0x99};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(out, expected) << c.text << ": appended to what was there";
  }
}

TEST(TextHelpers, SplitStringKeepsEmptyParts) {
  // There is always one part more than there are separators, so the empty text still gives one
  // empty part.
  const struct {
    const char* text;
    std::vector<std::string> parts;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a=", {"a", ""}},
      {"=b=c", {"", "b", "c"}},
      {"a==b", {"a", "", "b"}},
      {"==", {"", "", ""}},
      {"Key=Value", {"Key", "Value"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitString(c.text, '='), c.parts) << '"' << c.text << '"';
}

TEST(TextHelpers, ReplaceAllNeverRescansReplacements) {
  // The search resumes behind the inserted text. That is why replacing "a" by "aa" ends, and why
  // "aaaa" shrinks to "aa" and not further to "a". An empty search text changes nothing.
  const struct {
    const char* text;
    const char* search;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a'b'c", "'", "''", "a''b''c"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"aaaa", "aa", "a", "aa"},
      {"abc", "x", "y", "abc"},
      {"", "a", "b", ""},
      {"one two", " ", "", "onetwo"},
      {"abab", "ab", "ba", "baba"},
      {"abc", "", "x", "abc"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.search, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.search;
  }
}

TEST(TextHelpers, TimeTextsHaveTheirForms) {
  // The clock keeps moving, so only the shape of the text is compared, over its full length.
  EXPECT_TRUE(std::regex_match(NowString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << NowString();
  EXPECT_TRUE(std::regex_match(NowWithMillisString(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")))
      << NowWithMillisString();
  EXPECT_TRUE(std::regex_match(FormatNow("%H%M%S"), std::regex(R"(\d{6})")));
  EXPECT_TRUE(std::regex_match(FormatNow("%Y%m%d"), std::regex(R"(\d{8})")));
  // "%b" is the English abbreviation whatever the user's locale.
  EXPECT_TRUE(std::regex_match(FormatNow("%d-%b-%Y"),
                               std::regex(R"(\d\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{4})")))
      << FormatNow("%d-%b-%Y");
  EXPECT_EQ(FormatLocalTime("%Y"), FormatNow("%Y"));

  // 79 characters fit the 80-character buffer, 80 do not; the unbounded
  // form has no such limit.
  const std::string fits(79, 'x');
  EXPECT_EQ(FormatNow(fits), fits);
  // A result that does not fit gives an empty text, not a shortened one.
  EXPECT_EQ(FormatNow(std::string(80, 'x')), "");
  EXPECT_EQ(FormatLocalTime(std::string(200, 'x')), std::string(200, 'x'));
}

// RunProgram starts the file itself, without a shell: a path with blanks
// and shell characters works and runs nothing else. The started script
// signals through a FIFO that the test waits on (with a bound).
TEST(TextHelpers, RunProgramStartsThePathWithoutAShell) {
  TempFolder folder;
  const std::string fifo = folder / "signal";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A shell would split this name at the semicolon and run "touch injected" as a second command.
  const std::string script = folder / "my prog; touch injected";
  voltrane::testing::WriteBytes(script, "#!/bin/sh\necho started > '" + fifo + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  // The reading end is opened before the script starts. With O_NONBLOCK this returns at once
  // although nobody writes yet, and the script's own open then finds a reader and does not hang.
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(RunProgram(script), 0);
  std::string got;
  // Ends as soon as a full line has arrived. A poll that times out after 10 seconds or fails
  // leaves the loop, and the round limit covers wake-ups that bring no data.
  for (int rounds = 0; rounds < 100 && got.find('\n') == std::string::npos; ++rounds) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // End of file and "nothing yet" add nothing; the loop simply tries again.
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(got, "started\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "injected"));
  // The file could also have appeared in the working directory of the test, so both places are
  // checked.
  EXPECT_FALSE(std::filesystem::exists("injected"));

  // The return value therefore does not tell whether anything ran; above, only the FIFO proves the
  // start. An overlong name and an empty one behave the same way.
  EXPECT_EQ(RunProgram(folder / "missing"), 0) << "a program that cannot start still gives 0";
  EXPECT_EQ(RunProgram(std::string(1024, 'a')), 0);
  EXPECT_EQ(RunProgram(""), 0);
}

}  // namespace
