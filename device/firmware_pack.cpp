/*
 * Builds a firmware file in memory from options and a program image. The options are checked and
 * laid out as a 32-byte plaintext header, the image is appended, and the whole is encrypted under
 * a key derived from the IV and the secret. Format byte, IV and ciphertext are then joined and
 * hashed, and the hash closes the file. Failures travel back as false or an empty vector, and the
 * outermost call turns them into an error text.
 */
#include "device/firmware_pack.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "device/crypto_wrapper.h"
#include "device/firmware_file.h"
#include "device/firmware_key.h"

namespace voltrane {

namespace {

// Accepts digits, one dot, digits. The shortest match is therefore three characters: "1.8" passes,
// while "1.", ".8" and "1.2.3" fail, the last because its second dot is not a digit.
bool IsVersionText(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// Copies the whole text without a terminator, so callers must bound its length first. Bytes after
// a short text stay zero from the fill in BuildFirmwareHeader.
void PutText(std::array<std::uint8_t, 32>& header, std::size_t offset, const std::string& text) {
  std::memcpy(header.data() + offset, text.data(), text.size());
}

const char* DefaultName(FirmwareKind kind) {
  switch (kind) {
    case FirmwareKind::Adapter: return "PADRIX";
    case FirmwareKind::Unit: return "ZIREL";
    case FirmwareKind::Korvaline: return "KORVALIN";
  }
  return "";
}

bool BuildFormat1(const FirmwarePackOptions& options, std::array<std::uint8_t, 32>& header,
                  std::string& error) {
  const std::string name = options.name.empty() ? DefaultName(options.kind) : options.name;
  if (name.size() > 10) {
    error = "the device name has more than 10 characters";
    return false;
  }
  if (options.boardVersion.size() > 3) {
    error = "the board version has more than 3 characters";
    return false;
  }
  // IsVersionText needs at least three characters and the size test allows at most three, so only
  // digit, dot, digit passes; "1.10" is refused.
  if (options.version.size() > 3 || !IsVersionText(options.version)) {
    error = "format 1 needs a version of three characters such as 1.8";
    return false;
  }
  if (options.serialNumber.size() > 10) {
    error = "the serial number has more than 10 characters";
    return false;
  }
  // Refused rather than dropped, since this layout has no field to carry it.
  if (options.beta != 0) {
    error = "format 1 has no beta number";
    return false;
  }
  // Fixed offsets follow from the limits checked above: name 0-9, board version 10-12, software
  // version 13, version 14-16, serial number 17-26. Bytes 27-31 stay zero.
  PutText(header, 0, name);
  PutText(header, 10, options.boardVersion);
  header[13] = options.softwareVersion;
  PutText(header, 14, options.version);
  PutText(header, 17, options.serialNumber);
  return true;
}

bool BuildFormat2(const FirmwarePackOptions& options, std::array<std::uint8_t, 32>& header,
                  std::string& error) {
  const bool korvaline = options.kind == FirmwareKind::Korvaline;
  // Zero selects the default for the kind here, before the letter checks, so defaults and given
  // letters pass the same tests.
  const char deviceLetter = options.deviceLetter != 0 ? options.deviceLetter : (korvaline ? 'K' : 'B');
  const char typeLetter = options.typeLetter != 0 ? options.typeLetter : (korvaline ? 'X' : 'B');
  const std::string_view deviceLetters = korvaline ? "K" : "BUAQ";
  if (deviceLetters.find(deviceLetter) == std::string_view::npos) {
    error = korvaline ? "a Korvaline file has the device letter K"
                      : "the device letter of a unit file is one of B, U, A, Q";
    return false;
  }
  if (std::string_view("ABPTX").find(typeLetter) == std::string_view::npos) {
    error = "the firmware-type letter is one of A, B, P, T, X";
    return false;
  }
  if (!IsVersionText(options.version)) {
    error = "the version is major.minor, digits only";
    return false;
  }
  if (options.beta < 0 || options.beta > 99) {
    error = "the beta number is 0 to 99";
    return false;
  }
  std::string text = options.version;
  if (options.beta != 0) {
    text += '-';
    // Always two digits, so beta 5 with version "1.8" gives "1.8-05".
    text += static_cast<char>('0' + options.beta / 10);
    text += static_cast<char>('0' + options.beta % 10);
  }
  // The type letter must stand at offset 8 at the latest.
  if (text.size() > 7) {
    error = "the version text with its beta number has more than 7 characters";
    return false;
  }
  header[0] = static_cast<std::uint8_t>(deviceLetter);
  PutText(header, 1, text);
  // The letter directly follows the text, so its offset varies: "1.8" puts it at 4 and the edition
  // at 5, while "1.12-05", with the full 7 characters, puts them at 8 and 9.
  header[1 + text.size()] = static_cast<std::uint8_t>(typeLetter);
  header[2 + text.size()] = options.edition;
  return true;
}

}  // namespace

bool BuildFirmwareHeader(const FirmwarePackOptions& options, std::array<std::uint8_t, 32>& header,
                         std::string& error) {
  // Clears bytes left from an earlier use of the array. Both builders finish their checks before
  // writing, so a refused header stays all zero.
  header.fill(0);
  if (options.format == 1) return BuildFormat1(options, header, error);
  if (options.format == 2) {
    if (options.kind == FirmwareKind::Adapter) {
      error = "adapter files have format 1 only";
      return false;
    }
    return BuildFormat2(options, header, error);
  }
  error = "the format is 1 or 2";
  return false;
}

std::vector<std::uint8_t> SealFirmwareFile(std::uint8_t cryptoVersion,
                                           const std::array<std::uint8_t, 16>& iv,
                                           const std::vector<std::uint8_t>& plaintext,
                                           const std::string& secret) {
  std::array<std::uint8_t, kFirmwareAesKeySize> key{};
  if (!DeriveFirmwareKey(iv.data(), secret, key)) return {};
  CryptoWrapper crypto;
  const int keyResult = crypto.SetAesKey(key.data(), key.size());
  key.fill(0);
  if (keyResult != 0 || crypto.SetAesIv(iv.data(), iv.size()) != 0) return {};
  std::vector<std::uint8_t> body;
  if (crypto.AesEncrypt(plaintext.data(), plaintext.size(), body) < 0) return {};

  std::vector<std::uint8_t> file;
  // For a 100-byte image the plaintext is 132 bytes, padding brings the body to 144, and the file
  // takes 1 + 16 + 144 + 32 = 193 bytes.
  file.reserve(1 + iv.size() + body.size() + CryptoWrapper::kDigestSize);
  file.push_back(cryptoVersion);
  file.insert(file.end(), iv.begin(), iv.end());
  file.insert(file.end(), body.begin(), body.end());
  std::array<std::uint8_t, CryptoWrapper::kDigestSize> digest{};
  // Must run before the digest is appended, because it covers exactly the bytes that precede it:
  // format byte, IV and ciphertext.
  if (CryptoWrapper::Sha256(file.data(), file.size(), digest) != 0) return {};
  file.insert(file.end(), digest.begin(), digest.end());
  return file;
}

std::vector<std::uint8_t> PackFirmwareFile(const FirmwarePackOptions& options,
                                           const std::vector<std::uint8_t>& image,
                                           std::string* error) {
  std::string text;
  std::array<std::uint8_t, 32> header{};
  // Header errors are reported before a missing secret or an IV failure, and no encryption is
  // tried.
  if (!BuildFirmwareHeader(options, header, text)) {
    if (error != nullptr) *error = text;
    return {};
  }
  if (options.secret.empty()) {
    if (error != nullptr) *error = "the key secret is empty";
    return {};
  }
  std::array<std::uint8_t, 16> iv{};
  // With a given IV, equal options and image give byte-identical files; otherwise each call draws
  // a new IV.
  if (options.iv) {
    iv = *options.iv;
  } else if (CryptoWrapper::RandomBytes(iv.data(), iv.size()) != 0) {
    if (error != nullptr) *error = "no random bytes for the IV";
    return {};
  }
  std::vector<std::uint8_t> plaintext(header.begin(), header.end());
  plaintext.insert(plaintext.end(), image.begin(), image.end());
  // The cast loses nothing, as BuildFirmwareHeader has let only formats 1 and 2 through.
  std::vector<std::uint8_t> file = SealFirmwareFile(static_cast<std::uint8_t>(options.format), iv,
                                                    plaintext, options.secret);
  // A sealed file holds at least its format byte, so empty can only mean failure.
  if (file.empty() && error != nullptr) *error = "encryption failed";
  return file;
}

}  // namespace voltrane
