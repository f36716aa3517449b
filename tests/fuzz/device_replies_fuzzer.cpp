// The unit's command set on any replies: identification (version, serial
// forms, board data), EEPROM reads, sensor readings, the check-byte table.
// Input: one byte for the unit model's starting state, then commands, each
// one byte (its number modulo 27) followed by the reply records its tries
// take (fuzz_reply_bus.h). After every command the model's texts are read
// the way the reports and pages read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device.h"
#include "platform/virtual_clock.h"
#include "tests/fuzz/fuzz_reply_bus.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using voltrane::Device;

void StartState(Device& device, std::uint8_t state) {
  device.m_connectionState = 0;
  // Bits 0-1 device, 2-3 hardware, 4-6 firmware type, 7 main program;
  // values past the known ones stay in, as a damaged model would hold them.
  device.m_device = state & 3;
  device.m_deviceType = (state >> 2) & 3;
  device.m_firmwareType = (state >> 4) & 7;
  device.m_firmwareState = state >> 7;
  device.m_turboMode = static_cast<std::uint8_t>(state % 3);
  // Two blocks, so that the update commands have something to send.
  device.m_blocks.resize(2);
  device.m_blocks[0].data.fill(0x11);
  device.m_blocks[0].lrc = 0;
  device.m_blocks[1].data.fill(0x22);
  device.m_blocks[1].lrc = 0x22;
  device.m_blockCount = 2;
}

void ReadBack(Device& device) {
  FUZZ_CHECK(device.m_serialNumber.find('\0') == std::string::npos);
  FUZZ_CHECK(device.m_pcbDataText.find('\0') == std::string::npos);
  FUZZ_CHECK(!device.m_serialNumber.empty() && !device.m_pcbDataText.empty());
  (void)device.GetSerialNumberText();
  (void)device.GetVersionText("beta");
  for (int n = -1; n <= 23; ++n) {
    (void)device.GetSetting(n);
    (void)device.SettingValueText(n);
  }
  (void)device.IsFirmwareSupported();
  (void)device.SupportsStatistics();
  (void)device.SupportsSelectorCalibration();
  (void)device.SupportsTurbo();
  (void)device.IsRegionalLockOn();
  std::uint8_t coeffAuto = 0, coeffSafe = 0;
  device.ComputeSelectorCoefficients(coeffAuto, coeffSafe);
  std::uint16_t first = 0, second = 0;
  (void)device.GetSelectorThresholds(first, second);
  (void)device.GetTriggerAdc();
  (void)device.GetSelectorAdc();
  (void)device.GetSelectorMin();
  (void)device.GetSelectorMax();
  (void)device.BuildResendList();
  while (device.FirstResendBlock() >= 0) device.PopResendBlock();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  voltrane::fuzz::InputReader input(data, size);
  voltrane::VirtualClock clock;
  voltrane::fuzz::FuzzReplyBus bus(clock, input);
  Device device(clock);
  device.m_handle = &bus;
  StartState(device, input.Byte());
  while (!input.Empty()) {
    const int command = input.Byte() % voltrane::kDeviceCommandCount;
    const voltrane::DeviceCommandRow* row = voltrane::FindDeviceCommand(command);
    bus.SetLetter(static_cast<std::uint8_t>(row->letter));
    device.m_eepromWriteAddress = static_cast<std::uint8_t>(command * 5);
    device.m_eepromWriteValue = static_cast<std::uint8_t>(command);
    device.m_blockIndex = static_cast<std::uint8_t>(command & 1);
    const int result = device.ExecuteDeviceCommand(command);
    FUZZ_CHECK(result >= 0 && result <= 2);
    ReadBack(device);
  }
  return 0;
}
