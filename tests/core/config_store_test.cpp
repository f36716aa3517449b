/*
 * Checks the store behind config.ini: its defaults, the rules for setting a value, reading files
 * with faults or in other encodings, and writing with the reasons a write can fail. The file tests
 * put bytes or a folder at a path inside a temporary folder, let a ConfigStore work on it, then
 * compare its values with a changed copy of the defaults, or the bytes with kDefaultFile. Reading
 * and failed writing report on standard output, so those calls mostly run inside CaptureOut.
 * Expected values are found by index, so the order of the entries matters throughout.
 */
#include "core/config_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "temp_folder.h"

namespace {

using voltrane::ConfigDefaults;
using voltrane::ConfigStore;
using voltrane::testing::ReadBytes;
using voltrane::testing::TempFolder;
using voltrane::testing::WriteBytes;

// The whole file a store with default values writes: 18 lines in index order, each ended by CR LF.
// Other tests copy it and swap single entries by searching for their text, so an entry changed
// here must be changed in those searches too; a text no longer found makes replace throw.
const char* const kDefaultFile =
    "Version=240\r\nLanguage=en\r\nFirstAndLastName=-\r\nNickName=-\r\nEmail=-\r\n"
    "Country=250\r\nSounds=1\r\nAutoSave=1\r\nAutoCheckUpdate=1\r\nLastCheck=-\r\n"
    "RunTime=0\r\nShareStats=1\r\nHideSerial=0\r\nPrivatePolicyAgreement=0\r\n"
    "ImgFirmEdit=table\r\nFastRead=1\r\nFineCalibrationWarning=1\r\nNoCalibrationReadings=0\r\n";

// The conversion does not depend on the current locale, so names with non-ASCII letters compare
// the same wherever the tests run.
std::string Utf8(const wxString& s) { return s.utf8_string(); }

// The store's values as UTF-8, index order.
std::vector<std::string> Values(const ConfigStore& store) {
  std::vector<std::string> out;
  for (int i = 0; i < voltrane::ConfigEntryCount; ++i) out.push_back(Utf8(store.GetConfigValue(i)));
  return out;
}

std::vector<std::string> DefaultValues() {
  std::vector<std::string> out;
  for (const auto& e : ConfigDefaults()) out.push_back(Utf8(e.value));
  return out;
}

// Returns what the action printed to standard output. GoogleTest allows one such capture at a
// time, so calls must not be nested. The action returns nothing; a result has to leave it through
// a captured variable.
std::string CaptureOut(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

class ConfigStoreFile : public ::testing::Test {
 protected:
  // The file lies one folder below the temporary one, so a test can leave that folder out, or put
  // something else in its place.
  std::string Path() const { return m_folder / "voltrane/config.ini"; }
  TempFolder m_folder;
};

TEST(ConfigStore, StartsWithTheDefaultTable) {
  // No file can be read at this path, so the values checked below can only come from the table.
  ConfigStore store("/nonexistent/config.ini");
  ASSERT_EQ(ConfigDefaults().size(), 18u);
  EXPECT_EQ(Utf8(ConfigDefaults()[0].key), "Version");
  EXPECT_EQ(Utf8(ConfigDefaults()[17].key), "NoCalibrationReadings");
  EXPECT_EQ(Values(store), DefaultValues());
  EXPECT_EQ(Utf8(store.GetConfigValue(voltrane::E_Config_Country)), "250");
  EXPECT_EQ(Utf8(store.GetConfigValue(voltrane::E_Config_ImgFirmEdit)), "table");
  // -1 and 18 are the first indexes outside the table on either side; both give an empty string.
  EXPECT_EQ(store.GetConfigValue(-1), wxString());
  EXPECT_EQ(store.GetConfigValue(18), wxString());
}

TEST(ConfigStore, SetRules) {
  // Each row gives the call's key and value, its return value, and what must be stored at index
  // afterwards. Version reports success for any value here but stays 240, a Language that is not
  // accepted returns false and becomes en, and other keys take their text unchecked, so RunTime
  // even holds "not a number".
  const struct {
    const char* key;
    const char* value;
    bool result;
    int index;
    const char* stored;
  } cases[] = {
      {"Version", "999", true, 0, "240"},
      {"Version", "240", true, 0, "240"},
      {"Language", "jpn", true, 1, "jpn"},
      {"Language", "pl", true, 1, "pl"},
      {"Language", "PL", false, 1, "en"},
      {"Language", "de", false, 1, "en"},
      {"Language", "", false, 1, "en"},
      {"Email", "", true, 4, ""},
      {"RunTime", "not a number", true, 10, "not a number"},
      {"NickName", "a=b", true, 3, "a=b"},
  };
  for (const auto& c : cases) {
    ConfigStore store("unused");
    // Starting from fr shows that a rejected Language is set to en: had the store merely ignored
    // the value, fr would still be there.
    store.SetConfigValue("Language", "fr");
    EXPECT_EQ(store.SetConfigValue(wxString::FromUTF8(c.key), wxString::FromUTF8(c.value)), c.result)
        << c.key << "=" << c.value;
    EXPECT_EQ(Utf8(store.GetConfigValue(c.index)), c.stored) << c.key << "=" << c.value;
  }
  ConfigStore store("unused");
  EXPECT_FALSE(store.SetConfigValue("language", "pl")) << "keys are case-sensitive";
  EXPECT_FALSE(store.SetConfigValue("Unknown", "1"));
  EXPECT_FALSE(store.SetConfigValue("", "1"));
  // A refused key must leave all entries alone, unlike a refused Language value, which resets its
  // entry.
  EXPECT_EQ(Values(store), DefaultValues());
}

TEST(ConfigValues, StoredRunTimeInRange) {
  // The limit is the largest 32-bit signed number: 2147483647 is kept, and one more gives 0,
  // neither clamped nor wrapped. Blanks around the digits are accepted, but a sign is not, so "+5"
  // and "-0" give 0 like any other text that is not a plain number.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"0", 0},          {"90061", 90061},       {" 42\t", 42},  {"2147483647", 2147483647},
      {"2147483648", 0}, {"99999999999", 0},     {"-5", 0},       {"-0", 0},
      {"+5", 0},         {"abc", 0},             {"12abc", 0},    {"1.5", 0},
      {"", 0},           {"\xd9\xa3", 0},  // a non-ASCII digit
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(voltrane::StoredRunTimeSeconds(wxString::FromUTF8(text)), seconds) << text;
}

TEST_F(ConfigStoreFile, WritesExactly18CrLfLinesAndCreatesTheFolder) {
  ConfigStore store(Path());
  // Constructing the store does not create the file; only the write below does.
  EXPECT_FALSE(store.FileExists());
  ASSERT_TRUE(store.WriteConfigFile());
  EXPECT_TRUE(store.FileExists());
  EXPECT_TRUE(voltrane::ConfigFileExists(Path()));
  EXPECT_EQ(ReadBytes(Path()), kDefaultFile);

  // Non-ASCII values go out as UTF-8 without byte-order mark.
  store.SetConfigValue("FirstAndLastName", wxString::FromUTF8("Łukasz Żółć"));
  ASSERT_TRUE(store.WriteConfigFile());
  std::string expected = kDefaultFile;
  // 18 is the length of "FirstAndLastName=-", so the CR LF behind it stays in place while the
  // longer name goes in.
  expected.replace(expected.find("FirstAndLastName=-"), 18, "FirstAndLastName=Łukasz Żółć");
  EXPECT_EQ(ReadBytes(Path()), expected);

  // Only config.ini is left in the folder: no temporary file behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_folder / "voltrane")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ConfigStoreFile, ReadCases) {
  const struct {
    const char* name;
    std::string file;
    // False means at least one line was faulty, not that the reading stopped: "Sounds 0" has no
    // "=" and fails the result, yet AutoSave=0 after it is still taken.
    bool result;
    std::map<int, std::string> changed;  // everything else keeps its default
  } cases[] = {
      {"empty file", "", true, {}},
      {"only Language", "Language=pl", true, {{1, "pl"}}},
      {"Language outside the six", "Sounds=0\nLanguage=xx\n", false, {{6, "0"}, {1, "en"}}},
      {"other Version", "Version=123\r\n", true, {}},
      {"value with =", "NickName=a=b==c\r\n", true, {{3, "a=b==c"}}},
      {"empty value", "Email=\r\n", true, {{4, ""}}},
      {"empty key", "=x\r\n", false, {}},
      {"no =", "Sounds 0\r\nAutoSave=0\r\n", false, {{7, "0"}}},
      {"empty line between", "Sounds=0\r\n\r\nAutoSave=0\r\n", false, {{6, "0"}, {7, "0"}}},
      {"unknown key", "Colour=red\nHideSerial=1\n", false, {{12, "1"}}},
      {"other letter case", "language=pl\n", false, {}},
      {"blank before =", "Sounds =0\n", false, {}},
      {"last wins", "Country=12\nCountry=34\n", true, {{5, "34"}}},
      {"any order, LF only, no final end", "RunTime=77\nVersion=240\nLastCheck=05-Jan-2026", true,
       {{10, "77"}, {9, "05-Jan-2026"}}},
      {"CR only", "RunTime=5\rFastRead=0\r", true, {{10, "5"}, {15, "0"}}},
      {"UTF-8 BOM", "\xEF\xBB\xBF" "PrivatePolicyAgreement=1\r\n", true, {{13, "1"}}},
      {"UTF-16 LE", voltrane::testing::Utf16WithBom(u"FirstAndLastName=Łukasz Żółć\r\nLanguage=pl\r\n", false),
       true, {{2, "Łukasz Żółć"}, {1, "pl"}}},
      {"UTF-16 BE", voltrane::testing::Utf16WithBom(u"NickName=寿司\n", true), true, {{3, "寿司"}}},
      {"Latin-1 without mark", "FirstAndLastName=Jos\xE9 Mu\xF1oz\n", true, {{2, "José Muñoz"}}},
      // Unicode names are kept whole, whatever 8-bit code page they would need.
      {"outside any 8-bit code page", "NickName=Ωμέγα🚀\n", true, {{3, "Ωμέγα🚀"}}},
  };
  for (const auto& c : cases) {
    WriteBytes(Path(), c.file);
    ConfigStore store(Path());
    store.SetConfigValue("Language", "it");  // a rejected Language must fall back to en, not keep this
    bool result = false;
    CaptureOut([&] { result = store.ReadConfigFile(); });
    EXPECT_EQ(result, c.result) << c.name;
    std::vector<std::string> expected = DefaultValues();
    // The Language set before reading stays when the file has no such line. This must come before
    // the loop below, where a case that lists index 1 overrides it: pl for "only Language", en for
    // "Language outside the six".
    expected[1] = "it";
    for (const auto& [index, value] : c.changed) expected[static_cast<std::size_t>(index)] = value;
    EXPECT_EQ(Values(store), expected) << c.name;
    // This holds even where store and file disagree: after Version=123 the store has 240 and the
    // file still says 123.
    EXPECT_EQ(ReadBytes(Path()), c.file) << c.name << ": reading never writes";
  }
}

TEST_F(ConfigStoreFile, TraceLinesOfAReadingWithFaults) {
  WriteBytes(Path(), "Language=pl\n\nno equals\nBogus=1\nLanguage=xx\n");
  ConfigStore store(Path());
  bool result = true;
  const std::string trace = CaptureOut([&] { result = store.ReadConfigFile(); });
  EXPECT_FALSE(result);
  // The five lines give seven messages. The line without "=" and the unknown key Bogus each end in
  // "invalid parameter", while the refused Language=xx prints only the usual key and value, so its
  // refusal shows just in the reset to en checked below.
  EXPECT_EQ(trace,
            "\nCONFIG: configParameter = >Language<; configValue = >pl<"
            "\nCONFIG: empty line detected\n"
            "\nCONFIG: nie znaleziono znaku rownosci"
            "\nCONFIG: invalid parameter"
            "\nCONFIG: configParameter = >Bogus<; configValue = >1<"
            "\nCONFIG: invalid parameter"
            "\nCONFIG: configParameter = >Language<; configValue = >xx<");
  EXPECT_EQ(Utf8(store.GetConfigValue(1)), "en");
}

TEST_F(ConfigStoreFile, AnUndecodableLineKeepsItsKeysValue) {
  // "NickName=<unpaired surrogate>" in UTF-16: the line counts as one
  // without "=", so NickName keeps its value.
  std::string bytes = voltrane::testing::Utf16WithBom(u"Sounds=0\nNickName=x", false);
  // The length is given because the first byte is zero and would otherwise end the literal as an
  // empty string.
  bytes += std::string("\x00\xDC", 2);
  // The helper puts a byte-order mark in front each time; dropping its two bytes lets the line end
  // continue the same text.
  bytes += voltrane::testing::Utf16WithBom(u"\n", false).substr(2);
  WriteBytes(Path(), bytes);
  ConfigStore store(Path());
  // "kept" differs from the default "-", so the check below can tell a value left alone from one
  // that was reset.
  store.SetConfigValue("NickName", "kept");
  bool result = true;
  const std::string trace = CaptureOut([&] { result = store.ReadConfigFile(); });
  EXPECT_FALSE(result);
  EXPECT_EQ(Utf8(store.GetConfigValue(3)), "kept");
  // The good line before the undecodable one still counts.
  EXPECT_EQ(Utf8(store.GetConfigValue(6)), "0");
  EXPECT_NE(trace.find("\nCONFIG: nie znaleziono znaku rownosci"), std::string::npos);
}

// The start-up repair: a faulty file read, then written whole from the store.
TEST_F(ConfigStoreFile, RewriteRepairsAFaultyFile) {
  // Every fault here must vanish on rewriting: the mark, the unknown key, the refused language,
  // the empty line and the other version. Only NickName and RunTime carry over, which is why just
  // these two are replaced in the expected text.
  WriteBytes(Path(), "\xEF\xBB\xBF" "Extra=1\nLanguage=klingon\nNickName=Ace\n\nVersion=7\nRunTime=3600");
  ConfigStore store(Path());
  CaptureOut([&] { EXPECT_FALSE(store.ReadConfigFile()); });
  ASSERT_TRUE(store.WriteConfigFile());
  std::string expected = kDefaultFile;
  expected.replace(expected.find("NickName=-"), 10, "NickName=Ace");
  expected.replace(expected.find("RunTime=0"), 9, "RunTime=3600");
  EXPECT_EQ(ReadBytes(Path()), expected);

  // A second store starts from the defaults, so equal values prove that they came through the
  // file.
  ConfigStore again(Path());
  CaptureOut([&] { EXPECT_TRUE(again.ReadConfigFile()) << "a rewritten file reads without fault"; });
  EXPECT_EQ(Values(again), Values(store));
}

TEST_F(ConfigStoreFile, MissingOrUnreadableFile) {
  ConfigStore store(Path());
  // A value other than the default shows whether a failed reading resets the store.
  store.SetConfigValue("Sounds", "0");
  const std::string trace = CaptureOut([&] { EXPECT_FALSE(store.ReadConfigFile()); });
  // A missing file is reported by the return value alone, without a trace line.
  EXPECT_EQ(trace, "");
  EXPECT_EQ(Utf8(store.GetConfigValue(6)), "0") << "store unchanged";
  EXPECT_FALSE(std::filesystem::exists(Path())) << "reading never creates the file";

  std::filesystem::create_directories(Path());  // a folder where the file should be
  // The path exists now, but a folder does not count as a config file.
  EXPECT_FALSE(voltrane::ConfigFileExists(Path()));
  CaptureOut([&] { EXPECT_FALSE(store.ReadConfigFile()); });
}

TEST_F(ConfigStoreFile, AFailedWriteReportsAndKeepsTheOldFile) {
  // config.ini is a folder: cannot be replaced.
  std::filesystem::create_directories(Path());
  ConfigStore store(Path());
  bool result = true;
  std::string trace = CaptureOut([&] { result = store.WriteConfigFile(); });
  EXPECT_FALSE(result);
  EXPECT_NE(trace.find("\nCONFIG: unable to write " + Path()), std::string::npos) << trace;
  EXPECT_TRUE(std::filesystem::is_directory(Path()));

  // The folder cannot be created: a file stands where it should be.
  WriteBytes(m_folder / "blocked", "x");
  ConfigStore blocked(m_folder / "blocked/config.ini");
  trace = CaptureOut([&] { result = blocked.WriteConfigFile(); });
  EXPECT_FALSE(result);
  EXPECT_NE(trace.find("\nCONFIG: unable to write"), std::string::npos);
  // The file in the way must not be removed to make room for the folder.
  EXPECT_EQ(ReadBytes(m_folder / "blocked"), "x");
}

// A config.ini that its owner may not write (the user protected it) or
// may not read (what it holds was never read) is kept as it is, contents
// and mode, by the permission bits and not by access(2): the tests run as
// root, who may write and read any file. Each case tells the user what
// happened and what to do.
TEST_F(ConfigStoreFile, AProtectedFileIsKeptAsItIs) {
  namespace fs = std::filesystem;
  using voltrane::ConfigWriteFailure;
  // Only the owner's bits decide, and the write bit goes first: 0000 lacks both and counts as
  // ReadOnly, while Unreadable needs a file its owner may write but not read, as with 0200. Group
  // write in 0464 changes nothing.
  const struct {
    fs::perms mode;
    ConfigWriteFailure failure;
    const char* traced;  // the trace line's reason
    const char* what;    // in the user's text, after the path
    const char* remedy;
  } cases[] = {
      {fs::perms(0444), ConfigWriteFailure::ReadOnly, "the file is read-only", " is read-only, so it was left as it is",
       "make it writable (chmod u+w \""},
      {fs::perms(0400), ConfigWriteFailure::ReadOnly, "the file is read-only", " is read-only", "chmod u+w"},
      // Others' write bits do not count.
      {fs::perms(0464), ConfigWriteFailure::ReadOnly, "the file is read-only", " is read-only", "chmod u+w"},
      {fs::perms(0000), ConfigWriteFailure::ReadOnly, "the file is read-only", " is read-only", "chmod u+w"},
      {fs::perms(0200), ConfigWriteFailure::Unreadable, "the file is unreadable",
       " is unreadable (its owner may not read it), so it was left as it is", "make it readable (chmod u+r \""},
      {fs::perms(0244), ConfigWriteFailure::Unreadable, "the file is unreadable", " is unreadable", "chmod u+r"},
      {fs::perms(0644), ConfigWriteFailure::Written, "", "", ""},
      {fs::perms(0600), ConfigWriteFailure::Written, "", "", ""},
  };
  for (const auto& c : cases) {
    // The mode is printed in decimal, so a failure in the 0444 row shows 292.
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Each row starts from a fresh file, since a row that succeeds replaces the contents. The mode
    // is set only afterwards, as it could stop this write.
    WriteBytes(Path(), "Language=pl\r\n");
    fs::permissions(Path(), c.mode);
    ConfigStore store(Path());
    EXPECT_EQ(store.FileReadOnly(), c.failure == ConfigWriteFailure::ReadOnly);
    store.SetConfigValue("Sounds", "0");
    bool written = false;
    const std::string trace = CaptureOut([&] { written = store.WriteConfigFile(); });
    EXPECT_EQ(written, c.failure == ConfigWriteFailure::Written);
    EXPECT_EQ(store.LastWriteFailure(), c.failure);
    const voltrane::ConfigWriteProblem problem = store.WriteProblem();
    if (c.failure != ConfigWriteFailure::Written) {
      EXPECT_NE(trace.find("\nCONFIG: unable to write " + Path() + ": " + c.traced), std::string::npos) << trace;
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // text begins with the path and the reason.
      EXPECT_EQ(problem.what.rfind(Path() + c.what, 0), 0u) << problem.what;
      EXPECT_NE(problem.remedy.find(c.remedy), std::string::npos) << problem.remedy;
      EXPECT_NE(problem.remedy.find(Path()), std::string::npos) << problem.remedy;
      // The mode has to be compared before the next line widens it, which a user other than root
      // needs in order to read the bytes back.
      EXPECT_EQ(fs::status(Path()).permissions(), c.mode);
      fs::permissions(Path(), fs::perms::owner_all);
      EXPECT_EQ(ReadBytes(Path()), "Language=pl\r\n");
    } else {
      EXPECT_TRUE(problem.what.empty() && problem.remedy.empty()) << problem.what;
      // The store was never read from this file, so a successful write replaces it with the
      // store's own values, including the Sounds just set.
      EXPECT_NE(ReadBytes(Path()).find("Sounds=0\r\n"), std::string::npos);
    }
    // Full owner rights let the next row write its file again.
    fs::permissions(Path(), fs::perms::owner_all);
  }
  EXPECT_FALSE(ConfigStore(m_folder / "none.ini").FileReadOnly()) << "a missing file is not read-only";
}

// The other ways a write fails: each names the folder and what to do.
TEST_F(ConfigStoreFile, AFolderInTheWayIsToldApart) {
  namespace fs = std::filesystem;
  using voltrane::ConfigWriteFailure;
  fs::create_directories(Path());  // a folder where config.ini belongs
  ConfigStore folderThere(Path());
  CaptureOut([&] { EXPECT_FALSE(folderThere.WriteConfigFile()); });
  EXPECT_EQ(folderThere.LastWriteFailure(), ConfigWriteFailure::NotAFile);
  EXPECT_EQ(folderThere.WriteProblem().what, Path() + " is not a file");

  WriteBytes(m_folder / "blocked", "x");  // a file where its folder belongs
  const std::string blockedPath = m_folder / "blocked/config.ini";
  ConfigStore blocked(blockedPath);
  CaptureOut([&] { EXPECT_FALSE(blocked.WriteConfigFile()); });
  EXPECT_EQ(blocked.LastWriteFailure(), ConfigWriteFailure::FolderMissing);
  const voltrane::ConfigWriteProblem missing = blocked.WriteProblem();
  EXPECT_EQ(missing.what, "its folder " + (m_folder / "blocked") + " is missing and could not be made");
  EXPECT_NE(missing.remedy.find("mkdir -p \"" + (m_folder / "blocked") + "\""), std::string::npos) << missing.remedy;

  // Root writes into any folder; a name that leaves no room for the
  // temporary file's suffix fails the same step a folder one may not
  // write to does.
  const std::string longName = m_folder / std::string(250, 'c');
  // Linux file systems commonly allow 255 bytes in a name, so 250 letters are valid by themselves
  // but leave only five for a suffix.
  ConfigStore noRoom(longName);
  CaptureOut([&] { EXPECT_FALSE(noRoom.WriteConfigFile()); });
  EXPECT_EQ(noRoom.LastWriteFailure(), ConfigWriteFailure::FolderNotWritable);
  const voltrane::ConfigWriteProblem unwritable = noRoom.WriteProblem();
  // The comparison stops at the opening bracket, so the reason given inside it is not tied to a
  // fixed wording.
  EXPECT_EQ(unwritable.what.rfind("the folder " + m_folder.Path() + " may not be written (", 0), 0u)
      << unwritable.what;
  EXPECT_NE(unwritable.remedy.find("chmod u+w \"" + m_folder.Path() + "\""), std::string::npos)
      << unwritable.remedy;

  // A successful write clears the reason.
  ConfigStore fine(m_folder / "fine/config.ini");
  CaptureOut([&] { EXPECT_TRUE(fine.WriteConfigFile()); });
  EXPECT_EQ(fine.LastWriteFailure(), ConfigWriteFailure::Written);
}

TEST_F(ConfigStoreFile, AFileThatCannotBeOpenedIsNotReplaced) {
  WriteBytes(Path(), "Language=pl\n");
  std::filesystem::permissions(Path(), std::filesystem::perms::none);
  // Opening the file shows whether the permission bits bind this process at all; they do not bind
  // root. The rights are restored before the skip, because GTEST_SKIP leaves the test at once.
  if (std::ifstream(Path())) {
    std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
    GTEST_SKIP() << "running with rights that read any file";
  }
  ConfigStore store(Path());
  CaptureOut([&] {
    EXPECT_FALSE(store.ReadConfigFile());
    EXPECT_FALSE(store.WriteConfigFile());
  });
  // The rights must come back before ReadBytes, which could not open the file either.
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(Path()), "Language=pl\n");
}

}  // namespace
