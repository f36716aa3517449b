// Every fault the emulator can inject into one exchange is survived by the
// device layer: a command either succeeds with the right data (a retry got
// through) or fails and leaves the model as it was. A failure is never
// reported as success, and the next command works again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/adapter_command.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/device_emulator.h"
#include "emulator/unit_eeprom.h"
#include "platform/virtual_clock.h"
#include "tests/support/emulated_port.h"

namespace voltrane {
namespace {

constexpr char kScenario[] = "v2,normal,2.2,serial=ZR02998877";

// The program's models on the in-process emulator, adapter identified and
// the unit powered and answering.
class Link : public test::EmulatedPort {
 public:
  Link() : EmulatedPort(kScenario), m_padrix(m_clock), m_device(m_clock) {
    OpenAdapterFor(m_padrix, m_device);
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_GET_VERSION), 0);
    m_padrix.m_powerOn = 1;
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_POWER), 0);
    EXPECT_TRUE(UnitAnswers());
  }

  bool UnitAnswers() {
    for (int i = 0; i < 20; ++i) {
      if (m_device.ExecuteDeviceCommand(DEV_GET_VERSION) == 0) return true;
      m_clock.Advance(20);
    }
    return false;
  }

  Padrix m_padrix;
  Device m_device;
};

struct FaultCase {
  const char* text;  // the emulator's fault text, armed on the next EEPROM read
  bool recoverable;  // the link works again afterwards without a new open
};

const FaultCase kFaults[] = {
    {"drop@r", true},          {"corrupt@r", true},       {"bad-check@r", true},
    {"wrong-letter@r", true},  {"wrong-size@r", true},    {"noise-before@r", true},
    {"noise-after@r", true},   {"split@r:3", true},       {"late@r", true},
    {"missing@r", true},       {"power-loss@r", true},    {"unplug@r", false},
};

// The image bytes 0..19 that a correct first EEPROM read fills.
std::array<std::uint8_t, 20> Truth() {
  Scenario scenario;
  std::string error;
  ParseScenario(kScenario, scenario, error);
  const UnitEeprom unit(scenario.unit, scenario.bad_statistics, scenario.trouble_codes);
  std::array<std::uint8_t, 20> bytes{};
  for (std::size_t a = 0; a < bytes.size(); ++a) bytes[a] = unit.At(a);
  return bytes;
}

std::array<std::uint8_t, 20> Image(const Device& device) {
  std::array<std::uint8_t, 20> bytes{};
  std::copy(device.m_eeprom.begin(), device.m_eeprom.begin() + 20, bytes.begin());
  return bytes;
}

TEST(FaultSurvival, EveryInjectedFaultEndsInTheRightDataOrAFailureThatChangesNothing) {
  const auto truth = Truth();
  for (const FaultCase& c : kFaults) {
    for (int times : {1, 5}) {  // once (a retry may get through) and on every try
      SCOPED_TRACE(std::string(c.text) + " x" + std::to_string(times));
      Link link;
      FaultRule fault;
      std::string error;
      ASSERT_TRUE(ParseFaultRule(std::string(c.text) + "*" + std::to_string(times), fault, error)) << error;
      link.m_device.m_eeprom.fill(0);
      link.m_emulator->InjectFault(fault);

      const int result = link.m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART1);
      if (result == 0) {
        EXPECT_EQ(Image(link.m_device), truth) << "success must carry the unit's real bytes";
      } else {
        EXPECT_EQ(Image(link.m_device), (std::array<std::uint8_t, 20>{})) << "a failure changes nothing";
      }
      const std::string kind = c.text;
      const bool harmless = kind == "noise-before@r" || kind == "noise-after@r" || kind == "split@r:3";
      if (times == 5 && !harmless) {
        EXPECT_NE(result, 0) << "a reply spoiled on every try cannot be a success";
      }
      if (harmless) {
        EXPECT_EQ(result, 0) << "noise and split chunks are read through";
      }
      if (!c.recoverable) continue;

      // Whatever came late or broken is never taken for the next answer.
      link.m_emulator->ClearFaults();
      link.m_clock.Advance(2000);
      ASSERT_TRUE(link.UnitAnswers());
      link.m_device.m_eeprom.fill(0);
      EXPECT_EQ(link.m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART1), 0);
      EXPECT_EQ(Image(link.m_device), truth);
    }
  }
}

}  // namespace
}  // namespace voltrane
