// The packing functions' option checks and the voltrane-fwpack program,
// run as a real process on files in a temporary folder.
#include "device/firmware_pack.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/firmware_file.h"

namespace voltrane {
namespace {

namespace fs = std::filesystem;

// Tests firmware packing at two levels. The plain tests call BuildFirmwareHeader and
// PackFirmwareFile directly and look at the 32 header bytes or at the refusal. The fixture tests
// start the built program through the shell, hand it files in a folder that SetUp makes and
// TearDown removes, and judge it by its exit status and by what it leaves on disk. Good output
// goes back through the decoders, so packer and decoder have to agree on the secret and the
// layout.
TEST(FirmwarePackTest, HeaderLayoutOfBothFormats) {
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Unit;
  options.format = 1;
  options.version = "1.8";
  options.boardVersion = "3.2";
  options.softwareVersion = 0x42;
  options.serialNumber = "ZR12345678";
  std::array<std::uint8_t, 32> header{};
  std::string error;
  ASSERT_TRUE(BuildFirmwareHeader(options, header, error)) << error;
  const std::string text(header.begin(), header.end());
  // The fields add up to 32: 10 bytes of zero-padded name, 3 of board version, 1 of software
  // version, 3 of version, 10 of serial number and 5 zeros. The length is passed because the text
  // contains zero bytes, and the literals are split so that "\x42" does not take the "1" after it
  // as another hex digit.
  EXPECT_EQ(text, std::string("ZIREL\0\0\0\0\0" "3.2" "\x42" "1.8" "ZR12345678" "\0\0\0\0\0", 32));

  options.format = 2;
  options.deviceLetter = 'U';
  options.typeLetter = 'B';
  options.version = "2.2";
  options.beta = 5;
  options.edition = 3;
  ASSERT_TRUE(BuildFirmwareHeader(options, header, error)) << error;
  // Device letter, version, two-digit beta, type letter and edition take 9 bytes. The options and
  // the header are reused from format 1, so the 23 zeros also show that the old serial number and
  // board version do not leak into format 2.
  EXPECT_EQ(std::string(header.begin(), header.end()),
            std::string("U2.2-05B\x03", 9) + std::string(23, '\0'));
}

TEST(FirmwarePackTest, RefusesWhatTheDecodersCouldNotRead) {
  struct Case {
    const char* what;
    FirmwareKind kind;
    int format;
    std::string version;
    int beta;
    char deviceLetter;
    char typeLetter;
    std::string name;
  };
  // Several rows lie just past what a field can hold. Format 1 has 3 bytes for the version and 10
  // for the name, so "1.10" and an 11-character name do not fit. With "10.12" and beta 5, the
  // device letter, five version characters and "-05" fill offsets 0 to 8 and push the type letter
  // to 9; with "2.2" it sits at 7.
  const Case cases[] = {
      {"adapter in format 2", FirmwareKind::Adapter, 2, "0.5", 0, 0, 0, ""},
      {"format 3", FirmwareKind::Unit, 3, "1.8", 0, 0, 0, ""},
      {"format 1 version of four characters", FirmwareKind::Unit, 1, "1.10", 0, 0, 0, ""},
      {"format 1 with a beta", FirmwareKind::Unit, 1, "1.8", 2, 0, 0, ""},
      {"version without a dot", FirmwareKind::Unit, 2, "18", 0, 0, 0, ""},
      {"version with a letter", FirmwareKind::Unit, 2, "1.A", 0, 0, 0, ""},
      {"beta above 99", FirmwareKind::Unit, 2, "1.8", 100, 0, 0, ""},
      {"type letter at offset 9", FirmwareKind::Unit, 2, "10.12", 5, 0, 0, ""},
      {"unit with the Korvaline letter", FirmwareKind::Unit, 2, "1.8", 0, 'K', 0, ""},
      {"Korvaline with a unit letter", FirmwareKind::Korvaline, 2, "1.8", 0, 'U', 0, ""},
      {"type letter S", FirmwareKind::Unit, 2, "1.8", 0, 'B', 'S', ""},
      {"name of 11 characters", FirmwareKind::Unit, 1, "1.8", 0, 0, 0, "ZIREL-ZIREL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirmwarePackOptions options;
    options.kind = c.kind;
    options.format = c.format;
    options.version = c.version;
    options.beta = c.beta;
    options.deviceLetter = c.deviceLetter;
    options.typeLetter = c.typeLetter;
    options.name = c.name;
    // Set in each row so that the refusal of an empty secret, tested below, cannot hide the one
    // the row is about.
    options.secret = "s";
    std::string error;
    // An empty result is the sign of failure, and the reason is in the error text.
    EXPECT_TRUE(PackFirmwareFile(options, {1, 2, 3}, &error).empty());
    EXPECT_FALSE(error.empty());
  }
  FirmwarePackOptions noSecret;
  std::string error;
  EXPECT_TRUE(PackFirmwareFile(noSecret, {1}, &error).empty());
  EXPECT_EQ(error, "the key secret is empty");
}

// --- The program. --------------------------------------------------------------

class FwpackProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folders.
    m_dir = fs::temp_directory_path() /
            ("voltrane-fwpack-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was cut short may have left a folder of the same name, and a stale
    // output file would spoil the checks on which files exist.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  static std::string Program() { return std::string(VOLTRANE_BINARY_DIR) + "/tools/fwpack/voltrane-fwpack"; }

  // Runs the program with the arguments (already quoted); the exit status.
  int Run(const std::string& args) {
    // Both output streams go to files in the test folder, which keeps the program's messages out
    // of the test log.
    const std::string command = "'" + Program() + "' " + args + " >'" + (m_dir / "out.txt").string() +
                                "' 2>'" + (m_dir / "err.txt").string() + "'";
    // system() returns a wait status, not the exit code itself. WEXITSTATUS has a meaning only
    // after a normal exit, so other endings become -1, which no exit code from 0 to 255 can equal.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Stream buffer iterators take the bytes as they are, without skipping white space. A file that
  // cannot be opened gives an empty vector.
  std::vector<std::uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Quoted for the shell, so this form fits only into Run's arguments; file access from the test
  // uses m_dir directly.
  std::string Path(const char* name) const { return "'" + (m_dir / name).string() + "'"; }

  fs::path m_dir;
};

TEST_F(FwpackProgramTest, MakesFilesTheDecodersAccept) {
  ASSERT_TRUE(fs::exists(Program())) << Program() << " has not been built";
  std::vector<std::uint8_t> image(1000);
  // Stored modulo 256, so i = 20 gives 261 and is kept as 5. As 13 is odd, the pattern repeats
  // only after 256 bytes.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 1);
  {
    // The inner scope closes the stream, which flushes the image to disk before the program opens
    // it.
    std::ofstream out(m_dir / "image.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  ASSERT_EQ(Run("--kind unit --format 2 --version 2.2 --beta 5 --device-letter U --type-letter B "
                "--edition 0 --secret pack-secret --image " + Path("image.bin") + " --out " +
                Path("unit.bin")),
            0);
  std::vector<std::uint8_t> raw = Read(m_dir / "unit.bin");
  UnitFirmwareInfo info;
  std::vector<FirmwareBlock> blocks;
  std::uint8_t count = 0;
  std::string error;
  ASSERT_TRUE(DecodeUnitFirmwareFile(raw, "pack-secret", {1, 1, 0}, info, blocks, count, error)) << error;
  EXPECT_EQ(count, 8);
  EXPECT_DOUBLE_EQ(info.newVersion, 2.2);
  EXPECT_EQ(info.newBetaNumber, 5);
  EXPECT_EQ(info.newFirmwareChar, 'B');
  // The reference is the original image cut directly. The last block holds the image's end, where
  // lost or added bytes would show.
  const auto expected = CutBlocks(image.data(), image.size());
  ASSERT_EQ(blocks.size(), expected.size());
  EXPECT_EQ(blocks.back().data, expected.back().data);

  // The secret can also come from a file.
  {
    std::ofstream out(m_dir / "secret.txt");
    // The decoder below gets the secret without this line end, so the program must not take the
    // newline as part of it.
    out << "file-secret\n";
  }
  ASSERT_EQ(Run("--kind adapter --format 1 --version 0.5 --secret-file " + Path("secret.txt") +
                " --random-image 640 --out " + Path("adapter.bin")),
            0);
  raw = Read(m_dir / "adapter.bin");
  // The sum is 737 bytes. The random image's content is not known here, so the exact size and a
  // successful decode stand in for a comparison of bytes.
  EXPECT_EQ(raw.size(), 1 + 16 + (32 + 640 + 16) + 32u);
  ASSERT_TRUE(DecodeAdapterFirmwareFile(raw, "file-secret", blocks, count, error)) << error;
  EXPECT_EQ(count, 5);
}

TEST_F(FwpackProgramTest, BadOptionsFailWithoutWritingAFile) {
  // Needed for the test to mean anything: a missing program also gives a non-zero status and no
  // output file.
  ASSERT_TRUE(fs::exists(Program())) << Program() << " has not been built";
  const std::string out = " --out " + Path("x.bin");
  const std::string cases[] = {
      "--kind toaster --format 1 --secret s --random-image 10" + out,
      "--kind adapter --format 2 --secret s --random-image 10" + out,
      "--kind unit --format 1 --secret s" + out,
      "--kind unit --format 1 --secret s --image " + Path("missing.bin") + out,
      "--kind unit --format 1 --secret s --random-image 10 --bogus 1" + out,
      "--kind unit --format 2 --beta 123 --secret s --random-image 10" + out,
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    EXPECT_NE(Run(args), 0);
    // The rows share one output name, so a file left by one row would make the later rows fail
    // too.
    EXPECT_FALSE(fs::exists(m_dir / "x.bin"));
  }
}

}  // namespace
}  // namespace voltrane
