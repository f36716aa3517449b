// Firmware image files on any bytes, for the adapter and for every kind of
// connected unit. Input: [how][target][rest]. With `how` 'R' the rest is a
// whole file as read from disk (digest, format byte, IV, encrypted body).
// Otherwise the rest is the plaintext (32-byte header of either format and
// the program image), sealed here into a file with format byte `how` - '0'
// and the default key secret, so that the header checks behind the
// decryption are fuzzed too. `target`: bits 0-1 device, 2-3 hardware
// generation, 4-6 firmware type of the connected unit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/installation_settings.h"
#include "core/text_helpers.h"
#include "device/firmware_file.h"
#include "device/firmware_pack.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckBlocks(const std::vector<voltrane::FirmwareBlock>& blocks, std::uint8_t count, std::size_t limit) {
  FUZZ_CHECK(blocks.size() == count);
  FUZZ_CHECK(blocks.size() <= limit);
  for (const voltrane::FirmwareBlock& block : blocks) {
    FUZZ_CHECK(block.lrc == Lrc(block.data.data(), static_cast<int>(block.data.size())));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voltrane::fuzz::InputReader input(data, size);
  const std::uint8_t how = input.Byte();
  const std::uint8_t target = input.Byte();
  const std::string rest = input.Rest();
  const std::string secret = voltrane::DefaultFirmwareKeySecret;

  std::vector<std::uint8_t> file(rest.begin(), rest.end());
  if (how != 'R') {
    const std::array<std::uint8_t, 16> iv{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    file = voltrane::SealFirmwareFile(static_cast<std::uint8_t>(how - '0'), iv, file, secret);
    FUZZ_CHECK(!file.empty());
  }

  std::vector<std::uint8_t> raw = file;
  std::vector<voltrane::FirmwareBlock> blocks;
  std::uint8_t count = 0;
  std::string error;
  if (voltrane::DecodeAdapterFirmwareFile(raw, secret, blocks, count, error)) {
    CheckBlocks(blocks, count, voltrane::kMaxAdapterFirmwareBlocks);
  } else {
    FUZZ_CHECK(!error.empty() && blocks.empty() && count == 0);
  }
  FUZZ_CHECK(raw.empty());

  raw = file;
  blocks.clear();
  count = 0;
  error.clear();
  voltrane::UnitFirmwareTarget unit;
  unit.device = target & 3;
  unit.deviceType = (target >> 2) & 3;
  unit.firmwareType = (target >> 4) & 7;
  voltrane::UnitFirmwareInfo info;
  if (voltrane::DecodeUnitFirmwareFile(raw, secret, unit, info, blocks, count, error)) {
    CheckBlocks(blocks, count, voltrane::kMaxCountableBlocks);
  } else {
    FUZZ_CHECK(!error.empty() && blocks.empty() && count == 0);
  }
  FUZZ_CHECK(raw.empty());
  return 0;
}
