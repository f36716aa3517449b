// Firmware image files: the decoders' checks and texts, the header formats,
// the block cutting, the size limits and the resend list, on files made by
// the packing functions.
#include "device/firmware_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "device/crypto_wrapper.h"
#include "device/firmware_pack.h"

namespace voltrane {
namespace {

// The files below are sealed with this secret unless a test passes another one, and the decode
// helpers use it by default.
const std::string kSecret = "test-key-secret";
constexpr std::array<std::uint8_t, 16> kIv{0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                           0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

// D_Device, D_DeviceType, D_FirmwareType values.
constexpr int kNone = 0, kZirel = 1, kKorvaline = 2, kUnsupported = 3;
constexpr int kUnknownType = 0, kV2 = 1, kV3 = 2;
// The tables also pass 4 as a firmware type, for Korvaline and for absent or unsupported devices.
// It lies outside these four values.
constexpr int kBasic = 0, kNormal = 1, kAdvanced = 2, kExpert = 3;

// Byte i is seed + 7 * i modulo 256. The pattern repeats only after 256 bytes, so two neighbouring
// blocks differ and a swapped block is noticed. Zeros do occur: with seed 1, byte 73 is 512 and
// therefore 0. This matters when a size is chosen, because a zero tail can be dropped by the block
// cutting.
std::vector<std::uint8_t> Image(std::size_t size, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(seed + i * 7);
  return image;
}

// Sets the fixed IV, which makes the packed bytes repeatable. Tests that want a random one reset
// options.iv afterwards.
FirmwarePackOptions Options(FirmwareKind kind, int format) {
  FirmwarePackOptions options;
  options.kind = kind;
  options.format = format;
  options.secret = kSecret;
  options.iv = kIv;
  return options;
}

// Reports the packer's own error text when packing fails, then still returns the empty file, so
// the caller goes on and fails on its own checks too.
std::vector<std::uint8_t> Pack(const FirmwarePackOptions& options, const std::vector<std::uint8_t>& image) {
  std::string error;
  std::vector<std::uint8_t> file = PackFirmwareFile(options, image, &error);
  EXPECT_FALSE(file.empty()) << error;
  return file;
}

// A file around a hand-made plaintext.
std::vector<std::uint8_t> Seal(std::uint8_t format, const std::vector<std::uint8_t>& plaintext) {
  // Encrypts the plaintext as given, without building a header, so tests can seal headers that are
  // short, empty or malformed under a correct digest.
  std::vector<std::uint8_t> file = SealFirmwareFile(format, kIv, plaintext, kSecret);
  EXPECT_FALSE(file.empty());
  return file;
}

// Builds the 32-byte zero-filled header followed by the image. The edition byte comes directly
// after the text, not at a fixed offset: for "U2.2B" it is at 5, for "U2.2-05B" at 8. The text may
// have at most 31 characters, or the edition byte would be written outside the header.
std::vector<std::uint8_t> Format2Plaintext(const std::string& text, std::uint8_t edition,
                                           const std::vector<std::uint8_t>& image = Image(200)) {
  std::vector<std::uint8_t> plaintext(32, 0);
  std::copy(text.begin(), text.end(), plaintext.begin());
  plaintext[text.size()] = edition;
  plaintext.insert(plaintext.end(), image.begin(), image.end());
  return plaintext;
}

// Appends a correct digest, so that a malformed body passes the first check.
std::vector<std::uint8_t> WithDigest(std::vector<std::uint8_t> bytes) {
  std::array<std::uint8_t, 32> digest{};
  // The digest covers all bytes before it and takes the last 32 bytes of the file.
  EXPECT_EQ(CryptoWrapper::Sha256(bytes.data(), bytes.size(), digest), 0);
  bytes.insert(bytes.end(), digest.begin(), digest.end());
  return bytes;
}

struct AdapterResult {
  bool ok;
  std::string error;
  std::vector<FirmwareBlock> blocks;
  std::uint8_t count;
  bool rawEmptied;
};

// Takes the file by value because the decoder empties its input; the caller's copy stays usable.
AdapterResult DecodeAdapter(std::vector<std::uint8_t> raw, const std::string& secret = kSecret) {
  // The outputs start with one block and the count 77, values no successful case here expects
  // together. A refusal must leave both as they are.
  AdapterResult r{false, "", {FirmwareBlock{}}, 77, false};
  r.ok = DecodeAdapterFirmwareFile(raw, secret, r.blocks, r.count, r.error);
  r.rawEmptied = raw.empty();
  return r;
}

struct UnitResult {
  bool ok;
  std::string error;
  // Unlike the blocks and the count, this can be filled in on a refusal too, once the header has
  // been read.
  UnitFirmwareInfo info;
  std::vector<FirmwareBlock> blocks;
  std::uint8_t count;
  bool rawEmptied;
};

UnitResult DecodeUnit(std::vector<std::uint8_t> raw, const UnitFirmwareTarget& target,
                      const std::string& secret = kSecret) {
  UnitResult r{false, "", {}, {FirmwareBlock{}}, 77, false};
  r.ok = DecodeUnitFirmwareFile(raw, secret, target, r.info, r.blocks, r.count, r.error);
  r.rawEmptied = raw.empty();
  return r;
}

// Compares the check bytes as well as the data, so equal data with a wrong check byte is a
// mismatch.
bool SameBlocks(const std::vector<FirmwareBlock>& a, const std::vector<FirmwareBlock>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].data != b[i].data || a[i].lrc != b[i].lrc) return false;
  }
  return true;
}

// Captures std::cout for the life of the object.
class TraceCapture {
 public:
  // Redirects the stream for the whole process, so captures must end in the reverse order of their
  // start.
  TraceCapture() : m_old(std::cout.rdbuf(m_text.rdbuf())) {}
  // Puts the old buffer back on each way out of the scope; otherwise std::cout would keep pointing
  // to a destroyed buffer.
  ~TraceCapture() { std::cout.rdbuf(m_old); }
  std::string Text() const { return m_text.str(); }

 private:
  // Must stay declared before m_old, whose initializer already uses this stream's buffer.
  std::ostringstream m_text;
  std::streambuf* m_old;
};

// --- The checks common to both decoders, in their order. -------------------

struct CommonCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table must not capture anything. Each call
  // builds a new file, one for each decoder.
  std::vector<std::uint8_t> (*make)();
  const char* adapterText;
  const char* unitText;
  // Only the last two cases replace it, with an empty and with a wrong secret.
  std::string secret = kSecret;
};

// The file is laid out as a format byte, 16 IV bytes, the ciphertext and the 32-byte digest. The
// cases below damage it by these offsets.
std::vector<std::uint8_t> GoodAdapterFile() { return Pack(Options(FirmwareKind::Adapter, 1), Image(300)); }

const std::vector<CommonCase>& CommonCases() {
  // The cases follow the order of the checks: digest and minimum length, format byte, ciphertext,
  // header length. 16 + 32 = 48 bytes are refused as too short even with a correct digest, while
  // 17 + 32 = 49 bytes get as far as the missing ciphertext. A case aimed at a later check needs a
  // fresh digest, or the first check would hide it.
  static const std::vector<CommonCase> cases = {
      {"last byte changed",
       [] {
         auto f = GoodAdapterFile();
         // The last byte belongs to the digest, so here the content is intact and the digest is
         // wrong.
         f.back() ^= 0x01;
         return f;
       },
       "ERROR G02", "Not a valid program file"},
      {"body byte changed",
       [] {
         auto f = GoodAdapterFile();
         // Offset 40 lies in the ciphertext, which starts at 1 + 16 = 17. The digest notices the
         // change before anything is decrypted.
         f[40] ^= 0x80;
         return f;
       },
       "ERROR G02", "Not a valid program file"},
      {"empty file", [] { return std::vector<std::uint8_t>{}; }, "ERROR G02", "Not a valid program file"},
      {"48 bytes with a correct digest", [] { return WithDigest(std::vector<std::uint8_t>(16, 1)); },
       "ERROR G02", "Not a valid program file"},
      {"format byte 3", [] { return Seal(3, Format2Plaintext("U2.2B", 0)); }, "ERROR G03",
       "Internal error 2"},
      {"format byte 0", [] { return Seal(0, Format2Plaintext("U2.2B", 0)); }, "ERROR G03",
       "Internal error 2"},
      {"no ciphertext", [] { return WithDigest(std::vector<std::uint8_t>(17, 1)); }, "ERROR G07",
       "Internal error 6"},
      {"ciphertext of 17 bytes",
       [] {
         // 17 bytes of ciphertext are not a multiple of the 16-byte cipher block.
         std::vector<std::uint8_t> f(1 + 16 + 17, 0x5a);
         f[0] = 1;
         return WithDigest(f);
       },
       "ERROR G07", "Internal error 6"},
      {"ciphertext cut by one block",
       [] {
         auto f = GoodAdapterFile();
         // Takes off the digest and the last cipher block. The length is still a multiple of 16
         // and the new digest matches, so the refusal has to come from the decryption itself.
         f.resize(f.size() - 32 - 16);
         return WithDigest(f);
       },
       "ERROR G07", "Internal error 6"},
      {"plaintext shorter than the header", [] { return Seal(1, std::vector<std::uint8_t>(31, 'Z')); },
       "ERROR G09", "Not a valid program file"},
      {"empty plaintext", [] { return Seal(1, {}); }, "ERROR G09", "Not a valid program file"},
      {"empty key secret", [] { return GoodAdapterFile(); }, "ERROR G04", "Internal error 3", ""},
      {"another key secret", [] { return GoodAdapterFile(); }, "ERROR G07", "Internal error 6",
       "another-secret"},
  };
  return cases;
}

TEST(FirmwareDecodeTest, CommonChecksGiveEachDecoderItsText) {
  // A target that accepts format 1 files, so the refusals below come from the file and not from
  // the connected device.
  const UnitFirmwareTarget v2Normal{kZirel, kV2, kNormal};
  for (const CommonCase& c : CommonCases()) {
    SCOPED_TRACE(c.what);
    const AdapterResult a = DecodeAdapter(c.make(), c.secret);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, c.adapterText);
    EXPECT_TRUE(a.rawEmptied);
    EXPECT_EQ(a.blocks.size(), 1u);  // untouched
    EXPECT_EQ(a.count, 77);

    // Format byte 2 is a unit format: the unit decoder passes on to the header.
    const UnitResult u = DecodeUnit(c.make(), v2Normal, c.secret);
    EXPECT_FALSE(u.ok);
    EXPECT_EQ(u.error, c.unitText);
    EXPECT_TRUE(u.rawEmptied);
    EXPECT_EQ(u.blocks.size(), 1u);
    EXPECT_EQ(u.count, 77);
  }
}

TEST(FirmwareDecodeTest, AdapterRefusesFormatTwoAndOtherDeviceNames) {
  // A well-formed unit file that stops at the format byte: the adapter decoder refuses format 2
  // before it looks at a device name.
  auto unitFormat2 = Pack([] {
    auto o = Options(FirmwareKind::Unit, 2);
    o.deviceLetter = 'U';
    return o;
  }(), Image(300));
  EXPECT_EQ(DecodeAdapter(unitFormat2).error, "ERROR G03");

  // In format 1 these files pass the format check and are refused by the device name in the
  // header.
  for (FirmwareKind kind : {FirmwareKind::Unit, FirmwareKind::Korvaline}) {
    const AdapterResult r = DecodeAdapter(Pack(Options(kind, 1), Image(300)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "ERROR G08");
  }
  auto padrixLonger = Options(FirmwareKind::Adapter, 1);
  // Begins with the adapter's name, which shows that the whole name is compared and not just a
  // prefix.
  padrixLonger.name = "PADRIX2";
  EXPECT_EQ(DecodeAdapter(Pack(padrixLonger, Image(300))).error, "ERROR G08");
}

// --- Unit decoder: format 1. -------------------------------------------------

TEST(FirmwareDecodeTest, UnitFormatOneChecksTheConnectedDevice) {
  struct Case {
    FirmwareKind fileKind;
    UnitFirmwareTarget target;
    const char* error;  // nullptr: accepted
  };
  // Among ZIREL units only Normal firmware takes format 1: Basic, Advanced and Expert are refused
  // even when the name in the file fits. A Korvaline is matched by name alone, and its unknown
  // type does not matter. No device, or an unsupported one, has its own error.
  const Case cases[] = {
      {FirmwareKind::Unit, {kZirel, kV2, kNormal}, nullptr},
      {FirmwareKind::Unit, {kZirel, kV3, kNormal}, nullptr},
      {FirmwareKind::Korvaline, {kKorvaline, kUnknownType, 4}, nullptr},
      {FirmwareKind::Unit, {kZirel, kV2, kBasic}, "Internal error 7a"},
      {FirmwareKind::Unit, {kZirel, kV3, kAdvanced}, "Internal error 7a"},
      {FirmwareKind::Unit, {kZirel, kV3, kExpert}, "Internal error 7a"},
      {FirmwareKind::Korvaline, {kZirel, kV2, kNormal}, "Device type does not match"},
      {FirmwareKind::Adapter, {kZirel, kV2, kNormal}, "Device type does not match"},
      {FirmwareKind::Unit, {kKorvaline, kUnknownType, 4}, "Device type does not match"},
      {FirmwareKind::Unit, {kNone, kUnknownType, 4}, "Internal error 8a"},
      {FirmwareKind::Unit, {kUnsupported, kUnknownType, 4}, "Internal error 8a"},
  };
  const std::vector<std::uint8_t> image = Image(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "device " << c.target.device << " type " << c.target.deviceType
                                      << " firmware " << c.target.firmwareType);
    auto options = Options(c.fileKind, 1);
    options.version = "1.9";
    const UnitResult r = DecodeUnit(Pack(options, image), c.target);
    // The header values are set before the device checks.
    EXPECT_DOUBLE_EQ(r.info.newVersion, 1.9);
    EXPECT_EQ(r.info.newBetaNumber, 0);
    // A format 1 header carries no type letter; the decoder reports 'S' instead.
    EXPECT_EQ(r.info.newFirmwareChar, 'S');
    EXPECT_TRUE(r.rawEmptied);
    if (c.error == nullptr) {
      EXPECT_TRUE(r.ok) << r.error;
      // 1000 bytes are seven full blocks (896 bytes) and a partial one, which makes 8.
      EXPECT_EQ(r.count, 8);
      EXPECT_TRUE(SameBlocks(r.blocks, CutBlocks(image.data(), image.size())));
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
      // The count keeps its starting value although the header values above have already been
      // replaced.
      EXPECT_EQ(r.count, 77);
    }
  }
}

// --- Unit decoder: format 2. -------------------------------------------------

struct Format2Case {
  std::string header;  // from offset 0 up to and including the type letter
  std::uint8_t edition;
  UnitFirmwareTarget target;
  const char* error;  // nullptr: accepted
  double version;
  int beta;
  char letter;
};

TEST(FirmwareDecodeTest, UnitFormatTwoHeaderTable) {
  const UnitFirmwareTarget v2Basic{kZirel, kV2, kBasic}, v2Normal{kZirel, kV2, kNormal},
      v2Advanced{kZirel, kV2, kAdvanced}, v3Basic{kZirel, kV3, kBasic}, v3Normal{kZirel, kV3, kNormal},
      v3Advanced{kZirel, kV3, kAdvanced}, korvaline{kKorvaline, kUnknownType, 4};
  // "U2.2-05B" reads as device letter U, version 2.2, beta 5 and type letter B. The device letter
  // depends on both type and firmware: U for V2 and Q for V3 with Basic or Advanced, B and A for
  // Normal, K for Korvaline. With edition 0 the type letter must match as well; "U2.2-05A" is
  // refused on V2 Basic with edition 0 but accepted with edition 1. Without a "-nn" part the beta
  // number is 0.
  const Format2Case cases[] = {
      {"U2.2-05B", 0, v2Basic, nullptr, 2.2, 5, 'B'},
      {"U2.2-05A", 0, v2Basic, "Firmware type does not match", 2.2, 5, 'A'},
      {"U2.2-05A", 1, v2Basic, nullptr, 2.2, 5, 'A'},
      {"U2.2-05B", 0, v2Advanced, "Firmware type does not match", 2.2, 5, 'B'},
      {"U2.3A", 0, v2Advanced, nullptr, 2.3, 0, 'A'},
      {"Q0.4A", 0, v3Advanced, nullptr, 0.4, 0, 'A'},
      {"Q0.4-12B", 0, v3Basic, nullptr, 0.4, 12, 'B'},
      {"U0.4B", 0, v3Basic, "Device type does not match", 0.4, 0, 'B'},
      {"B0.4B", 0, v3Normal, "Device type does not match", 0.4, 0, 'B'},
      // Normal units expect the letter 'S', which is no type letter: only a
      // file with a non-zero edition byte installs on them.
      {"A0.4B", 0, v3Normal, "Firmware type does not match", 0.4, 0, 'B'},
      {"A0.4B", 2, v3Normal, nullptr, 0.4, 0, 'B'},
      {"B2.0-03T", 1, v2Normal, nullptr, 2.0, 3, 'T'},
      {"K1.2X", 0, korvaline, nullptr, 1.2, 0, 'X'},
      {"K1.2P", 0, korvaline, "Firmware type does not match", 1.2, 0, 'P'},
      {"K1.2P", 1, korvaline, nullptr, 1.2, 0, 'P'},
      {"Q1.2X", 0, korvaline, "Device type does not match", 1.2, 0, 'X'},
      // The letter at offset 9: the values are read, then the file is refused.
      {"U10.12-05X", 0, v2Basic, "Internal error 8c", 10.12, 5, 'X'},
  };
  const std::vector<std::uint8_t> image = Image(500);
  for (const Format2Case& c : cases) {
    SCOPED_TRACE(c.header + " edition " + std::to_string(c.edition));
    // Sealed from a hand-made header, so the table controls each character of it.
    const UnitResult r = DecodeUnit(Seal(2, Format2Plaintext(c.header, c.edition, image)), c.target);
    EXPECT_DOUBLE_EQ(r.info.newVersion, c.version);
    EXPECT_EQ(r.info.newBetaNumber, c.beta);
    EXPECT_EQ(r.info.newFirmwareChar, c.letter);
    if (c.error == nullptr) {
      ASSERT_TRUE(r.ok) << r.error;
      // 500 bytes are three full blocks (384 bytes) and a partial one.
      EXPECT_EQ(r.count, 4);
      EXPECT_TRUE(SameBlocks(r.blocks, CutBlocks(image.data(), image.size())));
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(r.count, 77);
    }
  }
}

TEST(FirmwareDecodeTest, UnitFormatTwoRefusalsBeforeTheLetters) {
  struct Case {
    std::string header;
    UnitFirmwareTarget target;
    const char* error;
  };
  // The first five headers would be valid for a V2 Basic unit, so those refusals come from the
  // target: 8b for the device, 7b for an unusable type or firmware type. The last two have a good
  // target but a letter that is no type letter, or no letter at all.
  const Case cases[] = {
      {"U2.2B", {kNone, kUnknownType, 4}, "Internal error 8b"},
      {"U2.2B", {kUnsupported, kUnknownType, 4}, "Internal error 8b"},
      {"U2.2B", {kZirel, kV2, kExpert}, "Internal error 7b"},
      {"U2.2B", {kZirel, kV2, 4}, "Internal error 7b"},
      {"U2.2B", {kZirel, kUnknownType, kBasic}, "Internal error 7b"},
      {"U2.2S", {kZirel, kV2, kBasic}, "Internal error 8c"},
      {"U2.2", {kZirel, kV2, kBasic}, "Internal error 8c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const UnitResult r = DecodeUnit(Seal(2, Format2Plaintext(c.header, 0)), c.target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.count, 77);
    EXPECT_TRUE(r.rawEmptied);
  }
}

TEST(FirmwareDecodeTest, FormatTwoTracesTheHeaderButNeverTheSecret) {
  // A text of its own, unlike anything in the header or the trace, so that finding it could only
  // mean that the secret was printed.
  const std::string secret = "do-not-trace-this-secret";
  std::vector<std::uint8_t> file = SealFirmwareFile(2, kIv, Format2Plaintext("U2.2-05B", 0), secret);
  std::string trace;
  {
    // The inner scope ends the capture before the checks on the trace, so their failure messages
    // reach the real output.
    TraceCapture capture;
    UnitFirmwareInfo info;
    std::vector<FirmwareBlock> blocks;
    std::uint8_t count = 0;
    std::string error;
    EXPECT_TRUE(DecodeUnitFirmwareFile(file, secret, {kZirel, kV2, kBasic}, info, blocks, count, error))
        << error;
    // Copied while the capture is alive, because its text goes away with it.
    trace = capture.Text();
  }
  // The dump starts with the decrypted header: 55 32 2e 32 2d 30 35 42 are the characters of
  // "U2.2-05B", followed by the edition byte 0 and the zero fill.
  EXPECT_NE(trace.find("\n\ncryptoVersion == 0x02\n\n\nBEGIN\n55 32 2e 32 2d 30 35 42 00 00 "),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\n\nEND\n"), std::string::npos);
  EXPECT_NE(trace.find("\nVER = >2.2< ; after conversion = >2.2<\n"), std::string::npos) << trace;
  // Shows the text as read and the number made from it: the leading zero of "05" is gone.
  EXPECT_NE(trace.find("\nBETA VER = >05< ; after conversion = >5<\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("deviceChar = U; firmwareChar = B; m_newFirmwareChar = B"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find(secret), std::string::npos);
}

TEST(FirmwareDecodeTest, FormatOneTracesItsFields) {
  auto options = Options(FirmwareKind::Adapter, 1);
  options.version = "0.5";
  options.boardVersion = "2.1";
  // Traced in hexadecimal without a prefix, as "3c".
  options.softwareVersion = 0x3c;
  options.serialNumber = "PX00001234";
  std::string trace;
  {
    TraceCapture capture;
    EXPECT_TRUE(DecodeAdapter(Pack(options, Image(100))).ok);
    trace = capture.Text();
  }
  // Matched as one string, so the order of the fields and their line ends are checked too.
  EXPECT_NE(trace.find("decoded_device_name = PADRIX\ndecoded_device_pcb_version = 2.1\n"
                       "decoded_software_version = 3c\ndecoded_software_number = 0.5\n"
                       "decoded_serial_number = PX00001234\n"),
            std::string::npos)
      << trace;
}

// --- Block cutting. ----------------------------------------------------------

TEST(FirmwareBlocksTest, CuttingTable) {
  // A partial last block is dropped when all its bytes are zero. For 300 bytes the last block has
  // 300 - 256 = 44 bytes: 44 zeros drop it, 43 leave one other byte and keep it. A full block is
  // kept even when it is all zero, as 128 zeros still give 1 block.
  struct Case {
    std::size_t size;
    std::size_t zeroTail;  // that many last bytes set to zero
    std::size_t blocks;
  };
  const Case cases[] = {
      {0, 0, 0},     {1, 0, 1},   {1, 1, 0},     {127, 0, 1},     {128, 0, 1},   {128, 128, 1},
      {256, 0, 2},   {257, 0, 3}, {257, 1, 2},   {300, 44, 2},    {300, 43, 3},  {384, 0, 3},
      {130, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, " << c.zeroTail << " zero at the end");
    std::vector<std::uint8_t> image = Image(c.size, 3);
    // Overwrites backwards from the end, so the size stays the same and only the content of the
    // tail changes.
    for (std::size_t i = 0; i < c.zeroTail; ++i) image[c.size - 1 - i] = 0;
    const std::vector<FirmwareBlock> blocks = CutBlocks(image.data(), image.size());
    ASSERT_EQ(blocks.size(), c.blocks);
    // The separate count must agree with the real cutting, including the dropped tail.
    EXPECT_EQ(CountBlocks(image.data(), image.size()), c.blocks);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      for (std::size_t i = 0; i < 128; ++i) {
        const std::size_t at = b * 128 + i;
        // Positions past the end of the image must be zero, and the check byte below is computed
        // over this filling too.
        ASSERT_EQ(blocks[b].data[i], at < c.size ? image[at] : 0) << "block " << b << " byte " << i;
      }
      EXPECT_EQ(blocks[b].lrc, Lrc(blocks[b].data.data(), 128));
    }
  }
}

TEST(FirmwareBlocksTest, CheckByteIsTheXorOfTheData) {
  std::vector<std::uint8_t> image(128, 0);
  image[0] = 0x0f;
  image[5] = 0xf1;
  image[127] = 0x22;
  // Zeros do not change an XOR, so only three bytes count: 0x0f ^ 0xf1 = 0xfe, and 0xfe ^ 0x22 =
  // 0xdc.
  EXPECT_EQ(CutBlocks(image.data(), image.size()).at(0).lrc, 0x0f ^ 0xf1 ^ 0x22);
}

// --- Size limits, by the real count of blocks. -------------------------------

TEST(FirmwareLimitsTest, ImagesAboveTheDeviceLimitsAreRefused) {
  // The block count is returned in one byte, so the limit has to be checked on the wider number:
  // 256 blocks would wrap to 0, 260 to 4 and 300 to 44, and all of these would look small enough.
  // One byte over 251 full blocks already makes 252.
  struct Case {
    FirmwareKind kind;
    std::size_t imageSize;
    const char* error;  // nullptr: accepted
    int count;
  };
  const Case cases[] = {
      {FirmwareKind::Adapter, 251 * 128, nullptr, 251},
      {FirmwareKind::Adapter, 251 * 128 + 1, "Program file is too large (252 blocks, at most 251)", 0},
      {FirmwareKind::Adapter, 256 * 128, "Program file is too large (256 blocks, at most 251)", 0},
      {FirmwareKind::Adapter, 260 * 128, "Program file is too large (260 blocks, at most 251)", 0},
      {FirmwareKind::Unit, 216 * 128, nullptr, 216},
      // The update refuses 217 blocks with its own message; the decoder keeps the real count.
      {FirmwareKind::Unit, 217 * 128, nullptr, 217},
      {FirmwareKind::Unit, 255 * 128 + 5, "Program file is too large (256 blocks, at most 255)", 0},
      {FirmwareKind::Unit, 300 * 128, "Program file is too large (300 blocks, at most 255)", 0},
      {FirmwareKind::Korvaline, 256 * 128, "Program file is too large (256 blocks, at most 255)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageSize);
    const auto file = Pack(Options(c.kind, 1), Image(c.imageSize));
    bool ok = false;
    std::string error;
    // The same starting value as in the decode helpers, overwritten below with the decoder's
    // result.
    std::uint8_t count = 77;
    if (c.kind == FirmwareKind::Adapter) {
      const AdapterResult r = DecodeAdapter(file);
      ok = r.ok;
      error = r.error;
      count = r.count;
    } else {
      // Each unit kind needs a target that accepts its format 1 file, so that only the size can
      // cause a refusal.
      const UnitFirmwareTarget target =
          c.kind == FirmwareKind::Unit ? UnitFirmwareTarget{kZirel, kV2, kNormal}
                                       : UnitFirmwareTarget{kKorvaline, kUnknownType, 4};
      const UnitResult r = DecodeUnit(file, target);
      ok = r.ok;
      error = r.error;
      count = r.count;
    }
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(count, c.count);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(count, 77);
    }
  }
}

// A zero tail does not count: 251 full blocks and 100 zero bytes still fit.
TEST(FirmwareLimitsTest, ADroppedZeroTailDoesNotCount) {
  std::vector<std::uint8_t> image = Image(251 * 128);
  // The 100 zeros form a partial block number 252, which is dropped, so the image stays at the
  // limit of 251.
  image.resize(image.size() + 100, 0);
  const AdapterResult r = DecodeAdapter(Pack(Options(FirmwareKind::Adapter, 1), image));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.count, 251);
}

// --- Round trips through the packer for every device. ------------------------

TEST(FirmwareRoundTripTest, EveryKindAndFirmwareType) {
  // Letters of 0 are not set by the test: format 1 has none, and for Korvaline in format 2 the
  // packer supplies letters that the decoder accepts, with 'X' as the type.
  struct Case {
    const char* what;
    FirmwareKind kind;
    int format;
    char deviceLetter;
    char typeLetter;
    std::uint8_t edition;
    int beta;
    UnitFirmwareTarget target;
    char expectedChar;
  };
  // The Normal units in format 2 use edition 1 because their letter 'T' is accepted only with a
  // non-zero edition byte.
  const Case cases[] = {
      {"V2 Normal, format 1", FirmwareKind::Unit, 1, 0, 0, 0, 0, {kZirel, kV2, kNormal}, 'S'},
      {"V3 Normal, format 1", FirmwareKind::Unit, 1, 0, 0, 0, 0, {kZirel, kV3, kNormal}, 'S'},
      {"V2 Normal, format 2", FirmwareKind::Unit, 2, 'B', 'T', 1, 3, {kZirel, kV2, kNormal}, 'T'},
      {"V3 Normal, format 2", FirmwareKind::Unit, 2, 'A', 'T', 1, 0, {kZirel, kV3, kNormal}, 'T'},
      {"V2 Basic", FirmwareKind::Unit, 2, 'U', 'B', 0, 5, {kZirel, kV2, kBasic}, 'B'},
      {"V3 Basic", FirmwareKind::Unit, 2, 'Q', 'B', 0, 0, {kZirel, kV3, kBasic}, 'B'},
      {"V2 Advanced", FirmwareKind::Unit, 2, 'U', 'A', 0, 99, {kZirel, kV2, kAdvanced}, 'A'},
      {"V3 Advanced", FirmwareKind::Unit, 2, 'Q', 'A', 0, 1, {kZirel, kV3, kAdvanced}, 'A'},
      {"Korvaline, format 1", FirmwareKind::Korvaline, 1, 0, 0, 0, 0, {kKorvaline, kUnknownType, 4}, 'S'},
      {"Korvaline, format 2", FirmwareKind::Korvaline, 2, 0, 0, 0, 7, {kKorvaline, kUnknownType, 4}, 'X'},
  };
  // 200 full blocks and 77 more bytes, so the last of the 201 blocks is filled up with 51 zeros.
  const std::vector<std::uint8_t> image = Image(200 * 128 + 77, 9);
  // Cut from the image directly, without packing, so a change made on the way through encryption
  // and decoding shows up.
  const auto expected = CutBlocks(image.data(), image.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto options = Options(c.kind, c.format);
    options.version = "2.1";
    options.deviceLetter = c.deviceLetter;
    options.typeLetter = c.typeLetter;
    options.edition = c.edition;
    options.beta = c.beta;
    options.iv.reset();  // a fresh random IV each time
    const UnitResult r = DecodeUnit(Pack(options, image), c.target);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.count, 201);
    EXPECT_TRUE(SameBlocks(r.blocks, expected));
    EXPECT_DOUBLE_EQ(r.info.newVersion, 2.1);
    EXPECT_EQ(r.info.newBetaNumber, c.beta);
    EXPECT_EQ(r.info.newFirmwareChar, c.expectedChar);
  }

  const AdapterResult a = DecodeAdapter(Pack(Options(FirmwareKind::Adapter, 1), image));
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.count, 201);
  EXPECT_TRUE(SameBlocks(a.blocks, expected));
}

TEST(FirmwareRoundTripTest, FilesWithTheSameContentDifferByTheirIv) {
  auto options = Options(FirmwareKind::Adapter, 1);
  // Without this both files would use the fixed IV from Options and come out identical.
  options.iv.reset();
  const auto a = Pack(options, Image(500));
  const auto b = Pack(options, Image(500));
  // The IV has a fixed length, so a different one changes the bytes but not the size.
  EXPECT_EQ(a.size(), b.size());
  EXPECT_NE(a, b);
}

// --- Resend list. ------------------------------------------------------------

TEST(FirmwareResendTest, ListsTheBlocksWhoseCheckByteDiffers) {
  const std::vector<std::uint8_t> image = Image(10 * 128, 4);
  const auto blocks = CutBlocks(image.data(), image.size());
  std::array<std::uint8_t, 256> reply{};
  reply[0] = 0xAC;
  // The reply carries the check byte of block i at offset 3 + i.
  for (std::size_t i = 0; i < blocks.size(); ++i) reply[3 + i] = blocks[i].lrc;

  std::vector<std::uint8_t> list;
  EXPECT_EQ(BuildResendList(reply.data(), blocks, list), 0);
  EXPECT_TRUE(list.empty());

  reply[3 + 2] ^= 0x01;
  // Offset 3 + 9 belongs to the last of the ten blocks, so the end of the loop is covered.
  reply[3 + 9] ^= 0xff;
  // Entries are appended to what the list already holds, and the return value counts only the new
  // ones: 2, while the list has 3.
  list = {42};
  EXPECT_EQ(BuildResendList(reply.data(), blocks, list), 2);
  EXPECT_EQ(list, (std::vector<std::uint8_t>{42, 2, 9}));

  std::vector<FirmwareBlock> none;
  // With no blocks nothing is compared, so the mismatches still in the reply do not count.
  EXPECT_EQ(BuildResendList(reply.data(), none, list), 0);
}

TEST(FirmwareResendTest, AFullAdapterTableStaysInsideTheReply) {
  const std::vector<std::uint8_t> image = Image(251 * 128, 6);
  const auto blocks = CutBlocks(image.data(), image.size());
  // The first three bytes stay 0 here: the comparison uses only the bytes from offset 3 on.
  std::array<std::uint8_t, 256> reply{};
  for (std::size_t i = 0; i < blocks.size(); ++i) reply[3 + i] = blocks[i].lrc;
  // The last block of a full adapter image is at offset 253, still inside the 256-byte reply. Its
  // number, 250, also fits the one-byte list entries.
  reply[3 + 250] ^= 0x10;
  std::vector<std::uint8_t> list;
  EXPECT_EQ(BuildResendList(reply.data(), blocks, list), 1);
  EXPECT_EQ(list, (std::vector<std::uint8_t>{250}));
}

}  // namespace
}  // namespace voltrane
