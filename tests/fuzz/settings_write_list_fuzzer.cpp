// The settings write list on any EEPROM image (as the unit sent it) and any
// pending values (as a settings request left them). Input: one byte for the
// unit (bits 0-1 hardware, 2-4 firmware type, 5 Korvaline instead of the
// unit), one for the version in tenths, the 128 image bytes, then 23
// pending values of two bytes each (high byte first; missing ones stay -1).
// Every write must land in the image, and once the list is written a list
// built again must be empty: the unit's settings settle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/device.h"
#include "platform/virtual_clock.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voltrane::fuzz::InputReader input(data, size);
  voltrane::VirtualClock clock;
  voltrane::Device device(clock);
  const std::uint8_t unit = input.Byte();
  device.m_device = (unit & 0x20) ? voltrane::D_Device_KORVALINE : voltrane::D_Device_ZIREL;
  device.m_deviceType = unit & 3;
  device.m_firmwareType = (unit >> 2) & 7;
  device.m_firmwareState = voltrane::D_FirmwareState_MainProgram;
  device.m_version = input.Byte() / 10.0;
  const std::string image = input.Bytes(voltrane::kEepromSize);
  for (std::size_t i = 0; i < image.size(); ++i) device.m_eeprom[i] = static_cast<std::uint8_t>(image[i]);
  device.ClearPendingSettings();
  for (auto& pending : device.m_pendingSettings) {
    if (input.Remaining() < 2) break;
    const std::uint8_t high = input.Byte();
    pending = static_cast<std::int16_t>(high << 8 | input.Byte());
  }

  std::string warning;
  const std::vector<voltrane::EepromWrite> list = device.BuildSettingsWriteList(warning);
  for (const voltrane::EepromWrite& write : list) {
    FUZZ_CHECK(write.address < voltrane::kEepromSize);
    device.m_eeprom[write.address] = write.data;
  }
  const std::vector<voltrane::EepromWrite> again = device.BuildSettingsWriteList(warning);
  FUZZ_CHECK(again.empty());
  FUZZ_CHECK(warning.empty());
  return 0;
}
