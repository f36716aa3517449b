// Test side of the emulated line: raw frames built here with the core's Lrc
// (not with the emulator's or the device layer's code), sent through an
// EmulatorSerialBus on a virtual clock, and everything that comes back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/device_emulator.h"
#include "emulator/emulator_serial_bus.h"
#include "platform/virtual_clock.h"
#include "tests/support/test_frames.h"

namespace voltrane::test {


// 0xAB, length, letter, payload, Lrc.
Bytes Frame(char letter, const Bytes& payload = {});
// 0xAC, length, letter, payload, Lrc.
Bytes Reply(char letter, const Bytes& payload);
Bytes Reply(char letter, const std::string& payload);
Bytes TextBytes(const std::string& text);
// The payload of a reply frame as text (bytes 3 .. n-2).
std::string PayloadText(const Bytes& reply);

class EmulatorLink {
 public:
  // An emulator for the scenario on a virtual clock starting at `start_ms`,
  // opened and set to 57600 8N1 with a 5 ms read time-out.
  explicit EmulatorLink(const std::string& scenario_text, std::uint64_t start_ms = 1000);

  void Send(const Bytes& frame);
  // Everything that arrives during the next `window_ms` of virtual time.
  Bytes Collect(std::uint32_t window_ms = 50);
  Bytes Exchange(char letter, const Bytes& payload = {}, std::uint32_t window_ms = 50);
  // Unit power through the adapter, then waits 20 ms for the unit to boot.
  void PowerUnit(bool on);
  void SetMode(std::uint8_t mode);

  VirtualClock clock;
  std::shared_ptr<DeviceEmulator> emulator;
  std::unique_ptr<EmulatorSerialBus> bus;
};

}  // namespace voltrane::test
