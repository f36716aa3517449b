/*
 * Pins the two text forms of a report: the POST body, made of keys with percent-encoded values,
 * and the saved line, made of the bare values separated by the byte 0x03. Both follow the same 136
 * slots in order, so a slot number means the same field in SetValue, Value, Key and either form.
 * ParseSaved goes the other way and has to take a line whole or not at all.
 */
#include "online/stats_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace voltrane {
namespace {

// Splitting at & works because an & inside a value is percent-encoded. For a=1&b=2& start ends at
// 8, the size; text after the last & leaves start short of it and fails the check.
std::vector<std::string> Pairs(const std::string& body) {
  std::vector<std::string> pairs;
  std::size_t start = 0;
  for (std::size_t amp = body.find('&'); amp != std::string::npos; amp = body.find('&', start)) {
    pairs.push_back(body.substr(start, amp - start));
    start = amp + 1;
  }
  EXPECT_EQ(start, body.size()) << "the body must end with &";
  return pairs;
}

// Key vlt114 sits in slot 27 and pushes the following ones back by one: slot 28 has vlt27 and slot
// 114 has vlt113. From slot 115 on, number and slot agree again.
TEST(StatsReportTest, KeysFollowTheSlotOrderWithVlt114InSlot27) {
  const StatsReport report;
  std::set<std::string> seen;
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) seen.insert(report.Key(slot));
  EXPECT_EQ(seen.size(), StatsReport::FieldCount);
  for (int n = 0; n < 136; ++n) EXPECT_EQ(seen.count("vlt" + std::to_string(n) + "="), 1u) << n;

  const std::pair<std::size_t, const char*> spots[] = {
      {0, "vlt0="},     {26, "vlt26="},   {27, "vlt114="},  {28, "vlt27="},
      {114, "vlt113="}, {115, "vlt115="}, {135, "vlt135="},
  };
  for (const auto& [slot, key] : spots) EXPECT_EQ(report.Key(slot), key) << slot;
}

TEST(StatsReportTest, FreshReportCarriesTheDefaults) {
  const StatsReport report;
  const std::pair<std::size_t, const char*> defaults[] = {
      {0, "beginstring"}, {2, "1"},     {3, "3"},      {4, "0.0.0"},  {5, "19700101"},
      {6, "000000"},      {11, "250"},  {81, "100"},   {88, "30000"}, {99, "30000"},
      {100, "30000"},     {116, "1"},   {119, "0"},    {121, "1"},    {125, "endstring"},
  };
  std::set<std::size_t> special;
  for (const auto& [slot, value] : defaults) {
    EXPECT_EQ(report.Value(slot), value) << slot;
    special.insert(slot);
  }
  // The remaining slots must hold -1, so a new default has to be entered in the list above.
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    if (!special.count(slot)) {
      EXPECT_EQ(report.Value(slot), "-1") << slot;
    }
  }
}

TEST(StatsReportTest, PostBodyIsEveryPairInSlotOrderEachFollowedByAmpersand) {
  const StatsReport report;
  const std::string body = report.PostBody();
  EXPECT_EQ(body.rfind("vlt0=beginstring&vlt1=-1&vlt2=1&vlt3=3&", 0), 0u);
  const std::vector<std::string> pairs = Pairs(body);
  ASSERT_EQ(pairs.size(), 136u);
  EXPECT_EQ(pairs[27], "vlt114=-1");
  EXPECT_EQ(pairs[28], "vlt27=-1");
  EXPECT_EQ(pairs[125], "vlt125=endstring");
}

TEST(StatsReportTest, PostBodyPercentEncodesValuesSoTheyCannotAddFields) {
  StatsReport report;
  report.SetValue(8, "a&b=c@d.e");
  report.SetValue(9, "J\xC3\xB3zef O'Brien+1 %");
  report.SetValue(120, "line<br>two\x03");
  // 136 is one past the last slot; SetValue drops it, and the number of pairs stays 136.
  report.SetValue(136, "ignored");  // out of range
  const std::vector<std::string> pairs = Pairs(report.PostBody());
  ASSERT_EQ(pairs.size(), 136u);
  EXPECT_EQ(pairs[8], "vlt8=a%26b%3Dc%40d.e");
  EXPECT_EQ(pairs[9], "vlt9=J%C3%B3zef%20O%27Brien%2B1%20%25");
  EXPECT_EQ(pairs[120], "vlt120=line%3Cbr%3Etwo%03");
  EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode(""), "");
}

TEST(StatsReportTest, ParseSavedAssignsPiecesInSlotOrder) {
  StatsReport source;
  for (std::size_t slot = 1; slot < StatsReport::FieldCount; ++slot) {
    // Slots 0 and 125 keep the marks that ParseSaved looks for. Slots divisible by 7 are set
    // empty, to show that an empty value still counts as a piece.
    if (slot != 125) source.SetValue(slot, slot % 7 == 0 ? "" : "v" + std::to_string(slot));
  }
  StatsReport back;
  std::string reason = "stale";
  EXPECT_TRUE(back.ParseSaved(source.SavedLine(), &reason));
  EXPECT_EQ(reason, "");
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    EXPECT_EQ(back.Value(slot), source.Value(slot)) << slot;
    EXPECT_EQ(back.Key(slot), StatsReport().Key(slot));
  }
}

TEST(StatsReportTest, ParseSavedRejectsADamagedLineAndChangesNothing) {
  StatsReport shifted;
  // This value splits in two on reading, so 136 values look like 137 and the line is refused
  // instead of shifting the later slots by one.
  shifted.SetValue(9, "left\x03right");  // a separator inside a value
  const std::string line = StatsReport().SavedLine();
  const std::size_t endMark = line.find("endstring");
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  // The empty text counts as one value. The two mark cases keep 136 pieces, so the marks alone are
  // wrong, and ENDSTRING shows that upper and lower case differ.
  const Case cases[] = {
      {"empty", "", "1 values where 136 belong"},
      {"last value cut off", line.substr(0, line.rfind('\x03')), "135 values where 136 belong"},
      {"one value more", line + "\x03" + "extra", "137 values where 136 belong"},
      {"value holding the separator", shifted.SavedLine(), "137 values where 136 belong"},
      {"no begin mark", "x" + line.substr(std::string("beginstring").size()),
       "the begin and end marks are not in their slots"},
      {"no end mark", line.substr(0, endMark) + "ENDSTRING" + line.substr(endMark + 9),
       "the begin and end marks are not in their slots"},
  };
  for (const Case& c : cases) {
    StatsReport report;
    // Set beforehand so that a partly applied line would show.
    report.SetValue(9, "kept");
    std::string reason;
    EXPECT_FALSE(report.ParseSaved(c.text, &reason)) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(report.Value(0), "beginstring") << c.what;
    EXPECT_EQ(report.Value(9), "kept") << c.what;
    EXPECT_EQ(report.Value(10), "-1") << c.what;
    EXPECT_FALSE(report.ParseSaved(c.text)) << c.what << " (without a reason)";
  }
}

}  // namespace
}  // namespace voltrane
