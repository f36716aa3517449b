// A serial bus for the command-set fuzz targets: every write is answered by
// the next reply record of the fuzz input, handed out in chunks; once that is
// used up, reads wait out the bus's 5 ms read time-out on the virtual clock,
// so time-outs pass without real time.
//
// Reply record: [mode][n][n bytes]. Mode bit 0 set: the bytes go on the line
// as they are. Clear: they are the payload of a well-formed reply frame
// ([0xAC][n + 4][letter][payload][check byte]) to the letter the target
// names, or, with bit 1 set, to the letter in the first byte. Bits 4-7 give
// the chunk size less one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_helpers.h"
#include "device/command_packet.h"
#include "platform/serial/serial_bus.h"
#include "platform/virtual_clock.h"
#include "tests/fuzz/fuzz_support.h"

namespace voltrane::fuzz {

class FuzzReplyBus : public SerialBus {
 public:
  FuzzReplyBus(VirtualClock& clock, InputReader& input) : m_clock(clock), m_input(input) {}

  // The letter that framed replies carry until the next call.
  void SetLetter(std::uint8_t letter) { m_letter = letter; }
  std::size_t Writes() const { return m_writes; }

  int ListDevices(std::vector<SerialDeviceInfo>& devices) override {
    devices = {{"FT230X Basic UART", false}};
    return kBusOk;
  }
  int OpenByDescription(const std::string&) override { return kBusOk; }
  int SetBaudRate(std::uint32_t) override { return kBusOk; }
  int SetDataCharacteristics(int, int, int) override { return kBusOk; }
  int SetTimeouts(std::uint32_t, std::uint32_t) override { return kBusOk; }
  // The reply arrives after the write, so a purge before it drops nothing.
  int Purge() override { return kBusOk; }
  int Write(const std::uint8_t*, std::size_t size, std::size_t& written) override {
    ++m_writes;
    written = size;
    NextReply();
    return kBusOk;
  }
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got) override {
    got = std::min({size, m_chunk, m_reply.size() - m_position});
    if (got == 0) {
      m_clock.SleepMs(kReadTimeoutMs);
      return kBusOk;
    }
    std::copy_n(m_reply.begin() + static_cast<std::ptrdiff_t>(m_position), got, data);
    m_position += got;
    return kBusOk;
  }
  int Close() override { return kBusOk; }
  bool IsOpen() const override { return true; }
  std::string LastError() const override { return "fuzz bus"; }

 private:
  static constexpr std::uint32_t kReadTimeoutMs = 5;

  void NextReply() {
    m_reply.clear();
    m_position = 0;
    if (m_input.Empty()) return;
    const std::uint8_t mode = m_input.Byte();
    const std::string bytes = m_input.Bytes(m_input.Byte());
    m_chunk = static_cast<std::size_t>(mode >> 4) + 1;
    if (mode & 1) {
      m_reply.assign(bytes.begin(), bytes.end());
      return;
    }
    std::string payload = bytes;
    std::uint8_t letter = m_letter;
    if ((mode & 2) && !payload.empty()) {
      letter = static_cast<std::uint8_t>(payload[0]);
      payload.erase(0, 1);
    }
    payload.resize(std::min(payload.size(), kReplyBufferSize - 5));
    m_reply.push_back(kReplyStartByte);
    m_reply.push_back(static_cast<std::uint8_t>(payload.size() + 4));
    m_reply.push_back(letter);
    m_reply.insert(m_reply.end(), payload.begin(), payload.end());
    m_reply.push_back(Lrc(m_reply.data(), static_cast<int>(m_reply.size())));
  }

  VirtualClock& m_clock;
  InputReader& m_input;
  std::uint8_t m_letter = 0;
  std::vector<std::uint8_t> m_reply;
  std::size_t m_position = 0;
  std::size_t m_chunk = 1;
  std::size_t m_writes = 0;
};

}  // namespace voltrane::fuzz
