/*
 * Plays the serial line between the PC and the emulated devices, with one mutex over their shared
 * state. HostWrite feeds the parser byte by byte with a running time; each complete frame goes to
 * HandleFrameLocked, which applies the faults, asks the adapter for a reply and has ScheduleLocked
 * queue the bytes with their due times. Readers take bytes from the front of that queue once they
 * are due. Unplugging empties the queue and raises the generation, which ends open handles. A
 * timed replug takes effect when a later call runs UpdateLocked.
 */
#include "emulator/device_emulator.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/virtual_clock.h"

namespace voltrane {
namespace {

constexpr std::uint8_t kDefaultNoise[] = {0x00, 0x55, 0xFF};
constexpr std::uint32_t kDefaultLateMs = 1000;
constexpr std::uint32_t kDefaultSplitGapMs = 2;

// Rounds up so that at the returned millisecond the byte is really due: 1001 us gives 2 ms, where
// rounding down would give a time too early.
std::uint64_t CeilMs(std::uint64_t us) { return (us + 999) / 1000; }

std::unique_ptr<UnitEmulator> MakeUnit(const Scenario& s) {
  if (s.unit == UnitKind::kNone) return nullptr;
  return std::make_unique<UnitEmulator>(s);
}

}  // namespace

// The unit has to be built before the adapter, which takes its raw pointer; the member order in
// the header ensures this. The cast gives null for any clock that is not virtual, and WaitAndTake
// then really waits.
DeviceEmulator::DeviceEmulator(const Scenario& scenario, Clock& clock)
    : m_scenario(scenario),
      m_clock(clock),
      m_virtualClock(dynamic_cast<VirtualClock*>(&clock)),
      m_unit(MakeUnit(scenario)),
      m_adapter(scenario, m_unit.get()) {
  for (const FaultRule& f : m_scenario.faults) m_faults.Arm(f);
  m_adapter.PlugIn(m_clock.NowMs(), true);
}

std::uint64_t DeviceEmulator::NowUs() const { return m_clock.NowUs(); }

// 10 bits a byte at 57600 baud: 173.6 us, rounded.
std::uint64_t DeviceEmulator::ByteUs() const { return m_scenario.wire_timing ? 174 : 0; }

std::uint64_t DeviceEmulator::LatencyUs() const {
  return m_scenario.wire_timing ? std::uint64_t{m_scenario.usb_latency_ms} * 1000 : 0;
}

void DeviceEmulator::UpdateLocked(std::uint64_t now_ms) {
  // Boots from the planned time, not from now: with a replug due at 500 and the next call at 900,
  // the boot has already been running for 400 ms.
  if (!m_plugged && m_replugAtMs && now_ms >= *m_replugAtMs) ReplugLocked(*m_replugAtMs);
}

void DeviceEmulator::UnplugLocked(std::uint64_t now_ms, std::uint32_t replug_after_ms) {
  m_plugged = false;
  m_open = false;
  // A handle from before the unplug stays invalid even after the adapter is back.
  ++m_generation;
  m_output.clear();
  // Drops a half-received request, so that its start is not joined to bytes sent after the replug.
  m_parser.Reset();
  m_inFreeUs = 0;
  m_outFreeUs = 0;
  m_adapter.Unplug();
  m_replugAtMs.reset();
  if (replug_after_ms != 0) m_replugAtMs = now_ms + replug_after_ms;
  // Wakes a waiting reader so that it notices the unplug before its time-out ends.
  m_outputChanged.notify_all();
}

void DeviceEmulator::ReplugLocked(std::uint64_t now_ms) {
  m_plugged = true;
  m_replugAtMs.reset();
  m_adapter.PlugIn(now_ms);
}

std::vector<DeviceEmulator::ListedDevice> DeviceEmulator::ListDevices() {
  std::lock_guard<std::mutex> lock(m_mutex);
  UpdateLocked(m_clock.NowMs());
  std::vector<ListedDevice> list;
  if (m_plugged) list.push_back({kEmulatedAdapterDescription, m_open});
  if (m_scenario.other_device != OtherDevice::kNone) {
    list.push_back({kOtherDeviceDescription, m_scenario.other_device == OtherDevice::kOpen});
  }
  return list;
}

std::optional<std::uint64_t> DeviceEmulator::Open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  UpdateLocked(m_clock.NowMs());
  if (!m_plugged || m_open) return std::nullopt;
  m_open = true;
  m_lineOk = true;
  return m_generation;
}

void DeviceEmulator::Close(std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A late Close from an old handle must not release the adapter for the user who has opened it
  // since.
  if (generation == m_generation) m_open = false;
}

bool DeviceEmulator::HandleValid(std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(m_mutex);
  UpdateLocked(m_clock.NowMs());
  return m_plugged && generation == m_generation;
}

void DeviceEmulator::SetLine(std::uint32_t baud, int data_bits, int stop_bits, int parity) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_lineOk = baud == kLineBaud && data_bits == 8 && stop_bits == 1 && parity == 0;
}

void DeviceEmulator::HostWrite(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  UpdateLocked(m_clock.NowMs());
  if (!m_plugged) return;
  const std::uint64_t byte_us = ByteUs();
  // From here t is the time at which the current byte has fully arrived. With wire timing, a
  // 4-byte request written at 10000 us is complete at 10696 us.
  std::uint64_t t = NowUs();
  // The USB latency is counted once per exchange, on the reply (the bridge
  // holds received bytes until its latency timer runs out); the request
  // goes out at once.
  if (m_scenario.wire_timing) t = std::max(t, m_inFreeUs);
  // Plugged is tested for each byte because a fault can unplug the adapter in the middle of a
  // write; the remaining bytes are then lost.
  for (std::size_t i = 0; i < size && m_plugged; ++i) {
    t += byte_us;
    // Garbled bytes still take their time on the line but do not reach the parser.
    if (!m_lineOk) continue;
    if (std::optional<RequestFrame> frame = m_parser.Feed(data[i])) HandleFrameLocked(*frame, t);
  }
  if (m_scenario.wire_timing) m_inFreeUs = t;
  m_outputChanged.notify_all();
}

void DeviceEmulator::HandleFrameLocked(const RequestFrame& frame, std::uint64_t at_us) {
  const std::uint64_t at_ms = at_us / 1000;
  // The subtraction is capped at at_us, since the unsigned time would otherwise wrap near clock
  // zero.
  const std::uint64_t sent_us = at_us - std::min<std::uint64_t>(at_us, frame.bytes.size() * ByteUs());
  LoggedFrame request{at_ms, FrameDirection::kToDevice, frame.bytes, "", sent_us, at_us};
  const std::vector<FaultRule> hits = m_faults.OnRequest(frame.Letter());
  std::string fault_note;
  for (const FaultRule& f : hits) fault_note += ", fault " + FaultKindName(f.kind);

  // Unplug and power loss strike before the adapter sees the request, so a relayed frame meets a
  // unit that has just rebooted. The other faults alter a finished reply and wait for the second
  // loop.
  for (const FaultRule& f : hits) {
    if (f.kind == FaultKind::kUnplug) {
      request.note = "lost: adapter unplugged" + fault_note;
      m_log.Add(std::move(request));
      // For this fault delay_ms is the time until the replug; 0 leaves the adapter unplugged.
      UnplugLocked(at_ms, f.delay_ms);
      return;
    }
    if (f.kind == FaultKind::kPowerLoss) m_adapter.UnitPowerLoss(at_ms);
  }

  std::optional<EmulatedReply> reply = m_adapter.Handle(frame, at_ms);
  if (!reply) {
    request.note = "no answer" + fault_note;
    m_log.Add(std::move(request));
    return;
  }

  std::vector<std::uint8_t> bytes = reply->frame;
  std::uint64_t delay_us = (std::uint64_t{m_scenario.processing_ms} + reply->extra_delay_ms) * 1000;
  bool missing = false;
  std::size_t chunk = 0;
  std::uint32_t gap_ms = 0;
  // Faults apply in list order to the same buffer, so a later one works on bytes that an earlier
  // one has already changed or moved.
  for (const FaultRule& f : hits) {
    switch (f.kind) {
      case FaultKind::kDropByte: {
        // By default the byte before the check byte goes: in a 6-byte "OK" reply that is offset 4,
        // the 'K'. An offset past the end changes nothing.
        const std::size_t at = f.offset >= 0 ? static_cast<std::size_t>(f.offset) : bytes.size() - 2;
        if (at < bytes.size()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case FaultKind::kCorruptByte: {
        // The default is the first payload byte, or the letter when the reply has no payload.
        const std::size_t at = f.offset >= 0 ? static_cast<std::size_t>(f.offset) : (bytes.size() > 4 ? 3 : 2);
        if (at < bytes.size()) bytes[at] ^= 0x55;
        break;
      }
      case FaultKind::kBadCheckByte:
        bytes.back() ^= 0xFF;
        break;
      case FaultKind::kWrongLetter:
        // The default flips the letter's case, 'v' to 'V'. The check byte is then recomputed, so
        // that the letter is what is wrong and not the check.
        bytes[2] = f.value >= 0 ? static_cast<std::uint8_t>(f.value) : static_cast<std::uint8_t>(bytes[2] ^ 0x20);
        bytes.back() = XorCheck(bytes.data(), bytes.size() - 1);
        break;
      case FaultKind::kWrongSize:
        // The default 3 is below the smallest frame length of 4; the check byte is left as it was.
        bytes[1] = f.value >= 0 ? static_cast<std::uint8_t>(f.value) : 3;
        break;
      case FaultKind::kNoiseBefore:
      case FaultKind::kNoiseAfter: {
        std::vector<std::uint8_t> noise = f.noise;
        if (noise.empty()) noise.assign(std::begin(kDefaultNoise), std::end(kDefaultNoise));
        bytes.insert(f.kind == FaultKind::kNoiseBefore ? bytes.begin() : bytes.end(), noise.begin(), noise.end());
        break;
      }
      case FaultKind::kSplitChunks:
        chunk = f.chunk > 0 ? static_cast<std::size_t>(f.chunk) : 1;
        gap_ms = f.delay_ms != 0 ? f.delay_ms : kDefaultSplitGapMs;
        break;
      case FaultKind::kLateReply:
        delay_us += std::uint64_t{f.delay_ms != 0 ? f.delay_ms : kDefaultLateMs} * 1000;
        break;
      case FaultKind::kMissingReply:
        missing = true;
        break;
      case FaultKind::kUnplug:
      case FaultKind::kPowerLoss:
        break;
    }
  }
  // Logged before the missing-reply exit, so the request and its fault appear in the log even when
  // no reply follows.
  request.note = reply->responder + fault_note;
  m_log.Add(std::move(request));
  if (missing) return;

  const std::uint64_t ready_us = at_us + delay_us;
  std::uint64_t first_due = ready_us;
  std::uint64_t last_due = ready_us;
  if (chunk == 0) {
    first_due = ScheduleLocked(bytes, ready_us, last_due);
  } else {
    // Each piece becomes ready one gap after the one before: 6 bytes in chunks of 4 with a 2 ms
    // gap give 4 bytes at ready_us and 2 bytes at 2000 us later.
    for (std::size_t start = 0, piece = 0; start < bytes.size(); start += chunk, ++piece) {
      const std::size_t end = std::min(bytes.size(), start + chunk);
      const std::uint64_t due =
          ScheduleLocked(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(end)),
                         ready_us + std::uint64_t{piece} * gap_ms * 1000, last_due);
      if (piece == 0) first_due = due;
    }
  }
  // The log gets the bytes as the faults left them, with their due times, at once and before the
  // PC has read them.
  m_log.Add(LoggedFrame{CeilMs(first_due), FrameDirection::kToHost, std::move(bytes), reply->responder + fault_note,
                        first_due, last_due});
}

std::uint64_t DeviceEmulator::ScheduleLocked(const std::vector<std::uint8_t>& bytes, std::uint64_t ready_us,
                                             std::uint64_t& last_due) {
  const std::uint64_t byte_us = ByteUs();
  std::uint64_t start = ready_us;
  // A reply cannot start while earlier reply bytes still occupy the line.
  if (m_scenario.wire_timing) start = std::max(ready_us, m_outFreeUs);
  std::uint64_t first_due = start;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // With 16 ms latency, a reply starting at 10000 us has its first byte due at 26174 us and the
    // next 174 us later. Without wire timing all bytes share one due time.
    const std::uint64_t due = m_scenario.wire_timing ? start + (i + 1) * byte_us + LatencyUs() : start;
    if (i == 0) first_due = due;
    last_due = std::max(last_due, due);
    // Keep the queue ordered by due time; a late reply may be overtaken.
    auto pos = m_output.end();
    while (pos != m_output.begin() && std::prev(pos)->due_us > due) --pos;
    // Goes behind bytes with the same due time, which keeps a reply in order when all its bytes
    // are due together.
    m_output.insert(pos, OutByte{bytes[i], due});
  }
  // The latency is left out because it delays delivery to the PC without occupying the line.
  if (m_scenario.wire_timing) m_outFreeUs = start + bytes.size() * byte_us;
  return first_due;
}

std::size_t DeviceEmulator::TakeDueLocked(std::uint8_t* out, std::size_t max, std::uint64_t now_us) {
  std::size_t n = 0;
  // Looking at the front is enough, because the queue is ordered by due time.
  while (n < max && !m_output.empty() && m_output.front().due_us <= now_us) {
    out[n++] = m_output.front().byte;
    m_output.pop_front();
  }
  return n;
}

std::optional<std::uint64_t> DeviceEmulator::NextDueUsLocked() const {
  if (m_output.empty()) return std::nullopt;
  return m_output.front().due_us;
}

std::size_t DeviceEmulator::TakeDue(std::uint8_t* out, std::size_t max) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return TakeDueLocked(out, max, NowUs());
}

std::size_t DeviceEmulator::WaitAndTake(std::uint8_t* out, std::size_t max, std::uint32_t timeout_ms,
                                        std::uint64_t generation) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::uint64_t deadline_us = NowUs() + std::uint64_t{timeout_ms} * 1000;
  for (;;) {
    UpdateLocked(m_clock.NowMs());
    // Zero is also the result of a time-out; HandleValid tells the two apart.
    if (!m_plugged || generation != m_generation) return 0;
    const std::uint64_t now_us = NowUs();
    // Taken before the deadline test, so a time-out of 0 still collects due bytes and a byte due
    // exactly at the deadline is delivered.
    if (const std::size_t n = TakeDueLocked(out, max, now_us); n != 0) return n;
    if (now_us >= deadline_us) return 0;
    const std::optional<std::uint64_t> next = NextDueUsLocked();
    const std::uint64_t wake_us = next ? std::min(*next, deadline_us) : deadline_us;
    if (m_virtualClock != nullptr) {
      // Jumps straight to the next due byte or the deadline, and the next round then finds one or
      // the other reached.
      m_virtualClock->AdvanceToUs(wake_us);
    } else {
      // The wait releases the mutex, so other threads can write or unplug meanwhile. Any wake-up,
      // even a spurious one, just repeats the checks above.
      m_outputChanged.wait_for(lock, std::chrono::microseconds(wake_us - now_us));
    }
  }
}

// Bytes due later stay queued, so a late reply can still arrive after this call.
void DeviceEmulator::DiscardDue() {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::uint64_t now_us = NowUs();
  while (!m_output.empty() && m_output.front().due_us <= now_us) m_output.pop_front();
}

std::optional<std::uint64_t> DeviceEmulator::NextDueMs() {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::optional<std::uint64_t> next = NextDueUsLocked();
  if (!next) return std::nullopt;
  return CeilMs(*next);
}

void DeviceEmulator::InjectFault(const FaultRule& fault) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_faults.Arm(fault);
}

void DeviceEmulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_faults.Clear();
}

void DeviceEmulator::Unplug(std::uint32_t replug_after_ms) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // A second unplug is ignored and leaves an already planned replug time in place.
  if (m_plugged) UnplugLocked(m_clock.NowMs(), replug_after_ms);
}

void DeviceEmulator::Replug() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Boots from now and cancels a planned replug.
  if (!m_plugged) ReplugLocked(m_clock.NowMs());
}

bool DeviceEmulator::Plugged() {
  std::lock_guard<std::mutex> lock(m_mutex);
  UpdateLocked(m_clock.NowMs());
  return m_plugged;
}

void DeviceEmulator::UnitPowerLoss() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_adapter.UnitPowerLoss(m_clock.NowMs());
}

void DeviceEmulator::ReplaceUnit(const Scenario& unit) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::unique_ptr<UnitEmulator> next = MakeUnit(unit);
  // The adapter must switch over first: it powers off the old unit through its pointer, and the
  // assignment below destroys that unit.
  m_adapter.ReplaceUnit(next.get(), m_clock.NowMs());
  m_unit = std::move(next);
}

void DeviceEmulator::SetSelector(SelectorPosition position) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_unit) m_unit->SetSelector(position);
}

void DeviceEmulator::SetTriggerPull(int percent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_unit) m_unit->SetTriggerPull(percent);
}

void DeviceEmulator::SetExternalLight(bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_unit) m_unit->SetExternalLight(on);
}

std::vector<LoggedFrame> DeviceEmulator::Log() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log.Frames();
}

std::size_t DeviceEmulator::CountRequests(const std::vector<std::uint8_t>& start) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log.CountRequests(start);
}

void DeviceEmulator::ClearLog() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.Clear();
}

std::string DeviceEmulator::FormatLog() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return FrameLog::Format(m_log.Frames());
}

// The mutex is held while f runs and is not recursive, so f must not call the emulator's locking
// methods. The unit pointer should not be kept afterwards, since ReplaceUnit destroys the unit.
void DeviceEmulator::WithDevices(const std::function<void(AdapterEmulator&, UnitEmulator*)>& f) {
  std::lock_guard<std::mutex> lock(m_mutex);
  f(m_adapter, m_unit.get());
}

}  // namespace voltrane
