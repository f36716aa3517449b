/*
 * Turns an encrypted program file into the 128-byte blocks that the update commands send, for the
 * adapter or for a connected unit. Both decoders share the first steps: check the digest, check
 * the format byte, derive the key and decrypt. They then read the plaintext header to see whether
 * the file suits the target, and cut the image only after that. A failed decoder returns false
 * with a text in `error`, and the raw bytes are used up either way, so another attempt must load
 * the file again. After sending, the device's check-byte table is compared with the blocks to list
 * those to repeat.
 */
#include "device/firmware_file.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string_view>

#include "core/text_helpers.h"
#include "device/crypto_wrapper.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_type.h"
#include "device/firmware_key.h"
#include "platform/trace.h"

namespace voltrane {

namespace {

// File layout: the format byte at 0, the IV at 1 to 16, the ciphertext from 17, and the digest in
// the last 32 bytes. At the minimum of 49 bytes the ciphertext is empty.
constexpr std::size_t kIvOffset = 1;
constexpr std::size_t kBodyOffset = kIvOffset + CryptoWrapper::kIvSize;  // 17
constexpr std::size_t kDigestSize = CryptoWrapper::kDigestSize;
constexpr std::size_t kMinFileSize = kBodyOffset + kDigestSize;  // 49

// The texts of one decoder, in the order of its checks. The adapter's are
// codes, the unit's are shown inside the connection procedure's message.
struct DecoderTexts {
  const char* digestFailed;
  // Also given for a file below kMinFileSize, before a digest is computed.
  const char* digestMismatch;
  const char* badFormat;
  const char* keyFailed;
  const char* setKeyFailed;
  const char* setIvFailed;
  const char* decryptFailed;
  const char* shortPlaintext;
};

// G08 is not in this table: DecodeAdapterFirmwareFile reports it itself when the device name is
// wrong.
constexpr DecoderTexts kAdapterTexts{"ERROR G01", "ERROR G02", "ERROR G03", "ERROR G04",
                                     "ERROR G05", "ERROR G06", "ERROR G07", "ERROR G09"};
constexpr DecoderTexts kUnitTexts{"Internal error 1", "Not a valid program file",
                                  "Internal error 2", "Internal error 3",
                                  "Internal error 4", "Internal error 5",
                                  "Internal error 6", "Not a valid program file"};

// Plain int copies of the enum values, so that a table row can hold them in the same fields as the
// -1 wildcard.
constexpr int kDeviceZirel = D_Device_ZIREL;
constexpr int kDeviceKorvaline = D_Device_KORVALINE;
constexpr int kDeviceTypeV2 = D_DeviceType_V2;
constexpr int kDeviceTypeV3 = D_DeviceType_V3;
constexpr int kFirmwareBasic = D_FirmwareType_Basic;
constexpr int kFirmwareNormal = D_FirmwareType_Normal;
constexpr int kFirmwareAdvanced = D_FirmwareType_Advanced;

// Letters a format-2 header must carry for the connected device.
struct Format2Letters {
  int device;
  int deviceType;    // -1: any
  int firmwareType;  // -1: any
  // Must equal header[0], whatever the edition byte says.
  char deviceLetter;
  // Compared with the letter found in the header only when the edition byte is 0.
  char typeLetter;
};

// The Korvaline has one firmware line; 'X' is the type letter its files
// carry with edition byte 0.
constexpr std::array<Format2Letters, 7> kFormat2Letters{{
    {kDeviceZirel, kDeviceTypeV2, kFirmwareNormal, 'B', 'S'},
    {kDeviceZirel, kDeviceTypeV2, kFirmwareBasic, 'U', 'B'},
    {kDeviceZirel, kDeviceTypeV2, kFirmwareAdvanced, 'U', 'A'},
    {kDeviceZirel, kDeviceTypeV3, kFirmwareNormal, 'A', 'S'},
    {kDeviceZirel, kDeviceTypeV3, kFirmwareBasic, 'Q', 'B'},
    {kDeviceZirel, kDeviceTypeV3, kFirmwareAdvanced, 'Q', 'A'},
    {kDeviceKorvaline, -1, -1, 'K', 'X'},
}};

// The first of these letters at header positions 1 to 9 marks the end of the version text.
constexpr std::string_view kFirmwareTypeLetters = "ABPTX";

// Numbers in trace lines never follow the user's locale.
std::string NumberText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << value;
  return text.str();
}

// The classic locale keeps digit grouping out of the counts, so 1200 is not shown as 1,200.
std::string TooLargeText(std::size_t count, std::size_t limit) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Program file is too large (" << count << " blocks, at most " << limit << ")";
  return text.str();
}

// Steps common to both decoders: digest, format byte, key, decryption.
// `raw` is taken over and left empty on every path.
bool DecryptFirmwareFile(std::vector<std::uint8_t>& raw, const std::string& keySecret,
                         const DecoderTexts& texts, bool (*formatAccepted)(std::uint8_t),
                         std::uint8_t& cryptoVersion, std::vector<std::uint8_t>& plaintext,
                         std::string& error) {
  std::vector<std::uint8_t> file;
  file.swap(raw);

  // This check has to come first: without it the subtraction below could wrap and the later
  // offsets would point outside the file.
  if (file.size() < kMinFileSize) {
    error = texts.digestMismatch;
    return false;
  }
  // The digest covers the format byte, the IV and the ciphertext. In a file of 209 bytes that is
  // the first 177, of which 160 are ciphertext.
  const std::size_t signedSize = file.size() - kDigestSize;
  std::array<std::uint8_t, kDigestSize> digest{};
  if (CryptoWrapper::Sha256(file.data(), signedSize, digest) != 0) {
    error = texts.digestFailed;
    return false;
  }
  if (!std::equal(digest.begin(), digest.end(), file.begin() + static_cast<std::ptrdiff_t>(signedSize))) {
    error = texts.digestMismatch;
    return false;
  }

  // Read only after the digest has matched. The unit decoder later uses this value to choose the
  // header reader.
  cryptoVersion = file[0];
  if (!formatAccepted(cryptoVersion)) {
    error = texts.badFormat;
    return false;
  }

  const std::uint8_t* iv = file.data() + kIvOffset;
  std::array<std::uint8_t, kFirmwareAesKeySize> key{};
  // The key depends on the file's IV as well as on the secret, so it has to be derived anew for
  // each file.
  if (!DeriveFirmwareKey(iv, keySecret, key)) {
    error = texts.keyFailed;
    return false;
  }
  CryptoWrapper crypto;
  const int keyResult = crypto.SetAesKey(key.data(), key.size());
  // The result is kept aside so that the local key is cleared before either outcome is handled.
  key.fill(0);
  if (keyResult != 0) {
    error = texts.setKeyFailed;
    return false;
  }
  if (crypto.SetAesIv(iv, CryptoWrapper::kIvSize) != 0) {
    error = texts.setIvFailed;
    return false;
  }
  if (crypto.AesDecrypt(file.data() + kBodyOffset, signedSize - kBodyOffset, plaintext) < 0) {
    error = texts.decryptFailed;
    return false;
  }
  // The header readers index fixed positions without checking the size, so a whole header must be
  // present. A plaintext of exactly that size passes and carries an empty image.
  if (plaintext.size() < kFirmwareHeaderSize) {
    error = texts.shortPlaintext;
    return false;
  }
  return true;
}

bool AdapterFormat(std::uint8_t version) { return version == 1; }
bool UnitFormat(std::uint8_t version) { return version == 1 || version == 2; }

// Checks the image size by its real block count, then cuts it.
bool CutImage(const std::vector<std::uint8_t>& plaintext, std::size_t limit,
              std::vector<FirmwareBlock>& blocks, std::uint8_t& blockCount, std::string& error) {
  const std::uint8_t* image = plaintext.data() + kFirmwareHeaderSize;
  const std::size_t size = plaintext.size() - kFirmwareHeaderSize;
  // CountBlocks and CutBlocks drop the same all-zero tail, so this count equals the number of
  // blocks cut below. Testing it first leaves `blocks` and `blockCount` untouched when the image
  // is too large. A limit above 255 would make the cast to one byte lose the real count.
  const std::size_t count = CountBlocks(image, size);
  if (count > limit) {
    error = TooLargeText(count, limit);
    return false;
  }
  blocks = CutBlocks(image, size);
  blockCount = static_cast<std::uint8_t>(blocks.size());
  return true;
}

// The format-1 header fields, as texts.
struct Format1Header {
  std::string deviceName;
  std::string boardVersion;
  // A raw byte that is only traced; the version number used for the unit comes from
  // softwareNumber.
  std::uint8_t softwareVersion = 0;
  std::string softwareNumber;
  std::string serialNumber;
};

// Fixed positions: name 0-9, board version 10-12, version byte 13, software number 14-16, serial
// number 17-26. The caller must supply at least 27 bytes.
Format1Header ReadFormat1Header(const std::uint8_t* header) {
  const char* text = reinterpret_cast<const char*>(header);
  Format1Header fields;
  fields.deviceName = FixedCharsToString(text, 10);
  fields.boardVersion = FixedCharsToString(text + 10, 3);
  fields.softwareVersion = header[13];
  fields.softwareNumber = FixedCharsToString(text + 14, 3);
  fields.serialNumber = FixedCharsToString(text + 17, 10);
  return fields;
}

void TraceFormat1Header(const Format1Header& fields) {
  TraceLine() << "decoded_device_name = " << fields.deviceName << "\n"
              << "decoded_device_pcb_version = " << fields.boardVersion << "\n"
              << "decoded_software_version = " << ByteToHex(fields.softwareVersion) << "\n"
              << "decoded_software_number = " << fields.softwareNumber << "\n"
              << "decoded_serial_number = " << fields.serialNumber << "\n";
}

bool DecodeUnitFormat1(const std::vector<std::uint8_t>& plaintext, const UnitFirmwareTarget& target,
                       UnitFirmwareInfo& info, std::vector<FirmwareBlock>& blocks,
                       std::uint8_t& blockCount, std::string& error) {
  TraceLine() << "\n\ncryptoVersion == 0x01\n";
  const Format1Header fields = ReadFormat1Header(plaintext.data());
  // `info` is filled before the target is checked, so it holds the file's version even when the
  // file is then refused. Use it as accepted only after a true result.
  info.newVersion = StringToDouble(fields.softwareNumber);
  info.newBetaNumber = 0;
  // A format-1 header has no type letter, so 'S' is set for it, the letter kFormat2Letters pairs
  // with Normal firmware.
  info.newFirmwareChar = 'S';
  TraceFormat1Header(fields);

  const char* expectedName = nullptr;
  if (target.device == kDeviceZirel) {
    // Format 1 is accepted on this device for Normal firmware only; other types need format 2.
    if (target.firmwareType != kFirmwareNormal) {
      error = "Internal error 7a";
      return false;
    }
    expectedName = "ZIREL";
  } else if (target.device == kDeviceKorvaline) {
    expectedName = "KORVALIN";
  } else {
    error = "Internal error 8a";
    return false;
  }
  if (fields.deviceName != expectedName) {
    error = "Device type does not match";
    return false;
  }
  return CutImage(plaintext, kMaxCountableBlocks, blocks, blockCount, error);
}

// Returns the first row that fits the target, with -1 matching any value, so the Korvaline row
// fits whatever type the target reports. The result points into the constant table and needs no
// release.
const Format2Letters* FindFormat2Letters(const UnitFirmwareTarget& target) {
  for (const Format2Letters& row : kFormat2Letters) {
    if (row.device == target.device && (row.deviceType < 0 || row.deviceType == target.deviceType) &&
        (row.firmwareType < 0 || row.firmwareType == target.firmwareType)) {
      return &row;
    }
  }
  return nullptr;
}

bool DecodeUnitFormat2(const std::vector<std::uint8_t>& plaintext, const UnitFirmwareTarget& target,
                       UnitFirmwareInfo& info, std::vector<FirmwareBlock>& blocks,
                       std::uint8_t& blockCount, std::string& error) {
  const std::uint8_t* header = plaintext.data();
  std::string headerBytes;
  for (std::size_t i = 0; i < kFirmwareHeaderSize; ++i) headerBytes += ByteToHex(header[i]) + ' ';
  TraceLine() << "\n\ncryptoVersion == 0x02\n"
              << "\n\nBEGIN\n"
              << headerBytes << "\n\nEND\n";

  if (target.device != kDeviceZirel && target.device != kDeviceKorvaline) {
    error = "Internal error 8b";
    return false;
  }
  // A unit of unknown generation has no letters either; it is refused like
  // an unknown firmware type.
  const Format2Letters* expected = FindFormat2Letters(target);
  if (expected == nullptr) {
    error = "Internal error 7b";
    return false;
  }

  // 0 can stand for "not found" because position 0 holds the device letter and the search starts
  // at 1.
  std::size_t letterAt = 0;
  for (std::size_t i = 1; i <= 9; ++i) {
    if (kFirmwareTypeLetters.find(static_cast<char>(header[i])) != std::string_view::npos) {
      letterAt = i;
      break;
    }
  }
  if (letterAt == 0) {
    error = "Internal error 8c";
    return false;
  }
  info.newFirmwareChar = static_cast<char>(header[letterAt]);

  // With a header beginning "Q2.10-03A", the letter is at 8 and this part is the seven characters
  // "2.10-03". The version text becomes "2.10", read as 2.1, and the beta text "03", read as 3.
  const std::string versionPart = MakeString(reinterpret_cast<const char*>(header) + 1, letterAt - 1);
  const std::size_t dash = versionPart.find('-');
  // Without a dash, find returns npos and substr takes the whole part.
  const std::string versionText = versionPart.substr(0, dash);
  info.newVersion = StringToDouble(versionText);
  TraceLine() << "\nVER = >" << versionText << "< ; after conversion = >" << NumberText(info.newVersion)
              << "<\n";
  if (dash != std::string::npos) {
    const std::string betaText = versionPart.substr(dash + 1, 2);
    info.newBetaNumber = StringToInt(betaText);
    TraceLine() << "\nBETA VER = >" << betaText << "< ; after conversion = >" << info.newBetaNumber
                << "<\n";
  } else {
    info.newBetaNumber = 0;
    TraceLine() << "\nBETA VER = 0; after = >0<\n";
  }

  // The search reaches position 9, but a letter there is refused, so the edition byte read below
  // is at header[9] at the latest.
  if (letterAt == 9) {
    error = "Internal error 8c";
    return false;
  }
  TraceLine() << "deviceChar = " << expected->deviceLetter << "; firmwareChar = " << expected->typeLetter
              << "; m_newFirmwareChar = " << info.newFirmwareChar << "\n";

  if (static_cast<char>(header[0]) != expected->deviceLetter) {
    error = "Device type does not match";
    return false;
  }
  // A non-zero edition byte lets a file change the unit's firmware type.
  const std::uint8_t edition = header[letterAt + 1];
  // On a V3 Basic unit a file with letters 'Q' and 'A' is refused with edition 0, since 'B' is
  // expected, and goes on with edition 1. The device letter was already tested, so a V3 Normal
  // unit, which expects 'A' there, refuses that file in both cases.
  if (edition == 0 && info.newFirmwareChar != expected->typeLetter) {
    error = "Firmware type does not match";
    return false;
  }
  return CutImage(plaintext, kMaxCountableBlocks, blocks, blockCount, error);
}

}  // namespace

bool DecodeAdapterFirmwareFile(std::vector<std::uint8_t>& raw, const std::string& keySecret,
                               std::vector<FirmwareBlock>& blocks, std::uint8_t& blockCount,
                               std::string& error) {
  std::uint8_t cryptoVersion = 0;
  std::vector<std::uint8_t> plaintext;
  if (!DecryptFirmwareFile(raw, keySecret, kAdapterTexts, AdapterFormat, cryptoVersion, plaintext,
                           error)) {
    return false;
  }
  const Format1Header fields = ReadFormat1Header(plaintext.data());
  TraceFormat1Header(fields);
  // The name is the only header field that decides here; the others are just traced.
  if (fields.deviceName != "PADRIX") {
    error = "ERROR G08";
    return false;
  }
  return CutImage(plaintext, kMaxAdapterFirmwareBlocks, blocks, blockCount, error);
}

bool DecodeUnitFirmwareFile(std::vector<std::uint8_t>& raw, const std::string& keySecret,
                            const UnitFirmwareTarget& target, UnitFirmwareInfo& info,
                            std::vector<FirmwareBlock>& blocks, std::uint8_t& blockCount,
                            std::string& error) {
  std::uint8_t cryptoVersion = 0;
  std::vector<std::uint8_t> plaintext;
  if (!DecryptFirmwareFile(raw, keySecret, kUnitTexts, UnitFormat, cryptoVersion, plaintext, error)) {
    return false;
  }
  // UnitFormat let through only 1 and 2, so whatever is not 1 here is format 2.
  if (cryptoVersion == 1) return DecodeUnitFormat1(plaintext, target, info, blocks, blockCount, error);
  return DecodeUnitFormat2(plaintext, target, info, blocks, blockCount, error);
}

// Adds to the end of `raw` without clearing it, so pass an empty vector to load one file. The
// bytes are first read into a local vector, which leaves `raw` unchanged when false is returned.
bool AppendFirmwareFileBytes(const std::string& path, std::vector<std::uint8_t>& raw) {
  std::error_code ec;
  // The error_code form reports trouble with the path as false instead of throwing; a directory or
  // a missing file ends here too.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file does not set bad(); a read error in the stream does, and a partly
  // read file is then dropped.
  if (in.bad()) return false;
  raw.insert(raw.end(), bytes.begin(), bytes.end());
  return true;
}

// -1 marks an empty list because 0 is a valid block index. The entry stays in the list until
// PopResendBlock removes it.
int FirstResendBlock(const std::vector<std::uint8_t>& resendList) {
  return resendList.empty() ? -1 : resendList.front();
}

void PopResendBlock(std::vector<std::uint8_t>& resendList) {
  if (!resendList.empty()) resendList.erase(resendList.begin());
}

// Compares the table byte by byte with the blocks' own check bytes and returns how many indexes it
// added. If only block 1 of 3 differs, it adds 1 and returns 1. The list is not cleared first, so
// a second call on the same list repeats entries.
int BuildResendList(const std::uint8_t* replyBuffer, const std::vector<FirmwareBlock>& blocks,
                    std::vector<std::uint8_t>& resendList) {
  constexpr std::size_t kReplySize = 256;
  constexpr std::size_t kTableOffset = 3;
  // At most 253 blocks fit behind the 3 leading bytes of a 256-byte reply. This bound also keeps
  // the index within the one-byte list entries.
  const std::size_t comparable = std::min(blocks.size(), kReplySize - kTableOffset);
  int appended = 0;
  for (std::size_t i = 0; i < comparable; ++i) {
    if (replyBuffer[kTableOffset + i] != blocks[i].lrc) {
      resendList.push_back(static_cast<std::uint8_t>(i));
      ++appended;
    }
  }
  return appended;
}

// For 300 bytes there are 2 full blocks and 44 bytes left: 3 blocks if one of those 44 is
// non-zero, otherwise 2. Full blocks count even when they are all zero.
std::size_t CountBlocks(const std::uint8_t* image, std::size_t size) {
  const std::size_t full = size / kFirmwareBlockDataSize;
  const std::size_t rest = size % kFirmwareBlockDataSize;
  const std::uint8_t* tail = image + full * kFirmwareBlockDataSize;
  const bool keepTail = rest != 0 && std::any_of(tail, tail + rest, [](std::uint8_t b) { return b != 0; });
  return full + (keepTail ? 1 : 0);
}

std::vector<FirmwareBlock> CutBlocks(const std::uint8_t* image, std::size_t size) {
  std::vector<FirmwareBlock> blocks;
  blocks.reserve(CountBlocks(image, size));
  for (std::size_t offset = 0; offset < size; offset += kFirmwareBlockDataSize) {
    const std::size_t n = std::min(kFirmwareBlockDataSize, size - offset);
    // The data starts as zeros, so a short last block is padded by copying only its `n` bytes.
    FirmwareBlock block;
    std::copy(image + offset, image + offset + n, block.data.begin());
    // Only the last round can be short, so leaving the loop here skips nothing else. The rule must
    // stay the same as in CountBlocks, on which the size check relies.
    if (n < kFirmwareBlockDataSize &&
        std::all_of(block.data.begin(), block.data.begin() + static_cast<std::ptrdiff_t>(n),
                    [](std::uint8_t b) { return b == 0; })) {
      break;
    }
    // Taken over the full 128 bytes, padding included, since the whole block is sent. The block
    // echo and the resend comparison both test against this value.
    block.lrc = Lrc(block.data.data(), static_cast<int>(block.data.size()));
    blocks.push_back(block);
  }
  return blocks;
}

}  // namespace voltrane
