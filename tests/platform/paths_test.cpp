/*
 * Checks how paths are joined, how the config, cache and program data folders are chosen, and how
 * folders are created and kept private. The choices depend on environment variables, so the tests
 * set these through ScopedEnv and compare the returned path. The installed data folder is
 * process-wide state that outlives a scope, so the order of calls matters there. The last test
 * runs a copy of the helper program from a folder layout of its own, because the result depends on
 * where the executable lies.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/child_process.h"
#include "tests/platform/platform_test_support.h"

namespace voltrane {
namespace {

using test::ScopedEnv;
using test::TempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // lstat looks at the path itself, so a symlink would show its own mode and not that of its
  // target.
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(JoinPathTest, ExactlyOneSlashBetween) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // Slashes are merged only at the joint: "/a//" and "//b" give "/a/b", while the trailing one in
  // "b/" stays. An empty side adds no slash at all.
  const Case cases[] = {
      {"/a", "b", "/a/b"},         {"/a/", "b", "/a/b"},     {"/a//", "//b", "/a/b"},
      {"/a", "/b/c", "/a/b/c"},    {"/", "b", "/b"},         {"rel", "b", "rel/b"},
      {"", "b", "b"},              {"/a", "", "/a"},         {"/a", "b/", "/a/b/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << '"' << c.folder << "\" + \"" << c.name << '"';
  }
}

class XdgFolderTest : public ::testing::Test {
 protected:
  TempDir m_home;
  // Must be declared after m_home, whose path it reads. Members are destroyed in reverse order, so
  // HOME gets its old value back before the folder is removed.
  ScopedEnv m_homeEnv{"HOME", m_home.path()};
};

TEST_F(XdgFolderTest, ConfigAndCacheFollowXdgRules) {
  struct Case {
    std::optional<std::string> value;
    std::string config;  // relative to m_home when starting with '~'
    std::string cache;
  };
  const Case cases[] = {
      {std::nullopt, "~/.config/voltrane", "~/.cache/voltrane"},
      {"", "~/.config/voltrane", "~/.cache/voltrane"},
      {"relative/dir", "~/.config/voltrane", "~/.cache/voltrane"},  // relative: ignored
      {"/xdg/base", "/xdg/base/voltrane", "/xdg/base/voltrane"},
      {"/xdg/base/", "/xdg/base/voltrane", "/xdg/base/voltrane"},
  };
  // With a home of /tmp/h, "~/.cache/voltrane" becomes /tmp/h/.cache/voltrane. p[0] needs no check
  // for an empty string, as each expected path in the table has text.
  auto expand = [this](const std::string& p) {
    return p[0] == '~' ? m_home.path() + p.substr(1) : p;
  };
  for (const Case& c : cases) {
    // Both variables get the same value, and both are restored at the end of each round, so no
    // case sees the one before it.
    ScopedEnv config("XDG_CONFIG_HOME", c.value);
    ScopedEnv cache("XDG_CACHE_HOME", c.value);
    const std::string shown = c.value ? '"' + *c.value + '"' : std::string("unset");
    EXPECT_EQ(ConfigFolder(), expand(c.config)) << shown;
    EXPECT_EQ(CacheFolder(), expand(c.cache)) << shown;
  }
}

TEST_F(XdgFolderTest, RelativeHomeFallsBackToPasswordDatabase) {
  // Hides the HOME set by the fixture until the test ends. The real home differs between machines,
  // so only the absence of the relative value and the ending of the path are checked.
  ScopedEnv home("HOME", "not/absolute");
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const std::string folder = ConfigFolder();
  EXPECT_EQ(folder.find("not/absolute"), std::string::npos) << folder;
  EXPECT_TRUE(folder.ends_with("/.config/voltrane")) << folder;
}

TEST(ProgramDataFolderTest, OverrideWinsElseTheInstalledFolder) {
  {
    ScopedEnv data("VOLTRANE_DATA_DIR", "/opt/data/");
    SetInstalledDataFolder("/usr/share/voltrane");
    EXPECT_EQ(ProgramDataFolder(), "/opt/data");
  }
  // The test binary's folder holds no "resources": the installed data, as
  // given, absolute or from the executable's folder.
  ScopedEnv data("VOLTRANE_DATA_DIR", std::nullopt);
  // The folder set in the block above is still in force; leaving the block restored only the
  // environment variable.
  EXPECT_EQ(ProgramDataFolder(), "/usr/share/voltrane");
  SetInstalledDataFolder("../../share/./voltrane");
  const std::string exe = ExecutableFolder();
  // For an executable folder /b/x/y the two parent_path calls give /b, so "../../share/./voltrane"
  // has to come out as /b/share/voltrane, with the dots resolved.
  EXPECT_EQ(ProgramDataFolder(), std::filesystem::path(exe).parent_path().parent_path().string() + "/share/voltrane");
  SetInstalledDataFolder("");
  EXPECT_EQ(ProgramDataFolder(), exe);
}

TEST(EnsureFolderTest, CreatesEveryLevelAndAcceptsExisting) {
  TempDir dir;
  const std::string deep = dir / "a/b/c/";
  EXPECT_TRUE(EnsureFolder(deep));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(EnsureFolder(deep));  // again: fine

  std::ofstream(dir / "file") << "x";
  // A plain file is no folder, whether it is the last part of the path or a parent of it.
  EXPECT_FALSE(EnsureFolder(dir / "file"));
  EXPECT_FALSE(EnsureFolder(dir / "file/below"));
  EXPECT_FALSE(EnsureFolder(""));
}

TEST(EnsurePrivateFolderTest, NewFolderIsPrivateAndWideOneIsNarrowed) {
  TempDir dir;
  const std::string fresh = dir / "parent/private";
  ASSERT_TRUE(EnsurePrivateFolder(fresh));
  EXPECT_EQ(ModeOf(fresh), 0700u);

  const std::string wide = dir / "wide";
  ASSERT_EQ(::mkdir(wide.c_str(), 0755), 0);
  // mkdir's mode is reduced by the umask but chmod's is not, so this makes the folder 0777 for
  // certain before it is narrowed.
  ASSERT_EQ(::chmod(wide.c_str(), 0777), 0);
  EXPECT_TRUE(EnsurePrivateFolder(wide + "/"));
  EXPECT_EQ(ModeOf(wide), 0700u);
}

TEST(EnsurePrivateFolderTest, RefusesSymlinkAndNonFolder) {
  TempDir dir;
  const std::string target = dir / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  const std::string link = dir / "link";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

  EXPECT_FALSE(EnsurePrivateFolder(link));
  EXPECT_FALSE(EnsurePrivateFolder(link + "/"));  // a trailing "/" must not follow it
  EXPECT_EQ(ModeOf(target), 0755u);               // the link's target is left alone

  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(EnsurePrivateFolder(dir / "file"));
}

TEST(EnsurePrivateFolderTest, RefusesFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder owned by someone else";
  TempDir dir;
  const std::string theirs = dir / "theirs";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  // Root could narrow this folder without an error, so the refusal has to come from the owner and
  // not from a failed chmod.
  EXPECT_FALSE(EnsurePrivateFolder(theirs));
  EXPECT_EQ(ModeOf(theirs), 0755u);
}

TEST(UserLoginNameTest, NamesTheEffectiveUser) {
  const std::string name = UserLoginName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('/'), std::string::npos);
}

}  // namespace
}  // namespace voltrane

namespace voltrane {
namespace {

// The helper program, installed as a packager may place it, finds its data
// where it was told it lies; copied beside a "resources" folder, it finds
// its data there: running from the build tree.
TEST(ProgramDataFolderTest, InstalledFolderElseExecutableFolderWithResources) {
  test::TempDir dir;
  // The temporary folder may be reached through a symlink; the expected paths use its resolved
  // form to match what the helper prints.
  const std::string root = std::filesystem::canonical(dir.path()).string();
  ASSERT_TRUE(EnsureFolder(dir / "lib/x86_64-linux-gnu/voltrane"));
  const std::string program = dir / "lib/x86_64-linux-gnu/voltrane/voltrane-helper";
  std::filesystem::copy_file(VOLTRANE_PLATFORM_TEST_HELPER, program);
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  // ChildProcess hands its environment on to the child, so unsetting the override here also
  // removes it for the helper.
  test::ScopedEnv data("VOLTRANE_DATA_DIR", std::nullopt);

  {
    // Three levels up from lib/x86_64-linux-gnu/voltrane is the root, which leaves
    // root/share/games/voltrane. That folder is never created: the path is reported whether or not
    // it exists.
    test::ChildProcess installed({program, "datadir", "../../../share/games/voltrane"});
    EXPECT_EQ(installed.ReadLine(), root + "/share/games/voltrane");
  }
  ASSERT_TRUE(EnsureFolder(dir / "lib/x86_64-linux-gnu/voltrane/resources"));
  // Same arguments as before; the new "resources" folder alone turns the answer to the
  // executable's own folder.
  test::ChildProcess beside({program, "datadir", "../../../share/games/voltrane"});
  EXPECT_EQ(beside.ReadLine(), root + "/lib/x86_64-linux-gnu/voltrane");
}

}  // namespace
}  // namespace voltrane
