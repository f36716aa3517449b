// Making firmware image files: the packer program, tests, the emulator and
// benchmarks build files in memory with these functions. The file layout is
// the one firmware_file.h reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voltrane {

enum class FirmwareKind { Adapter, Unit, Korvaline };

struct FirmwarePackOptions {
  FirmwareKind kind = FirmwareKind::Unit;
  int format = 1;                 // 1, or 2 for unit and Korvaline files
  std::string version = "1.8";    // "major.minor"; three characters in format 1
  int beta = 0;                   // format 2: 0, or 1..99 written as "-NN"
  char deviceLetter = 0;          // format 2: 'B', 'U', 'A', 'Q' (unit) or 'K'; 0: 'B' or 'K'
  char typeLetter = 0;            // format 2: 'A', 'B', 'P', 'T' or 'X'; 0: 'B' (unit) or 'X'
  std::uint8_t edition = 0;       // format 2 edition byte
  std::string name;               // format 1; empty: "PADRIX", "ZIREL" or "KORVALIN" by kind
  std::string boardVersion = "1.0";   // format 1, at most 3 characters
  std::uint8_t softwareVersion = 0x01;  // format 1
  std::string serialNumber = "0000000000";  // format 1, at most 10 characters
  std::string secret;             // key secret; must not be empty
  std::optional<std::array<std::uint8_t, 16>> iv;  // random when not given
};

// The 32-byte plaintext header for the options; false and a text in `error`
// when an option cannot be written (wrong format for the kind, a text too
// long, a letter out of range, a version that leaves no room).
bool BuildFirmwareHeader(const FirmwarePackOptions& options, std::array<std::uint8_t, 32>& header,
                         std::string& error);

// Encrypts `plaintext` (header and image) into a whole file with the given
// format byte and IV, and appends the digest. Any format byte is written as
// given, so tests can make files the decoders must refuse. Empty on failure.
std::vector<std::uint8_t> SealFirmwareFile(std::uint8_t cryptoVersion,
                                           const std::array<std::uint8_t, 16>& iv,
                                           const std::vector<std::uint8_t>& plaintext,
                                           const std::string& secret);

// Header, image and seal in one call. Empty on failure, with a text in
// `error` when given.
std::vector<std::uint8_t> PackFirmwareFile(const FirmwarePackOptions& options,
                                           const std::vector<std::uint8_t>& image,
                                           std::string* error = nullptr);

}  // namespace voltrane
