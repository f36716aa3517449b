// Chooses the serial bus from the port setting (VOLTRANE_PORT).
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial_bus.h"

namespace voltrane {

// "" -> the real USB adapter (LinuxUsbSerialBus); any other text -> the
// device at that path (DevicePathSerialBus). "emulator" and
// "emulator:<scenario>" belong to the program, which builds the in-process
// emulator itself: for them this returns nullptr and, when `error` is given,
// says so there.
std::unique_ptr<SerialBus> CreateSerialBus(const std::string& portSetting,
                                           std::string* error = nullptr);

// True for "emulator" and "emulator:<anything>".
bool IsEmulatorPortSetting(const std::string& portSetting);

}  // namespace voltrane
