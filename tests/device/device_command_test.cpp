// The unit's command set over the scripted bus: exact request bytes and
// reply decoding for every command, identification, the serial forms,
// tries and time-outs, and the short-reply and stale-byte mends.
#include <gtest/gtest.h>

#include <functional>

#include "core/text_helpers.h"
#include "device/device.h"
#include "device/version_text.h"
#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

using test::Bytes;
using test::ReplyFrame;
using test::RequestFrame;

// Drives a Device through whole request and reply exchanges on a scripted bus, without hardware or
// real waiting. A test first queues reply frames, then calls ExecuteDeviceCommand, and last
// compares the return value, the frames the bus recorded and the fields the device filled in. The
// return value is 0 for an accepted reply, 1 for a driver failure and 2 when no usable answer
// came. Bus and device share one virtual clock, so reply delays, time-outs and pauses are exact
// numbers. In the table tests that reuse the fixture's device, fields carry over from row to row,
// so a row must set what it depends on.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Rising bytes give neighbouring positions different values, so a reply stored one byte off fails
// the comparison. Counting(20, 2) runs from 2 to 21; the cast wraps past 255.
Bytes Counting(std::size_t n, std::uint8_t from) {
  Bytes b;
  for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(from + i));
  return b;
}

// The check byte is computed last, over all 128 bytes including the changed first one, so data and
// lrc agree. Different fill values let a test tell which block was sent.
FirmwareBlock Block(std::uint8_t fill) {
  FirmwareBlock b;
  b.data.fill(fill);
  b.data[0] = 0x55;  // so that the check byte is not 0
  b.lrc = Lrc(b.data.data(), 128);
  return b;
}

// Joins clock, bus and device for one test. GoogleTest builds a new fixture for each TEST_F, so
// queued replies and device fields never pass from one test to another.
class DeviceCommandTest : public ::testing::Test {
 protected:
  // The constructor body runs after the members are built, so the bus already exists when the
  // device gets its address.
  DeviceCommandTest() { m_device.m_handle = &m_bus; }
  // Sets the identity directly, which spares a test the DEV_GET_VERSION exchange. Serial length
  // and sensor layout depend on these fields, so they must be set before such commands run.
  void MakeUnit(int type, int firmware, double version = 2.2) {
    m_device.m_device = D_Device_ZIREL;
    m_device.m_deviceType = type;
    m_device.m_firmwareType = firmware;
    m_device.m_firmwareState = D_FirmwareState_MainProgram;
    m_device.m_version = version;
  }
  // Must stay declared before the bus and the device: members are built in declaration order, and
  // both take the clock in their initialisers.
  VirtualClock m_clock;
  test::ScriptedSerialBus m_bus{m_clock};
  Device m_device{m_clock};
};

// One exchange of the command table. The same letter builds the expected request and the scripted
// reply, so a row can't describe a reply with a wrong letter; the retry test covers that.
struct UnitRow {
  const char* name;
  DeviceCommand command;
  // Runs before the command and must supply its inputs, such as m_blockIndex or
  // m_eepromWriteValue.
  std::function<void(Device&)> setup;
  char letter;
  // Payload only; RequestFrame builds the complete frame around it for the comparison.
  Bytes requestPayload;
  Bytes replyPayload;  // answered with the request's letter
  int result;
  // Runs for failing rows as well, which lets a refused EEPROM write show that the image byte did
  // not take the new value.
  std::function<void(const Device&)> check;
};

// Each row scripts a single reply. A row expecting 2 therefore gets no further answer on a later
// try, and its result comes from that one bad reply or the silence after it.
TEST_F(DeviceCommandTest, EveryCommandSendsItsFrameAndStoresItsReply) {
  // Rows with this setup keep whatever identity the rows before them left, so it suits only
  // commands whose frame does not depend on the unit type.
  auto none = [](Device&) {};
  auto nothing = [](const Device&) {};
  // The type changes the exchange itself: entering config goes out as 'U' with 'S' for this unit
  // but as 'I' with 's' for the V3 basic one.
  auto v2 = [](Device& d) {
    d.m_device = D_Device_ZIREL;
    d.m_deviceType = D_DeviceType_V2;
    d.m_firmwareType = D_FirmwareType_Normal;
  };
  auto v3basic = [](Device& d) {
    d.m_device = D_Device_ZIREL;
    d.m_deviceType = D_DeviceType_V3;
    d.m_firmwareType = D_FirmwareType_Basic;
  };
  // Makes a check that compares the image from a given index. The expected bytes are captured by
  // copy because the check runs long after the temporary in the table row is gone. The index
  // equals the requested EEPROM address: part 5 asks for 0x70 and is looked up at 112.
  auto eepromFrom = [](std::size_t at, Bytes expected) {
    return [at, expected](const Device& d) {
      EXPECT_EQ(Bytes(d.m_eeprom.begin() + static_cast<long>(at),
                      d.m_eeprom.begin() + static_cast<long>(at + expected.size())),
                expected);
    };
  };
  // The expected write request: block index 1, then the 128 data bytes of Block(0x22), whose first
  // byte is 0x55. It is spelled out by hand so that the device's own copying is tested.
  Bytes block{1};
  for (int i = 0; i < 128; ++i) block.push_back(i == 0 ? 0x55 : 0x22);
  // Three 16-bit values, high byte first (0x01, 0x02 becomes 0x0102), followed by five bytes that
  // land in the image at 75 to 79.
  const Bytes adcV2{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
  // clang-format off
  const UnitRow rows[] = {
    {"read part 1", DEV_READ_EEPROM_PART1, none, 'r', {0x00, 20}, Counting(20, 1), 0, eepromFrom(0, Counting(20, 1))},
    {"read part 2", DEV_READ_EEPROM_PART2, none, 'r', {0x14, 20}, Counting(20, 2), 0, eepromFrom(20, Counting(20, 2))},
    {"read part 3", DEV_READ_EEPROM_PART3, none, 'r', {0x28, 20}, Counting(20, 3), 0, eepromFrom(40, Counting(20, 3))},
    {"read part 4", DEV_READ_EEPROM_PART4, none, 'r', {0x3C, 20}, Counting(20, 4), 0, eepromFrom(60, Counting(20, 4))},
    {"read part 5", DEV_READ_EEPROM_PART5, none, 'r', {0x70, 7}, Counting(7, 5), 0, eepromFrom(112, Counting(7, 5))},
    {"board data", DEV_GET_PCB_DATA, none, 'P', {}, Bytes{'B', 'O', 'A', 'R', 'D', '-', '3', 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
     [](const Device& d) { EXPECT_EQ(d.m_pcbDataText, "BOARD-3"); EXPECT_EQ(d.m_eeprom[96], 'B'); }},
    {"board data empty", DEV_GET_PCB_DATA, none, 'P', {}, Bytes(16, 0), 0,
     [](const Device& d) { EXPECT_EQ(d.m_pcbDataText, "UNKNOWN"); }},
    {"serial V2 normal", DEV_GET_SERIAL, v2, 'G', {}, Text("AB12345678"), 0,
     [](const Device& d) { EXPECT_EQ(d.m_serialNumber, "AB12345678"); EXPECT_EQ(d.m_eeprom[116], 'A'); }},
    {"version", DEV_GET_VERSION, none, 'V', {}, Text("T2.2"), 0,
     [](const Device& d) { EXPECT_EQ(d.m_device, D_Device_ZIREL); EXPECT_EQ(d.m_versionReplyText, "T2.2"); }},
    {"version without payload", DEV_GET_VERSION, none, 'V', {}, {}, 2, nothing},
    {"clear program flag", DEV_CLEAR_PROGRAM_FLAG, none, 'c', {}, Text("OK"), 0,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "OK"); }},
    {"program flag set", DEV_GET_PROGRAM_FLAG, none, 'Y', {}, {1}, 0,
     [](const Device& d) { EXPECT_TRUE(d.m_programFlag); }},
    {"program flag clear", DEV_GET_PROGRAM_FLAG, none, 'Y', {}, {2}, 0,
     [](const Device& d) { EXPECT_FALSE(d.m_programFlag); }},
    {"write block", DEV_WRITE_BLOCK, [](Device& d) { d.m_blockIndex = 1; }, 'D', block, {Block(0x22).lrc}, 0, nothing},
    {"write block wrong echo", DEV_WRITE_BLOCK, [](Device& d) { d.m_blockIndex = 1; }, 'D', block, {0x00}, 2, nothing},
    {"recalculate", DEV_RECALCULATE_LRC_TABLE, none, 'F', {}, Text("OK"), 0,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "OK"); }},
    {"check-byte table", DEV_GET_LRC_TABLE, none, 'C', {}, {0x10, 0x20}, 0,
     [](const Device& d) { EXPECT_EQ(d.m_replyBuffer[3], 0x10); EXPECT_EQ(d.m_replyBuffer[4], 0x20); }},
    {"block count", DEV_SET_BLOCK_COUNT, [](Device& d) { d.m_blockCount = 42; }, 'Q', {42}, Text("OK"), 0, nothing},
    {"block count refused", DEV_SET_BLOCK_COUNT, [](Device& d) { d.m_blockCount = 42; }, 'Q', {42}, Text("NO"), 2,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "NO"); }},
    {"run new program", DEV_RUN_NEW_PROGRAM, none, 'N', {}, {}, 0, nothing},
    {"read config", DEV_READ_CONFIG, none, 'r', {0x00, 19}, Counting(19, 7), 0, eepromFrom(0, Counting(19, 7))},
    {"read config ext", DEV_READ_CONFIG_EXT, none, 'r', {0x3D, 9}, Counting(9, 8), 0, eepromFrom(61, Counting(9, 8))},
    {"restore factory", DEV_RESTORE_FACTORY, none, 'D', {}, Text("OK"), 0, nothing},
    {"enter config V2 normal", DEV_ENTER_CONFIG, v2, 'U', {'S'}, {1}, 0,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "OK"); }},
    {"enter config V3 basic refused", DEV_ENTER_CONFIG, v3basic, 'I', {'s'}, {0}, 0,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "ER"); }},
    {"enter config Korvaline", DEV_ENTER_CONFIG, [](Device& d) { d.m_device = D_Device_KORVALINE; d.m_deviceType = 0; }, 'U', {0}, {1}, 0, nothing},
    {"clear trouble codes", DEV_CLEAR_DTC, none, 'C', {}, Text("OK"), 0, eepromFrom(70, Bytes(5, 0x40))},
    {"sensors V2", DEV_GET_ADC, v2, 'A', {}, adcV2, 0,
     [](const Device& d) {
       EXPECT_EQ(d.m_adcTemp, 0x0102); EXPECT_EQ(d.m_adcSelAuto, 0x0304); EXPECT_EQ(d.m_adcSelSafe, 0x0506);
       EXPECT_EQ(d.m_eeprom[75], 0xA0); EXPECT_EQ(d.m_eeprom[79], 0xA4);
     }},
    {"sensors V3", DEV_GET_ADC, v3basic, 'A', {}, {0x00, 0x10, 0x80, 0x64, 0x00, 0x64, 7, 8, 9, 10, 11}, 0,
     [](const Device& d) {
       // The raw words are 0x0010, 0x8064 and 0x0064. The getters turn the count 100 (0x64) into
       // 20 (0x14) and leave the top bit of the selector word standing, hence 0x8014.
       EXPECT_EQ(d.m_adcTemp, 0x10); EXPECT_EQ(d.GetSelectorAdc(), 0x8014); EXPECT_EQ(d.GetTriggerAdc(), 0x14);
       EXPECT_EQ(d.m_indicatorState, 7); EXPECT_EQ(d.m_selectorBits, 8);
       EXPECT_EQ(d.m_triggerStage1, 10); EXPECT_EQ(d.m_triggerStage2, 11);
     }},
    {"sensors unknown hardware", DEV_GET_ADC, [](Device& d) { d.m_deviceType = D_DeviceType_UNKNOWN; }, 'A', {}, adcV2, 2, nothing},
    {"write eeprom", DEV_WRITE_EEPROM, [](Device& d) { d.m_eepromWriteAddress = 12; d.m_eepromWriteValue = 3; }, 'w', {12, 3}, Text("OK"), 0,
     [](const Device& d) { EXPECT_EQ(d.m_eeprom[12], 3); }},
    {"write eeprom refused", DEV_WRITE_EEPROM, [](Device& d) { d.m_eepromWriteAddress = 13; d.m_eepromWriteValue = 9; }, 'w', {13, 9}, Text("ER"), 2,
     [](const Device& d) { EXPECT_EQ(d.m_replyText, "ER"); EXPECT_NE(d.m_eeprom[13], 9); }},
    {"first program flag", DEV_READ_FIRST_PROGRAM_FLAG, none, 'r', {0x1D, 1}, {0x5A}, 0, eepromFrom(29, {0x5A})},
    {"turbo", DEV_SET_TURBO, [](Device& d) { d.m_turboMode = 1; }, 'T', {1}, {0}, 0,
     [](const Device& d) { EXPECT_EQ(d.m_turboMode, 0); }},
  };
  // clang-format on
  for (const UnitRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, m_written[0] would still be the first row's request, since the bus appends
    // every frame it is sent.
    m_bus.m_written.clear();
    // Two blocks serve two kinds of row: block writes pick index 1, and the check-byte table must
    // bring one byte per block, so its reply has two. Renewed before setup so each row starts from
    // the same blocks.
    m_device.m_blocks = {Block(0x11), Block(0x22)};
    row.setup(m_device);
    // The command runs to its end inside the next call, so the answer has to be queued beforehand.
    m_bus.AnswerFrame(ReplyFrame(row.letter, row.replyPayload));
    EXPECT_EQ(m_device.ExecuteDeviceCommand(row.command), row.result);
    // Guards the [0] below. A failed ASSERT leaves the whole test, so later rows are not run.
    ASSERT_FALSE(m_bus.m_written.empty());
    // Compares the first try only; retries of a failing row are appended behind it.
    EXPECT_EQ(m_bus.m_written[0], RequestFrame(row.letter, row.requestPayload));
    row.check(m_device);
  }
}

// The second argument picks what is returned: 0 the number of tries, 1 the time-out in
// milliseconds. For a block write, turbo mode 0 means one try of 850 ms and mode 1 two tries of
// 250 ms. DEV_RUN_NEW_PROGRAM has one try and a time-out of 0.
TEST_F(DeviceCommandTest, TriesAndTimeOutsFollowTheTurboMode) {
  struct Case {
    DeviceCommand command;
    std::uint8_t turbo;
    unsigned tries, ms;
  } cases[] = {
      {DEV_WRITE_BLOCK, 0, 1, 850},  {DEV_WRITE_BLOCK, 1, 2, 250},  {DEV_WRITE_BLOCK, 7, 2, 300},
      {DEV_GET_LRC_TABLE, 0, 3, 1500}, {DEV_GET_LRC_TABLE, 1, 3, 300}, {DEV_GET_LRC_TABLE, 2, 3, 3},
      {DEV_GET_ADC, 0, 6, 220},      {DEV_GET_ADC, 1, 2, 60},       {DEV_GET_ADC, 2, 2, 300},
      {DEV_GET_VERSION, 1, 2, 145},  {DEV_RUN_NEW_PROGRAM, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The mode is read at call time, so setting the field is enough; nothing is sent on the bus
    // here.
    m_device.m_turboMode = c.turbo;
    EXPECT_EQ(m_device.CommandRetriesAndTimeout(c.command, 0), c.tries) << c.command;
    EXPECT_EQ(m_device.CommandRetriesAndTimeout(c.command, 1), c.ms) << c.command;
  }
  // A command number without an entry of its own falls back to two tries of 300 ms.
  EXPECT_EQ(m_device.CommandRetriesAndTimeout(99, 0), 2u);
  EXPECT_EQ(m_device.CommandRetriesAndTimeout(99, 1), 300u);
  // A selector that is neither 0 nor 1 comes back as it was given, here 5.
  EXPECT_EQ(m_device.CommandRetriesAndTimeout(DEV_GET_ADC, 5), 5u);
}

TEST_F(DeviceCommandTest, EveryFailureIsRetriedAndTheLastTryDecides) {
  // Send failure on every try: 1.
  m_bus.m_failWrite = true;
  // The write itself fails, so this is a driver failure, not the 2 that silence gives.
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_CLEAR_DTC), 1);
  m_bus.m_failWrite = false;
  // No answer: every try is used, then 2.
  m_bus.m_written.clear();
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_CLEAR_DTC), 2);
  // One frame per try, which shows that this command has three tries and uses them all before
  // giving up.
  EXPECT_EQ(m_bus.m_written.size(), 3u);
  // A wrong letter and a bad check byte are retried; the third try succeeds.
  Bytes bad = ReplyFrame('C', Text("OK"));
  // Flips one bit of the frame's last byte, the check byte. Letter and payload stay right, so only
  // the check can reject it.
  bad.back() ^= 1;
  // The replies are used up in order, one per try: wrong letter, bad check byte, then the good
  // frame. The good one must come third, or fewer than three requests would be written.
  m_bus.AnswerFrame(ReplyFrame('V', Text("OK")));
  m_bus.AnswerFrame(bad);
  m_bus.AnswerFrame(ReplyFrame('C', Text("OK")));
  m_bus.m_written.clear();
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_CLEAR_DTC), 0);
  EXPECT_EQ(m_bus.m_written.size(), 3u);
  // Driver failure on the last try: 1.
  m_bus.m_failRead = true;
  // A failing read gives 1 where a missing reply gives 2, so a caller can tell a broken port from
  // a silent unit.
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_SERIAL), 1);
}

TEST_F(DeviceCommandTest, PauseFollowsEveryCommandButBlockWriteAndSensors) {
  // The sensor read below needs a known type; with D_DeviceType_UNKNOWN even a full reply ends in
  // 2.
  m_device.m_deviceType = D_DeviceType_V2;
  // With a reply delay of 0, all the time that passes during the call is the pause after the
  // command.
  m_bus.AnswerFrame(ReplyFrame('c', Text("OK")), 0);
  std::uint64_t before = m_clock.NowMs();
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_CLEAR_PROGRAM_FLAG), 0);
  // The clock moves only in virtual time, so the 16 ms can be compared exactly.
  EXPECT_EQ(m_clock.NowMs() - before, 16u);

  // Eleven bytes are a whole sensor reply. A shorter one would be retried and the time-outs would
  // spoil the measurement.
  m_bus.AnswerFrame(ReplyFrame('A', Bytes(11, 0)), 0);
  before = m_clock.NowMs();
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_ADC), 0);
  EXPECT_EQ(m_clock.NowMs() - before, 0u);
}

// One version reply and the identity it must lead to. The device and state fields are compared
// after a full DEV_GET_VERSION exchange, not after parsing alone.
struct VersionCase {
  const char* text;
  int device, type, state, firmware;
  const char* versionString;  // main-program version, or bootloader version for a bootloader
  int beta;
  const char* betaString;
};

// The first letter decides device, type and state; a dash with two digits gives the beta number,
// and a last capital the firmware type. In "q0.4-12A", q means a V3 main program, 12 is the beta
// and A selects Advanced. No capital means Normal, an unlisted one such as Z means Unknown. An
// unknown first letter still returns 0, because the exchange itself worked.
TEST_F(DeviceCommandTest, VersionTextDecidesWhatIsConnected) {
  // clang-format off
  const VersionCase cases[] = {
    {"T2.2",     D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Normal,   "2.2", 0, "00"},
    {"a0.3B",    D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_MainProgram, D_FirmwareType_Basic,    "0.3", 0, "00"},
    {"q0.4-12A", D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_MainProgram, D_FirmwareType_Advanced, "0.4", 12, "12"},
    {"u1.9-05",  D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Normal,   "1.9", 5, "05"},
    {"T2.3P",    D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Expert,   "2.3", 0, "00"},
    {"T2.3Z",    D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram, D_FirmwareType_Unknown,  "2.3", 0, "00"},
    {"A0.8",     D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_Bootloader,  D_FirmwareType_Normal,   "0.8", 0, "00"},
    {"U1.1",     D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_Bootloader,  D_FirmwareType_Normal,   "1.1", 0, "00"},
    {"k1.0",     D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, D_FirmwareType_Normal, "1.0", 0, "00"},
    {"K12.10",   D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareState_Bootloader, D_FirmwareType_Normal, "12.10", 0, "00"},
    {"x1.0",     D_Device_UNSUPPORTED, D_DeviceType_UNKNOWN, D_FirmwareState_Unknown, D_FirmwareType_Normal, "1.0", 0, "00"},
  };
  // clang-format on
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new device for each case, so no identity is left over from the one before. It shares the
    // fixture's bus and clock.
    Device d(m_clock);
    d.m_handle = &m_bus;
    // Marker values: the beta number 3 must be overwritten even when the text has no beta part,
    // while 9.9 must outlast a bootloader reply.
    d.m_version = 9.9;
    d.m_betaNumber = 3;
    m_bus.AnswerFrame(ReplyFrame('V', Text(c.text)));
    EXPECT_EQ(d.ExecuteDeviceCommand(DEV_GET_VERSION), 0);
    EXPECT_EQ(d.m_device, c.device);
    EXPECT_EQ(d.m_deviceType, c.type);
    EXPECT_EQ(d.m_firmwareState, c.state);
    EXPECT_EQ(d.m_firmwareType, c.firmware);
    EXPECT_EQ(d.m_betaNumber, c.beta);
    EXPECT_EQ(d.m_betaVersionString, c.betaString);
    // A bootloader reply fills its own version string, so the two versions are looked up in
    // different fields.
    if (c.state == D_FirmwareState_Bootloader) {
      EXPECT_EQ(d.m_bootloaderVersionString, c.versionString);
      EXPECT_DOUBLE_EQ(d.m_version, 9.9);  // the main-program version stays
    } else {
      EXPECT_EQ(d.m_versionString, c.versionString);
    }
  }
}

// Each text breaks one rule: leading zero, lower-case suffix, one-digit beta, no decimals, no
// first letter, two suffix letters, three decimals. The frame is valid, so the command returns 0
// and callers must look at m_device to notice the failure.
TEST_F(DeviceCommandTest, MalformedVersionTextIsAnUnsupportedDevice) {
  for (const char* text : {"T02.2", "T2.2b", "T2.2-5", "T2.", "2.2", "T2.2-05AB", "T2.123"}) {
    SCOPED_TRACE(text);
    Device d(m_clock);
    d.m_handle = &m_bus;
    // Preset to values other than the parse result, so the checks below can show that a malformed
    // text leaves type and state alone.
    d.m_deviceType = D_DeviceType_V3;
    d.m_firmwareState = D_FirmwareState_MainProgram;
    m_bus.AnswerFrame(ReplyFrame('V', Text(text)));
    EXPECT_EQ(d.ExecuteDeviceCommand(DEV_GET_VERSION), 0);
    EXPECT_EQ(d.m_device, D_Device_UNSUPPORTED);
    EXPECT_EQ(d.m_firmwareType, D_FirmwareType_Unknown);
    EXPECT_EQ(d.m_deviceType, D_DeviceType_V3);  // kept
    EXPECT_EQ(d.m_firmwareState, D_FirmwareState_MainProgram);
  }
  // The digits after the dot are a decimal fraction, not a counter: 0.10 equals 0.1 and ranks
  // below 0.2.
  EXPECT_DOUBLE_EQ(ParseVersionText("a0.10").version, 0.1);
}

// The serial has a 10-byte form stored from image byte 116 and a 6-byte form stored from 120; both
// end at byte 125. An identified V2 or V3 unit fixes the form, and extra bytes are dropped.
// Otherwise the frame length N, payload plus 4, chooses: 14 means ten bytes, 10 means six. A
// serial of zeros reads as "UNKNOWN".
TEST_F(DeviceCommandTest, SerialReplyForms) {
  struct Case {
    const char* name;
    int device, type, firmware;
    Bytes payload;
    const char* serial;
    std::size_t at;  // first image byte written
  } cases[] = {
      {"V2 normal: 10 bytes", D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Normal,
       Text("0123456789"), "0123456789", 116},
      {"V2 basic: 6 bytes", D_Device_ZIREL, D_DeviceType_V2, D_FirmwareType_Basic,
       Text("ABCDEFGHIJ"), "ABCDEF", 120},
      {"V3 normal: 6 bytes of a long reply", D_Device_ZIREL, D_DeviceType_V3,
       D_FirmwareType_Normal, Text("ABCDEFGHIJ"), "ABCDEF", 120},
      {"V3 advanced, zeros", D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Advanced,
       Bytes(6, 0), "UNKNOWN", 120},
      {"unidentified, N 14", D_Device_NONE, 0, D_FirmwareType_Unknown, Text("KRV0000001"),
       "KRV0000001", 116},
      {"unidentified, N 10", D_Device_KORVALINE, 0, D_FirmwareType_Normal, Text("K12345"),
       "K12345", 120},
      {"expert, N 10", D_Device_ZIREL, D_DeviceType_V3, D_FirmwareType_Expert, Text("E12345"),
       "E12345", 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the bytes of the previous case, which may have written the same place.
    m_device.m_eeprom.fill(0);
    m_device.m_device = c.device;
    m_device.m_deviceType = c.type;
    m_device.m_firmwareType = c.firmware;
    m_bus.AnswerFrame(ReplyFrame('G', c.payload));
    EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_SERIAL), 0);
    EXPECT_EQ(m_device.m_serialNumber, c.serial);
    EXPECT_EQ(m_device.m_eeprom[c.at], c.payload[0]);
  }
  // With no identity the length has to decide, and 8 + 4 = 12 matches neither form. The command
  // still returns 0, but the serial becomes "ERROR".
  m_device.m_device = D_Device_NONE;
  m_bus.AnswerFrame(ReplyFrame('G', Text("ABCDEFGH")));  // N = 12
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_SERIAL), 0);
  EXPECT_EQ(m_device.m_serialNumber, "ERROR");
  // The five letters are padded in front to fill the six image bytes 120 to 125.
  EXPECT_EQ(std::string(m_device.m_eeprom.begin() + 120, m_device.m_eeprom.begin() + 126), " ERROR");
}

TEST_F(DeviceCommandTest, ShortRepliesNeverReachTheImage) {
  // A read answered with fewer bytes than asked for: every try is used and
  // the image keeps its bytes (not the check byte and zeros).
  m_device.m_eeprom.fill(0x77);
  // One short reply for each of the command's two tries, so the failure comes from the length and
  // not from silence.
  for (int i = 0; i < 2; ++i) m_bus.AnswerFrame(ReplyFrame('r', Counting(5, 1)));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART2), 2);
  for (std::size_t i = 20; i < 40; ++i) EXPECT_EQ(m_device.m_eeprom[i], 0x77) << i;

  // A short first answer, then a whole one: the whole one is taken.
  m_bus.AnswerFrame(ReplyFrame('r', Counting(3, 1)));
  // The retry starts afresh: its 20 bytes replace the short answer instead of being added to it.
  m_bus.AnswerFrame(ReplyFrame('r', Counting(20, 1)));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART1), 0);
  EXPECT_EQ(m_device.m_eeprom[19], 20);

  // Fixes the expected serial at ten bytes, so the two-byte reply is too short and is retried. The
  // marker "KEEP" shows that the old serial survives.
  MakeUnit(D_DeviceType_V2, D_FirmwareType_Normal);
  m_device.m_serialNumber = "KEEP";
  for (int i = 0; i < 2; ++i) m_bus.AnswerFrame(ReplyFrame('G', Text("AB")));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_SERIAL), 2);
  EXPECT_EQ(m_device.m_serialNumber, "KEEP");

  m_device.m_pcbDataText = "KEEP";
  // Board data takes 16 bytes. Both of its targets, the text and the image from byte 96, must stay
  // as they were.
  for (int i = 0; i < 2; ++i) m_bus.AnswerFrame(ReplyFrame('P', Text("AB")));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_PCB_DATA), 2);
  EXPECT_EQ(m_device.m_pcbDataText, "KEEP");
  EXPECT_EQ(m_device.m_eeprom[96], 0x77);

  // Six replies because a sensor read has six tries in turbo mode 0. The unit is a known V2 here,
  // so only the length can be the reason for the refusal.
  for (int i = 0; i < 6; ++i) m_bus.AnswerFrame(ReplyFrame('A', {1, 2, 3}));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_ADC), 2);
  EXPECT_EQ(m_device.m_eeprom[75], 0x77);

  // The check-byte table must hold one byte per block.
  m_device.m_blocks = {Block(1), Block(2), Block(3)};
  // Each reply carries one check byte for three blocks, and its value is right for the first
  // block, so the count alone makes it fail.
  for (int i = 0; i < 3; ++i) m_bus.AnswerFrame(ReplyFrame('C', {Block(1).lrc}));
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_GET_LRC_TABLE), 2);
  // The payload starts at index 3 of the reply buffer; 0 there means that nothing of the short
  // table remains for a caller to compare.
  EXPECT_EQ(m_device.m_replyBuffer[3], 0);

  // A block echo without its byte is no echo (even for a block whose
  // check byte is 0).
  m_device.m_blocks = {FirmwareBlock{}};
  m_device.m_blockIndex = 0;
  m_bus.AnswerFrame(ReplyFrame('D', {}));
  // A missing byte read as 0 would equal this block's check byte and pass for a good echo; the 2
  // shows that the length is checked first.
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_WRITE_BLOCK), 2);
}

// Before a request goes out, bytes already waiting must be dropped. Letter and size can't tell an
// old reply from a new one, so each part below uses a stale frame that would pass both checks.
TEST_F(DeviceCommandTest, LateRepliesAreNeverTakenForTheNextRequest) {
  MakeUnit(D_DeviceType_V2, D_FirmwareType_Normal);
  // The unit answers the first write too late for its one try.
  m_bus.AnswerFrame(ReplyFrame('T', {1}), 150);
  m_device.m_turboMode = 1;
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_SET_TURBO), 2);
  // Passes the 150 ms delay, so the stale frame is waiting in the input before the next request is
  // sent.
  m_clock.Advance(200);  // the late reply has arrived by now
  // The same letter again: only the answer to this request counts.
  m_bus.AnswerFrame(ReplyFrame('T', {0}), 10);
  // The field is both the value sent and the place where the reply is stored, so it is set again
  // before the second call.
  m_device.m_turboMode = 1;
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_SET_TURBO), 0);
  // The stale reply carried 1 and the new one 0, so this value shows which of them was taken.
  EXPECT_EQ(m_device.m_turboMode, 0);

  // Likewise an EEPROM read: a stale reply of the same letter and size
  // carrying other bytes is discarded.
  m_bus.Deliver(0, ReplyFrame('r', Bytes(20, 0xEE)));
  // Queued after the stale frame; its first byte is 1 against 0xEE, which is how the last check
  // tells them apart.
  m_bus.AnswerFrame(ReplyFrame('r', Counting(20, 1)), 5);
  EXPECT_EQ(m_device.ExecuteDeviceCommand(DEV_READ_EEPROM_PART1), 0);
  EXPECT_EQ(m_device.m_eeprom[0], 1);
}

}  // namespace
}  // namespace voltrane
