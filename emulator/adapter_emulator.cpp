/*
 * Answers request frames as the adapter does, from its main program or its bootloader, and passes
 * the unit's frames on. Handle asks RunningAt which program is up, then relays the frame or finds
 * its row by letter, length and program, and builds the reply. No clock is read here: callers pass
 * now_ms, and a restart just stores the moment from which answers begin. The program flag picks
 * the program that a plug-in or a bootloader reset starts, and the mode in force when the unit
 * gets power decides how the unit boots.
 */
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

// Looks at the letter alone, so a main program letter with a wrong length is not relayed: '2' with
// length 4 gets no reply instead of reaching the unit. 'D' and 'C' have bootloader rows only, so
// here they count as the unit's letters.
bool IsMainProgramLetter(char letter) {
  for (const AdapterCommandRow& row : kAdapterCommands) {
    if (row.letter == letter && (row.where & kInMain) != 0) return true;
  }
  return false;
}

std::vector<std::uint8_t> Text(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Pads short text with zero bytes and cuts long text, since these reply fields have a fixed width:
// with size 3, "0.10" becomes "0.1".
std::vector<std::uint8_t> Fixed(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> out(size, 0);
  for (std::size_t i = 0; i < text.size() && i < size; ++i) out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

}  // namespace

// The adapter starts unplugged and answers nothing until PlugIn is called.
AdapterEmulator::AdapterEmulator(const Scenario& scenario, UnitEmulator* unit)
    : m_scenario(scenario), m_unit(unit), m_blocks(0xADA9u, 60), m_version(scenario.adapter_version) {
  m_programFlag = scenario.adapter_state == AdapterState::kMain;
}

void AdapterEmulator::PlugIn(std::uint64_t now_ms, bool booted) {
  m_plugged = true;
  Restart(now_ms, !m_programFlag);
  // Must follow Restart, which has just set the start of answers to a later time.
  if (booted) m_answersFromMs = now_ms;
}

void AdapterEmulator::Unplug() {
  m_plugged = false;
  m_unitPower = false;
  if (m_unit != nullptr) m_unit->PowerOff();
}

void AdapterEmulator::Restart(std::uint64_t now_ms, bool into_bootloader) {
  m_inBootloader = into_bootloader;
  // Boot time counts from when the "OK" to the reset is due, not from the request: at 1000 with
  // processing 5 and boot 100, answers begin at 1105.
  m_answersFromMs = now_ms + m_scenario.processing_ms + m_scenario.boot_ms;
  m_mode = 2;
  m_turbo = 0;
  m_unitPower = false;
  if (m_unit != nullptr) m_unit->PowerOff();
}

void AdapterEmulator::UnitPowerLoss(std::uint64_t now_ms) {
  // The adapter's own power switch stays on throughout, so the unit reboots with the current mode,
  // and a unit without power is left alone.
  if (m_unit == nullptr || !m_unitPower) return;
  m_unit->PowerOff();
  m_unit->PowerOn(now_ms, m_mode == 4);
}

void AdapterEmulator::ReplaceUnit(UnitEmulator* unit, std::uint64_t now_ms) {
  // The outgoing unit is still called here, so the caller may destroy it only after this returns.
  if (m_unit != nullptr) m_unit->PowerOff();
  m_unit = unit;
  if (m_unit != nullptr && m_unitPower) m_unit->PowerOn(now_ms, m_mode == 4);
}

AdapterEmulator::Running AdapterEmulator::RunningAt(std::uint64_t now_ms) const {
  if (!m_plugged) return Running::kOff;
  if (now_ms < m_answersFromMs) return Running::kBooting;
  return m_inBootloader ? Running::kBootloader : Running::kMain;
}

bool AdapterEmulator::SupportsTurbo() const {
  // The small tolerance lets a version of exactly 0.4 pass however the decimal rounds. Text that
  // does not start with a number parses as 0 and gets no turbo.
  return !m_inBootloader && std::strtod(m_version.c_str(), nullptr) >= 0.4 - 1e-9;
}

std::optional<EmulatedReply> AdapterEmulator::Handle(const RequestFrame& frame, std::uint64_t now_ms) {
  const Running running = RunningAt(now_ms);
  if (running != Running::kMain && running != Running::kBootloader) return std::nullopt;
  const bool boot = running == Running::kBootloader;

  // This test comes before the table lookup, so in the main program a unit letter is relayed
  // whatever its length.
  if (!boot && !IsMainProgramLetter(frame.Letter())) {
    if (m_unit == nullptr || !m_unitPower) return std::nullopt;
    return m_unit->Handle(frame, now_ms);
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
      // Modes run from 0 to 4; a higher one answers "ER" and leaves the current mode as it was.
      if (frame.Payload(0) > 4) {
        payload = Text("ER");
      } else {
        m_mode = frame.Payload(0);
        payload = Text("OK");
      }
      break;
    case AdapterOp::kHello:
      payload = Text("HI");
      break;
    case AdapterOp::kSetPower:
      m_unitPower = frame.Payload(0) != 0;
      if (m_unit != nullptr) {
        if (m_unitPower) {
          // The mode counts at power-on, so it has to be set before this command; a later '2' does
          // not reach a running unit.
          m_unit->PowerOn(now_ms, m_mode == 4);
        } else {
          m_unit->PowerOff();
        }
      }
      payload = Text("OK");
      break;
    case AdapterOp::kVersion:
      payload.push_back(boot ? 'P' : 'p');
      {
        const std::vector<std::uint8_t> v = Fixed(boot ? m_scenario.adapter_boot_version : m_version, 3);
        payload.insert(payload.end(), v.begin(), v.end());
      }
      if (!boot && m_scenario.adapter_regional_lock) payload.push_back('a');
      break;
    case AdapterOp::kReset:
      payload = Text("OK");
      // The "OK" still goes out although the adapter is now booting, because RunningAt was asked
      // before the restart.
      Restart(now_ms, boot ? !m_programFlag : true);
      break;
    case AdapterOp::kSerial:
      payload = Fixed(m_scenario.adapter_serial, 10);
      break;
    case AdapterOp::kPcb:
      payload = Fixed(m_scenario.adapter_pcb, 16);
      break;
    case AdapterOp::kRegionalLock:
      // Without the capability the frame is dropped, not relayed, since '6' is in the adapter's
      // table.
      if (!m_scenario.adapter_regional_lock) return std::nullopt;
      m_regionalLock = frame.Payload(0);
      letter = 'w';
      payload = Text("OK");
      break;
    case AdapterOp::kTurbo: {
      const std::uint8_t asked = frame.Payload(0);
      // The reply carries the value now in force, not the one asked for: asking for 2 switches
      // turbo off and answers 0.
      m_turbo = SupportsTurbo() && asked <= 1 ? asked : 0;
      payload = {m_turbo};
      break;
    }
    case AdapterOp::kClearProgramFlag:
      m_programFlag = false;
      payload = Text("OK");
      break;
    case AdapterOp::kWriteBlock: {
      const std::size_t index = frame.Payload(0);
      // The 133 bytes are three leading bytes, the block index, 128 data bytes and the check byte,
      // so the data starts at offset 4. An index outside the store gets no reply.
      if (!m_blocks.Write(index, frame.bytes.data() + 4)) return std::nullopt;
      // Computed from the block just stored; the table keeps its old entry until 'F'.
      payload = {m_blocks.CheckOf(index)};
      break;
    }
    case AdapterOp::kTable:
      payload = m_blocks.Table();
      break;
    case AdapterOp::kRecalculate:
      m_blocks.Recalculate();
      reply.extra_delay_ms = m_scenario.recalc_ms;
      payload = Text("OK");
      break;
    case AdapterOp::kRun:
      m_programFlag = true;
      if (!m_scenario.adapter_after_update.empty()) m_version = m_scenario.adapter_after_update;
      payload = Text("OK");
      Restart(now_ms, false);
      break;
  }
  reply.frame = BuildReplyFrame(letter, payload);
  return reply;
}

}  // namespace voltrane
