// A scripted serial bus for the device layer's tests: every written frame is
// recorded, and each write releases the next scripted answer, chunk by chunk,
// at virtual times relative to the write. Reads follow the real bus's rule:
// they return what has arrived by now, or wait (on the virtual clock) up to
// the read time-out for the next chunk.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/serial/serial_bus.h"
#include "platform/virtual_clock.h"
#include "tests/support/test_frames.h"

namespace voltrane::test {

struct Chunk {
  std::uint64_t delayMs = 1;  // after the write that released it
  Bytes bytes;
};

class ScriptedSerialBus : public SerialBus {
 public:
  explicit ScriptedSerialBus(VirtualClock& clock) : m_clock(clock) {}

  // The answer to the next write that has no answer yet (an empty answer:
  // the device stays silent).
  void Answer(std::vector<Chunk> chunks) { m_answers.push_back(std::move(chunks)); }
  void AnswerFrame(const Bytes& frame, std::uint64_t delayMs = 1) { Answer({{delayMs, frame}}); }
  void Silence() { Answer({}); }
  // Bytes that arrive `delayMs` from now, whatever is written.
  void Deliver(std::uint64_t delayMs, Bytes bytes);

  std::vector<Bytes> m_written;
  std::vector<SerialDeviceInfo> m_devices{{kAdapterDescription, false}};
  int m_listStatus = kBusOk;
  int m_failOpenStep = 0;  // 1 open, 2 baud, 3 data, 4 timeouts
  bool m_failWrite = false;
  bool m_shortWrite = false;
  bool m_failRead = false;
  int m_purges = 0;
  std::uint32_t m_readTimeoutMs = 5;

  int ListDevices(std::vector<SerialDeviceInfo>& out) override;
  int OpenByDescription(const std::string& description) override;
  int SetBaudRate(std::uint32_t baud) override;
  int SetDataCharacteristics(int dataBits, int stopBits, int parity) override;
  int SetTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
  int Purge() override;
  int Write(const std::uint8_t* data, std::size_t size, std::size_t& got) override;
  int Read(std::uint8_t* data, std::size_t size, std::size_t& got) override;
  int Close() override;
  bool IsOpen() const override { return m_open; }
  std::string LastError() const override { return "scripted failure"; }

  std::uint32_t m_baud = 0;
  int m_dataBits = 0, m_stopBits = 0, m_parity = -1;

 private:
  struct Pending {
    std::uint64_t due;
    Bytes bytes;
  };
  VirtualClock& m_clock;
  std::deque<std::vector<Chunk>> m_answers;
  std::deque<Pending> m_pending;  // in due order
  bool m_open = true;

  void Schedule(std::uint64_t due, Bytes bytes);
};

}  // namespace voltrane::test
