// Firmware image files of the adapter, the unit and the Korvaline: checking,
// decrypting, matching against the connected device and cutting into blocks,
// and comparing the device's check-byte table with the blocks.
//
// File: [format byte][16-byte IV][AES-256-CBC body, PKCS#7][SHA-256 of all
// bytes before it]. The plaintext is a 32-byte header and the program image.
// The AES key is derived from the IV and the installation's key secret
// (firmware_key.h).
//
// Every function here is pure apart from trace lines (platform/trace.h) (the key
// secret is never traced) and may run on any thread; the models call them on
// the worker. Failures are a false result and a text in `error`; nothing
// throws. `blocks` and `blockCount` change only on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/firmware_block.h"

namespace voltrane {

// The largest images the devices take. The adapter's check-byte table comes
// back in one frame whose length byte allows 251 entries, so the adapter
// decoder refuses more. The unit takes at most 216 blocks; the update itself
// refuses more with its own message, so the unit decoder only refuses what a
// one-byte block count cannot hold (kMaxCountableBlocks).
inline constexpr std::size_t kMaxAdapterFirmwareBlocks = 251;
inline constexpr std::size_t kMaxUnitFirmwareBlocks = 216;
inline constexpr std::size_t kMaxCountableBlocks = 255;

// Size of the plaintext header in front of the program image.
inline constexpr std::size_t kFirmwareHeaderSize = 32;

// What the file must fit: the values of D_Device (1 unit, 2 Korvaline),
// D_DeviceType (1 V2, 2 V3) and D_FirmwareType (0 Basic, 1 Normal,
// 2 Advanced, 3 Expert, 4 Unknown) of the connected device.
struct UnitFirmwareTarget {
  int device = 0;
  int deviceType = 0;
  int firmwareType = 4;
};

// What the header says about the new firmware. Filled as soon as the header
// has been read, also when a later check fails.
struct UnitFirmwareInfo {
  double newVersion = 0.0;
  int newBetaNumber = 0;
  char newFirmwareChar = 0;
};

// Decodes an adapter firmware file (format 1 only, device name "PADRIX").
// `raw` is emptied whatever the outcome. Error texts "ERROR G01" to
// "ERROR G09", or the too-large text.
bool DecodeAdapterFirmwareFile(std::vector<std::uint8_t>& raw, const std::string& keySecret,
                               std::vector<FirmwareBlock>& blocks, std::uint8_t& blockCount,
                               std::string& error);

// Decodes a unit or Korvaline firmware file (formats 1 and 2) for `target`.
// `raw` is emptied whatever the outcome; `info` is set as described above.
bool DecodeUnitFirmwareFile(std::vector<std::uint8_t>& raw, const std::string& keySecret,
                            const UnitFirmwareTarget& target, UnitFirmwareInfo& info,
                            std::vector<FirmwareBlock>& blocks, std::uint8_t& blockCount,
                            std::string& error);

// Appends to `resendList` the index of every block whose check byte differs
// from byte 3 + index of the 256-byte check-table reply frame; returns how
// many were appended. The list is not cleared. Only blocks 0..252 have a
// place in the reply; later ones are not compared (the decoders refuse
// images that large).
// Appends the bytes of the regular file at `path` to `raw`; false (and
// `raw` unchanged) on any file error.
bool AppendFirmwareFileBytes(const std::string& path, std::vector<std::uint8_t>& raw);

// The first block index to send again, or -1 when none is left.
int FirstResendBlock(const std::vector<std::uint8_t>& resendList);
// Drops the first block index (nothing when the list is empty).
void PopResendBlock(std::vector<std::uint8_t>& resendList);

int BuildResendList(const std::uint8_t* replyBuffer, const std::vector<FirmwareBlock>& blocks,
                    std::vector<std::uint8_t>& resendList);

// Cuts a program image into blocks: the full 128-byte blocks, then the rest
// padded with zeros, kept only when one of its bytes is not zero.
std::vector<FirmwareBlock> CutBlocks(const std::uint8_t* image, std::size_t size);

// The number of blocks CutBlocks would give, without cutting.
std::size_t CountBlocks(const std::uint8_t* image, std::size_t size);

}  // namespace voltrane
