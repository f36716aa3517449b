// The statistics page's formulas and texts, the trouble-code table and the
// report form's checks, without windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/diagnostics/dtc_codes.h"
#include "screens/diagnostics/report_form_rules.h"
#include "screens/diagnostics/statistics_view_rules.h"
#include "screens/main/device_identity.h"

using namespace voltrane;

namespace {

// The literal is split because C is a hex digit: written in one piece, the escape would run on as
// \xB0C and no longer be a single byte. The two bytes before the split are the UTF-8 form of the
// degree sign.
const std::string kDeg = " \xC2\xB0"
                         "C";

// A record as a reset of every group leaves it, counters 0.
StatisticBytes ResetStatistics() {
  // Everything not set below starts at 0. The fields set to all ones are the ones that hold a
  // smallest value, so that a first real reading is below them. The maximum temperature at bytes 2
  // and 3 belongs to them because the raw reading falls as it gets warmer: 190 is 26.53 degrees,
  // 230 is -26.74.
  StatisticBytes s{};
  s[2] = s[3] = 0xFF;    // STS_MAX_T
  s[10] = s[11] = 0xFF;  // STS_MIN_V
  s[19] = 0xFF;          // STS_MIN_ROF
  s[23] = s[24] = 0xFF;  // STS_MIN_TR_R
  return s;
}

// Stores a 16-bit field high byte first, so 1335 (0x0537) becomes 0x05 at i and 0x37 at i + 1. The
// value has to lie in 0..65535, since higher bits are cut off by the cast, and i + 1 must still be
// inside the record.
void SetWord(StatisticBytes& s, int i, int value) {
  s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> 8);
  s[static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

TEST(StatisticsFormulas, TemperatureVoltageAndCorrection) {
  struct Case {
    double value, expected;
  };
  // One count of a temperature reading is worth about -1.332 degrees: five counts from 190 to 195
  // take 26.53 down to 19.87. The correction byte is sign and magnitude, not two's complement:
  // 0x0A adds 10 counts, 13.32 degrees, 0x8A subtracts the same, and 0x80 is a negative zero that
  // changes nothing. A voltage count is about 0.02246 V.
  for (const Case& c : {Case{TemperatureFromReading(190), 26.53}, Case{TemperatureFromReading(195), 19.87},
                        Case{TemperatureFromReading(230), -26.74}, Case{VoltageFromReading(1000), 22.46},
                        Case{VoltageFromReading(1335), 29.99},
                        Case{CorrectedTemperature(20.0, 0x0A), 20.0 + 13.32},
                        Case{CorrectedTemperature(20.0, 0x8A), 20.0 - 13.32},
                        Case{CorrectedTemperature(20.0, 0x80), 20.0}, Case{CorrectedTemperature(20.0, 0), 20.0}}) {
    // The expected values are rounded to two decimals, so half a unit of the last one is the
    // tolerance.
    EXPECT_NEAR(c.value, c.expected, 0.005);
  }
}

TEST(StatisticsFormulas, PresentTemperatureRoundsHalfAwayFromZero) {
  struct Case {
    double celsius;
    const char* shown;
  };
  // The halves tell the rounding modes apart: 0.5 gives 1 and -2.5 gives -3, where rounding to
  // even would give 0 and -2. The -0.4 case must come out as a plain 0, without a minus sign.
  for (const Case& c : {Case{26.53, "27"}, Case{26.49, "26"}, Case{-3.7, "-4"}, Case{-3.2, "-3"},
                        Case{-0.4, "0"}, Case{0.5, "1"}, Case{-2.5, "-3"}}) {
    EXPECT_EQ(PresentTemperatureText(c.celsius), c.shown + kDeg) << c.celsius;
  }
}

TEST(StatisticsTexts, ResetValuesShowNotAvailableOrZero) {
  const auto t = StatisticTexts(ResetStatistics());
  // The array index is the statistic's number less one, and number 8 has an empty text. A field
  // shows n/a only at its own idle value, which is 0 for some and all ones for others: 7 is n/a at
  // 0, while 9 is n/a at 0xFFFF. The three counters have no n/a and show zeros padded to six
  // digits.
  const std::array<std::string, kStatisticCount> expected{
      "n/a RPS", "0 RPS", "0 RPS", "n/a ms", "0 ms", "0 ms", "n/a" + kDeg, "", "n/a" + kDeg,
      "0 A",     "0 A",   "0 A",   "n/a V",  "n/a V", "n/a V", "000000", "000000", "000000"};
  EXPECT_EQ(t, expected);
}

TEST(StatisticsTexts, ValuesWithTheirUnits) {
  struct Case {
    int id;  // StatisticId
    std::function<void(StatisticBytes&)> set;
    std::string shown;
  };
  // Several rows put one field's idle value into another field, where it must count as a real
  // number: 0xFF is 255 RPS in statistic 3 though it is n/a in 1, and 0 is 0.00 V in 13 though it
  // is n/a in 14 and 15. The temperatures here are cut toward zero, so 26.53 shows 26 and -26.74
  // shows -26. Six digits is a minimum width for the counters: three bytes of 0xFF give the eight
  // digits of 16777215.
  const std::vector<Case> cases = {
      {1, [](StatisticBytes& s) { s[19] = 12; }, "12 RPS"},
      {3, [](StatisticBytes& s) { s[18] = 0xFF; }, "255 RPS"},
      {6, [](StatisticBytes& s) { SetWord(s, 21, 0xFFFF); }, "65535 ms"},
      {7, [](StatisticBytes& s) { SetWord(s, 4, 190); }, "26" + kDeg},  // truncated, no rounding
      {7, [](StatisticBytes& s) { SetWord(s, 4, 0xFFFF); }, "-86991" + kDeg},
      {9, [](StatisticBytes& s) { SetWord(s, 2, 0); }, "279" + kDeg},
      {9, [](StatisticBytes& s) { SetWord(s, 2, 230); }, "-26" + kDeg},
      {11, [](StatisticBytes& s) { SetWord(s, 32, 31); }, "31 A"},
      {13, [](StatisticBytes& s) { SetWord(s, 10, 0); }, "0.00 V"},
      {14, [](StatisticBytes& s) { SetWord(s, 27, 1000); }, "22.46 V"},
      {15, [](StatisticBytes& s) { SetWord(s, 8, 1335); }, "29.99 V"},
      {16, [](StatisticBytes& s) { SetWord(s, 14, 123); }, "000123"},
      {18, [](StatisticBytes& s) { s[29] = s[30] = s[31] = 0xFF; }, "16777215"},
  };
  // Each case changes a fresh reset record, so no field set by an earlier row can influence the
  // text being checked.
  for (const Case& c : cases) {
    StatisticBytes s = ResetStatistics();
    c.set(s);
    EXPECT_EQ(StatisticTexts(s)[static_cast<std::size_t>(c.id - 1)], c.shown) << "statistic " << c.id;
  }
}

TEST(StatisticsTexts, UnsupportedMessageNamesBasicFirmwareOfAUnitOnly) {
  // The basic-firmware text needs both the ZIREL device name and the BASIC type. The three other
  // identities miss one or both: another type, another device, and a default identity as it stands
  // before anything is set.
  DeviceIdentity basic;
  basic.device = "ZIREL";
  basic.firmwareType = "BASIC";
  DeviceIdentity expert = basic;
  expert.firmwareType = "EXPERT";
  DeviceIdentity korvaline;
  korvaline.device = "KRV";
  korvaline.firmwareType = "BASIC";
  EXPECT_EQ(UnsupportedStatisticsText(basic), "Basic firmware version does not support statistics.");
  for (const DeviceIdentity& other : {expert, korvaline, DeviceIdentity{}})
    EXPECT_EQ(UnsupportedStatisticsText(other), "This firmware version does not support statistics.");
}

// Numbers run from 1 to 18. The values just outside, 0 and 19, give an empty name instead of an
// index outside the table.
TEST(StatisticsTexts, DescriptionFiles) {
  EXPECT_EQ(StatisticDescriptionFile(1), "STS_ROF_MIN.txt");
  EXPECT_EQ(StatisticDescriptionFile(11), "STS_CURR_AVG_SEMI.txt");
  EXPECT_EQ(StatisticDescriptionFile(18), "STS_COUNTER_BB_TOTAL.txt");
  EXPECT_EQ(StatisticDescriptionFile(0), "");
  EXPECT_EQ(StatisticDescriptionFile(19), "");
}

TEST(TemperatureMeanTest, AveragesTheLast32Readings) {
  TemperatureMean mean;
  EXPECT_DOUBLE_EQ(mean.Add(100.0), 100.0);  // the first reading alone
  // With the 100 before them these make 33 readings. Had the first one stayed in, the mean would
  // be 420 / 33, about 12.73, instead of 10.
  for (int i = 0; i < 32; ++i) mean.Add(10.0);
  EXPECT_EQ(mean.Count(), 32u);
  EXPECT_DOUBLE_EQ(mean.Mean(), 10.0) << "the 33rd reading pushed the first one out";
  // Readings left over from before the reset would pull the next mean up; only an emptied window
  // returns -5 for a single -5.
  mean.Reset();
  EXPECT_DOUBLE_EQ(mean.Add(-5.0), -5.0);
}

TEST(DtcTable, NamesPicturesAndFiles) {
  struct Case {
    int code;
    const char* window;
    const char* onPicture;
    const char* v2Reason;
    const char* v3Todo;
  };
  for (const Case& c : {Case{0, "ID_BTN_ERROR_UVP1", "uvp1_33x62_on", "DTC_V2_UVP1_REASON.txt",
                             "DTC_V3_UVP1_TODO.txt"},
                        Case{5, "ID_BTN_ERROR_MOTRDISC", "md_503x62_on", "DTC_V2_MOTRDISC_REASON.txt",
                             "DTC_V3_MOTRDISC_TODO.txt"},
                        Case{15, "ID_BTN_ERROR_E10", "e10_315x160_on", "DTC_V2_E10_REASON.txt",
                             "DTC_V3_E10_TODO.txt"},
                        Case{21, "ID_BTN_ERROR_NT1", "nt1_315x209_on", "DTC_V2_NT1_REASON.txt",
                             "DTC_V3_NT1_TODO.txt"},
                        Case{24, "ID_BTN_ERROR_E16", "e16_315x209_on", "DTC_V2_E16_REASON.txt",
                             "DTC_V3_E16_TODO.txt"}}) {
    EXPECT_EQ(DtcWindowName(c.code), c.window);
    EXPECT_EQ(DtcPictureBase(c.code, true), c.onPicture);
    EXPECT_EQ(DtcExplanationFile(DtcGeneration::V2, c.code, false), c.v2Reason);
    EXPECT_EQ(DtcExplanationFile(DtcGeneration::V3, c.code, true), c.v3Todo);
  }
  EXPECT_EQ(DtcPictureBase(5, false), "md_503x62_off");
  // A code that exists in one generation only overrides the generation asked for: 22 is always
  // explained by V2 texts and 25 by V3 texts. A code both share, such as 3, keeps the one passed
  // in.
  EXPECT_EQ(DtcTextGeneration(22, DtcGeneration::V3), DtcGeneration::V2);
  EXPECT_EQ(DtcTextGeneration(25, DtcGeneration::V2), DtcGeneration::V3);
  EXPECT_EQ(DtcTextGeneration(3, DtcGeneration::V3), DtcGeneration::V3);
}

TEST(DtcTable, ShortTextEntriesNeverReadPastTheList) {
  std::vector<std::string> list;
  for (int i = 0; i < 24; ++i) list.push_back("entry " + std::to_string(i));
  // The two generations index their lists differently. V2 uses the code itself, so 23 reads entry
  // 23. V3 has no entries for codes 21 to 23, so the later codes move down by three and 25 reads
  // entry 22. A code the generation lacks gives an empty text, even where the list is long enough.
  EXPECT_EQ(DtcShortText(list, DtcGeneration::V2, 23), "entry 23");
  EXPECT_EQ(DtcShortText(list, DtcGeneration::V2, 24), "");
  EXPECT_EQ(DtcShortText(list, DtcGeneration::V3, 25), "entry 22");
  EXPECT_EQ(DtcShortText(list, DtcGeneration::V3, 21), "");
  // A list shorter than the table must be harmless too: the bound is the list's real size, not the
  // number of codes.
  const std::vector<std::string> shortList{"a", "b"};
  EXPECT_EQ(DtcShortText(shortList, DtcGeneration::V2, 1), "b");
  EXPECT_EQ(DtcShortText(shortList, DtcGeneration::V2, 2), "");
  EXPECT_EQ(DtcShortText(shortList, DtcGeneration::V3, 26), "");
  EXPECT_EQ(DtcShortText({}, DtcGeneration::V2, 0), "");
  // The list holds a backslash followed by the letter n, two characters, which become one real
  // line break.
  EXPECT_EQ(DtcShortTextLine("one\\ntwo\\nthree"), "one\ntwo\nthree");
}

TEST(DtcView, RecordsLightTheirGenerationsLamps) {
  // V3: E06 and E16 from byte 0; byte 2's bit 0x01 is no code there.
  DtcViewChange v3 = DtcViewOf(kDtcViewV3, {0x30, 0x40, 0x41, 0x40, 0x40});
  // A lamp has three states here: true for lit, false for dark, and no value when the record says
  // nothing about it. Code that treats no value as false would lose the difference between the
  // last two records of this test.
  EXPECT_EQ(v3.generation, DtcGeneration::V3);
  EXPECT_EQ(v3.lit[kDtcE06], true);
  EXPECT_EQ(v3.lit[kDtcE16], true);
  EXPECT_EQ(v3.lit[kDtcE16 + 1], false);
  EXPECT_EQ(v3.lit[10], false);  // E05
  EXPECT_FALSE(v3.lit[kDtcNt1].has_value());

  // V2: UVP1 and E06 (byte 2), not byte 0; NT1..NT3 follow byte 4.
  DtcViewChange v2 = DtcViewOf(kDtcViewV2, {0x20, 0x60, 0x41, 0x40, 0x47});
  EXPECT_EQ(v2.generation, DtcGeneration::V2);
  EXPECT_EQ(v2.lit[0], true);
  EXPECT_EQ(v2.lit[kDtcE06], true);
  // The low three bits of byte 4 (0x47) light the three lamps between NT1 and E16.
  for (int nt = kDtcNt1; nt < kDtcE16; ++nt) EXPECT_EQ(v2.lit[static_cast<std::size_t>(nt)], true);
  EXPECT_FALSE(v2.lit[kDtcE16].has_value());
  // Counting all lit lamps catches one that is on by mistake: UVP1, E06 and the three NT lamps
  // make five.
  int lit = 0;
  for (const auto& l : v2.lit) lit += l.value_or(false) ? 1 : 0;
  EXPECT_EQ(lit, 5);

  // The clear view ignores its bytes: although every bit is set, all lamps go dark and no
  // generation is chosen.
  DtcViewChange clear = DtcViewOf(kDtcViewClear, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_FALSE(clear.generation.has_value());
  for (const auto& l : clear.lit) EXPECT_EQ(l, false);

  // An unknown view value changes nothing, so each lamp has no value, not false.
  DtcViewChange none = DtcViewOf(0x08, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_FALSE(none.generation.has_value());
  for (const auto& l : none.lit) EXPECT_FALSE(l.has_value());
}

TEST(ReportFormChecks, FirstFailedCheckIsTheMessage) {
  // A concern of a single space passes, since only an empty text or the placeholder is refused.
  // Answers count from 0, and -1 means that nothing is selected.
  const ReportFormEntries good{"jan@example.test", "250", " ", {1, 0, 1}};
  struct Case {
    std::function<void(ReportFormEntries&)> change;
    std::string message;
  };
  // The second row breaks every entry at once and still gets the missing e-mail message, which
  // shows that the e-mail is looked at first. In the same way three missing answers name question
  // 1. A lone dash counts as an empty e-mail or country.
  const std::vector<Case> cases = {
      {[](ReportFormEntries&) {}, ""},
      {[](ReportFormEntries& e) { e = ReportFormEntries{"-", "-", "", {-1, -1, -1}}; },
       "Registration data E-mail can not be empty. Go to Options and fill Registration data."},
      {[](ReportFormEntries& e) { e.email = "jan.example.test"; },
       "Registration data E-mail is not a valid address. Go to Options and correct Registration data."},
      {[](ReportFormEntries& e) { e.country = "-"; },
       "Registration data country can not be empty. Go to Options and fill Registration data."},
      {[](ReportFormEntries& e) { e.concern = kConcernPlaceholder; },
       "Failed to send report. Please describe your concern."},
      {[](ReportFormEntries& e) { e.concern.clear(); }, "Failed to send report. Please describe your concern."},
      {[](ReportFormEntries& e) { e.answers = {-1, -1, -1}; }, "Question 1 does not have selection."},
      {[](ReportFormEntries& e) { e.answers = {1, -1, 0}; }, "Question 2 does not have selection."},
      {[](ReportFormEntries& e) { e.answers = {0, 0, -1}; }, "Question 3 does not have selection."},
  };
  for (const Case& c : cases) {
    ReportFormEntries e = good;
    c.change(e);
    EXPECT_EQ(ReportSendRefusal(e), c.message);
  }
}

TEST(ReportFormChecks, MailAddresses) {
  for (const char* good : {"jan@example.test", "a.b+c@mail.example.co.uk", "x_y@d.io"})
    EXPECT_TRUE(IsMailAddress(good)) << good;
  // The whole text has to be an address: a display name, a space or a line break with more text
  // refuses it. The domain needs a dot with something on both sides, so jan@example and
  // jan@example..test both fail.
  for (const char* bad : {"", "-", "jan", "@example.test", "jan@", "jan@example", "jan@@example.test",
                          "jan@exa mple.test", "jan@example.test.", "jan@.example.test", "jan@example..test",
                          "Jan <jan@example.test>", "jan@example.test\r\nBcc: x@y.z", "jan.@example.test",
                          ".jan@example.test", "jan@ex;ample.test"})
    EXPECT_FALSE(IsMailAddress(bad)) << bad;
}

TEST(ReportFormChecks, EventReportNoteDoublesApostrophesAndBreaksLines) {
  // Each apostrophe is doubled on its own, so a pair becomes four. Only the line feed turns into a
  // br tag; a carriage return before it stays where it was.
  EXPECT_EQ(EventReportNote("It's odd\nreally ''\r\nyes"), "It''s odd<br>really ''''\r<br>yes");
  EXPECT_EQ(EventReportNote(""), "");
}

TEST(ReportFormChecks, TheSavedFileGetsTxtOnlyWhenItsNameHasNoExtension) {
  // Only the part after the last slash counts, so the dot in jan.d is no extension. A leading dot
  // belongs to the name and .notes still gets .txt, while a trailing dot counts as an extension
  // and stays. A path without a file name gives an empty result.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/jan/notes", "/home/jan/notes.txt"},
      {"/home/jan/notes.txt", "/home/jan/notes.txt"},
      {"/home/jan/notes.TXT", "/home/jan/notes.TXT"},
      {"/home/jan/a.log", "/home/jan/a.log"},
      {"/home/jan/notes.", "/home/jan/notes."},
      {"/home/jan/.notes", "/home/jan/.notes.txt"},
      {"/home/jan.d/my report", "/home/jan.d/my report.txt"},
      {"/home/jan/", ""},
      {"", ""},
  };
  for (const auto& [chosen, written] : cases) EXPECT_EQ(ReportSavePath(chosen), written) << chosen;
}

TEST(ReportFormChecks, TheReplaceQuestionNamesTheFileShortenedToFitTheBox) {
  EXPECT_EQ(ReportReplaceQuestion("/home/jan/notes.txt"),
            "A file of this name exists already:\nnotes.txt\nWould you like to replace it?");
  // Two-byte characters: both cuts fall between characters.
  auto repeat = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\xC3\xA9";
    return out;
  };
  // The name has 44 characters, 40 accented ones and .txt. The first ten and the last ten stay,
  // the latter being six accented ones and the extension, with three dots between them. A cut
  // inside a two-byte character would leave invalid UTF-8 in the question.
  EXPECT_EQ(ReportReplaceQuestion("/tmp/" + repeat(40) + ".txt"),
            "A file of this name exists already:\n" + repeat(10) + "..." + repeat(6) +
                ".txt\nWould you like to replace it?");
}

}  // namespace
