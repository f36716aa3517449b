// The update list parser, the pickers' selection rules, names from the list
// and the addresses built from them.
#include "online/update_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_constants.h"
#include "online/download_name.h"
#include "online/update_locations.h"
#include "online/update_selection.h"

namespace voltrane {
namespace {

// Copies the text into the byte vector the parser takes. The parser must return true even when a
// malformed line ends the list early, since the table below runs such texts through here. A false
// return marks the test as failed but does not stop it.
std::vector<UpdateEntry> Parse(const std::string& text) {
  std::vector<UpdateEntry> list;
  EXPECT_TRUE(ParseUpdateList(std::vector<std::uint8_t>(text.begin(), text.end()), list));
  return list;
}

// "kind:target:fileName" of each entry, compact enough for a table.
std::vector<std::string> Keys(const std::vector<UpdateEntry>& list) {
  // Version, channel, extra text and digest are left out, so a table row cannot notice a mistake
  // in them. FieldsOfEachLineKind checks those.
  std::vector<std::string> keys;
  for (const UpdateEntry& e : list) keys.push_back(e.m_kind + ":" + e.m_target + ":" + e.m_fileName);
  return keys;
}

// Both lines have the full seven fields and carry their own line break, so cases can join them
// with +. Placed after a doubtful line, one of them works as a probe: its key is present if that
// line was skipped and missing if it ended the list.
const std::string kLnx = "VLT:LNX:2.5:STABLE:voltrane-2.5.run:x:aa\n";
const std::string kMsw = "VLT:MSW:2.5:STABLE:setup.exe:x:bb\n";

struct ParseCase {
  const char* what;
  std::string text;
  std::vector<std::string> keys;
};

TEST(UpdateListParse, RecordRulesTable) {
  // Field counts decide between skipping and ending. A VLT program line needs seven fields, a
  // VLT:IMG line and the other kinds six. FOO:a:b:c:d:e has six, so only that line is lost and
  // kMsw is still read; FOO:a:b:c:d has five, so the list ends there and the result is empty.
  // Entries read before the end are kept. A CR is removed even inside a field: set\rup.exe becomes
  // setup.exe.
  const std::vector<ParseCase> cases = {
      {"empty body", "", {}},
      {"blank line ends the list",
       kLnx + "\n" + kMsw, {"VLT:LNX:voltrane-2.5.run"}},
      {"program line with six fields ends the list",
       kLnx + "VLT:MSW:2.5:STABLE:a.exe:x\n" + kMsw, {"VLT:LNX:voltrane-2.5.run"}},
      {"program line with eight fields ends the list",
       kLnx + "VLT:OSX:2.5:STABLE:a.dmg:x:cc:extra\n" + kMsw, {"VLT:LNX:voltrane-2.5.run"}},
      {"picture line with seven fields ends the list",
       kLnx + "VLT:IMG:1:pic:x:cc:more\n" + kMsw, {"VLT:LNX:voltrane-2.5.run"}},
      {"VLT with another target is skipped",
       "VLT:WIN:2.5:STABLE:a.exe:x:cc\n" + kMsw, {"VLT:MSW:setup.exe"}},
      {"unknown kind with six fields is skipped",
       "FOO:a:b:c:d:e\n" + kMsw, {"VLT:MSW:setup.exe"}},
      {"unknown kind with five fields ends the list",
       "FOO:a:b:c:d\n" + kMsw, {}},
      {"PADRIX with seven fields ends the list",
       "PADRIX:IGNORE:1.2:STABLE:pdx:x\nPADRIX:IGNORE:1.3:STABLE:pdx2:x:y\n" + kMsw,
       {"PADRIX:IGNORE:pdx"}},
      {"CR LF and stray CR", "VLT:MSW:2.5:STA\rBLE:set\rup.exe:x:bb\r\n" + kLnx,
       {"VLT:MSW:setup.exe", "VLT:LNX:voltrane-2.5.run"}},
      {"a bar splits a line", "KRV:IGNORE:1:STABLE:k1:x|KRV:IGNORE:2:STABLE:k2:x\n",
       {"KRV:IGNORE:k1", "KRV:IGNORE:k2"}},
      {"byte-order mark makes the first kind unknown",
       "\xEF\xBB\xBFVLT:MSW:2.5:STABLE:a.exe:x:cc\n" + kLnx, {"VLT:LNX:voltrane-2.5.run"}},
      {"duplicates stay, in file order", kLnx + kLnx,
       {"VLT:LNX:voltrane-2.5.run", "VLT:LNX:voltrane-2.5.run"}},
      {"no final line break", "ZIREL_V3_ADVANCED:IGNORE:3.1:BETA:z3a:x",
       {"ZIREL_V3_ADVANCED:IGNORE:z3a"}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the text of the
  // row tells which one failed.
  for (const ParseCase& c : cases) {
    EXPECT_EQ(Keys(Parse(c.text)), c.keys) << c.what;
  }
}

TEST(UpdateListParse, FieldsOfEachLineKind) {
  // One line of each layout: a program line with seven fields, a picture line with six and a
  // firmware line with six. The last two have equal counts but assign their fields differently.
  const auto list = Parse(
      "VLT:LNX:2.41:BETA:voltrane-2.4.1.run:notes:01-02\n"
      "VLT:IMG:7:offer_summer:extra-img:ab-cd\n"
      "ZIREL_V2_NORMAL:PCB-A 12:1.95:STABLE :z2n_195:fw-extra\n");
  ASSERT_EQ(list.size(), 3u);

  // The entry is compared as a whole through UpdateEntry's own ==, with the fields not set here
  // left at their defaults.
  UpdateEntry program;
  program.m_version = 2.41;
  program.m_kind = "VLT";
  program.m_target = "LNX";
  program.m_channel = "BETA";
  program.m_fileName = "voltrane-2.4.1.run";
  program.m_extra = "notes";
  program.m_md5 = "01-02";
  EXPECT_EQ(list[0], program);

  EXPECT_EQ(list[1].m_target, "IMG");
  // A picture line has no channel field, so the parser fills in "0". Its fourth field is already
  // the file name: VLT:IMG:7:offer_summer gives version 7 and the name offer_summer.
  EXPECT_EQ(list[1].m_channel, "0");
  EXPECT_EQ(list[1].m_fileName, "offer_summer");
  EXPECT_EQ(list[1].m_extra, "extra-img");
  EXPECT_EQ(list[1].m_md5, "ab-cd");
  EXPECT_DOUBLE_EQ(list[1].m_version, 7.0);

  // Blanks belong to the field; firmware lines carry no digest.
  EXPECT_EQ(list[2].m_target, "PCB-A 12");
  EXPECT_EQ(list[2].m_channel, "STABLE ");
  EXPECT_EQ(list[2].m_md5, "");
  EXPECT_EQ(list[2].m_extra, "fw-extra");
  EXPECT_FALSE(list[2].m_matches);
}

TEST(UpdateListParse, VersionTexts) {
  ::testing::internal::CaptureStdout();
  // A version that is no number does not cost the entry: abc is traced to stdout and becomes 0.0.
  // In 2,4 reading stops at the comma, which leaves 2.0.
  const auto list = Parse("KRV:IGNORE:abc:STABLE:k:x\nKRV:IGNORE:2,4:STABLE:k:x\n");
  const std::string trace = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].m_version, 0.0);
  EXPECT_NE(trace.find("Conversion error on: abc"), std::string::npos);
  EXPECT_EQ(list[1].m_version, 2.0);
}

TEST(UpdateListParse, AppendsToTheGivenList) {
  // Starts with one default entry, so one parsed line must give 1 + 1 = 2. The parser does not
  // clear the list; a caller that reuses one has to empty it first.
  std::vector<UpdateEntry> list(1);
  const std::string text = kLnx;
  ASSERT_TRUE(ParseUpdateList(std::vector<std::uint8_t>(text.begin(), text.end()), list));
  EXPECT_EQ(list.size(), 2u);
}

// --- selection --------------------------------------------------------------

SelectionDevice Unit(D_DeviceType type, D_FirmwareType firmware, std::string pcb = "UNKNOWN") {
  // A ZIREL unit running its main program at version 3.1. Tests change single fields afterwards,
  // such as the firmware state.
  SelectionDevice d;
  d.device = D_Device_ZIREL;
  d.type = type;
  d.firmwareType = firmware;
  d.firmwareState = D_FirmwareState_MainProgram;
  d.version = 3.1;
  d.pcbData = std::move(pcb);
  return d;
}

TEST(UpdateSelection, DeviceKindTable) {
  // The optional keeps three results apart: no value for an absent or unsupported device, "" for a
  // ZIREL of unknown type, and "UNKNOWN" for a known type whose firmware type has no kind of its
  // own.
  struct Row {
    SelectionDevice device;
    std::optional<std::string> kind;
  };
  SelectionDevice korvaline;
  korvaline.device = D_Device_KORVALINE;
  SelectionDevice unsupported;
  unsupported.device = D_Device_UNSUPPORTED;
  const std::vector<Row> rows = {
      {Unit(D_DeviceType_V2, D_FirmwareType_Normal), "ZIREL_V2_NORMAL"},
      {Unit(D_DeviceType_V2, D_FirmwareType_Basic), "ZIREL_V2_BASIC"},
      {Unit(D_DeviceType_V2, D_FirmwareType_Advanced), "ZIREL_V2_ADVANCED"},
      {Unit(D_DeviceType_V3, D_FirmwareType_Normal), "ZIREL_V3_NORMAL"},
      {Unit(D_DeviceType_V3, D_FirmwareType_Basic), "ZIREL_V3_BASIC"},
      {Unit(D_DeviceType_V3, D_FirmwareType_Advanced), "ZIREL_V3_ADVANCED"},
      {Unit(D_DeviceType_V3, D_FirmwareType_Expert), "UNKNOWN"},
      {Unit(D_DeviceType_V2, D_FirmwareType_Unknown), "UNKNOWN"},
      {Unit(D_DeviceType_UNKNOWN, D_FirmwareType_Normal), ""},
      {korvaline, "KRV"},
      {SelectionDevice{}, std::nullopt},
      {unsupported, std::nullopt},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(DeviceKindText(rows[i].device), rows[i].kind) << "row " << i;
  }
}

// The order matters, because the pickers are expected to return their entries in list order. The
// two LNX lines stand apart so that a picker which stopped at the first match or at another kind
// would be noticed.
const std::string kMixedList =
    "VLT:MSW:2.5:STABLE:setup.exe:x:aa\n"
    "VLT:OSX:2.5:STABLE:setup.dmg:x:aa\n"
    "VLT:IMG:1:pic:x:aa\n"
    "VLT:LNX:2.5:STABLE:lnx-2.5.run:x:aa\n"
    "PADRIX:IGNORE:1.1:STABLE:pdx_any:x\n"
    "PADRIX:PDX-B:1.2:STABLE:pdx_b:x\n"
    "PADRIX:pdx-b:1.3:STABLE:pdx_lower:x\n"
    "ZIREL_V3_ADVANCED:IGNORE:3.2:STABLE:z3a_any:x\n"
    "ZIREL_V3_ADVANCED:BOARD-7:3.3:BETA:z3a_b7:x\n"
    "ZIREL_V3_NORMAL:IGNORE:3.0:STABLE:z3n:x\n"
    "KRV:IGNORE:1.0:STABLE:krv:x\n"
    "VLT:LNX:2.6:BETA:lnx-2.6.run:x:aa\n";

std::vector<std::string> Files(const std::vector<UpdateEntry>& list) {
  std::vector<std::string> files;
  for (const UpdateEntry& e : list) files.push_back(e.m_fileName);
  return files;
}

TEST(UpdateSelection, ProgramEntriesAreThisPlatformsOnly) {
  // The names expected below hold only for a build whose platform tag is LNX, so the test ends
  // here on another one.
  ASSERT_EQ(UpdatePlatformTag, "LNX");
  // Both channels pass: picking neither drops the BETA entry nor keeps just the highest version.
  EXPECT_EQ(Files(PickProgramEntries(Parse(kMixedList))),
            (std::vector<std::string>{"lnx-2.5.run", "lnx-2.6.run"}));
  EXPECT_TRUE(PickProgramEntries(Parse("VLT:MSW:2.5:STABLE:setup.exe:x:aa\n")).empty());
}

TEST(UpdateSelection, AdapterEntriesByBoardData) {
  const auto list = Parse(kMixedList);
  // An IGNORE target fits any board, while another target must equal the board data, case
  // included. PDX-B therefore gets pdx_any and pdx_b but not pdx_lower, whose target is pdx-b.
  EXPECT_EQ(Files(PickAdapterEntries(list, "PDX-B")), (std::vector<std::string>{"pdx_any", "pdx_b"}));
  EXPECT_EQ(Files(PickAdapterEntries(list, "UNKNOWN")), (std::vector<std::string>{"pdx_any"}));
}

TEST(UpdateSelection, DeviceEntriesByKindAndBoard) {
  const auto list = Parse(kMixedList);
  // The kind must match first, then the board. z3n also has an IGNORE target but is left out
  // because its kind is ZIREL_V3_NORMAL.
  EXPECT_EQ(Files(PickDeviceEntries(list, Unit(D_DeviceType_V3, D_FirmwareType_Advanced, "BOARD-7"))),
            (std::vector<std::string>{"z3a_any", "z3a_b7"}));
  EXPECT_EQ(Files(PickDeviceEntries(list, Unit(D_DeviceType_V3, D_FirmwareType_Advanced, "board-7"))),
            (std::vector<std::string>{"z3a_any"}));
  // The Expert type gives the kind "UNKNOWN", which no line of this list carries.
  EXPECT_TRUE(PickDeviceEntries(list, Unit(D_DeviceType_V3, D_FirmwareType_Expert)).empty());
  SelectionDevice korvaline;
  korvaline.device = D_Device_KORVALINE;
  EXPECT_EQ(Files(PickDeviceEntries(list, korvaline)), (std::vector<std::string>{"krv"}));
  SelectionDevice unsupported;
  unsupported.device = D_Device_UNSUPPORTED;
  EXPECT_TRUE(PickDeviceEntries(list, unsupported).empty());
}

TEST(UpdateSelection, ReferenceEntryOfTheRunningFirmware) {
  SelectionDevice expert = Unit(D_DeviceType_V3, D_FirmwareType_Expert);
  expert.hasBeta = true;
  // Describes the running firmware as if it were a list line. Its kind comes out the same as the
  // device's, and the IGNORE target fits any board, so it passes the picker even with the kind
  // "UNKNOWN".
  const UpdateEntry ref = DeviceReferenceEntry(expert);
  EXPECT_EQ(ref.m_kind, "UNKNOWN");
  EXPECT_EQ(ref.m_target, "IGNORE");
  EXPECT_EQ(ref.m_channel, "BETA");
  EXPECT_DOUBLE_EQ(ref.m_version, 3.1);
  EXPECT_EQ(PickDeviceEntries({ref}, expert).size(), 1u) << "the reference always passes";

  SelectionDevice boot = Unit(D_DeviceType_V2, D_FirmwareType_Normal);
  boot.firmwareState = D_FirmwareState_Bootloader;
  // In the bootloader state the version is 0.0, although Unit() set 3.1.
  EXPECT_EQ(DeviceReferenceEntry(boot).m_version, 0.0);
  EXPECT_EQ(DeviceReferenceEntry(boot).m_channel, "STABLE");

  SelectionDevice nothing;
  // A device without a kind gets "" in its reference entry. The picker still returns nothing, so
  // the reference passes only for a device that has a kind.
  EXPECT_EQ(DeviceReferenceEntry(nothing).m_kind, "");
  EXPECT_TRUE(PickDeviceEntries({DeviceReferenceEntry(nothing)}, nothing).empty());
}

// --- names and addresses ----------------------------------------------------

TEST(DownloadName, AcceptsPlainNamesRefusesPathsTable) {
  for (const char* good : {"voltrane-2.5.run", "Setup 2.5.exe", "offer_summer", "_vlt"}) {
    EXPECT_TRUE(IsSafeDownloadName(good)) << good;
  }
  struct Bad {
    std::string name;
    const char* why;
  };
  // Where several reasons apply, the expected word shows which is reported: "../evil" gives the
  // separator, not the leading dot, and a line break outranks both. The explicit length 3 keeps
  // the zero byte in the name; without it the string would end after "a", a harmless name.
  const std::vector<Bad> bad = {
      {"", "empty"},
      {"../evil", "separator"},
      {"sub/file", "separator"},
      {"sub\\file", "separator"},
      {"..", "begins with"},
      {".bashrc", "begins with"},
      {"x..", "\"..\""},
      {"a..b", "\"..\""},
      {std::string("a\nb"), "control"},
      {std::string("a\0b", 3), "control"},
      {std::string("../x\nTRACE: forged"), "control"},  // the reason quotes no line break
      {std::string(201, 'a'), "too long"},
  };
  for (const Bad& b : bad) {
    const std::string error = DownloadNameError(b.name);
    EXPECT_NE(error.find(b.why), std::string::npos) << "name [" << b.name << "] gave: " << error;
  }
}

TEST(UpdateLocations, AddressesAndPaths) {
  const std::string base = "https://updates.example/VLT2/";
  EXPECT_EQ(UpdateListUrl(base), base + "src_240.txt");
  // Names are percent-encoded, so a question mark becomes %3F and cannot begin a query. In the
  // firmware address below, # becomes %23 for the same reason, as it would otherwise begin a
  // fragment.
  EXPECT_EQ(InstallerUrl(base, "Setup 2.5?.exe"), base + "app_VLT/Setup%202.5%3F.exe");
  EXPECT_EQ(PictureUrl(base, "offer"), base + "misc/offer.png");
  EXPECT_EQ(FirmwareUrl(base, "bin_ZIREL/", "z3a#1"), base + "bin_ZIREL/z3a%231_VLT.bin");
  // A refused name gives an empty string from the address and path builders alike, so callers must
  // test for it before use.
  EXPECT_EQ(InstallerUrl(base, "../x"), "");
  EXPECT_EQ(FirmwareUrl(base, "bin_KRV/", "a/b"), "");
  EXPECT_EQ(InstallerPath("../x"), "");
  EXPECT_EQ(PicturePath(""), "");
  EXPECT_EQ(InstallerPath("a.run"), InstallerFolder() + "/a.run");
  EXPECT_EQ(PicturePath("offer"), PictureFolder() + "/offer.png");
}

}  // namespace
}  // namespace voltrane
