// The 136 fields of an event report: every field of the report compared for
// three device states (what a rule sets, and that nothing else moves), then
// the rules the three states do not reach.
#include "worker/stats_report_fields.h"

#include <gtest/gtest.h>

#include "platform/virtual_clock.h"

#include <map>
#include <tuple>
#include <string>

#include "online/stats_report.h"
#include "tests/worker/report_test_units.h"

namespace voltrane {
namespace {

using testing::ConnectAdapterBootloader;
using testing::ConnectAdapterMain;
using testing::ConnectV2NormalUnit;
using testing::ConnectV3AdvancedBetaUnit;
using testing::SetBytes;

using Fields = std::map<std::size_t, std::string>;

// Fixed date and time texts, which come back unchanged in slots 5 and 6, keep the expected reports
// independent of the real clock.
const ReportMoment kMoment{"20260307", "140509"};

// Holds the inputs of FillStatsReport(): request, device, adapter, environment and moment. A test
// changes some of them, calls Fill() and compares slots, either all of them through ExpectFields()
// or a chosen few directly.
class ReportFieldsTest : public ::testing::Test {
 protected:
  ReportFieldsTest() {
    testing::DescribeTestComputer(m_env);
    m_request.m_name = "Jan Kowalski";
    m_request.m_nickName = "jk";
    m_request.m_email = "jan@example.test";
    m_request.m_country = "172";
    m_request.m_shareStats = "0";
    m_request.m_hideSerial = "1";
  }

  // Starts from a new report on each call, so a slot filled for an earlier state of the device
  // can't linger in the next result.
  StatsReport Fill() const {
    StatsReport report;
    FillStatsReport(report, m_request, m_device, m_padrix, m_env, kMoment);
    return report;
  }

  // The report equals a new one with `changed` applied: every slot checked.
  static void ExpectFields(const StatsReport& report, const Fields& changed) {
    // Slots missing from `changed` must still hold the value a new report gives them, which is how
    // a rule writing to a slot it should leave alone gets caught.
    StatsReport expected;
    for (const auto& [slot, value] : changed) expected.SetValue(slot, value);
    for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
      EXPECT_EQ(report.Value(slot), expected.Value(slot)) << "slot " << slot << " (" << report.Key(slot) << ")";
    }
  }

  // Fields every report of this fixture carries.
  Fields Common() const {
    // The country goes out one higher than it is stored: 172 in the request becomes 173 in slot
    // 11. A test that expects another value for one of these slots overrides it through With().
    return {{4, "2.4.0"},
            {5, "20260307"},
            {6, "140509"},
            {8, "jan@example.test"},
            {9, "Jan Kowalski"},
            {10, "jk"},
            {11, "173"},
            {12, "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)"},
            {13, "00:1a:2b:3c:4d:5e"},
            {14, "1920"},
            {15, "1080"},
            {98, "0"},
            {116, "1"},
            {119, "0"},
            {121, "1"}};
  }

  // Entries in `more` win over those in `base`: the user report test turns slot 119 from the
  // common 0 into 1 this way. `base` is taken by value, so the caller's map is not changed.
  static Fields With(Fields base, const Fields& more) {
    for (const auto& [slot, value] : more) base[slot] = value;
    return base;
  }

  ReportRequest m_request;
  // Must stay declared before the device and the adapter: members are built in declaration order,
  // and both are constructed from this clock.
  VirtualClock m_clock;
  Device m_device{m_clock};
  Padrix m_padrix{m_clock};
  FakeEnvironment m_env;
};

// Without a device or an adapter, slots 7 and 16 are the only additions to the common fields;
// device slots keep their initial values.
TEST_F(ReportFieldsTest, NothingConnected) {
  ExpectFields(Fill(), With(Common(), {{7, "-1"}, {16, "0"}}));
}

// Covers V2 with the adapter in its main program and a user report. Slots that only the V3 test
// lists, such as 91 to 94 and 128 to 133, must remain as in a new report.
TEST_F(ReportFieldsTest, V2NormalUnitUserReport) {
  ConnectAdapterMain(m_padrix);
  ConnectV2NormalUnit(m_device);
  m_device.m_statsErrorReportMsg = "{STS_MIN_V}";
  m_request.m_eventKind = EventKindUserReport;
  // The note is expected in slot 120 exactly as given, with the doubled apostrophe and the markup
  // untouched.
  m_request.m_note = "It''s odd<br>twice";
  // The three answers land in slots 122 to 124 as 1, 0 and -1, so an unanswered question looks the
  // same as a slot that was never filled.
  m_request.m_answers = {ReportAnswerYes, ReportAnswerNo, ReportAnswerNone};
  // clang-format off
  ExpectFields(Fill(), With(Common(), {
      {7, "1"}, {16, "1"}, {17, "PX00420001AB"}, {18, "1"}, {19, "0.4X"}, {20, "PADRIX-R2"},
      {21, "1"}, {22, "Z2A0012345"}, {23, "1"}, {24, "2.1"}, {25, "ZR2-PCB-07"},
      // settings
      {26, "0"}, {27, "1"}, {28, "2"}, {29, "1"}, {30, "0"}, {31, "1"}, {32, "3"}, {33, "1"}, {34, "1"},
      {35, "1"}, {36, "2"}, {37, "0"}, {38, "1"}, {39, "0"}, {40, "1"}, {41, "0"},
      {42, "2"}, {43, "3"}, {44, "4"}, {45, "1"}, {46, "1"}, {127, "101"},
      // trouble codes UVP1, MOTR DISC, E02, E06, E15, NT1
      {47, "1"}, {48, "0"}, {49, "0"}, {50, "0"}, {51, "0"}, {52, "1"},
      {53, "0"}, {54, "1"}, {55, "0"}, {56, "0"}, {57, "0"}, {58, "1"},
      {59, "0"}, {60, "0"}, {61, "0"}, {62, "0"}, {63, "0"}, {64, "0"},
      {65, "0"}, {66, "0"}, {67, "1"}, {68, "1"}, {69, "0"}, {70, "0"},
      // sensors
      {71, "1"}, {72, "0"}, {73, "0"}, {74, "0"}, {75, "0"}, {76, "0"}, {77, "0"}, {78, "1"}, {79, "1"},
      // internal values
      {80, "300"}, {81, "-5"}, {82, "10"}, {83, "12"}, {84, "20"}, {85, "22"}, {87, "7"}, {88, "-519"},
      {89, "1030"}, {90, "1133"}, {95, "3"}, {96, "4"},
      // statistics
      {97, "2021"}, {99, "19"}, {100, "-86991"}, {101, "258"}, {102, "2246"}, {103, "-1"}, {104, "100"},
      {105, "80"}, {106, "10"}, {107, "11"}, {108, "65536"}, {109, "30"}, {110, "20"}, {111, "25"},
      {112, "150"}, {113, "50"}, {114, "100"}, {115, "{STS_MIN_V}"}, {117, "4096"}, {118, "258"},
      // the user report
      {119, "1"}, {120, "It''s odd<br>twice"}, {122, "1"}, {123, "0"}, {124, "-1"}, {126, "1"},
  }));
  // clang-format on
}

// Covers V3 with the adapter in its bootloader, which slot 18 shows as 0. The beta number joins
// the version text as two digits, 1.2b05. Slots 72 to 76, filled for V2, are not listed and so
// must stay unset.
TEST_F(ReportFieldsTest, V3AdvancedBetaUnitRegionalLockChanged) {
  ConnectAdapterBootloader(m_padrix);
  ConnectV3AdvancedBetaUnit(m_device);
  // This event kind moves the lock state in slot 46 up by 5, so the 5 expected there stands for
  // state 0.
  m_request.m_eventKind = EventKindRegionalLockChanged;
  // clang-format off
  ExpectFields(Fill(), With(Common(), {
      {7, "2"}, {16, "1"}, {17, "PX00420002CD"}, {18, "0"}, {19, "0.3"}, {20, "PADRIX-R1"},
      {21, "1"}, {22, "Z3B0098765"}, {23, "1"}, {24, "1.2b05"}, {25, "ZR3-PCB-02"},
      // settings; the trigger values are relative to the rest value 100
      {26, "3"}, {27, "2"}, {28, "0"}, {29, "0"}, {30, "5"}, {31, "0"}, {32, "5"}, {33, "2"}, {34, "0"},
      {35, "2"}, {36, "0"}, {37, "0"}, {38, "0"}, {39, "1"}, {40, "2"}, {41, "3"},
      {42, "200"}, {43, "300"}, {44, "400"}, {45, "1"}, {46, "5"}, {127, "60"}, {128, "1"},
      // trouble codes E01, E06, E12, NT3, E16
      {47, "0"}, {48, "0"}, {49, "0"}, {50, "0"}, {51, "0"}, {52, "0"},
      {53, "1"}, {54, "0"}, {55, "0"}, {56, "0"}, {57, "0"}, {58, "1"},
      {59, "0"}, {60, "0"}, {61, "0"}, {62, "0"}, {63, "0"}, {64, "1"},
      {65, "0"}, {66, "0"}, {67, "0"}, {68, "0"}, {69, "0"}, {70, "1"}, {131, "1"}, {132, "0"}, {133, "0"},
      // sensors
      {71, "2"}, {77, "1"}, {78, "0"}, {79, "0"},
      // internal values; the selector points in the order P1, P2A, P2B, P3
      {80, "16"}, {81, "5"}, {82, "256"}, {83, "512"}, {84, "32"}, {85, "1020"}, {87, "3"}, {88, "30000"},
      {89, "300"}, {90, "500"}, {91, "110"}, {92, "220"}, {93, "330"}, {94, "440"}, {95, "9"}, {96, "8"},
      {129, "600"}, {130, "100"}, {135, "1"},
      // statistics
      {97, "2012"}, {99, "279"}, {100, "19"}, {101, "45"}, {102, "2300"}, {103, "1725"}, {104, "0"},
      {105, "0"}, {106, "0"}, {107, "0"}, {108, "0"}, {109, "28"}, {110, "-1"}, {111, "22"},
      {112, "0"}, {113, "0"}, {114, "0"}, {115, "{STS_MAX_I}"}, {117, "42"}, {118, "7"},
      {126, "3"},
  }));
  // clang-format on
}

// Each case names just the slots its rule decides; the others are not compared.
TEST_F(ReportFieldsTest, IdentityByWhatIsConnected) {
  struct Case {
    const char* name;
    void (*setUp)(Device&);
    Fields expected;
  };
  const Case cases[] = {
      {"V2 in its bootloader: identity, no settings, no ShareStats",
       [](Device& d) {
         // The full unit is connected first and only then put in its bootloader, so the settings
         // are present in the device and the -1 in slot 26 shows that they were skipped, not that
         // they were missing.
         ConnectV2NormalUnit(d);
         d.m_firmwareState = D_FirmwareState_Bootloader;
         d.m_bootloaderVersionString = "1.1";
       },
       {{7, "1"}, {21, "1"}, {23, "0"}, {24, "1.1"}, {126, "1"}, {98, "-1"}, {26, "-1"}, {99, "30000"}}},
      {"Expert firmware without statistics",
       [](Device& d) {
         // Expert firmware still reports its settings (slot 26 is 0) but no statistics, and slot
         // 115 carries the version reply text where the V2 and V3 reports have the statistics
         // error message.
         ConnectV2NormalUnit(d);
         d.m_firmwareType = D_FirmwareType_Expert;
       },
       {{126, "123"}, {115, "ZIREL2 N 2.1"}, {86, "-1"}, {127, "-1"}, {97, "-1"}, {26, "0"}}},
      {"V2 Normal 2.0 keeps the active brake in slot 86",
       [](Device& d) {
         ConnectV2NormalUnit(d);
         // The version decides the slot: 2.0 puts the brake value 101 in slot 86 and leaves 127 at
         // -1, while the 2.1 unit does the reverse.
         d.m_version = 2.0;
       },
       {{86, "101"}, {127, "-1"}}},
      {"Korvaline",
       [](Device& d) {
         // Connection state 0 means connected. This device gets its identity slots filled, but its
         // settings stay at -1.
         d.m_connectionState = 0;
         d.m_device = D_Device_KORVALINE;
         d.m_firmwareState = D_FirmwareState_MainProgram;
         d.m_versionString = "1.0";
       },
       {{7, "0"}, {98, "0"}, {126, "1"}, {21, "1"}, {24, "1.0"}, {26, "-1"}}},
      {"unsupported device, not connected",
       [](Device& d) {
         // The connection state is left as constructed, so slot 21 stays -1 and the version reply
         // is kept in slot 115. The next case sets the state to 0, and slots 21 and 126 then
         // become 1.
         d.m_device = D_Device_UNSUPPORTED;
         d.m_versionReplyText = "XYZ 9";
       },
       {{7, "123"}, {98, "0"}, {115, "XYZ 9"}, {126, "123"}, {21, "-1"}}},
      {"unsupported device, connected",
       [](Device& d) {
         d.m_connectionState = 0;
         d.m_device = D_Device_UNSUPPORTED;
       },
       {{7, "123"}, {126, "1"}, {21, "1"}}},
  };
  for (const Case& c : cases) {
    // A new device for each case keeps the fields set by one setUp from reaching the next.
    Device fresh(m_clock);
    c.setUp(fresh);
    StatsReport report;
    FillStatsReport(report, m_request, fresh, m_padrix, m_env, kMoment);
    for (const auto& [slot, value] : c.expected) EXPECT_EQ(report.Value(slot), value) << c.name << ", slot " << slot;
  }
}

TEST_F(ReportFieldsTest, ControlBytesFromTheDevicesAreReplaced) {
  using namespace std::string_literals;
  ConnectAdapterMain(m_padrix);
  // The s suffix keeps the embedded zero byte, which a plain C string would end at. The literal is
  // split because \x03 followed directly by 1 would be read as one longer hex escape.
  m_padrix.m_serialNumber = "PX\0\x03" "1"s;
  m_padrix.m_versionText = "0\n4"s;
  // Bytes 0x7F and 0xFF are replaced too, not just those below the space character. Each bad byte
  // becomes one question mark, so the length of the text is kept.
  m_padrix.m_pcbDataText = "R\x7F\xFF"s;
  ConnectV2NormalUnit(m_device);
  m_device.m_serialNumber = "Z\x03\x03"s;
  m_device.m_pcbDataText = "P\r"s;
  // Expert firmware is chosen so that the version reply text reaches slot 115 and its bytes are
  // covered as well.
  m_device.m_firmwareType = D_FirmwareType_Expert;
  m_device.m_versionReplyText = "x2.1\0\x03\x01"s;
  const StatsReport report = Fill();
  const Fields expected{{17, "PX??1"}, {19, "0?4X"}, {20, "R??"}, {22, "Z??"}, {25, "P?"}, {115, "x2.1???"}};
  for (const auto& [slot, value] : expected) EXPECT_EQ(report.Value(slot), value) << "slot " << slot;
  // The saved form keeps its 136 fields.
  StatsReport reread;
  // Parsing the saved line back must give the same value in each slot; a separator or line break
  // left inside a device text could shift the fields after it.
  reread.ParseSaved(report.SavedLine());
  for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) EXPECT_EQ(reread.Value(slot), report.Value(slot));
  // The replacement works on the report's copy; the text held by the device keeps its original
  // bytes.
  EXPECT_EQ(m_device.m_versionReplyText, "x2.1\0\x03\x01"s);
}

// Single image bytes and the slots read from them. For byte 77, 0x13 is binary 10011, and its five
// low bits fill slots 72 to 76 from the highest down: 1, 0, 0, 1, 1. An 0xFF there counts as no
// data and gives -1 in all five. Byte 69 keeps its sign apart from its size, so 0x80 is 0 and not
// -128.
TEST_F(ReportFieldsTest, ByteRules) {
  struct Case {
    int address;
    std::uint8_t value;
    Fields expected;
  };
  const Case cases[] = {
      {77, 0x13, {{72, "1"}, {73, "0"}, {74, "0"}, {75, "1"}, {76, "1"}}},
      {77, 0xFF, {{72, "-1"}, {73, "-1"}, {74, "-1"}, {75, "-1"}, {76, "-1"}}},
      {76, 0x4C, {{79, "-1"}}},
      {76, 0x44, {{79, "2"}}},
      {76, 0xFF, {{79, "-1"}}},
      {75, 0x07, {{71, "-1"}}},
      {13, 0x85, {{33, "5"}, {34, "1"}}},
      {69, 0x80, {{81, "0"}}},
      {69, 0x05, {{81, "5"}}},
      {53, 0xFF, {{110, "-1"}}},
  };
  for (const Case& c : cases) {
    // The unit is connected again in each round, before the one byte under test is changed.
    ConnectV2NormalUnit(m_device);
    SetBytes(m_device, {{c.address, c.value}});
    const StatsReport report = Fill();
    for (const auto& [slot, value] : c.expected) {
      EXPECT_EQ(report.Value(slot), value) << "e[" << c.address << "] " << int{c.value} << ", slot " << slot;
    }
  }
}

TEST_F(ReportFieldsTest, RegionalLockAndCountryAndUserNote) {
  ConnectV2NormalUnit(m_device);
  // A lock state of 1 is sent as 1 + 5 = 6 when the event is a lock change and as plain 1
  // otherwise. State 7 is out of range and gives -1 without the shift.
  for (const auto& [kind, lock, expected] : {std::tuple{EventKindRegionalLockChanged, 1, "6"},
                                             std::tuple{EventKindRegionalLockChanged, 7, "-1"},
                                             std::tuple{"", 1, "1"}, std::tuple{EventKindFirstRun, 0, "0"}}) {
    m_request.m_eventKind = kind;
    SetBytes(m_device, {{64, static_cast<std::uint8_t>(lock)}});
    EXPECT_EQ(Fill().Value(46), expected) << kind << " " << lock;
  }
  // The stored country is raised by one (198 becomes 199), but 250 is sent as it stands. Text that
  // is not a number counts as 0 and so becomes 1.
  for (const auto& [stored, sent] : {std::pair{"250", "250"}, std::pair{"0", "1"}, std::pair{"198", "199"},
                                     std::pair{"-", "1"}}) {
    m_request.m_country = stored;
    EXPECT_EQ(Fill().Value(11), sent) << stored;
  }
  // A user report with an empty note still carries the field, empty.
  m_request.m_eventKind = EventKindUserReport;
  m_request.m_note.clear();
  // Looks at the posted form because an empty value has to be sent as a present field, not dropped
  // from the body.
  EXPECT_NE(Fill().PostBody().find("&vlt120=&"), std::string::npos);
  // Another kind leaves the note and answers out even when the request has them.
  m_request.m_eventKind = EventKindFirstRun;
  m_request.m_note = "note";
  m_request.m_answers = {1, 1, 1};
  const StatsReport report = Fill();
  EXPECT_EQ(report.Value(119), "0");
  // With another event kind the slot holds -1, which tells "no user report" apart from a user
  // report whose note is empty.
  EXPECT_EQ(report.Value(120), "-1");
  EXPECT_EQ(report.Value(122), "-1");
}

// Four zero points count as not calibrated and leave slots 91 to 94 at -1. One non-zero point is
// enough to report all four, and the remaining zeros are then sent as real values: {0, 0, 0, 9}
// gives 0 in slot 91 and 9 in slot 94.
TEST_F(ReportFieldsTest, V3SelectorPointsOnlyOnceCalibrated) {
  ConnectV3AdvancedBetaUnit(m_device);
  m_device.m_selectorCapture = {0, 0, 0, 0};
  StatsReport report = Fill();
  for (std::size_t slot = 91; slot <= 94; ++slot) EXPECT_EQ(report.Value(slot), "-1") << slot;
  m_device.m_selectorCapture = {0, 0, 0, 9};
  report = Fill();
  EXPECT_EQ(report.Value(91), "0");
  EXPECT_EQ(report.Value(94), "9");
  // A sensitivity below the rest value is a negative distance.
  SetBytes(m_device, {{78, 0}, {79, 100}, {63, 0x01}, {75, 0x2C}});
  // Bytes 78 and 79 hold the sensitivity 100; bytes 63 and 75 hold the rest value 0x012C = 300.
  // The result is 100 - 300 = -200, neither clamped to 0 nor wrapped to a large unsigned number.
  EXPECT_EQ(Fill().Value(42), "-200");
}

}  // namespace
}  // namespace voltrane
