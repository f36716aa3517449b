// Digest texts and the checks that flag listed files already in the cache.
#include "online/file_digest.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "online/update_file_checks.h"
#include "online/update_locations.h"
#include "tests/online/https_test_server.h"

namespace voltrane {
namespace {

using testing::TempFolder;
using testing::WriteTestFile;

// The update list's form of an MD5: 16 lower-case hex pairs joined by 15 dashes, so 32 + 15 = 47
// characters.
const std::string kMd5Empty = "d4-1d-8c-d9-8f-00-b2-04-e9-80-09-98-ec-f8-42-7e";
const std::string kMd5Abc = "90-01-50-98-3c-d2-4f-b0-d6-96-3f-7d-28-e1-7f-72";

std::string Md5Of(const std::string& text) {
  return Md5Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(FileDigest, KnownDigestsInTheListForm) {
  EXPECT_EQ(Md5Of(""), kMd5Empty);
  EXPECT_EQ(Md5Of("abc"), kMd5Abc);
  EXPECT_EQ(kMd5Abc.size(), 47u);
}

TEST(FileDigest, FilesOfEverySize) {
  TempFolder dir;
  std::string big;
  // As 7 and 256 share no factor, the bytes run through all 256 values before repeating. Zero
  // bytes and line breaks therefore occur inside the file, and reading it as text would show up in
  // the digest.
  for (int i = 0; i < 3000; ++i) big += static_cast<char>(i * 7);
  for (const std::string& content : {std::string(), std::string("abc"), std::string(1024, 'x'), big}) {
    ASSERT_TRUE(WriteTestFile(dir / "f", content));
    std::string digest;
    ASSERT_TRUE(FileMd5Hex(dir / "f", digest));
    EXPECT_EQ(digest, Md5Of(content)) << content.size() << " bytes";
  }
}

TEST(FileDigest, MissingFileLeavesTheDigestAndSaysSo) {
  TempFolder dir;
  std::string digest = "unchanged";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(FileMd5Hex(dir / "missing", digest));
  // Fetching the text also ends the capture, so whatever the folder case below prints goes to the
  // normal output.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), dir / "missing" + " can't be opened.\n");
  EXPECT_EQ(digest, "unchanged");
  EXPECT_FALSE(FileMd5Hex(dir.Path(), digest)) << "a folder is no file";
}

// Every test gets its own cache folder.
class UpdateFileChecks : public ::testing::Test {
 protected:
  // PicturePath and InstallerPath resolve below this variable, so it must be set before a test
  // writes or checks a cached file.
  void SetUp() override { setenv("XDG_CACHE_HOME", m_home.Path().c_str(), 1); }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  static UpdateEntry Picture(const std::string& name, const std::string& md5) {
    UpdateEntry e;
    e.m_kind = "VLT";
    e.m_target = "IMG";
    e.m_fileName = name;
    e.m_md5 = md5;
    return e;
  }
  static UpdateEntry Program(const std::string& target, const std::string& name, const std::string& md5) {
    UpdateEntry e;
    e.m_kind = "VLT";
    e.m_target = target;
    e.m_fileName = name;
    e.m_md5 = md5;
    return e;
  }

  // Built anew with the fixture object for each test: it exists before SetUp and outlives
  // TearDown.
  TempFolder m_home;
};

TEST_F(UpdateFileChecks, PictureNeedsDownloadUnlessTheCopyMatches) {
  // The program line stands first, so the picture has to be found by its target and not by its
  // position.
  std::vector<UpdateEntry> list = {Program("LNX", "a.run", kMd5Abc), Picture("offer", kMd5Abc),
                                   Picture("second", kMd5Abc)};
  std::string name = "before";
  // The result 1 asks for a download and 0 asks for none; the name is handed back through the
  // second argument.
  EXPECT_EQ(CheckUpdatePicture(list, name), 1) << "missing copy";
  EXPECT_EQ(name, "offer");

  ASSERT_TRUE(WriteTestFile(PicturePath("offer"), "abc"));
  EXPECT_EQ(CheckUpdatePicture(list, name), 0);
  EXPECT_TRUE(list[1].m_matches);
  EXPECT_FALSE(list[2].m_matches) << "only the first picture line counts";

  // The same length as before with another last byte, so only the digest can tell the difference.
  // The flag set by the previous call has to be cleared again.
  ASSERT_TRUE(WriteTestFile(PicturePath("offer"), "abd"));
  EXPECT_EQ(CheckUpdatePicture(list, name), 1);
  EXPECT_FALSE(list[1].m_matches);
}

TEST_F(UpdateFileChecks, NoPictureOrARefusedNameAsksForNothing) {
  std::vector<UpdateEntry> list = {Program("LNX", "a.run", kMd5Abc)};
  std::string name = "before";
  EXPECT_EQ(CheckUpdatePicture(list, name), 0);
  EXPECT_EQ(name, "before");

  list.push_back(Picture("../../outside", kMd5Abc));
  // Here 0 means that there is nothing to fetch, not that a cached copy matched.
  EXPECT_EQ(CheckUpdatePicture(list, name), 0);
}

TEST_F(UpdateFileChecks, InstallerFlagsFollowTheCachedFiles) {
  std::string upper = kMd5Abc;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  std::vector<UpdateEntry> list = {
      Program("LNX", "good.run", kMd5Abc),   Program("LNX", "bad.run", kMd5Abc),
      Program("LNX", "missing.run", kMd5Abc), Program("MSW", "good.run", kMd5Abc),
      Program("LNX", "upper.run", upper),     Program("LNX", "../escape.run", kMd5Abc),
  };
  list[2].m_matches = true;  // a missing file keeps the flag it had
  // Set beforehand so that the false expected below shows a refused name clearing the flag, while
  // a missing file leaves it alone.
  list[5].m_matches = true;
  ASSERT_TRUE(WriteTestFile(InstallerPath("good.run"), "abc"));
  ASSERT_TRUE(WriteTestFile(InstallerPath("bad.run"), "abx"));
  // The content is right, so only the case of the digest's letters can prevent a match.
  ASSERT_TRUE(WriteTestFile(InstallerPath("upper.run"), "abc"));

  ::testing::internal::CaptureStdout();
  UpdateVLTInstallationFilesStatus(list);
  const std::string trace = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(list[0].m_matches);
  EXPECT_FALSE(list[1].m_matches);
  EXPECT_TRUE(list[2].m_matches);
  // This line names good.run, whose cached copy has the listed digest, so only its target can keep
  // the flag false.
  EXPECT_FALSE(list[3].m_matches) << "another platform is never checked";
  EXPECT_FALSE(list[4].m_matches) << "upper-case digests never match";
  EXPECT_FALSE(list[5].m_matches);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(trace.rfind("\nUpdateVLTInstallationFilesStatus START\nMATCH:  VLT LNX\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("DONT MATCH:  VLT MSW\n"), std::string::npos);
  EXPECT_NE(trace.find("\nERROR during calculating checksum"), std::string::npos);
}

}  // namespace
}  // namespace voltrane
