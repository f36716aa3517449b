/*
 * Checks that a name can be held by one SingleInstance at a time and is free again once the holder
 * ends, is killed or is destroyed. Competing holders are helper processes, or further objects in
 * the test process. The fixture points the runtime and cache folders at temporary ones before a
 * helper starts; helpers inherit these variables, so both sides look for the lock file in the same
 * place.
 */
#include "platform/single_instance.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/child_process.h"
#include "tests/platform/platform_test_support.h"

namespace voltrane {
namespace {

using test::ChildProcess;
using test::ScopedEnv;
using test::TempDir;

const std::string kHelper = VOLTRANE_PLATFORM_TEST_HELPER;

class SingleInstanceTest : public ::testing::Test {
 protected:
  TempDir m_runtime;
  TempDir m_cache;
  // Declared after the folders it names, so the old value returns before they are removed.
  ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.path()};
  ScopedEnv m_cacheEnv{"XDG_CACHE_HOME", m_cache.path()};
};

TEST_F(SingleInstanceTest, AnotherProcessHoldingTheNameIsSeenUntilItEnds) {
  ChildProcess holder({kHelper, "lock", "Voltrane-alice"});
  ASSERT_TRUE(holder.started());
  // Waiting for this line ensures that the helper has taken the lock before the checks below.
  ASSERT_EQ(holder.ReadLine(), "locked");

  EXPECT_TRUE(SingleInstance("Voltrane-alice").IsAnotherRunning());
  EXPECT_FALSE(SingleInstance("Voltrane-bob").IsAnotherRunning());
  {
    // A second process sees it too.
    ChildProcess second({kHelper, "lock", "Voltrane-alice"});
    EXPECT_EQ(second.ReadLine(), "busy");
  }

  // The helper's read loop ends when its input closes, and it then returns 0.
  holder.CloseInput();  // ends normally
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_FALSE(SingleInstance("Voltrane-alice").IsAnotherRunning());
}

TEST_F(SingleInstanceTest, KilledHolderLeavesNoStaleLock) {
  ChildProcess holder({kHelper, "lock", "Voltrane-alice"});
  ASSERT_EQ(holder.ReadLine(), "locked");
  // Kill also waits for the process to end, so its lock is gone before the next attempt.
  holder.Kill();
  SingleInstance next("Voltrane-alice");
  EXPECT_FALSE(next.IsAnotherRunning());
  EXPECT_TRUE(std::filesystem::exists(next.LockPath()));  // the file stays, unlocked
}

TEST_F(SingleInstanceTest, DestructorReleasesTheName) {
  auto first = std::make_optional<SingleInstance>("Voltrane-alice");
  EXPECT_FALSE(first->IsAnotherRunning());
  // The second object lives in the same process, so the lock must belong to the object; a classic
  // fcntl record lock would not conflict here.
  EXPECT_TRUE(SingleInstance("Voltrane-alice").IsAnotherRunning());
  first.reset();
  EXPECT_FALSE(SingleInstance("Voltrane-alice").IsAnotherRunning());
}

TEST_F(SingleInstanceTest, NameIsSanitisedIntoTheRuntimeFolder) {
  // Replacement works byte by byte: two slashes, the space and the two bytes of the last letter
  // each become "_", while dots and the hyphen stay.
  SingleInstance instance("Voltrane-../../e vil\xc3\xa9");
  EXPECT_EQ(instance.LockPath(), m_runtime / "Voltrane-.._.._e_vil__.lock");
  // Names that differ only in replaced characters share a lock file; that
  // is acceptable because login names never contain them.
  EXPECT_TRUE(SingleInstance("Voltrane-..+..+e vil__").IsAnotherRunning());
}

TEST_F(SingleInstanceTest, WithoutUsableRuntimeFolderUsesPrivateCacheFolder) {
  const std::optional<std::string> unusable[] = {std::nullopt, "", "relative", m_runtime / "missing"};
  for (const auto& value : unusable) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", value);
    SingleInstance instance("Voltrane-alice");
    // Holds in every round because the instance of the round before has released the name.
    EXPECT_FALSE(instance.IsAnotherRunning());
    EXPECT_EQ(instance.LockPath(), m_cache / "voltrane/Voltrane-alice.lock");
    struct stat st {};
    ASSERT_EQ(::stat((m_cache / "voltrane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST_F(SingleInstanceTest, BrokenFoldersNeverBlockTheStart) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", "/proc/no-such-place");
  ScopedEnv home("HOME", "/proc/no-such-place");
  SingleInstance instance("Voltrane-alice");
  // With no place for a lock file the check gives way: no other instance is reported and the path
  // stays empty.
  EXPECT_FALSE(instance.IsAnotherRunning());
  EXPECT_TRUE(instance.LockPath().empty());
}

}  // namespace
}  // namespace voltrane
