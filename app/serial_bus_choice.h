// The serial bus the program talks through, chosen by VOLTRANE_PORT: unset
// or empty for the real USB adapter, a device path (a pty), or "emulator"
// / "emulator:<scenario>" for the built-in device emulator.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial_bus.h"

namespace voltrane {

class Clock;

// Never null: when the setting cannot be used, the real adapter's bus is
// returned and `error` says why the setting was ignored.
std::unique_ptr<SerialBus> ChooseSerialBus(const std::string& portSetting, Clock& clock, std::string& error);

}  // namespace voltrane
