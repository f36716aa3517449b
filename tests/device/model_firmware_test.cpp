// The models' firmware-file entry points: load from disk, decode with the
// model's key secret and identity, and compare the check-byte table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/device.h"
#include "device/firmware_pack.h"
#include "device/padrix.h"
#include "platform/virtual_clock.h"

namespace voltrane {
namespace {

// Each byte is i * 7 + 1 cut to eight bits, so neighbours differ and 256 bytes in a row hold no
// repeats: byte 0 is 1, byte 36 is 253, byte 37 wraps to 4.
std::vector<std::uint8_t> Image(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return image;
}

TEST(ModelFirmware, AdapterFileLoadsDecodesAndFindsBlocksToResend) {
  VirtualClock clock;
  Padrix padrix(clock);
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Adapter;
  options.secret = padrix.m_firmwareKeySecret;
  const auto file = PackFirmwareFile(options, Image(300));
  ASSERT_FALSE(file.empty());
  const auto path = std::filesystem::temp_directory_path() / "voltrane_model_fw.bin";
  // The temporary stream closes at the end of this statement, which puts the bytes on disk before
  // LoadFirmwareFile opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  ASSERT_TRUE(padrix.LoadFirmwareFile(path.string()));
  std::filesystem::remove(path);

  std::string error;
  ASSERT_TRUE(padrix.DecodeAdapterFirmwareFile(error)) << error;
  EXPECT_TRUE(padrix.m_rawFirmwareFile.empty());
  // Blocks hold 128 bytes, so 300 bytes take two full blocks and a third with the last 44.
  EXPECT_EQ(padrix.m_blockCount, 3);
  // BuildResendList compares block i with reply byte 3 + i, so this makes the stored table match
  // before one entry is spoilt.
  for (std::size_t i = 0; i < 3; ++i) padrix.m_replyBuffer[3 + i] = padrix.m_blocks[i].lrc;
  // Byte 5 belongs to block 5 - 3 = 2, and an XOR with 0xFF changes it whatever its value.
  padrix.m_replyBuffer[5] ^= 0xFF;
  EXPECT_EQ(padrix.BuildResendList(), 1);
  EXPECT_EQ(padrix.FirstResendBlock(), 2);

  // Another installation's secret opens nothing.
  padrix.m_firmwareKeySecret = "another secret";
  // The successful decode emptied the raw buffer, so the same file has to be put back.
  padrix.m_rawFirmwareFile = file;
  EXPECT_FALSE(padrix.DecodeAdapterFirmwareFile(error));
  // A failed decode leaves the count from the earlier image in place.
  EXPECT_EQ(padrix.m_blockCount, 3);
}

TEST(ModelFirmware, UnitFileMatchesTheConnectedUnit) {
  VirtualClock clock;
  Device device(clock);
  device.m_device = D_Device_ZIREL;
  device.m_deviceType = D_DeviceType_V2;
  device.m_firmwareType = D_FirmwareType_Basic;
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Unit;
  options.format = 2;
  options.version = "2.2";
  options.beta = 5;
  options.deviceLetter = 'U';
  options.typeLetter = 'B';
  options.secret = device.m_firmwareKeySecret;
  device.m_rawFirmwareFile = PackFirmwareFile(options, Image(256));
  std::string error;
  ASSERT_TRUE(device.DecodeFirmwareFile(error)) << error;
  EXPECT_DOUBLE_EQ(device.m_newVersion, 2.2);
  EXPECT_EQ(device.m_newBetaNumber, 5);
  EXPECT_EQ(device.m_newFirmwareChar, 'B');
  EXPECT_EQ(device.m_blockCount, 2);

  device.m_deviceType = D_DeviceType_V3;
  // Packed again with unchanged options, so the unit's type is the one thing that differs from the
  // accepted case.
  device.m_rawFirmwareFile = PackFirmwareFile(options, Image(256));
  EXPECT_FALSE(device.DecodeFirmwareFile(error));
  EXPECT_EQ(error, "Device type does not match");
}

}  // namespace
}  // namespace voltrane

namespace voltrane {
namespace {

// A configured secret that the installation refused never lets a file be
// decoded with another key: both models refuse with the reason.
TEST(ModelFirmware, RefusedKeySecretRefusesEveryFileWithItsReason) {
  VirtualClock clock;
  Padrix padrix(clock);
  Device device(clock);
  const std::string why = "FirmwareKeySecret in /x/installation.ini was refused: chmod 600";
  for (std::string* refusal : {&padrix.m_firmwareKeyRefusal, &device.m_firmwareKeyRefusal}) *refusal = why;
  FirmwarePackOptions options;
  options.kind = FirmwareKind::Adapter;
  // A decoder that fell back to the default secret could open this file, and the test would then
  // fail.
  options.secret = DefaultFirmwareKeySecret;
  padrix.m_rawFirmwareFile = PackFirmwareFile(options, Image(300));
  ASSERT_FALSE(padrix.m_rawFirmwareFile.empty());
  device.m_rawFirmwareFile = padrix.m_rawFirmwareFile;

  std::string error;
  EXPECT_FALSE(padrix.DecodeAdapterFirmwareFile(error));
  EXPECT_EQ(error, why);
  EXPECT_TRUE(padrix.m_rawFirmwareFile.empty());
  // Cleared so that the text left by the first decode cannot satisfy the comparison below.
  error.clear();
  EXPECT_FALSE(device.DecodeFirmwareFile(error));
  EXPECT_EQ(error, why);
  EXPECT_EQ(device.m_blockCount, 0);
}

}  // namespace
}  // namespace voltrane
