// Faults on the wire, the fault schedule, and virtual time: every reply is
// due at an exact virtual time, so the clock after a read is checked to the
// millisecond.
#include <gtest/gtest.h>

#include "core/text_helpers.h"
#include "emulator/fault_plan.h"
#include "tests/emulator/emulator_link.h"

namespace voltrane::test {
namespace {

FaultRule Fault(const std::string& text) {
  FaultRule fault;
  std::string error;
  EXPECT_TRUE(ParseFaultRule(text, fault, error)) << error;
  return fault;
}

Bytes operator+(const Bytes& a, const Bytes& b) {
  Bytes out;
  out.reserve(a.size() + b.size());
  for (std::uint8_t x : a) out.push_back(x);
  for (std::uint8_t x : b) out.push_back(x);
  return out;
}

Bytes Without(const Bytes& a, std::size_t index) {
  Bytes out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i != index) out.push_back(a[i]);
  }
  return out;
}

bool CheckByteValid(const Bytes& frame) {
  return frame.size() >= 4 && Lrc(frame.data(), static_cast<int>(frame.size() - 1)) == frame.back();
}

struct WireFaultCase {
  const char* fault;
  Bytes expected;  // exactly what the PC receives for 'v' (clean: ac 09 76 'p0.4a' check)
};

TEST(EmulatorFaults, EachReplyFaultIsVisibleOnTheWire) {
  const Bytes clean = Reply('v', "p0.4a");
  auto with = [&clean](auto change) {
    Bytes b = clean;
    change(b);
    return b;
  };
  const WireFaultCase cases[] = {
      {"drop", Without(clean, clean.size() - 2)},
      {"drop:0", Without(clean, 0)},
      {"corrupt", with([](Bytes& b) { b[3] ^= 0x55; })},
      {"bad-check", with([](Bytes& b) { b.back() ^= 0xFF; })},
      {"wrong-letter", Reply('V', "p0.4a")},
      {"wrong-letter:54", Reply('6', "p0.4a")},
      {"wrong-size", with([](Bytes& b) { b[1] = 3; })},
      {"noise-before", with([](Bytes& b) { b = Bytes{0x00, 0x55, 0xFF} + b; })},
      {"noise-after", with([](Bytes& b) { b = b + Bytes{0x00, 0x55, 0xFF}; })},
      {"missing", {}},
  };
  for (const WireFaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    EmulatorLink link("");
    link.emulator->InjectFault(Fault(c.fault));
    EXPECT_EQ(Hex(link.Exchange('v', {}, 2000)), Hex(c.expected));
    // One exchange only: the next reply is clean again.
    EXPECT_EQ(link.Exchange('v'), clean);
  }
  EXPECT_FALSE(CheckByteValid(with([](Bytes& b) { b[3] ^= 0x55; })));
}

TEST(EmulatorFaults, SplitReplyArrivesInPiecesAcrossReads) {
  EmulatorLink link("");
  link.emulator->InjectFault(Fault("split:4"));  // 4-byte pieces, 2 ms apart
  link.Send(Frame('v'));
  std::vector<std::size_t> reads;
  Bytes all;
  std::uint8_t buffer[256];
  while (all.size() < 9) {
    std::size_t got = 0;
    ASSERT_EQ(link.bus->Read(buffer, sizeof buffer, got), kBusOk);
    ASSERT_GT(got, 0u);
    reads.push_back(got);
    all.insert(all.end(), buffer, buffer + got);
  }
  EXPECT_EQ(reads, (std::vector<std::size_t>{4, 4, 1}));
  EXPECT_EQ(all, Reply('v', "p0.4a"));
  EXPECT_EQ(link.clock.NowMs(), 1005u);  // pieces due at 1001, 1003, 1005
}

TEST(EmulatorFaults, LateReplyComesAfterTheTimeOut) {
  EmulatorLink link("fault=late@v:300");
  link.Send(Frame('v'));
  EXPECT_TRUE(link.Collect(150).empty());
  EXPECT_EQ(link.Collect(200), Reply('v', "p0.4a"));
  const std::vector<LoggedFrame> log = link.emulator->Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].time_ms, 1301u);
  EXPECT_NE(log[1].note.find("fault late"), std::string::npos);
}

TEST(EmulatorFaults, ScheduleHitsTheNthFrameOfItsLetter) {
  EmulatorLink link("");
  link.PowerUnit(true);
  link.emulator->InjectFault(Fault("missing@V#2*2"));
  EXPECT_FALSE(link.Exchange('V').empty());
  EXPECT_FALSE(link.Exchange('v').empty());  // other letters do not count
  EXPECT_TRUE(link.Exchange('V').empty());
  EXPECT_TRUE(link.Exchange('V').empty());
  EXPECT_FALSE(link.Exchange('V').empty());
}

TEST(EmulatorFaults, MissingReplyStillCarriesTheCommandOut) {
  EmulatorLink link("");
  link.PowerUnit(true);
  link.emulator->InjectFault(Fault("missing@w"));
  EXPECT_TRUE(link.Exchange('w', {0x34, 7}).empty());
  const Bytes read = link.Exchange('r', {0x34, 1});
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[3], 7);
}

TEST(EmulatorFaults, UnplugMakesTheAdapterVanishUntilReplugged) {
  EmulatorLink link("");
  link.PowerUnit(true);
  link.emulator->InjectFault(Fault("unplug@V:500"));
  link.Send(Frame('V'));
  std::uint8_t buffer[16];
  std::size_t n = 0;
  EXPECT_EQ(link.bus->Read(buffer, sizeof buffer, n), kBusIoError);
  EXPECT_EQ(link.bus->Write(buffer, 4, n), kBusIoError);
  std::vector<SerialDeviceInfo> devices;
  ASSERT_EQ(link.bus->ListDevices(devices), kBusOk);
  EXPECT_TRUE(devices.empty());

  link.clock.Advance(500);
  ASSERT_EQ(link.bus->ListDevices(devices), kBusOk);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(link.bus->Read(buffer, sizeof buffer, n), kBusIoError);  // the old handle stays dead
  link.bus->Close();
  ASSERT_EQ(link.bus->OpenByDescription("FT230X Basic UART"), kBusOk);
  ASSERT_EQ(link.bus->SetBaudRate(57600), kBusOk);
  ASSERT_EQ(link.bus->SetTimeouts(5, 500), kBusOk);
  link.clock.Advance(20);  // the adapter boots
  EXPECT_EQ(link.Exchange('v'), Reply('v', "p0.4a"));
  EXPECT_TRUE(link.Exchange('V').empty());  // replugged: the unit has no power yet
}

TEST(EmulatorFaults, PowerLossRebootsTheUnitAndForgetsConfigurationMode) {
  EmulatorLink link("");
  link.PowerUnit(true);
  ASSERT_EQ(link.Exchange('U', {'S'}), Reply('U', Bytes{1}));
  link.emulator->InjectFault(Fault("power-loss@w"));
  EXPECT_TRUE(link.Exchange('w', {5, 1}).empty());  // the unit is booting
  EXPECT_EQ(link.Exchange('w', {5, 1}), Reply('w', "ER"));
  EXPECT_EQ(link.Exchange('V'), Reply('V', "T2.2"));
}

TEST(EmulatorTime, ReplyIsDueAfterTheProcessingTime) {
  EmulatorLink link("processing=3");
  link.Send(Frame('v'));
  std::uint8_t buffer[256];
  std::size_t got = 0;
  ASSERT_EQ(link.bus->Read(buffer, sizeof buffer, got), kBusOk);
  EXPECT_EQ(got, 9u);
  EXPECT_EQ(link.clock.NowMs(), 1003u);
  // Nothing due: the read takes exactly its time-out.
  ASSERT_EQ(link.bus->Read(buffer, sizeof buffer, got), kBusOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(link.clock.NowMs(), 1008u);
  // A reply beyond the time-out is not waited for.
  link.emulator->InjectFault(Fault("late:10"));
  link.Send(Frame('v'));
  ASSERT_EQ(link.bus->Read(buffer, sizeof buffer, got), kBusOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(link.clock.NowMs(), 1013u);
}

TEST(EmulatorTime, WireTimingCountsEveryByteAndTheLatency) {
  EmulatorLink link("wire,latency=1,processing=1");
  link.Send(Frame('v'));
  Bytes all;
  std::uint8_t buffer[256];
  while (all.size() < 9) {
    std::size_t got = 0;
    ASSERT_EQ(link.bus->Read(buffer, sizeof buffer, got), kBusOk);
    all.insert(all.end(), buffer, buffer + got);
  }
  EXPECT_EQ(all, Reply('v', "p0.4a"));
  // 4 bytes out, 1 ms processing, 9 bytes back and the 1 ms latency once
  // (on the reply), at 174 us a byte: 1000 ms + 4.262 ms, seen as the last
  // byte arrives.
  const std::uint64_t done_us = 1000000 + 4 * 174 + 1000 + 9 * 174 + 1000;
  EXPECT_EQ(link.clock.NowUs(), done_us);
  const std::vector<LoggedFrame> reply = link.emulator->Log();
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply[0].first_us, 1000000u);
  EXPECT_EQ(reply[0].last_us, 1000000u + 4 * 174);
  EXPECT_EQ(reply[1].first_us, 1000000u + 4 * 174 + 1000 + 174 + 1000);
  EXPECT_EQ(reply[1].last_us, done_us);
  // A 133-byte block takes 23 ms on the line alone.
  Bytes block(129, 0);
  link.Send(Frame('D', block));
  const std::vector<LoggedFrame> log = link.emulator->Log();
  EXPECT_EQ(log.back().time_ms, (link.clock.NowUs() + 133 * 174) / 1000);
}

}  // namespace
}  // namespace voltrane::test
