/*
 * Checks WriteFileAtomically on a real temporary folder: first a create and a replace, then two
 * ways to fail. The outcome is read back from disk through small helpers for content, permission
 * bits and number of folder entries. The entry count is what reveals a temporary file left behind.
 */
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"

namespace voltrane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(AtomicFileTest, WritesAndReplacesWithTheGivenModeWhateverTheUmask) {
  TempDir dir;
  const std::string path = dir / "file";
  // A umask of 077 would cut a requested 0644 down to 0600 at creation, so the 0644 check below
  // holds only if the mode is set regardless of the umask.
  const mode_t oldMask = ::umask(077);
  // The explicit length 3 keeps the embedded null byte; from the literal alone the string would
  // end after "a".
  const AtomicWriteResult created = WriteFileAtomically(path, std::string("a\0b", 3), 0644);
  ::umask(oldMask);
  ASSERT_TRUE(created.ok) << created.error;
  EXPECT_EQ(created.error, "");
  EXPECT_EQ(Read(path), std::string("a\0b", 3));
  EXPECT_EQ(ModeOf(path), 0644u);

  ASSERT_TRUE(WriteFileAtomically(path, "", 0600).ok);
  EXPECT_EQ(Read(path), "");
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file stays behind";
}

TEST(AtomicFileTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
  TempDir dir;
  // A folder in the file's place: the rename fails and the folder stays.
  fs::create_directories(dir / "taken/inside");
  const AtomicWriteResult onFolder = WriteFileAtomically(dir / "taken", "new", 0600);
  EXPECT_FALSE(onFolder.ok);
  EXPECT_EQ(onFolder.error, "Is a directory");
  EXPECT_TRUE(fs::is_directory(dir / "taken/inside"));
  // The one entry is "taken" itself.
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  const AtomicWriteResult noFolder = WriteFileAtomically(dir / "missing/file", "new", 0600);
  EXPECT_FALSE(noFolder.ok);
  EXPECT_EQ(noFolder.error, "no temporary file");
}

}  // namespace
}  // namespace voltrane
