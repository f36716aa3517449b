/*
 * Tries the bus the setting asks for and, if that fails, opens the one for an empty setting,
 * leaving the reason in error.
 */
#include "app/serial_bus_choice.h"

#include "emulator/emulator_serial_bus.h"
#include "platform/serial/create_serial_bus.h"

namespace voltrane {

std::unique_ptr<SerialBus> ChooseSerialBus(const std::string& portSetting, Clock& clock, std::string& error) {
  error.clear();
  if (IsEmulatorPortSetting(portSetting)) {
    // "emulator:abc" gives the scenario "abc", plain "emulator" an empty one.
    const std::string::size_type colon = portSetting.find(':');
    const std::string scenario = colon == std::string::npos ? std::string() : portSetting.substr(colon + 1);
    std::string why;
    if (auto bus = CreateEmulatorSerialBus(scenario, clock, why)) return bus;
    error = "VOLTRANE_PORT=" + portSetting + " ignored: " + why;
  } else if (auto bus = CreateSerialBus(portSetting, &error)) {
    return bus;
  }
  return CreateSerialBus("", nullptr);
}

}  // namespace voltrane
