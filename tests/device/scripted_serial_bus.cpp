#include "tests/device/scripted_serial_bus.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace voltrane::test {
void ScriptedSerialBus::Schedule(std::uint64_t due, Bytes bytes) {
  auto at = std::upper_bound(pending_.begin(), pending_.end(), due,
                             [](std::uint64_t d, const Pending& p) { return d < p.due; });
  pending_.insert(at, Pending{due, std::move(bytes)});
}

void ScriptedSerialBus::Deliver(std::uint64_t delayMs, Bytes bytes) {
  Schedule(clock_.NowMs() + delayMs, std::move(bytes));
}

int ScriptedSerialBus::ListDevices(std::vector<SerialDeviceInfo>& out) {
  if (listStatus != kBusOk) return listStatus;
  out = devices;
  return kBusOk;
}

int ScriptedSerialBus::OpenByDescription(const std::string&) {
  if (failOpenStep == 1) return kBusDeviceNotOpened;
  open_ = true;
  return kBusOk;
}

int ScriptedSerialBus::SetBaudRate(std::uint32_t b) {
  baud = b;
  return failOpenStep == 2 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::SetDataCharacteristics(int d, int s, int p) {
  dataBits = d;
  stopBits = s;
  parity = p;
  return failOpenStep == 3 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::SetTimeouts(std::uint32_t readMs, std::uint32_t) {
  readTimeoutMs = readMs;
  return failOpenStep == 4 ? kBusIoError : kBusOk;
}

int ScriptedSerialBus::Purge() {
  ++purges;
  const std::uint64_t now = clock_.NowMs();
  while (!pending_.empty() && pending_.front().due <= now) pending_.pop_front();
  return kBusOk;
}

int ScriptedSerialBus::Write(const std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (failWrite) return kBusIoError;
  got = shortWrite ? size - 1 : size;
  written.emplace_back(data, data + size);
  if (!answers_.empty()) {
    for (Chunk& c : answers_.front()) Schedule(clock_.NowMs() + c.delayMs, std::move(c.bytes));
    answers_.pop_front();
  }
  return kBusOk;
}

int ScriptedSerialBus::Read(std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  if (failRead) return kBusIoError;
  const std::uint64_t now = clock_.NowMs();
  if (pending_.empty() || pending_.front().due > now + readTimeoutMs) {
    clock_.Advance(readTimeoutMs);
    return kBusOk;
  }
  clock_.AdvanceTo(pending_.front().due);
  // Everything that has arrived by now, up to `size` bytes.
  while (!pending_.empty() && pending_.front().due <= clock_.NowMs() && got < size) {
    Bytes& b = pending_.front().bytes;
    const std::size_t n = std::min(size - got, b.size());
    std::copy(b.begin(), b.begin() + static_cast<long>(n), data + got);
    got += n;
    b.erase(b.begin(), b.begin() + static_cast<long>(n));
    if (b.empty()) pending_.pop_front();
  }
  return kBusOk;
}

int ScriptedSerialBus::Close() {
  open_ = false;
  return kBusOk;
}

}  // namespace voltrane::test
