#include "online/stats_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace voltrane {
namespace {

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
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    source.SetValue(slot, "v" + std::to_string(slot));
  }
  const std::string line = source.SavedLine();

  StatsReport exact;
  EXPECT_TRUE(exact.ParseSaved(line));
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
    EXPECT_EQ(exact.Value(slot), "v" + std::to_string(slot));
    EXPECT_EQ(exact.Key(slot), StatsReport().Key(slot));
  }

  StatsReport longer;
  EXPECT_TRUE(longer.ParseSaved(line + "\x03" + "extra\x03more"));
  EXPECT_EQ(longer.Value(135), "v135");

  StatsReport shorter;
  EXPECT_TRUE(shorter.ParseSaved("a\x03\x03" "c"));
  EXPECT_EQ(shorter.Value(0), "a");
  EXPECT_EQ(shorter.Value(1), "");
  EXPECT_EQ(shorter.Value(2), "c");
  EXPECT_EQ(shorter.Value(3), "3");  // default kept
  EXPECT_EQ(shorter.Value(125), "endstring");

  StatsReport empty;
  EXPECT_TRUE(empty.ParseSaved(""));
  EXPECT_EQ(empty.Value(0), "");
  EXPECT_EQ(empty.Value(2), "1");
}

TEST(StatsReportTest, SeparatorInsideAValueShiftsTheFollowingValues) {
  StatsReport source;
  source.SetValue(9, "left\x03right");
  StatsReport back;
  back.ParseSaved(source.SavedLine());
  EXPECT_EQ(back.Value(9), "left");
  EXPECT_EQ(back.Value(10), "right");
  EXPECT_EQ(back.Value(11), "-1");   // was slot 10's value
  EXPECT_EQ(back.Value(12), "250");  // was slot 11's value
  EXPECT_EQ(back.Value(135), "-1");  // slot 134's value; the 137th piece is dropped
}

}  // namespace
}  // namespace voltrane
