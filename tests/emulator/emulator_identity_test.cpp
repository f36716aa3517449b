// Identification replies of the adapter and the unit for a table of
// scenarios, the bus's device list and line settings, the frame log and the
// scenario text.
#include <gtest/gtest.h>

#include "emulator/scenario.h"
#include "tests/emulator/emulator_link.h"

namespace voltrane::test {
namespace {

// Expected results for one scenario text. Sizes and texts cover the payload alone; the checks add
// the four framing bytes (start byte, length, letter, check).
struct IdentityCase {
  const char* scenario;
  const char* adapter_version;  // payload of the 'v' reply
  const char* unit_version;     // payload of the 'V' reply
  std::size_t serial_size;      // payload size of the 'G' reply
};

// The empty scenario pins the defaults, and a row changes only what its text names. A beta number
// shows up as two digits: beta5 turns T1.9 into T1.9-05. With basic, expert or advanced a letter
// follows the version, after any beta part, as in q0.4-12A.
const IdentityCase kIdentityCases[] = {
    {"", "p0.4a", "T2.2", 10},
    {"v2,normal,1.9,beta5", "p0.4a", "T1.9-05", 10},
    {"v2,basic,2.1", "p0.4a", "u2.1B", 6},
    {"v2,expert,2.0", "p0.4a", "u2.0P", 6},
    {"v3,normal,0.3", "p0.4a", "a0.3", 6},
    {"v3,advanced,0.4,beta12", "p0.4a", "q0.4-12A", 6},
    {"v3,basic,boot", "p0.4a", "Q0.8", 6},
    {"v2,normal,boot,boot-version=0.7", "p0.4a", "B0.7", 10},
    {"korvaline", "p0.4a", "k1.0", 6},
    {"korvaline,boot", "p0.4a", "K0.8", 6},
    {"unsupported", "p0.4a", "x1.0", 6},
    {"version-text=T02.2", "p0.4a", "T02.2", 10},
    {"adapter=0.3,adapter-rl=no", "p0.3", "T2.2", 10},
};

// Each row gets its own EmulatorLink, so unit power starts off again and the silent 'V' can be
// checked before PowerUnit.
TEST(EmulatorIdentity, AdapterAndUnitAnswerByScenario) {
  for (const IdentityCase& c : kIdentityCases) {
    SCOPED_TRACE(c.scenario);
    EmulatorLink link(c.scenario);
    EXPECT_EQ(link.Exchange('v'), Reply('v', c.adapter_version));
    EXPECT_EQ(link.Exchange('q'), Reply('q', "HI"));
    // Without power the unit is silent.
    EXPECT_TRUE(link.Exchange('V').empty());
    link.PowerUnit(true);
    EXPECT_EQ(link.Exchange('V'), Reply('V', c.unit_version));
    const Bytes serial = link.Exchange('G');
    // Must be fatal, since serial[2] is read next. A 10-byte serial makes a 14-byte frame, a
    // 6-byte one a 10-byte frame.
    ASSERT_EQ(serial.size(), c.serial_size + 4);
    EXPECT_EQ(serial[2], 'G');
    // 16 payload bytes plus 4 of framing, the same for every row.
    EXPECT_EQ(link.Exchange('P').size(), 20u);
  }
}

TEST(EmulatorIdentity, AdapterSerialBoardDataAndBootloader) {
  EmulatorLink link("adapter-serial=PX21000042,adapter-pcb=BOARD_X");
  EXPECT_EQ(link.Exchange('4'), Reply('4', Bytes{'P', 'X', '2', '1', '0', '0', '0', '0', '4', '2'}));
  Bytes pcb = TextBytes("BOARD_X");
  // Board data has a fixed 16-byte payload, so the 7 characters of BOARD_X are followed by 9 zero
  // bytes.
  pcb.resize(16, 0);
  EXPECT_EQ(link.Exchange('5'), Reply('5', pcb));

  // The bootloader answers its version, serial and board data, but neither
  // powers nor relays to the unit.
  EmulatorLink boot("adapter-state=boot");
  EXPECT_EQ(boot.Exchange('v'), Reply('v', "P0.2"));
  EXPECT_EQ(boot.Exchange('4').size(), 14u);
  EXPECT_EQ(boot.Exchange('5').size(), 20u);
  // Sent with Exchange because PowerUnit expects an OK reply and would fail the test here.
  EXPECT_TRUE(boot.Exchange('3', {1}).empty());
  EXPECT_TRUE(boot.Exchange('V').empty());
}

TEST(EmulatorIdentity, RegionalLockAndTurboFollowTheAdapterVersion) {
  EmulatorLink link("");
  // The answer to '6' carries the letter 'w', so a caller can't match this reply by the letter it
  // sent.
  EXPECT_EQ(link.Exchange('6', {1}), Reply('w', "OK"));
  EXPECT_EQ(link.Exchange('t', {1}), Reply('t', Bytes{1}));
  // The replies alone don't show that the values were kept, so the adapter's own state is read as
  // well.
  link.emulator->WithDevices([](AdapterEmulator& adapter, UnitEmulator*) {
    EXPECT_EQ(adapter.RegionalLock(), 1);
    EXPECT_EQ(adapter.Turbo(), 1);
  });

  EmulatorLink old("adapter=0.3,adapter-rl=no");
  EXPECT_TRUE(old.Exchange('6', {1}).empty());
  // This adapter still answers 't', but with 0 although 1 was asked for; the refusal is in the
  // payload, not in silence as for '6'.
  EXPECT_EQ(old.Exchange('t', {1}), Reply('t', Bytes{0}));
}

// Built by hand instead of with EmulatorLink, whose constructor already opens the port and sets
// the baud rate. Two buses share one emulator, so they compete for the same device.
TEST(EmulatorIdentity, BusListsOpensAndNeedsTheLineSettings) {
  VirtualClock clock(0);
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("other-device=open", scenario, error)) << error;
  auto emulator = std::make_shared<DeviceEmulator>(scenario, clock);
  EmulatorSerialBus bus(emulator);
  EmulatorSerialBus second(emulator);

  std::vector<SerialDeviceInfo> devices;
  ASSERT_EQ(bus.ListDevices(devices), kBusOk);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].description, "FT230X Basic UART");
  EXPECT_FALSE(devices[0].open);
  EXPECT_EQ(devices[1].description, "FT232R USB UART");
  EXPECT_TRUE(devices[1].open);

  // Line settings need an open handle; before the open they are refused.
  EXPECT_EQ(bus.SetBaudRate(57600), kBusInvalidHandle);
  EXPECT_EQ(bus.OpenByDescription("nothing"), kBusDeviceNotFound);
  ASSERT_EQ(bus.OpenByDescription("FT230X Basic UART"), kBusOk);
  EXPECT_EQ(second.OpenByDescription("FT230X Basic UART"), kBusDeviceNotOpened);
  ASSERT_EQ(bus.ListDevices(devices), kBusOk);
  EXPECT_TRUE(devices[0].open);

  // Still at the bridge's 9600 baud: the frame is garbled, nothing answers.
  ASSERT_EQ(bus.SetTimeouts(5, 500), kBusOk);
  // The same bytes are written at both baud rates, so the rate is the only difference between
  // silence and an answer.
  const Bytes v = Frame('v');
  std::size_t n = 0;
  std::uint8_t buffer[64];
  ASSERT_EQ(bus.Write(v.data(), v.size(), n), kBusOk);
  ASSERT_EQ(bus.Read(buffer, sizeof buffer, n), kBusOk);
  // A read that times out still returns kBusOk; only the zero count tells that nothing came.
  EXPECT_EQ(n, 0u);

  ASSERT_EQ(bus.SetBaudRate(57600), kBusOk);
  ASSERT_EQ(bus.Write(v.data(), v.size(), n), kBusOk);
  ASSERT_EQ(bus.Read(buffer, sizeof buffer, n), kBusOk);
  EXPECT_EQ(Bytes(buffer, buffer + n), Reply('v', "p0.4a"));

  bus.Close();
  // Close gives the device back, so the open that failed for the second bus above now succeeds.
  EXPECT_EQ(second.OpenByDescription("FT230X Basic UART"), kBusOk);
}

TEST(EmulatorIdentity, RealClockReadWaitsForTheReply) {
  std::string error;
  std::unique_ptr<EmulatorSerialBus> bus = CreateEmulatorSerialBus("v3", SteadyClock(), error);
  ASSERT_NE(bus, nullptr) << error;
  ASSERT_EQ(bus->OpenByDescription("FT230X Basic UART"), kBusOk);
  ASSERT_EQ(bus->SetBaudRate(57600), kBusOk);
  // Nobody advances a steady clock, so the single Read has to sit out the processing time itself;
  // one second leaves ample room on a busy machine.
  ASSERT_EQ(bus->SetTimeouts(1000, 500), kBusOk);
  const Bytes v = Frame('v');
  std::size_t n = 0;
  ASSERT_EQ(bus->Write(v.data(), v.size(), n), kBusOk);
  std::uint8_t buffer[64];
  ASSERT_EQ(bus->Read(buffer, sizeof buffer, n), kBusOk);
  EXPECT_EQ(Bytes(buffer, buffer + n), Reply('v', "p0.4a"));
  // A scenario that doesn't parse yields no bus, and the reason goes into the error text.
  EXPECT_EQ(CreateEmulatorSerialBus("v5", SteadyClock(), error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(EmulatorIdentity, LogKeepsBothDirectionsAndWhoAnswered) {
  EmulatorLink link("");
  link.Exchange('v');
  link.Exchange('V');  // no unit power: no reply
  link.PowerUnit(true);
  link.Exchange('V');
  const std::vector<LoggedFrame> log = link.emulator->Log();
  // Two entries for 'v', one for the unanswered 'V', two for the power command '3' and two for the
  // last 'V'.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0].direction, FrameDirection::kToDevice);
  EXPECT_EQ(log[0].bytes, Frame('v'));
  EXPECT_EQ(log[0].time_ms, 1000u);
  EXPECT_EQ(log[1].direction, FrameDirection::kToHost);
  EXPECT_EQ(log[1].bytes, Reply('v', "p0.4a"));
  EXPECT_EQ(log[1].time_ms, 1001u);
  EXPECT_EQ(log[1].note, "adapter");
  EXPECT_EQ(log[2].Letter(), 'V');
  EXPECT_EQ(log[2].note, "no answer");
  EXPECT_EQ(log[3].Letter(), '3');
  // Entry 5 is the second 'V' request: a request's note names who answered it, or says that nobody
  // did.
  EXPECT_EQ(log[5].note, "unit");
  EXPECT_EQ(log[6].bytes, Reply('V', "T2.2"));
  // 04 is the length of the whole frame, and the check byte is the XOR of the others: ab ^ 04 ^ 76
  // = d9.
  EXPECT_NE(link.emulator->FormatLog().find("PC>DEV  ab 04 76 d9   (adapter)"), std::string::npos)
      << link.emulator->FormatLog();
  // Counted: the requests that begin so, answered or not; never a reply.
  EXPECT_EQ(link.emulator->CountRequests(Frame('V')), 2u);
  // A single start byte is a prefix of every request: 'v', 'V', '3' and 'V' make 4.
  EXPECT_EQ(link.emulator->CountRequests({0xab}), 4u);
  EXPECT_EQ(link.emulator->CountRequests(Reply('V', "T2.2")), 0u);
  link.emulator->ClearLog();
  EXPECT_TRUE(link.emulator->Log().empty());
}

TEST(EmulatorScenario, ParsesCompactTextAndRejectsNonsense) {
  Scenario s;
  std::string error;
  // The fault text reads as kind@letter#nth*times:delay, so this one delays the 2nd, 3rd and 4th
  // 'V' reply by 700 ms.
  ASSERT_TRUE(ParseScenario("v3,advanced,0.4,beta12,adapter-rl=no,wire,latency=2,fault=late@V#2*3:700", s, error))
      << error;
  EXPECT_EQ(s.unit, UnitKind::kV3);
  EXPECT_EQ(s.firmware, UnitFirmware::kAdvanced);
  EXPECT_EQ(s.version, "0.4");
  EXPECT_EQ(s.beta, 12);
  EXPECT_FALSE(s.adapter_regional_lock);
  EXPECT_TRUE(s.wire_timing);
  EXPECT_EQ(s.usb_latency_ms, 2u);
  ASSERT_EQ(s.faults.size(), 1u);
  EXPECT_EQ(s.faults[0].kind, FaultKind::kLateReply);
  EXPECT_EQ(s.faults[0].letter, 'V');
  EXPECT_EQ(s.faults[0].nth, 2);
  EXPECT_EQ(s.faults[0].times, 3);
  EXPECT_EQ(s.faults[0].delay_ms, 700u);

  for (const char* bad : {"v4", "version=2", "beta=100", "fault=late@VV", "fault=boom", "serial=ABCDEFGHIJK",
                          "latency=x", "colour=red", "sensors=fast"}) {
    // Fresh for each text, so the unit check below compares against the default kV2 and not
    // against a previous round.
    Scenario unchanged;
    EXPECT_FALSE(ParseScenario(bad, unchanged, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(unchanged.unit, UnitKind::kV2) << bad;
  }
}

}  // namespace
}  // namespace voltrane::test
