#include "emulator/adapter_emulator.h"

#include <array>
#include <cstdlib>

namespace voltrane {
namespace {

enum class AdapterOp {
  kSetMode, kHello, kSetPower, kVersion, kReset, kSerial, kPcb, kRegionalLock, kTurbo,
  kClearProgramFlag, kWriteBlock, kTable, kRecalculate, kRun,
};

enum Where : std::uint8_t { kInMain = 1, kInBoot = 2, kInBoth = 3 };

struct AdapterCommandRow {
  char letter;
  std::uint8_t length;  // whole request frame
  std::uint8_t where;   // Where
  AdapterOp op;
};

// The adapter's own command table. In the main program, a letter that is
// not here is the unit's.
constexpr std::array<AdapterCommandRow, 14> kAdapterCommands{{
    {'2', 5, kInMain, AdapterOp::kSetMode},
    {'q', 4, kInBoth, AdapterOp::kHello},
    {'3', 5, kInMain, AdapterOp::kSetPower},
    {'v', 4, kInBoth, AdapterOp::kVersion},
    {'R', 4, kInBoth, AdapterOp::kReset},
    {'4', 4, kInBoth, AdapterOp::kSerial},
    {'5', 4, kInBoth, AdapterOp::kPcb},
    {'6', 5, kInMain, AdapterOp::kRegionalLock},
    {'t', 5, kInMain, AdapterOp::kTurbo},
    {'c', 4, kInBoot, AdapterOp::kClearProgramFlag},
    {'D', 133, kInBoot, AdapterOp::kWriteBlock},
    {'C', 4, kInBoot, AdapterOp::kTable},
    {'F', 4, kInBoot, AdapterOp::kRecalculate},
    {'N', 4, kInBoot, AdapterOp::kRun},
}};

bool IsMainProgramLetter(char letter) {
  for (const AdapterCommandRow& row : kAdapterCommands) {
    if (row.letter == letter && (row.where & kInMain) != 0) return true;
  }
  return false;
}

std::vector<std::uint8_t> Text(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

std::vector<std::uint8_t> Fixed(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  for (std::size_t i = 0; i < text.size() && i < size; ++i) out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

}  // namespace

AdapterEmulator::AdapterEmulator(const Scenario& scenario, UnitEmulator* unit)
    : scenario_(scenario), unit_(unit), blocks_(0xADA9u, 60), version_(scenario.adapter_version) {
  program_flag_ = scenario.adapter_state == AdapterState::kMain;
}

void AdapterEmulator::PlugIn(std::uint64_t now_ms, bool booted) {
  plugged_ = true;
  Restart(now_ms, !program_flag_);
  if (booted) answers_from_ms_ = now_ms;
}

void AdapterEmulator::Unplug() {
  plugged_ = false;
  unit_power_ = false;
  if (unit_ != nullptr) unit_->PowerOff();
}

void AdapterEmulator::Restart(std::uint64_t now_ms, bool into_bootloader) {
  in_bootloader_ = into_bootloader;
  answers_from_ms_ = now_ms + scenario_.processing_ms + scenario_.boot_ms;
  mode_ = 2;
  turbo_ = 0;
  unit_power_ = false;
  if (unit_ != nullptr) unit_->PowerOff();
}

void AdapterEmulator::UnitPowerLoss(std::uint64_t now_ms) {
  if (unit_ == nullptr || !unit_power_) return;
  unit_->PowerOff();
  unit_->PowerOn(now_ms, mode_ == 4);
}

AdapterEmulator::Running AdapterEmulator::RunningAt(std::uint64_t now_ms) const {
  if (!plugged_) return Running::kOff;
  if (now_ms < answers_from_ms_) return Running::kBooting;
  return in_bootloader_ ? Running::kBootloader : Running::kMain;
}

bool AdapterEmulator::SupportsTurbo() const {
  return !in_bootloader_ && std::strtod(version_.c_str(), nullptr) >= 0.4 - 1e-9;
}

std::optional<EmulatedReply> AdapterEmulator::Handle(const RequestFrame& frame, std::uint64_t now_ms) {
  const Running running = RunningAt(now_ms);
  if (running != Running::kMain && running != Running::kBootloader) return std::nullopt;
  const bool boot = running == Running::kBootloader;

  if (!boot && !IsMainProgramLetter(frame.Letter())) {
    if (unit_ == nullptr || !unit_power_) return std::nullopt;
    return unit_->Handle(frame, now_ms);
  }

  const AdapterCommandRow* command = nullptr;
  for (const AdapterCommandRow& row : kAdapterCommands) {
    if (row.letter == frame.Letter() && row.length == frame.Length() && (row.where & (boot ? kInBoot : kInMain)) != 0) {
      command = &row;
      break;
    }
  }
  if (command == nullptr) return std::nullopt;

  EmulatedReply reply;
  reply.responder = boot ? "adapter bootloader" : "adapter";
  char letter = frame.Letter();
  std::vector<std::uint8_t> payload;
  switch (command->op) {
    case AdapterOp::kSetMode:
      if (frame.Payload(0) > 4) {
        payload = Text("ER");
      } else {
        mode_ = frame.Payload(0);
        payload = Text("OK");
      }
      break;
    case AdapterOp::kHello:
      payload = Text("HI");
      break;
    case AdapterOp::kSetPower:
      unit_power_ = frame.Payload(0) != 0;
      if (unit_ != nullptr) {
        if (unit_power_) {
          unit_->PowerOn(now_ms, mode_ == 4);
        } else {
          unit_->PowerOff();
        }
      }
      payload = Text("OK");
      break;
    case AdapterOp::kVersion:
      payload.push_back(boot ? 'P' : 'p');
      {
        const std::vector<std::uint8_t> v = Fixed(boot ? scenario_.adapter_boot_version : version_, 3);
        payload.insert(payload.end(), v.begin(), v.end());
      }
      if (!boot && scenario_.adapter_regional_lock) payload.push_back('a');
      break;
    case AdapterOp::kReset:
      payload = Text("OK");
      Restart(now_ms, boot ? !program_flag_ : true);
      break;
    case AdapterOp::kSerial:
      payload = Fixed(scenario_.adapter_serial, 10);
      break;
    case AdapterOp::kPcb:
      payload = Fixed(scenario_.adapter_pcb, 16);
      break;
    case AdapterOp::kRegionalLock:
      if (!scenario_.adapter_regional_lock) return std::nullopt;
      regional_lock_ = frame.Payload(0);
      letter = 'w';
      payload = Text("OK");
      break;
    case AdapterOp::kTurbo: {
      const std::uint8_t asked = frame.Payload(0);
      turbo_ = SupportsTurbo() && asked <= 1 ? asked : 0;
      payload = {turbo_};
      break;
    }
    case AdapterOp::kClearProgramFlag:
      program_flag_ = false;
      payload = Text("OK");
      break;
    case AdapterOp::kWriteBlock: {
      const std::size_t index = frame.Payload(0);
      if (!blocks_.Write(index, frame.bytes.data() + 4)) return std::nullopt;
      payload = {blocks_.CheckOf(index)};
      break;
    }
    case AdapterOp::kTable:
      payload = blocks_.Table();
      break;
    case AdapterOp::kRecalculate:
      blocks_.Recalculate();
      reply.extra_delay_ms = scenario_.recalc_ms;
      payload = Text("OK");
      break;
    case AdapterOp::kRun:
      program_flag_ = true;
      if (!scenario_.adapter_after_update.empty()) version_ = scenario_.adapter_after_update;
      payload = Text("OK");
      Restart(now_ms, false);
      break;
  }
  reply.frame = BuildReplyFrame(letter, payload);
  return reply;
}

}  // namespace voltrane
