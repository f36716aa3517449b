// Live readings as the program decodes them: the emulated unit's 'A'
// replies, read by the device layer's own decoder, take the values that the
// sensor views and the statistics page read, and move through all of them
// while the emulated user works the unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "device/adapter_command.h"
#include "device/d_device_type.h"
#include "device/device.h"
#include "device/device_command.h"
#include "device/ftdi_port.h"
#include "device/padrix.h"
#include "emulator/device_emulator.h"
#include "platform/virtual_clock.h"
#include "tests/support/emulated_port.h"

namespace voltrane {
namespace {

using Values = std::set<unsigned>;

// The program's models on the in-process emulator: adapter identified, unit
// powered, identified and its EEPROM read as a connection reads it.
class UnitLink : public test::EmulatedPort {
 public:
  explicit UnitLink(const std::string& scenarioText)
      : EmulatedPort(scenarioText), m_padrix(m_clock), m_device(m_clock) {
    OpenAdapterFor(m_padrix, m_device);
    m_padrix.m_powerOn = 1;
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_POWER), 0);
    m_clock.Advance(80);
    EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_VERSION), 0);
    for (int part : {DEV_READ_EEPROM_PART1, DEV_READ_EEPROM_PART2, DEV_READ_EEPROM_PART3, DEV_READ_EEPROM_PART4}) {
      EXPECT_EQ(m_device.ExecuteDeviceCommand(part), 0);
    }
    if (m_device.IsV3FromVersion03()) {
      EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART5), 0);
    }
  }

  // One sensor poll, as the idle connection makes them 10 ms apart.
  const Device& Poll() {
    EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_ADC), 0);
    m_clock.Advance(10);
    return m_device;
  }

  unsigned Word(std::size_t high, std::size_t low) const {
    return m_device.m_eeprom[high] << 8 | m_device.m_eeprom[low];
  }

  Padrix m_padrix;
  Device m_device;
};

// Two seconds at rest after power-on, then one whole cycle of the user's hands.
constexpr int kPolls = 800;

// The temperature word inside the stored extremes (raw readings fall as the
// temperature rises), which lie inside the range the statistics accept.
void ExpectPlausibleTemperature(const UnitLink& link, unsigned low, unsigned high) {
  const unsigned hottest = link.Word(0x1E, 0x1F);
  const unsigned coldest = link.Word(0x20, 0x21);
  EXPECT_GE(hottest, 119u);
  EXPECT_LE(coldest, 240u);
  EXPECT_GE(low, hottest);
  EXPECT_LE(high, coldest);
}

TEST(EmulatorSensors, V3ReadingsMoveThroughWhatTheLiveViewReads) {
  UnitLink link("v3,normal,0.4");
  ASSERT_EQ(link.m_device.m_deviceType, D_DeviceType_V3);
  const unsigned triggerMin = link.Word(63, 75);
  const unsigned triggerMax = link.Word(76, 77);
  ASSERT_NE(triggerMin, 0u);
  ASSERT_GT(triggerMax, triggerMin);
  ASSERT_GT(link.m_device.GetSelectorMax(), link.m_device.GetSelectorMin());

  Values stage1, stage2, gear, selector, temperature, trigger, selectorReading;
  for (int i = 0; i < kPolls; ++i) {
    const Device& d = link.Poll();
    stage1.insert(d.m_triggerStage1);
    stage2.insert(d.m_triggerStage2);
    gear.insert(d.m_indicatorState);
    selector.insert(d.m_selectorBits);
    temperature.insert(d.m_adcTemp);
    trigger.insert(static_cast<unsigned>(d.GetTriggerAdc()));
    selectorReading.insert(static_cast<unsigned>(d.GetSelectorAdc()));
    if (d.m_triggerStage2 == 133) {
      EXPECT_EQ(d.m_triggerStage1, 133) << "stage 2 before stage 1";
    }
  }
  EXPECT_EQ(stage1, (Values{63, 133}));
  EXPECT_EQ(stage2, (Values{63, 133}));
  EXPECT_EQ(gear, (Values{0, 1}));
  EXPECT_EQ(selector, (Values{0x04, 0x08, 0x10}));  // each under the 0x1c mask, nothing else
  ExpectPlausibleTemperature(link, *temperature.begin(), *temperature.rbegin());
  // Released the trigger reads at most one below its calibration (the view
  // shows 0, no recalibration hint); pulled through it reaches the maximum.
  // No reading is overexposed.
  EXPECT_GE(*trigger.begin(), triggerMin - 1);
  EXPECT_EQ(*trigger.rbegin(), triggerMax);
  EXPECT_GE(*selectorReading.begin(), static_cast<unsigned>(link.m_device.GetSelectorMin()));
  EXPECT_LE(*selectorReading.rbegin(), static_cast<unsigned>(link.m_device.GetSelectorMax()));
}

TEST(EmulatorSensors, V2StatusBytesMoveThroughWhatTheLiveViewReads) {
  UnitLink link("v2,normal,2.2");
  ASSERT_EQ(link.m_device.m_deviceType, D_DeviceType_V2);
  // At connection the trigger is released: the mask flags no position.
  EXPECT_EQ(link.Poll().m_eeprom[77], 0);

  Values gear, selector, positions, stage1, stage2, temperature;
  for (int i = 0; i < kPolls; ++i) {
    const Device& d = link.Poll();
    gear.insert(d.m_eeprom[75]);
    selector.insert(d.m_eeprom[76]);
    positions.insert(d.m_eeprom[77]);
    stage1.insert(d.m_eeprom[78]);
    stage2.insert(d.m_eeprom[79]);
    temperature.insert(d.m_adcTemp);
  }
  EXPECT_EQ(gear, (Values{0, 1}));
  EXPECT_EQ(selector, (Values{0x04, 0x08, 0x10}));
  // Every position passed is set, from none to all five; never the error bit.
  EXPECT_EQ(positions, (Values{0x00, 0x10, 0x18, 0x1C, 0x1E, 0x1F}));
  EXPECT_EQ(stage1, (Values{63, 133}));
  EXPECT_EQ(stage2, (Values{63}));  // one-stage trigger (AugMode off)
  ExpectPlausibleTemperature(link, *temperature.begin(), *temperature.rbegin());
}

}  // namespace
}  // namespace voltrane
