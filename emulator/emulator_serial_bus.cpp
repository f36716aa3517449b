#include "emulator/emulator_serial_bus.h"

#include <utility>

namespace voltrane {

EmulatorSerialBus::EmulatorSerialBus(std::shared_ptr<DeviceEmulator> emulator) : emulator_(std::move(emulator)) {}

EmulatorSerialBus::~EmulatorSerialBus() {
  if (open_) emulator_->Close(generation_);
}

int EmulatorSerialBus::Fail(int status, const std::string& text) {
  last_error_ = text;
  return status;
}

int EmulatorSerialBus::CheckHandle() {
  if (!open_) return Fail(kBusInvalidHandle, "the port is not open");
  if (!emulator_->HandleValid(generation_)) return Fail(kBusIoError, "the device has been disconnected");
  return kBusOk;
}

void EmulatorSerialBus::PushLine() { emulator_->SetLine(baud_, data_bits_, stop_bits_, parity_); }

int EmulatorSerialBus::ListDevices(std::vector<SerialDeviceInfo>& devices) {
  devices.clear();
  for (const DeviceEmulator::ListedDevice& d : emulator_->ListDevices()) {
    devices.push_back(SerialDeviceInfo{d.description, d.open});
  }
  return kBusOk;
}

int EmulatorSerialBus::OpenByDescription(const std::string& description) {
  if (open_) Close();
  if (description != kEmulatedAdapterDescription) {
    for (const DeviceEmulator::ListedDevice& d : emulator_->ListDevices()) {
      if (d.description == description) return Fail(kBusDeviceNotOpened, "the emulator plays only the adapter");
    }
    return Fail(kBusDeviceNotFound, "no device \"" + description + "\"");
  }
  const std::optional<std::uint64_t> generation = emulator_->Open();
  if (!generation) {
    if (emulator_->Plugged()) return Fail(kBusDeviceNotOpened, "the device is already open");
    return Fail(kBusDeviceNotFound, "no device \"" + description + "\"");
  }
  open_ = true;
  generation_ = *generation;
  baud_ = 9600;
  PushLine();
  last_error_.clear();
  return kBusOk;
}

int EmulatorSerialBus::SetBaudRate(std::uint32_t baud) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  if (baud == 0) return Fail(kBusInvalidParameter, "invalid baud rate");
  baud_ = baud;
  PushLine();
  return kBusOk;
}

int EmulatorSerialBus::SetDataCharacteristics(int dataBits, int stopBits, int parity) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  if ((dataBits != 7 && dataBits != 8) || (stopBits != 1 && stopBits != 2) || parity < 0 || parity > 2) {
    return Fail(kBusInvalidParameter, "invalid data characteristics");
  }
  data_bits_ = dataBits;
  stop_bits_ = stopBits;
  parity_ = parity;
  PushLine();
  return kBusOk;
}

int EmulatorSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t /*writeMs*/) {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  read_timeout_ms_ = readMs;
  return kBusOk;
}

int EmulatorSerialBus::Purge() {
  if (const int s = CheckHandle(); s != kBusOk) return s;
  emulator_->DiscardDue();
  return kBusOk;
}

int EmulatorSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (const int s = CheckHandle(); s != kBusOk) return s;
  emulator_->HostWrite(data, size);
  written = size;
  return kBusOk;
}

int EmulatorSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (const int s = CheckHandle(); s != kBusOk) return s;
  got = emulator_->WaitAndTake(data, size, read_timeout_ms_, generation_);
  if (got == 0 && !emulator_->HandleValid(generation_)) return Fail(kBusIoError, "the device has been disconnected");
  return kBusOk;
}

int EmulatorSerialBus::Close() {
  if (open_) emulator_->Close(generation_);
  open_ = false;
  return kBusOk;
}

std::unique_ptr<EmulatorSerialBus> CreateEmulatorSerialBus(const std::string& scenario_text, Clock& clock,
                                                           std::string& error) {
  Scenario scenario;
  if (!ParseScenario(scenario_text, scenario, error)) return nullptr;
  return std::make_unique<EmulatorSerialBus>(std::make_shared<DeviceEmulator>(scenario, clock));
}

}  // namespace voltrane
