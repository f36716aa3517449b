// The unit behind the adapter: EEPROM reads and writes with the unit's
// permission rules, configuration mode, factory restore, trouble codes, live
// readings, and the firmware update chains of the unit, the Korvaline and
// the adapter (program flag, block writes, check table, program run).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/text_helpers.h"
#include "tests/emulator/emulator_link.h"

namespace voltrane::test {
namespace {

Bytes ReadEeprom(EmulatorLink& link, std::uint8_t address, std::uint8_t count) {
  const Bytes reply = link.Exchange('r', {address, count});
  if (reply.size() != count + 4u) return {};
  return Bytes(reply.begin() + 3, reply.end() - 1);
}

std::uint8_t ByteAt(EmulatorLink& link, std::uint8_t address) {
  const Bytes b = ReadEeprom(link, address, 1);
  return b.empty() ? 0xEE : b[0];
}

TEST(EmulatorUnit, ReadsTheImageInTheProgramsParts) {
  EmulatorLink link("v3,normal,0.4");
  link.PowerUnit(true);
  std::array<Bytes, 5> parts = {ReadEeprom(link, 0x00, 20), ReadEeprom(link, 0x14, 20), ReadEeprom(link, 0x28, 20),
                                ReadEeprom(link, 0x3C, 20), ReadEeprom(link, 0x70, 7)};
  for (const Bytes& p : parts) EXPECT_FALSE(p.empty());
  EXPECT_EQ(parts[0][8], 5);           // RoF control 100 %
  EXPECT_EQ(parts[3][61 - 60], 101);   // active brake automatic
  EXPECT_EQ(parts[3][71 - 60], 0x41);  // a stored trouble code
  // Plausible statistics: max RoF 35, min RoF 20 (inside their ranges).
  EXPECT_EQ(parts[2][0x34 - 0x28], 35);
  EXPECT_EQ(parts[2][0x35 - 0x28], 20);
  // Past the end of the EEPROM: no answer.
  EXPECT_TRUE(link.Exchange('r', {0x7F, 2}).empty());
}

// The unit's write map, one address per row: the answer to a write before
// and in configuration mode; an "OK" stores the byte, an "ER" changes nothing.
struct WriteCase {
  const char* scenario;
  std::uint8_t address;
  const char* before;
  const char* inConfig;
};

const WriteCase kWrites[] = {
    {"v2,normal,2.2", 0x05, "ER", "OK"},  // a setting
    {"v2,normal,2.2", 0x34, "OK", "OK"},  // statistics: without configuration mode
    {"v2,normal,2.2", 0x1D, "ER", "OK"},  // first program flag
    {"v2,normal,2.2", 0x3F, "ER", "ER"},  // V3 trigger calibration
    {"v2,normal,2.2", 0x40, "ER", "OK"},  // Regional Lock
    {"v2,normal,2.2", 0x43, "ER", "OK"},  // selector coefficient
    {"v2,normal,2.2", 0x45, "ER", "ER"},  // temperature correction
    {"v2,normal,2.2", 0x46, "ER", "ER"},  // trouble code
    {"v2,normal,2.2", 0x4D, "ER", "ER"},  // status byte: trigger positions
    {"v2,normal,2.2", 0x70, "ER", "ER"},  // V3 selector limits
    {"v3,normal,0.4", 0x1D, "ER", "ER"},
    {"v3,normal,0.4", 0x3F, "ER", "OK"},
    {"v3,normal,0.4", 0x41, "ER", "OK"},  // selector mode and point
    {"v3,normal,0.4", 0x4D, "ER", "OK"},  // trigger calibration
    {"v3,normal,0.4", 0x4F, "ER", "OK"},  // one-stage point
    {"v3,normal,0.4", 0x50, "ER", "ER"},  // factory data
    {"v3,normal,0.4", 0x70, "ER", "OK"},  // selector limits
    {"v3,normal,0.4", 0x72, "ER", "OK"},
    {"v3,normal,0.4", 0x73, "ER", "ER"},
    {"v3,normal,0.3", 0x71, "ER", "OK"},
    {"v3,normal,0.2", 0x70, "ER", "ER"},  // no selector limits before 0.3
    {"v2,normal,2.2,refuse-write=13", 13, "ER", "ER"},
    {"v3,normal,0.4,refuse-write=112", 0x70, "ER", "ER"},
};

TEST(EmulatorUnit, WriteMapPerGeneration) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(std::string(c.scenario) + " address " + std::to_string(c.address));
    EmulatorLink link(c.scenario);
    link.PowerUnit(true);
    const std::uint8_t old = ByteAt(link, c.address);
    const std::uint8_t value = old == 0x5A ? 0x5B : 0x5A;
    EXPECT_EQ(link.Exchange('w', {c.address, value}), Reply('w', c.before));
    const std::uint8_t config = c.scenario[1] == '3' ? 's' : 'S';
    ASSERT_EQ(link.Exchange('U', {config}), Reply('U', Bytes{1}));
    EXPECT_EQ(link.Exchange('w', {c.address, value}), Reply('w', c.inConfig));
    EXPECT_EQ(ByteAt(link, c.address), std::string(c.inConfig) == "OK" ? value : old);
  }
  // The Korvaline has no write command.
  EmulatorLink korvaline("korvaline");
  korvaline.PowerUnit(true);
  EXPECT_TRUE(korvaline.Exchange('w', {5, 1}).empty());
}

TEST(EmulatorUnit, ConfigurationModeLastsUntilPowerOff) {
  EmulatorLink link("v2,normal,2.2");
  link.PowerUnit(true);
  // Normal firmware opens with 'U' and 'S' (V2); 'I' and 's' are refused.
  EXPECT_EQ(link.Exchange('I', {'S'}), Reply('I', Bytes{0}));
  EXPECT_EQ(link.Exchange('U', {'s'}), Reply('U', Bytes{0}));
  EXPECT_EQ(link.Exchange('w', {5, 2}), Reply('w', "ER"));
  EXPECT_EQ(link.Exchange('U', {'S'}), Reply('U', Bytes{1}));
  EXPECT_EQ(link.Exchange('w', {5, 2}), Reply('w', "OK"));
  link.PowerUnit(false);
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('w', {5, 3}), Reply('w', "ER"));
  EXPECT_EQ(ByteAt(link, 5), 2);
}

TEST(EmulatorUnit, ConfigurationLetterFollowsFirmwareAndRefusal) {
  EmulatorLink basic("v3,basic,0.4");
  basic.PowerUnit(true);
  EXPECT_EQ(basic.Exchange('U', {'s'}), Reply('U', Bytes{0}));
  EXPECT_EQ(basic.Exchange('I', {'s'}), Reply('I', Bytes{1}));

  EmulatorLink refusing("v3,basic,0.4,refuse-config");
  refusing.PowerUnit(true);
  EXPECT_EQ(refusing.Exchange('I', {'s'}), Reply('I', Bytes{0}));
}

TEST(EmulatorUnit, FactoryRestoreAndTroubleCodeClear) {
  EmulatorLink link("v2,normal,2.2");
  link.PowerUnit(true);
  ASSERT_EQ(link.Exchange('U', {'S'}), Reply('U', Bytes{1}));
  ASSERT_EQ(link.Exchange('w', {8, 1}), Reply('w', "OK"));
  ASSERT_EQ(link.Exchange('w', {0x40, 1}), Reply('w', "OK"));  // Regional Lock on
  EXPECT_EQ(link.Exchange('D'), Reply('D', "OK"));
  EXPECT_EQ(ByteAt(link, 8), 5);
  EXPECT_EQ(ByteAt(link, 0x40), 1);  // the lock is not a factory setting
  EXPECT_EQ(ByteAt(link, 0x34), 35); // statistics stay

  EXPECT_EQ(link.Exchange('C'), Reply('C', "OK"));
  EXPECT_EQ(ReadEeprom(link, 70, 5), (Bytes{0x40, 0x40, 0x40, 0x40, 0x40}));
}

TEST(EmulatorUnit, HeldSensorsAndLight) {
  EmulatorLink v3("v3,normal,0.4");
  v3.PowerUnit(true);
  v3.emulator->SetSelector(SelectorPosition::kAuto);
  v3.emulator->SetTriggerPull(100);
  Bytes adc = v3.Exchange('A');
  ASSERT_EQ(adc.size(), 15u);
  EXPECT_NEAR(adc[5] << 8 | adc[6], 796 * 5 + 2, 10);  // selector
  EXPECT_NEAR(adc[7] << 8 | adc[8], 790 * 5 + 2, 5);   // trigger pulled through
  EXPECT_EQ(adc[10], 0x04);                             // AUTO
  EXPECT_EQ(adc[12], 133);                              // stage 1 reached
  EXPECT_EQ(adc[13], 133);                              // stage 2 reached
  v3.emulator->SetTriggerPull(0);
  v3.emulator->SetExternalLight(true);
  adc = v3.Exchange('A');
  EXPECT_EQ(adc[5] & 0x80, 0x80);  // too much light on both sensors
  EXPECT_EQ(adc[7] & 0x80, 0x80);
  EXPECT_EQ(adc[12], 63);
  EXPECT_EQ(adc[13], 63);

  // V2: reply bytes 6-10 are the status bytes, which EEPROM 75-79 show too.
  // Still sensors stay at rest after the moment a user would pick them up.
  EmulatorLink v2("v2,normal,2.2,sensors=still");
  v2.PowerUnit(true);
  v2.clock.Advance(3000);
  adc = v2.Exchange('A');
  ASSERT_EQ(adc.size(), 15u);
  EXPECT_EQ(Bytes(adc.begin() + 9, adc.end() - 1), (Bytes{0, 0x10, 0x00, 63, 63}));
  v2.emulator->SetSelector(SelectorPosition::kSemi);
  v2.emulator->SetTriggerPull(50);  // positions 1-3; stage 1 at position 2
  EXPECT_EQ(ReadEeprom(v2, 76, 4), (Bytes{0x08, 0x1C, 133, 63}));
}

TEST(EmulatorUnit, UpdateChainThroughTheBootloader) {
  EmulatorLink link("v3,advanced,0.4,after-update=0.5");
  // Mode 4 before the power cycle holds the unit in its bootloader.
  link.SetMode(4);
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('V'), Reply('V', "Q0.8"));
  EXPECT_EQ(link.Exchange('T', {1}), Reply('T', Bytes{1}));
  EXPECT_EQ(link.Exchange('Y'), Reply('Y', Bytes{1}));
  EXPECT_EQ(link.Exchange('c'), Reply('c', "OK"));
  EXPECT_EQ(link.Exchange('Y'), Reply('Y', Bytes{0}));
  // Main-program commands mean nothing here; 'C' is the check table.
  EXPECT_TRUE(link.Exchange('A').empty());

  Bytes block(129);
  block[0] = 3;  // block index
  for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  const std::uint8_t check = Lrc(block.data() + 1, 128);
  EXPECT_EQ(link.Exchange('D', block), Reply('D', Bytes{check}));

  // The table changes only when the unit recalculates it.
  Bytes table = link.Exchange('C');
  ASSERT_EQ(table.size(), 254u);
  EXPECT_NE(table[3 + 3], check);
  EXPECT_EQ(link.Exchange('F', {}, 100), Reply('F', "OK"));
  table = link.Exchange('C');
  ASSERT_EQ(table.size(), 254u);
  EXPECT_EQ(table[3 + 3], check);

  EXPECT_EQ(link.Exchange('N'), Reply('N', "OK"));
  EXPECT_EQ(link.Exchange('V'), Reply('V', "q0.5A"));
  link.SetMode(3);
  link.PowerUnit(false);
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('V'), Reply('V', "q0.5A"));
}

TEST(EmulatorUnit, ClearedProgramFlagBootsTheBootloaderUntilARun) {
  EmulatorLink link("v2,normal,2.2");
  link.SetMode(4);
  link.PowerUnit(true);
  ASSERT_EQ(link.Exchange('c'), Reply('c', "OK"));
  link.SetMode(2);
  link.PowerUnit(false);
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('V'), Reply('V', "B0.8"));
  EXPECT_EQ(link.Exchange('N'), Reply('N', "OK"));
  EXPECT_EQ(link.Exchange('V'), Reply('V', "T2.2"));
}

TEST(EmulatorUnit, DamagedProgramAnswersOnlyBrieflyAfterPowerOn) {
  EmulatorLink link("v2,normal,2.2,damaged,damaged-ms=200");
  link.PowerUnit(true);  // now 20 ms after power-on
  EXPECT_EQ(link.Exchange('V'), Reply('V', "B0.8"));
  link.clock.Advance(200);
  EXPECT_TRUE(link.Exchange('V').empty());
  // Held in the bootloader (mode 4), it keeps answering.
  link.SetMode(4);
  link.PowerUnit(false);
  link.PowerUnit(true);
  link.clock.Advance(300);
  EXPECT_EQ(link.Exchange('V'), Reply('V', "B0.8"));
}

TEST(EmulatorUnit, KorvalineTableFollowsTheAnnouncedBlockCount) {
  EmulatorLink link("korvaline");
  link.SetMode(4);
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('V'), Reply('V', "K0.8"));
  EXPECT_EQ(link.Exchange('Q', {12}), Reply('Q', "OK"));
  EXPECT_EQ(link.Exchange('C').size(), 16u);
  EXPECT_TRUE(link.Exchange('T', {1}).empty());  // the Korvaline has no turbo
}

TEST(EmulatorUnit, AdapterUpdateChain) {
  EmulatorLink link("adapter-after-update=0.5");
  link.PowerUnit(true);
  EXPECT_EQ(link.Exchange('R'), Reply('R', "OK"));
  EXPECT_EQ(link.Exchange('v'), Reply('v', "P0.2"));
  EXPECT_TRUE(link.Exchange('V').empty());  // the bootloader relays nothing
  EXPECT_EQ(link.Exchange('c'), Reply('c', "OK"));

  Bytes block(129, 0x5A);
  block[0] = 0;
  EXPECT_EQ(link.Exchange('D', block), Reply('D', Bytes{Lrc(block.data() + 1, 128)}));
  EXPECT_EQ(link.Exchange('F', {}, 100), Reply('F', "OK"));
  const Bytes table = link.Exchange('C');
  ASSERT_GT(table.size(), 4u);
  EXPECT_EQ(table[3], Lrc(block.data() + 1, 128));

  // A reset with the flag cleared stays in the bootloader; the run starts
  // the new program.
  EXPECT_EQ(link.Exchange('R'), Reply('R', "OK"));
  EXPECT_EQ(link.Exchange('v'), Reply('v', "P0.2"));
  EXPECT_EQ(link.Exchange('N'), Reply('N', "OK"));
  EXPECT_EQ(link.Exchange('v'), Reply('v', "p0.5a"));
  link.emulator->WithDevices([](AdapterEmulator& adapter, UnitEmulator* unit) {
    EXPECT_FALSE(adapter.UnitPower());
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->Powered());
  });
}

}  // namespace
}  // namespace voltrane::test
