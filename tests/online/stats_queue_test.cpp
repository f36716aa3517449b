/*
 * Exercises a queue of reports that is kept in a file, one Base64 line per report. Enqueue adds at
 * the back, Front decodes the oldest entry and leaves it there, PopFront removes it, and Save and
 * Load carry the queue to and from the file. The tests work in temporary folders and write some
 * files by hand to get contents or obstacles that Save would not produce.
 */
#include "online/stats_queue.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "online/base64.h"
#include "platform/environment.h"
#include "tests/online/https_test_server.h"

namespace voltrane {
namespace {

using testing::ReadTestFile;
using testing::TempFolder;
using testing::WriteTestFile;

// Upload settings that are never used by these tests: nothing here uploads.
StatsUploadSettings NoServer() { return {"https://127.0.0.1:9/unused", {}, {}, {}}; }

// The values hold what a careless format would trip over: non-ASCII bytes, &, = and %, doubled
// quotes and markup. The tag makes slot 8 differ, so the order of two reports can be checked.
StatsReport ReportWith(const std::string& tag) {
  StatsReport report;
  report.SetValue(8, tag + "@example.test");
  report.SetValue(9, "Ana Mar\xC3\xAD" "a & co = 100%");
  report.SetValue(120, "it''s<br>broken");
  return report;
}

TEST(StatsQueueTest, SavedReportsComeBackWithEveryValue) {
  TempFolder folder;
  const std::string path = folder / "cache/voltrane/_vlt";
  {
    StatsQueue queue(path, NoServer());
    queue.Enqueue(ReportWith("first"));
    queue.Enqueue(ReportWith("second"));
    ASSERT_TRUE(queue.Save());
  }
  // Save had to create the folders of the path; the one that holds the file is open to its owner
  // alone.
  struct stat st {};
  ASSERT_EQ(::stat((folder / "cache/voltrane").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::string file = ReadTestFile(path);
  EXPECT_EQ(file.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
            std::string::npos);
  // A file shorter than two bytes is compared as it is, since size() - 2 would wrap.
  EXPECT_EQ(file.size() >= 2 ? file.substr(file.size() - 2) : file, "\r\n");

  StatsQueue loaded(path, NoServer());
  ASSERT_TRUE(loaded.Load());
  ASSERT_EQ(loaded.Size(), 2u);
  std::size_t left = 2;
  for (const std::string tag : {"first", "second"}) {
    std::string text;
    ASSERT_TRUE(loaded.Front(text));
    // Compared with the value before the decrement: 2 in the first round, 1 in the second.
    EXPECT_EQ(loaded.Size(), left--);  // Front leaves the entry in place
    const StatsReport expected = ReportWith(tag);
    EXPECT_EQ(text, expected.SavedLine());
    StatsReport back;
    ASSERT_TRUE(back.ParseSaved(text));
    for (std::size_t slot = 0; slot < StatsReport::FieldCount; ++slot) {
      EXPECT_EQ(back.Value(slot), expected.Value(slot)) << tag << " slot " << slot;
    }
    loaded.PopFront();
  }
  std::string none;
  EXPECT_FALSE(loaded.Front(none));
  loaded.PopFront();  // harmless when empty
  EXPECT_EQ(loaded.Size(), 0u);
}

TEST(StatsQueueTest, LoadKeepsEmptyLinesAndIgnoresTheFinalLineEnd) {
  TempFolder folder;
  const std::string path = folder / "_vlt";
  const std::string a = Base64EncodeString("a");
  const std::string b = Base64EncodeString("b");
  struct Case {
    std::string file;
    std::vector<std::string> entries;
  };
  // Just one final line end is dropped. The blank line between a and b is an entry of its own, and
  // a file holding a lone CR LF has one empty entry, not none.
  const Case cases[] = {
      {"", {}},
      {a + "\r\n", {a}},
      {a + "\r\n\r\n" + b + "\r\n", {a, "", b}},
      {a + "\n" + b, {a, b}},  // LF only, no final line end
      {"\r\n", {""}},
  };
  for (const Case& c : cases) {
    WriteTestFile(path, c.file);
    StatsQueue queue(path, NoServer());
    ASSERT_TRUE(queue.Load());
    EXPECT_EQ(std::vector<std::string>(queue.Entries().begin(), queue.Entries().end()), c.entries)
        << ::testing::PrintToString(c.file);
  }

  // An empty entry is a report too: it decodes to the empty text.
  WriteTestFile(path, "\r\n");
  StatsQueue queue(path, NoServer());
  ASSERT_TRUE(queue.Load());
  std::string text = "x";
  ASSERT_TRUE(queue.Front(text));
  EXPECT_EQ(text, "");
}

// A missing file, even below missing folders, counts as an empty queue. A folder at the path
// exists but cannot be read as a file, so Load returns false and adds nothing.
TEST(StatsQueueTest, MissingFileIsAnEmptyQueueAndAnUnreadableOneIsAnError) {
  TempFolder folder;
  StatsQueue missing(folder / "no/such/_vlt", NoServer());
  EXPECT_TRUE(missing.Load());
  EXPECT_EQ(missing.Size(), 0u);

  std::filesystem::create_directories(folder / "dir/_vlt");
  StatsQueue notAFile(folder / "dir/_vlt", NoServer());
  EXPECT_FALSE(notAFile.Load());
  EXPECT_EQ(notAFile.Size(), 0u);
}

// What was queued before Load stays in front, and the entries of the file go behind it.
TEST(StatsQueueTest, LoadAppendsToWhatIsQueued) {
  TempFolder folder;
  const std::string path = folder / "_vlt";
  WriteTestFile(path, "QQ==\r\n");
  StatsQueue queue(path, NoServer());
  queue.Enqueue(StatsReport());
  ASSERT_TRUE(queue.Load());
  ASSERT_EQ(queue.Size(), 2u);
  EXPECT_EQ(queue.Entries().back(), "QQ==");
}

TEST(StatsQueueTest, SaveReplacesTheFileWholeAndEmptyQueueGivesEmptyFile) {
  TempFolder folder;
  const std::string path = folder / "_vlt";
  WriteTestFile(path, "old line 1\r\nold line 2\r\nold line 3\r\n");
  StatsQueue queue(path, NoServer());
  queue.Enqueue(StatsReport());
  ASSERT_TRUE(queue.Save());
  EXPECT_EQ(ReadTestFile(path), queue.Entries().front() + "\r\n");
  // An empty queue still writes a file, one with no content; the count of 1 below shows that it is
  // there.
  queue.PopFront();
  ASSERT_TRUE(queue.Save());
  EXPECT_EQ(ReadTestFile(path), "");
  // No temporary file stays behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "_vlt");
  }
  EXPECT_EQ(files, 1u);
}

TEST(StatsQueueTest, FailedSaveKeepsTheQueueAndTheOldFile) {
  TempFolder folder;
  WriteTestFile(folder / "blocker", "a file where a folder should be");
  // The parent of the path is a regular file, so no folder can be made there and Save has nowhere
  // to write.
  StatsQueue blocked(folder / "blocker/_vlt", NoServer());
  blocked.Enqueue(StatsReport());
  EXPECT_FALSE(blocked.Save());
  EXPECT_EQ(blocked.Size(), 1u);

  // The target is a folder: the rename fails, nothing of it is replaced.
  std::filesystem::create_directories(folder / "taken/_vlt/inside");
  StatsQueue taken(folder / "taken/_vlt", NoServer());
  taken.Enqueue(StatsReport());
  EXPECT_FALSE(taken.Save());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken/_vlt/inside"));
  EXPECT_EQ(taken.Size(), 1u);
}

TEST(StatsQueueTest, DefaultFileIsInTheEnvironmentsCacheFolder) {
  FakeEnvironment fake;
  fake.SetCacheFolder("/home/someone/.cache/voltrane");
  EXPECT_EQ(StatsQueue::DefaultFilePath(fake), "/home/someone/.cache/voltrane/_vlt");
}

}  // namespace
}  // namespace voltrane
