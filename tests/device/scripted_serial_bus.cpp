/*
 * Moves scripted bytes from queued answers into a list ordered by due time and hands them to
 * reads, with the shared virtual clock as the only source of time. A write pops one answer and
 * schedules its chunks, a read takes from the front of the list, and a purge drops what is already
 * due. A forced write or read failure returns before either queue is touched.
 */
#include "tests/device/scripted_serial_bus.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace voltrane::test {
void ScriptedSerialBus::Schedule(std::uint64_t due, Bytes bytes) {
  // Reads and purges look only at the front, so the order must hold. upper_bound places a chunk
  // after others with the same due time, which keeps them in the order they were scheduled.
  auto at = std::upper_bound(m_pending.begin(), m_pending.end(), due,
                             [](std::uint64_t d, const Pending& p) { return d < p.due; });
  m_pending.insert(at, Pending{due, std::move(bytes)});
}

void ScriptedSerialBus::Deliver(std::uint64_t delayMs, Bytes bytes) {
  Schedule(m_clock.NowMs() + delayMs, std::move(bytes));
}

int ScriptedSerialBus::ListDevices(std::vector<SerialDeviceInfo>& out) {
  if (m_listStatus != kBusOk) return m_listStatus;
  out = m_devices;
  return kBusOk;
}

int ScriptedSerialBus::OpenByDescription(const std::string&) {
  if (m_failOpenStep == 1) return kBusDeviceNotOpened;
  m_open = true;
  return kBusOk;
}

int ScriptedSerialBus::SetBaudRate(std::uint32_t b) {
  m_baud = b;
  return m_failOpenStep == 2 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::SetDataCharacteristics(int d, int s, int p) {
  m_dataBits = d;
  m_stopBits = s;
  m_parity = p;
  return m_failOpenStep == 3 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t) {
  m_readTimeoutMs = readMs;
  return m_failOpenStep == 4 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::Purge() {
  ++m_purges;
  // Chunks due later stay queued and still arrive after the purge.
  const std::uint64_t now = m_clock.NowMs();
  while (!m_pending.empty() && m_pending.front().due <= now) m_pending.pop_front();
  return kBusOk;
}

int ScriptedSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (m_failWrite) return kBusIoError;
  got = m_shortWrite ? size - 1 : size;
  m_written.emplace_back(data, data + size);
  if (!m_answers.empty()) {
    for (Chunk& c : m_answers.front()) Schedule(m_clock.NowMs() + c.delayMs, std::move(c.bytes));
    m_answers.pop_front();
  }
  return kBusOk;
}

int ScriptedSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (m_failRead) return kBusIoError;
  const std::uint64_t now = m_clock.NowMs();
  // With the clock at 10 and a time-out of 5, a chunk due at 12 is delivered at 12. One due at 16
  // gives zero bytes and kBusOk at 15.
  if (m_pending.empty() || m_pending.front().due > now + m_readTimeoutMs) {
    m_clock.Advance(m_readTimeoutMs);
    return kBusOk;
  }
  m_clock.AdvanceTo(m_pending.front().due);
  // Everything that has arrived by now, up to `size` bytes.
  while (!m_pending.empty() && m_pending.front().due <= m_clock.NowMs() && got < size) {
    Bytes& b = m_pending.front().bytes;
    const std::size_t n = std::min(size - got, b.size());
    std::copy(b.begin(), b.begin() + static_cast<long>(n), data + got);
    got += n;
    // A chunk larger than the buffer keeps its unread tail at the front for the next read.
    b.erase(b.begin(), b.begin() + static_cast<long>(n));
    if (b.empty()) m_pending.pop_front();
  }
  return kBusOk;
}

int ScriptedSerialBus::Close() {
  m_open = false;
  return kBusOk;
}

}  // namespace voltrane::test
