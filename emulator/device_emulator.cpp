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

std::uint64_t CeilMs(std::uint64_t us) { return (us + 999) / 1000; }

std::unique_ptr<UnitEmulator> MakeUnit(const Scenario& s) {
  if (s.unit == UnitKind::kNone) return nullptr;
  return std::make_unique<UnitEmulator>(s);
}

}  // namespace

DeviceEmulator::DeviceEmulator(const Scenario& scenario, Clock& clock)
    : scenario_(scenario),
      clock_(clock),
      virtual_clock_(dynamic_cast<VirtualClock*>(&clock)),
      unit_(MakeUnit(scenario)),
      adapter_(scenario, unit_.get()) {
  for (const FaultSpec& f : scenario_.faults) faults_.Arm(f);
  adapter_.PlugIn(clock_.NowMs(), true);
}

std::uint64_t DeviceEmulator::NowUs() const { return clock_.NowMs() * 1000; }

// 10 bits a byte at 57600 baud: 173.6 us, rounded.
std::uint64_t DeviceEmulator::ByteUs() const { return scenario_.wire_timing ? 174 : 0; }

std::uint64_t DeviceEmulator::LatencyUs() const {
  return scenario_.wire_timing ? std::uint64_t{scenario_.usb_latency_ms} * 1000 : 0;
}

void DeviceEmulator::UpdateLocked(std::uint64_t now_ms) {
  if (!plugged_ && replug_at_ms_ && now_ms >= *replug_at_ms_) ReplugLocked(*replug_at_ms_);
}

void DeviceEmulator::UnplugLocked(std::uint64_t now_ms, std::uint32_t replug_after_ms) {
  plugged_ = false;
  open_ = false;
  ++generation_;
  output_.clear();
  parser_.Reset();
  in_free_us_ = 0;
  out_free_us_ = 0;
  adapter_.Unplug();
  replug_at_ms_.reset();
  if (replug_after_ms != 0) replug_at_ms_ = now_ms + replug_after_ms;
  output_changed_.notify_all();
}

void DeviceEmulator::ReplugLocked(std::uint64_t now_ms) {
  plugged_ = true;
  replug_at_ms_.reset();
  adapter_.PlugIn(now_ms);
}

std::vector<DeviceEmulator::ListedDevice> DeviceEmulator::ListDevices() {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(clock_.NowMs());
  std::vector<ListedDevice> list;
  if (plugged_) list.push_back({kEmulatedAdapterDescription, open_});
  if (scenario_.other_device != OtherDevice::kNone) {
    list.push_back({kOtherDeviceDescription, scenario_.other_device == OtherDevice::kOpen});
  }
  return list;
}

std::optional<std::uint64_t> DeviceEmulator::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(clock_.NowMs());
  if (!plugged_ || open_) return std::nullopt;
  open_ = true;
  line_ok_ = true;
  return generation_;
}

void DeviceEmulator::Close(std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation == generation_) open_ = false;
}

bool DeviceEmulator::HandleValid(std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(clock_.NowMs());
  return plugged_ && generation == generation_;
}

void DeviceEmulator::SetLine(std::uint32_t baud, int data_bits, int stop_bits, int parity) {
  std::lock_guard<std::mutex> lock(mutex_);
  line_ok_ = baud == kLineBaud && data_bits == 8 && stop_bits == 1 && parity == 0;
}

void DeviceEmulator::HostWrite(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(clock_.NowMs());
  if (!plugged_) return;
  const std::uint64_t byte_us = ByteUs();
  std::uint64_t t = NowUs();
  if (scenario_.wire_timing) t = std::max(t + LatencyUs(), in_free_us_);
  for (std::size_t i = 0; i < size && plugged_; ++i) {
    t += byte_us;
    if (!line_ok_) continue;
    if (std::optional<RequestFrame> frame = parser_.Feed(data[i])) HandleFrameLocked(*frame, t);
  }
  if (scenario_.wire_timing) in_free_us_ = t;
  output_changed_.notify_all();
}

void DeviceEmulator::HandleFrameLocked(const RequestFrame& frame, std::uint64_t at_us) {
  const std::uint64_t at_ms = at_us / 1000;
  LoggedFrame request{at_ms, FrameDirection::kToDevice, frame.bytes, ""};
  const std::vector<FaultSpec> hits = faults_.OnRequest(frame.Letter());
  std::string fault_note;
  for (const FaultSpec& f : hits) fault_note += ", fault " + FaultKindName(f.kind);

  for (const FaultSpec& f : hits) {
    if (f.kind == FaultKind::kUnplug) {
      request.note = "lost: adapter unplugged" + fault_note;
      log_.Add(std::move(request));
      UnplugLocked(at_ms, f.delay_ms);
      return;
    }
    if (f.kind == FaultKind::kPowerLoss) adapter_.UnitPowerLoss(at_ms);
  }

  std::optional<EmulatedReply> reply = adapter_.Handle(frame, at_ms);
  if (!reply) {
    request.note = "no answer" + fault_note;
    log_.Add(std::move(request));
    return;
  }

  std::vector<std::uint8_t> bytes = reply->frame;
  std::uint64_t delay_us = (std::uint64_t{scenario_.processing_ms} + reply->extra_delay_ms) * 1000;
  bool missing = false;
  std::size_t chunk = 0;
  std::uint32_t gap_ms = 0;
  for (const FaultSpec& f : hits) {
    switch (f.kind) {
      case FaultKind::kDropByte: {
        const std::size_t at = f.offset >= 0 ? static_cast<std::size_t>(f.offset) : bytes.size() - 2;
        if (at < bytes.size()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case FaultKind::kCorruptByte: {
        const std::size_t at = f.offset >= 0 ? static_cast<std::size_t>(f.offset) : (bytes.size() > 4 ? 3 : 2);
        if (at < bytes.size()) bytes[at] ^= 0x55;
        break;
      }
      case FaultKind::kBadCheckByte:
        bytes.back() ^= 0xFF;
        break;
      case FaultKind::kWrongLetter:
        bytes[2] = f.value >= 0 ? static_cast<std::uint8_t>(f.value) : static_cast<std::uint8_t>(bytes[2] ^ 0x20);
        bytes.back() = XorCheck(bytes.data(), bytes.size() - 1);
        break;
      case FaultKind::kWrongSize:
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
  request.note = reply->responder + fault_note;
  log_.Add(std::move(request));
  if (missing) return;

  const std::uint64_t ready_us = at_us + delay_us;
  std::uint64_t first_due = ready_us;
  if (chunk == 0) {
    first_due = ScheduleLocked(bytes, ready_us);
  } else {
    for (std::size_t start = 0, piece = 0; start < bytes.size(); start += chunk, ++piece) {
      const std::size_t end = std::min(bytes.size(), start + chunk);
      const std::uint64_t due =
          ScheduleLocked(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(end)),
                         ready_us + std::uint64_t{piece} * gap_ms * 1000);
      if (piece == 0) first_due = due;
    }
  }
  log_.Add(LoggedFrame{CeilMs(first_due), FrameDirection::kToHost, std::move(bytes), reply->responder + fault_note});
}

std::uint64_t DeviceEmulator::ScheduleLocked(const std::vector<std::uint8_t>& bytes, std::uint64_t ready_us) {
  const std::uint64_t byte_us = ByteUs();
  std::uint64_t start = ready_us;
  if (scenario_.wire_timing) start = std::max(ready_us, out_free_us_);
  std::uint64_t first_due = start;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint64_t due = scenario_.wire_timing ? start + (i + 1) * byte_us + LatencyUs() : start;
    if (i == 0) first_due = due;
    // Keep the queue ordered by due time; a late reply may be overtaken.
    auto pos = output_.end();
    while (pos != output_.begin() && std::prev(pos)->due_us > due) --pos;
    output_.insert(pos, OutByte{bytes[i], due});
  }
  if (scenario_.wire_timing) out_free_us_ = start + bytes.size() * byte_us;
  return first_due;
}

std::size_t DeviceEmulator::TakeDueLocked(std::uint8_t* out, std::size_t max, std::uint64_t now_us) {
  std::size_t n = 0;
  while (n < max && !output_.empty() && output_.front().due_us <= now_us) {
    out[n++] = output_.front().byte;
    output_.pop_front();
  }
  return n;
}

std::optional<std::uint64_t> DeviceEmulator::NextDueUsLocked() const {
  if (output_.empty()) return std::nullopt;
  return output_.front().due_us;
}

std::size_t DeviceEmulator::TakeDue(std::uint8_t* out, std::size_t max) {
  std::lock_guard<std::mutex> lock(mutex_);
  return TakeDueLocked(out, max, NowUs());
}

std::size_t DeviceEmulator::WaitAndTake(std::uint8_t* out, std::size_t max, std::uint32_t timeout_ms,
                                        std::uint64_t generation) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t deadline_us = NowUs() + std::uint64_t{timeout_ms} * 1000;
  for (;;) {
    UpdateLocked(clock_.NowMs());
    if (!plugged_ || generation != generation_) return 0;
    const std::uint64_t now_us = NowUs();
    if (const std::size_t n = TakeDueLocked(out, max, now_us); n != 0) return n;
    if (now_us >= deadline_us) return 0;
    const std::optional<std::uint64_t> next = NextDueUsLocked();
    const std::uint64_t wake_us = next ? std::min(*next, deadline_us) : deadline_us;
    if (virtual_clock_ != nullptr) {
      virtual_clock_->AdvanceTo(CeilMs(wake_us));
    } else {
      output_changed_.wait_for(lock, std::chrono::microseconds(wake_us - now_us));
    }
  }
}

void DeviceEmulator::DiscardDue() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uint64_t now_us = NowUs();
  while (!output_.empty() && output_.front().due_us <= now_us) output_.pop_front();
}

std::optional<std::uint64_t> DeviceEmulator::NextDueMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<std::uint64_t> next = NextDueUsLocked();
  if (!next) return std::nullopt;
  return CeilMs(*next);
}

void DeviceEmulator::InjectFault(const FaultSpec& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Arm(fault);
}

void DeviceEmulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Clear();
}

void DeviceEmulator::Unplug(std::uint32_t replug_after_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (plugged_) UnplugLocked(clock_.NowMs(), replug_after_ms);
}

void DeviceEmulator::Replug() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!plugged_) ReplugLocked(clock_.NowMs());
}

bool DeviceEmulator::Plugged() {
  std::lock_guard<std::mutex> lock(mutex_);
  UpdateLocked(clock_.NowMs());
  return plugged_;
}

void DeviceEmulator::UnitPowerLoss() {
  std::lock_guard<std::mutex> lock(mutex_);
  adapter_.UnitPowerLoss(clock_.NowMs());
}

void DeviceEmulator::SetSelector(SelectorPosition position) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unit_) unit_->SetSelector(position);
}

void DeviceEmulator::SetTriggerPull(int percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unit_) unit_->SetTriggerPull(percent);
}

void DeviceEmulator::SetExternalLight(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unit_) unit_->SetExternalLight(on);
}

std::vector<LoggedFrame> DeviceEmulator::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_.Frames();
}

void DeviceEmulator::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.Clear();
}

std::string DeviceEmulator::FormatLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  return FrameLog::Format(log_.Frames());
}

void DeviceEmulator::WithDevices(const std::function<void(AdapterEmulator&, UnitEmulator*)>& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  f(adapter_, unit_.get());
}

}  // namespace voltrane
