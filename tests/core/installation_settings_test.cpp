/*
 * Checks how settings are built from compiled-in defaults and a list of INI files, where a later
 * file overrides an earlier one key by key. The tests write small files with chosen permission
 * bits into a TempFolder, load them, then compare the values, the refusals kept per key and the
 * list of errors. The permission bits matter because secret keys are taken only from private
 * files, while other keys may come from shared ones. Loads expected to fail run inside a stdout
 * capture, which also lets a test search the trace for leaked secrets.
 */
#include "core/installation_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_constants.h"
#include "temp_folder.h"

namespace {

using voltrane::InstallationSettings;
using voltrane::testing::TempFolder;
namespace fs = std::filesystem;

// The mode is set after writing because the file must exist first. It replaces the bits the file
// was created with, so the result does not depend on the umask.
void WriteWithMode(const std::string& path, const std::string& text, fs::perms mode) {
  voltrane::testing::WriteBytes(path, text);
  fs::permissions(path, mode);
}

// Mode 0600, which lets a file supply secrets.
constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
// Mode 0644: good enough for ordinary keys, but it makes a secret in the file refused.
constexpr fs::perms kShared = kPrivate | fs::perms::group_read | fs::perms::others_read;

std::string AllErrors(const InstallationSettings& s) {
  std::string out;
  for (const std::string& e : s.Errors()) out += e + "\n";
  return out;
}

// Only one stdout capture can be active at a time, so actions must not nest another one.
std::string CaptureOut(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

TEST(InstallationSettings, CompiledInDefaults) {
  InstallationSettings s;
  const std::string base = s.Value("UpdateBaseUrl");
  // rfind with start position 0 can only match at the front, so it is a prefix test: 0 on a match,
  // npos otherwise.
  EXPECT_EQ(base.rfind("https://", 0), 0u);
  EXPECT_GE(base.size(), 5u);
  // The size is unsigned, so the subtraction relies on the length of at least 5 checked above.
  EXPECT_EQ(base.substr(base.size() - 5), "VLT2/");
  EXPECT_EQ(s.Value("StatsServerUrl").rfind("https://", 0), 0u);
  EXPECT_EQ(s.Value("SmtpServer").rfind("smtp://", 0), 0u);
  EXPECT_NE(s.Value("SmtpServer").find(":587"), std::string::npos);
  // Only presence is checked, so the test holds whatever text these defaults carry.
  for (const char* key : {"SmtpUser", "MailSender", "SupportAddress", "WebHome", "WebRankings", "WebStore"}) {
    EXPECT_FALSE(s.Value(key).empty()) << key;
  }
  EXPECT_EQ(s.Value("SmtpPassword"), "");
  EXPECT_EQ(s.Value("FirmwareKeySecret"), voltrane::DefaultFirmwareKeySecret);
  EXPECT_EQ(s.Value("CaBundle"), "");
  // An unknown key reads as empty, just like a known key without a value, and is not recorded as
  // an error.
  EXPECT_EQ(s.Value("NoSuchKey"), "");
  EXPECT_TRUE(s.Errors().empty());
}

TEST(InstallationSettings, UserFileOverridesProgramDataFile) {
  TempFolder folder;
  const std::string data = folder / "data/installation.ini";
  const std::string user = folder / "user/installation.ini";
  WriteWithMode(data,
                "# deployment\nUpdateBaseUrl=https://data.example/VLT2/\n"
                "WebHome = https://home.example/ \r\nSmtpServer=smtp://mail.example:587\n",
                kShared);
  WriteWithMode(user, "UpdateBaseUrl=https://user.example/VLT2/\n\n", kShared);
  InstallationSettings s;
  // The third path does not exist, yet Load still succeeds: each file in the list is optional.
  EXPECT_TRUE(s.Load({data, user, folder / "absent/installation.ini"})) << AllErrors(s);
  EXPECT_EQ(s.Value("UpdateBaseUrl"), "https://user.example/VLT2/");
  EXPECT_EQ(s.Value("WebHome"), "https://home.example/") << "blanks around key and value trimmed";
  EXPECT_EQ(s.Value("SmtpServer"), "smtp://mail.example:587");
  // A key set in neither file keeps its default, taken here from an object that loaded nothing.
  EXPECT_EQ(s.Value("SupportAddress"), InstallationSettings().Value("SupportAddress"));

  // A new Load starts again from the defaults.
  EXPECT_TRUE(s.Load({user}));
  EXPECT_EQ(s.Value("WebHome"), InstallationSettings().Value("WebHome"));
}

TEST(InstallationSettings, SecretsOnlyFromPrivateFiles) {
  TempFolder folder;
  const std::string open = folder / "open.ini";
  const std::string group = folder / "group.ini";
  const std::string closed = folder / "closed.ini";
  WriteWithMode(open, "SmtpPassword=hunter2-open\nWebHome=https://ok.example/\n", kShared);
  // Mode 0640: a single group-read bit is enough to have the secret refused.
  WriteWithMode(group, "FirmwareKeySecret=group-secret\n", kPrivate | fs::perms::group_read);

  InstallationSettings s;
  std::string trace;
  // Starts as true so that the false below can only come from Load.
  bool ok = true;
  trace = CaptureOut([&] { ok = s.Load({open, group}); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.Value("SmtpPassword"), "") << "refused: no password";
  // This key has a non-empty default, so a refusal must actively clear it. Falling back would hide
  // that the configured secret was not used.
  EXPECT_EQ(s.Value("FirmwareKeySecret"), "") << "refused: never the built-in key instead";
  // The message gives the exact command for the file at fault, path included.
  EXPECT_NE(s.Refusal("FirmwareKeySecret").find("chmod 600 " + group), std::string::npos)
      << s.Refusal("FirmwareKeySecret");
  EXPECT_NE(s.Refusal("SmtpPassword").find(open), std::string::npos);
  // Refusals are kept per key, so an ordinary key from the same open file has none.
  EXPECT_EQ(s.Refusal("WebHome"), "");
  EXPECT_EQ(s.Value("WebHome"), "https://ok.example/") << "the file's other lines still count";
  const std::string errors = AllErrors(s);
  // One error for each refused secret: SmtpPassword from the first file, FirmwareKeySecret from
  // the second.
  ASSERT_EQ(s.Errors().size(), 2u) << errors;
  EXPECT_NE(errors.find("SmtpPassword"), std::string::npos);
  EXPECT_NE(errors.find("FirmwareKeySecret"), std::string::npos);
  EXPECT_NE(errors.find("chmod 600"), std::string::npos);
  for (const std::string& text : {errors, trace}) {
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "a secret never appears";
    EXPECT_EQ(text.find("group-secret"), std::string::npos);
  }

  // The second value contains "=" itself. Only the first one separates key from value, so
  // "s3cret=x" must come back whole.
  WriteWithMode(closed, "SmtpPassword=hunter2\nFirmwareKeySecret=s3cret=x\n", kPrivate);
  trace = CaptureOut([&] { ok = s.Load({closed}); });
  EXPECT_TRUE(ok) << AllErrors(s);
  EXPECT_EQ(s.Value("SmtpPassword"), "hunter2");
  EXPECT_EQ(s.Value("FirmwareKeySecret"), "s3cret=x");
  EXPECT_EQ(s.Refusal("FirmwareKeySecret"), "") << "a fresh load forgets the old refusal";
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);

  // An accepted secret is not undone by a later, open file.
  trace = CaptureOut([&] { ok = s.Load({closed, open}); });
  // The open file's password is still an error and makes Load return false, although the value
  // accepted before it stays in force.
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.Value("SmtpPassword"), "hunter2");
  EXPECT_EQ(trace.find("hunter2"), std::string::npos);
}

TEST(InstallationSettings, SecretInAFileOfAnotherUserIsRefused) {
  // Giving a file to another owner needs root, so other users skip the test.
  if (::geteuid() != 0) GTEST_SKIP() << "needs the right to give a file away";
  TempFolder folder;
  const std::string path = folder / "other.ini";
  WriteWithMode(path, "SmtpPassword=theirs\n", kPrivate);
  // The mode is already 0600 and root can read the file anyway, so ownership is the only ground
  // left for refusing it.
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  InstallationSettings s;
  CaptureOut([&] { EXPECT_FALSE(s.Load({path})); });
  EXPECT_EQ(s.Value("SmtpPassword"), "");
}

TEST(InstallationSettings, BadLinesAreReportedAndSkipped) {
  TempFolder folder;
  const std::string path = folder / "installation.ini";
  WriteWithMode(path,
                "UpdateBaseUrl=http://plain.example/VLT2/\n"
                "StatsServerUrl=https://stats.example\n"
                "JustText\n"
                "Unknown=1\n"
                "updatebaseurl=https://case.example/VLT2/\n",
                kShared);
  InstallationSettings s;
  CaptureOut([&] { EXPECT_FALSE(s.Load({path})); });
  EXPECT_EQ(s.Value("UpdateBaseUrl"), "") << "a download base must be https, and no placeholder steps in";
  EXPECT_EQ(s.Refusal("UpdateBaseUrl"), "UpdateBaseUrl in " + path + " was refused: it must be an https:// address");
  EXPECT_EQ(s.Value("StatsServerUrl"), "https://stats.example");
  EXPECT_EQ(s.Refusal("StatsServerUrl"), "");
  ASSERT_EQ(s.Errors().size(), 4u) << AllErrors(s);
  EXPECT_NE(s.Errors()[0].find(path + ":1: "), std::string::npos) << s.Errors()[0];
  EXPECT_NE(s.Errors()[1].find(":3: "), std::string::npos);
  EXPECT_NE(s.Errors()[2].find("Unknown"), std::string::npos);

  // A path that is not a readable file is an error; an absent one is not.
  fs::create_directories(folder / "dir.ini");
  CaptureOut([&] { EXPECT_FALSE(s.Load({folder / "dir.ini"})); });
  EXPECT_TRUE(s.Load({folder / "none.ini"}));
}

// An address refused in one file: an earlier file's https address stays in
// force, a later one mends the refusal; a refusal that stands leaves the
// setting empty, never the placeholder.
TEST(InstallationSettings, RefusedAddressesStandUnlessAnotherFileSetsThemProperly) {
  TempFolder folder;
  const std::string good = folder / "good.ini";
  const std::string plain = folder / "plain.ini";
  WriteWithMode(good, "UpdateBaseUrl=https://good.example/VLT2/\nStatsServerUrl=https://stats.example\n", kShared);
  WriteWithMode(plain, "UpdateBaseUrl=http://plain.example/VLT2/\nStatsServerUrl=ftp://stats.example\n", kShared);
  struct Case {
    std::vector<std::string> files;
    const char* base;
    const char* stats;
  };
  const Case cases[] = {
      {{plain}, "", ""},
      {{good, plain}, "https://good.example/VLT2/", "https://stats.example"},
      {{plain, good}, "https://good.example/VLT2/", "https://stats.example"},
  };
  for (const Case& c : cases) {
    // Names the files of the failing case; the second name is added only when there are two.
    SCOPED_TRACE(c.files.front() + (c.files.size() > 1 ? " + " + c.files.back() : std::string()));
    InstallationSettings s;
    // Load returns false in all three cases: a refused line stays an error even when another file
    // supplies a good address.
    CaptureOut([&] { EXPECT_FALSE(s.Load(c.files)); });
    EXPECT_EQ(s.Value("UpdateBaseUrl"), c.base);
    EXPECT_EQ(s.Value("StatsServerUrl"), c.stats);
    for (const char* key : {"UpdateBaseUrl", "StatsServerUrl"}) {
      const std::string refusal = s.Refusal(key);
      // A value and a refusal exclude each other: an empty setting must explain itself and name
      // the plain file, a filled one must not.
      if (s.Value(key).empty()) {
        EXPECT_EQ(refusal, std::string(key) + " in " + plain + " was refused: it must be an https:// address");
      } else {
        EXPECT_EQ(refusal, "") << key;
      }
    }
  }
}

// The process-wide instance (the program's, given to the worker side by the
// frame) reads the program data folder, then the user's config folder.
TEST(InstallationSettings, GetLoadsTheDefaultFilesOnce) {
  TempFolder folder;
  ::setenv("VOLTRANE_DATA_DIR", (folder / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  // WebHome stands in both files and UpdateBaseUrl only here, so the values below show both the
  // override and the inheritance.
  WriteWithMode(folder / "data/installation.ini", "UpdateBaseUrl=https://data.example/VLT2/\nWebHome=https://d/\n", kShared);
  WriteWithMode(folder / "config/voltrane/installation.ini", "WebHome=https://u/\n", kShared);
  // The order carries the precedence: the user's file comes last and therefore wins. The data
  // folder is used as given, while the config folder gets a voltrane/ level.
  EXPECT_EQ(InstallationSettings::DefaultFiles(),
            (std::vector<std::string>{folder / "data/installation.ini", folder / "config/voltrane/installation.ini"}));
  // The instance loads its files once, so the first Get in the process must come after both
  // variables are set.
  EXPECT_EQ(InstallationSettings::Get().Value("UpdateBaseUrl"), "https://data.example/VLT2/");
  EXPECT_EQ(InstallationSettings::Get().Value("WebHome"), "https://u/");
  EXPECT_EQ(&InstallationSettings::Get(), &InstallationSettings::Get());
}

}  // namespace
