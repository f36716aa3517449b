/*
 * Opens an emulated adapter on a virtual clock and trades raw frames with it for the tests.
 * Exchange builds a request, hands it to Send and gathers the answer with Collect; PowerUnit and
 * SetMode are exchanges that also check for an OK reply. Time moves only through reads and
 * explicit advances, so results are repeatable.
 */
#include "tests/emulator/emulator_link.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/text_helpers.h"
#include "emulator/scenario.h"

namespace voltrane::test {
Bytes Frame(char letter, const Bytes& payload) { return RequestFrame(letter, payload); }
Bytes Reply(char letter, const Bytes& payload) { return ReplyFrame(letter, payload); }
Bytes Reply(char letter, const std::string& payload) { return Reply(letter, TextBytes(payload)); }
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string PayloadText(const Bytes& reply) {
  // Below four bytes there is no complete framing, and the two iterators would cross.
  if (reply.size() < 4) return "";
  return std::string(reply.begin() + 3, reply.end() - 1);
}

EmulatorLink::EmulatorLink(const std::string& scenario_text, std::uint64_t start_ms) : clock(start_ms) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ParseScenario(scenario_text, scenario, error)) << error;
  emulator = std::make_shared<DeviceEmulator>(scenario, clock);
  bus = std::make_unique<EmulatorSerialBus>(emulator);
  EXPECT_EQ(bus->OpenByDescription("FT230X Basic UART"), kBusOk);
  EXPECT_EQ(bus->SetBaudRate(57600), kBusOk);
  EXPECT_EQ(bus->SetDataCharacteristics(8, 1, 0), kBusOk);
  EXPECT_EQ(bus->SetTimeouts(5, 500), kBusOk);
}

void EmulatorLink::Send(const Bytes& frame) {
  std::size_t written = 0;
  ASSERT_EQ(bus->Write(frame.data(), frame.size(), written), kBusOk);
  ASSERT_EQ(written, frame.size());
}

// An empty read moves the clock on by its 5 ms time-out, which is what ends the loop. The window
// is tested only before a read, so the last one may overrun it: from 1000 with a 50 ms window and
// a reply at 1001, reads end at 1006, 1011 and so on up to 1051.
Bytes EmulatorLink::Collect(std::uint32_t window_ms) {
  Bytes all;
  const std::uint64_t end = clock.NowMs() + window_ms;
  std::uint8_t buffer[256];
  while (clock.NowMs() < end) {
    std::size_t got = 0;
    if (bus->Read(buffer, sizeof buffer, got) != kBusOk) break;
    all.insert(all.end(), buffer, buffer + got);
  }
  return all;
}

Bytes EmulatorLink::Exchange(char letter, const Bytes& payload, std::uint32_t window_ms) {
  Send(Frame(letter, payload));
  return Collect(window_ms);
}

void EmulatorLink::PowerUnit(bool on) {
  EXPECT_EQ(Exchange('3', {static_cast<std::uint8_t>(on ? 1 : 0)}, 5), Reply('3', "OK"));
  clock.Advance(20);
}

void EmulatorLink::SetMode(std::uint8_t mode) { EXPECT_EQ(Exchange('2', {mode}, 5), Reply('2', "OK")); }

}  // namespace voltrane::test
