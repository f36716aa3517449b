/*
 * Turns one request frame at a time into the reply a device would send, or into silence. Handle
 * asks RunningAt which program is active at the caller's time, finds the command table row that
 * fits the frame, and builds the payload from the EEPROM, the block store, the sensors or the
 * version texts. PowerOn and PowerOff set the timestamps and flags that RunningAt reads, so a
 * frame handled before PowerOn gets no reply. Time enters only through now_ms, and elapsed times
 * are unsigned differences, so callers must use one clock that never steps back.
 */
#include "emulator/unit_emulator.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace voltrane {
namespace {

// Operations are separate from letters because 'C' and 'D' each mean two things, depending on the
// running program, while 'I' and 'U' share kEnterConfig.
enum class UnitOp {
  kVersion, kSerial, kPcb, kTurbo, kProgramFlag, kRead, kWrite, kEnterConfig, kRestoreFactory,
  kClearDtc, kAdc, kClearProgramFlag, kWriteBlock, kRecalculate, kTable, kRun, kBlockCount,
};

// Where and Who are bit masks: a row fits when its mask shares a bit with the current program and
// device.
enum Where : std::uint8_t { kInMain = 1, kInBoot = 2, kInBoth = 3 };
enum Who : std::uint8_t { kZirel = 1, kKorvaline = 2, kAnyDevice = 3 };

struct UnitCommand {
  char letter;
  // Handlers read the payload without a size check and rely on this length: those using Payload(0)
  // have rows of at least 5 bytes, those using Payload(1) have 6.
  std::uint8_t length;  // whole request frame
  std::uint8_t where;   // Where
  std::uint8_t who;     // Who
  UnitOp op;
};

// The device's command table: one row per command it understands.
constexpr std::array<UnitCommand, 18> kUnitCommands{{
    {'V', 4, kInBoth, kAnyDevice, UnitOp::kVersion},
    {'G', 4, kInBoth, kAnyDevice, UnitOp::kSerial},
    {'P', 4, kInBoth, kAnyDevice, UnitOp::kPcb},
    {'T', 5, kInBoth, kZirel, UnitOp::kTurbo},
    {'Y', 4, kInBoth, kAnyDevice, UnitOp::kProgramFlag},
    {'r', 6, kInMain, kZirel, UnitOp::kRead},
    {'w', 6, kInMain, kZirel, UnitOp::kWrite},
    {'I', 5, kInMain, kZirel, UnitOp::kEnterConfig},
    {'U', 5, kInMain, kZirel, UnitOp::kEnterConfig},
    {'D', 4, kInMain, kZirel, UnitOp::kRestoreFactory},
    {'C', 4, kInMain, kZirel, UnitOp::kClearDtc},
    {'A', 4, kInMain, kZirel, UnitOp::kAdc},
    {'c', 4, kInBoot, kAnyDevice, UnitOp::kClearProgramFlag},
    {'D', 133, kInBoot, kAnyDevice, UnitOp::kWriteBlock},
    {'F', 4, kInBoot, kAnyDevice, UnitOp::kRecalculate},
    {'C', 4, kInBoot, kAnyDevice, UnitOp::kTable},
    {'N', 4, kInBoot, kAnyDevice, UnitOp::kRun},
    {'Q', 5, kInBoot, kKorvaline, UnitOp::kBlockCount},
}};

// The V2 and V3 defaults both reach the turbo bounds in SupportsTurbo (2.2 and 0.3).
std::string VersionOrDefault(const Scenario& s) {
  if (!s.version.empty()) return s.version;
  if (s.unit == UnitKind::kV2) return "2.2";
  if (s.unit == UnitKind::kV3) return "0.4";
  return "1.0";
}

// Reads the leading number and ignores what follows; text without one gives 0. Versions rank as
// decimals, so "2.10" counts as 2.1, below 2.2.
double VersionNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

bool AtLeast(const std::string& version, double bound) { return VersionNumber(version) >= bound - 1e-9; }

// Copies by range, so the zero bytes that pad serial and PCB texts are kept.
std::vector<std::uint8_t> Text(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

std::vector<std::uint8_t> Ok() { return Text("OK"); }

std::string DefaultSerial(UnitKind kind) {
  switch (kind) {
    case UnitKind::kV3: return "ZR03654321";
    case UnitKind::kKorvaline: return "KV01777001";
    case UnitKind::kUnsupported: return "XX00000001";
    default: return "ZR02123456";
  }
}

std::string DefaultPcb(UnitKind kind) {
  switch (kind) {
    case UnitKind::kV3: return "2020_11_05_P_3.1";
    case UnitKind::kKorvaline: return "2019_06_01_K_1.0";
    case UnitKind::kUnsupported: return "0000_00_00_X_0.0";
    default: return "2018_03_21_P_2.0";
  }
}

char TypeLetter(UnitFirmware f) {
  switch (f) {
    case UnitFirmware::kBasic: return 'B';
    case UnitFirmware::kAdvanced: return 'A';
    case UnitFirmware::kExpert: return 'P';
    default: return 0;
  }
}

}  // namespace

// Version and beta are copied out of the scenario because a finished update replaces them, while
// m_scenario keeps the starting values.
UnitEmulator::UnitEmulator(const Scenario& scenario)
    : m_scenario(scenario),
      m_kind(scenario.unit),
      m_firmware(scenario.firmware),
      m_version(VersionOrDefault(scenario)),
      m_beta(scenario.beta),
      m_eeprom(scenario.unit, scenario.bad_statistics, scenario.trouble_codes),
      m_blocks(static_cast<std::uint32_t>(static_cast<int>(scenario.unit) * 7919 + 17), 100),
      m_sensors(scenario.moving_sensors) {
  m_damaged = scenario.state == UnitState::kDamaged;
  // A damaged unit keeps its flag set; it reaches the bootloader through m_damaged instead.
  m_programFlag = scenario.state != UnitState::kBootloader;
}

void UnitEmulator::PowerOn(std::uint64_t now_ms, bool hold_in_bootloader) {
  // A repeated call must not restart the boot time or choose the program again; a new hold request
  // needs PowerOff first.
  if (m_powered) return;
  m_powered = true;
  m_held = hold_in_bootloader;
  m_poweredAtMs = now_ms;
  m_answersFromMs = now_ms + m_scenario.boot_ms;
  // The choice is made once per power-on. Clearing the program flag later does not move a running
  // unit.
  m_inBootloader = !m_programFlag || m_damaged || m_held;
}

// The EEPROM contents, program flag, damage and updated version survive a power cycle.
void UnitEmulator::PowerOff() {
  m_powered = false;
  m_configMode = false;
  m_turbo = 0;
  m_held = false;
  m_blocks.SetTableLength(kBlockCapacity);
}

UnitEmulator::Running UnitEmulator::RunningAt(std::uint64_t now_ms) const {
  if (!m_powered) return Running::kOff;
  if (now_ms < m_answersFromMs) return Running::kBooting;
  if (!m_inBootloader) return Running::kMain;
  // The window counts from power-on, not from the end of booting: with boot_ms 300 and a window of
  // 2000, the bootloader answers from 300 to 1999 ms.
  if (m_damaged && !m_held && now_ms >= m_poweredAtMs + m_scenario.damaged_window_ms) return Running::kSilent;
  return Running::kBootloader;
}

std::string UnitEmulator::MainVersionText() const {
  // The scenario's fixed text holds only while the version is the starting one; after an update to
  // another version the text is composed below, for example "T2.2-03" for V2 Normal 2.2 beta 3.
  if (!m_scenario.version_text.empty() && m_version == VersionOrDefault(m_scenario)) return m_scenario.version_text;
  char letter = 'x';
  const bool normal = m_firmware == UnitFirmware::kNormal;
  switch (m_kind) {
    case UnitKind::kV2: letter = normal ? 'T' : 'u'; break;
    case UnitKind::kV3: letter = normal ? 'a' : 'q'; break;
    case UnitKind::kKorvaline: letter = 'k'; break;
    default: break;
  }
  std::string text(1, letter);
  text += m_version;
  if (m_beta != 0) {
    char beta[8];
    std::snprintf(beta, sizeof beta, "-%02d", m_beta % 100);
    text += beta;
  }
  if (const char t = TypeLetter(m_firmware); t != 0) text += t;
  return text;
}

std::string UnitEmulator::BootloaderVersionText() const {
  const bool normal = m_firmware == UnitFirmware::kNormal;
  char letter = 'X';
  switch (m_kind) {
    case UnitKind::kV2: letter = normal ? 'B' : 'U'; break;
    case UnitKind::kV3: letter = normal ? 'A' : 'Q'; break;
    case UnitKind::kKorvaline: letter = 'K'; break;
    default: break;
  }
  return std::string(1, letter) + m_scenario.boot_version;
}

std::string UnitEmulator::SerialPayload() const {
  std::string serial = m_scenario.serial.empty() ? DefaultSerial(m_kind) : m_scenario.serial;
  if (m_kind == UnitKind::kV2 && m_firmware == UnitFirmware::kNormal) {
    serial.resize(10, '\0');
  } else {
    // Keeps the last six characters, so "ZR03654321" is sent as "654321"; a shorter serial is
    // padded with zero bytes.
    serial = serial.size() > 6 ? serial.substr(serial.size() - 6) : serial;
    serial.resize(6, '\0');
  }
  return serial;
}

bool UnitEmulator::SupportsTurbo(bool in_bootloader) const {
  // An explicit scenario setting overrides device kind, version and firmware alike.
  if (m_scenario.turbo != TurboSupport::kByVersion) return m_scenario.turbo == TurboSupport::kYes;
  if (m_kind != UnitKind::kV2 && m_kind != UnitKind::kV3) return false;
  // Tested before the Expert exclusion, so an Expert unit can still use turbo in its bootloader.
  if (in_bootloader) return AtLeast(m_scenario.boot_version, 0.8);
  if (m_firmware == UnitFirmware::kExpert) return false;
  return AtLeast(m_version, m_kind == UnitKind::kV2 ? 2.2 : 0.3);
}

std::optional<EmulatedReply> UnitEmulator::Handle(const RequestFrame& frame, std::uint64_t now_ms) {
  const Running running = RunningAt(now_ms);
  if (running != Running::kMain && running != Running::kBootloader) return std::nullopt;
  const bool boot = running == Running::kBootloader;
  // An unsupported device shares the kZirel rows, but the write map has no span for it, so its
  // writes end in "ER".
  const std::uint8_t who = m_kind == UnitKind::kKorvaline ? kKorvaline : kZirel;
  const UnitCommand* command = nullptr;
  for (const UnitCommand& c : kUnitCommands) {
    if (c.letter == frame.Letter() && c.length == frame.Length() && (c.where & (boot ? kInBoot : kInMain)) != 0 &&
        (c.who & who) != 0) {
      command = &c;
      break;
    }
  }
  if (command == nullptr) return std::nullopt;

  // Refreshed before the switch so that a read in this same call returns current values. Set
  // bypasses MayWrite, which refuses these addresses to write commands.
  if (m_kind == UnitKind::kV2 && !boot) {
    const std::array<std::uint8_t, 5> status = m_sensors.V2Status(m_eeprom, now_ms - m_poweredAtMs);
    for (std::size_t i = 0; i < status.size(); ++i) m_eeprom.Set(75 + i, status[i]);
  }

  EmulatedReply reply;
  reply.responder = m_kind == UnitKind::kKorvaline ? "korvaline" : "unit";
  if (boot) reply.responder += " bootloader";
  std::vector<std::uint8_t> payload;
  switch (command->op) {
    case UnitOp::kVersion:
      payload = Text(boot ? BootloaderVersionText() : MainVersionText());
      break;
    case UnitOp::kSerial:
      payload = Text(SerialPayload());
      break;
    case UnitOp::kPcb: {
      std::string pcb = m_scenario.pcb.empty() ? DefaultPcb(m_kind) : m_scenario.pcb;
      pcb.resize(16, '\0');
      payload = Text(pcb);
      break;
    }
    case UnitOp::kTurbo: {
      const std::uint8_t asked = frame.Payload(0);
      // An unsupported request or a value above 1 also switches off a turbo mode that was on.
      m_turbo = SupportsTurbo(boot) && asked <= 1 ? asked : 0;
      payload = {m_turbo};
      break;
    }
    case UnitOp::kProgramFlag:
      payload = {static_cast<std::uint8_t>(m_programFlag ? 1 : 0)};
      break;
    case UnitOp::kRead: {
      const std::size_t address = frame.Payload(0);
      const std::size_t count = frame.Payload(1);
      // A read may end exactly at the last byte: address 120 with count 8 passes, 121 with count 8
      // gets no reply.
      if (count == 0 || address + count > kUnitEepromSize) return std::nullopt;
      for (std::size_t i = 0; i < count; ++i) payload.push_back(m_eeprom.At(address + i));
      break;
    }
    case UnitOp::kWrite: {
      const std::size_t address = frame.Payload(0);
      // The current version counts, so an update of a V3 unit from 0.2 to 0.4 opens the selector
      // limits.
      if (m_eeprom.MayWrite(address, VersionNumber(m_version), m_configMode, m_scenario.refused_writes)) {
        m_eeprom.Set(address, frame.Payload(1));
        payload = Ok();
      } else {
        payload = Text("ER");
      }
      break;
    }
    case UnitOp::kEnterConfig: {
      const bool type_i = m_firmware == UnitFirmware::kBasic || m_firmware == UnitFirmware::kAdvanced;
      const char expected_letter = type_i ? 'I' : 'U';
      const std::uint8_t expected_payload = m_kind == UnitKind::kV3 ? 's' : 'S';
      const bool ok = !m_scenario.refuse_config && frame.Letter() == expected_letter &&
                      frame.Payload(0) == expected_payload;
      // A refused request leaves an already open configuration mode open.
      if (ok) m_configMode = true;
      payload = {static_cast<std::uint8_t>(ok ? 1 : 0)};
      break;
    }
    case UnitOp::kRestoreFactory:
      m_eeprom.RestoreFactorySettings();
      payload = Ok();
      break;
    case UnitOp::kClearDtc:
      m_eeprom.ClearTroubleCodes();
      payload = Ok();
      break;
    case UnitOp::kAdc:
      payload = m_sensors.AdcPayload(m_kind, m_eeprom, now_ms - m_poweredAtMs);
      break;
    case UnitOp::kClearProgramFlag:
      m_programFlag = false;
      payload = Ok();
      break;
    case UnitOp::kWriteBlock: {
      const std::size_t index = frame.Payload(0);
      // The block's data starts at frame offset 4, after the index. A block the store rejects gets
      // silence, not an error reply.
      if (!m_blocks.Write(index, frame.bytes.data() + 4)) return std::nullopt;
      payload = {m_blocks.CheckOf(index)};
      break;
    }
    case UnitOp::kRecalculate:
      m_blocks.Recalculate();
      // Handle does not wait itself; the delay is handed to the caller with the reply.
      reply.extra_delay_ms = m_scenario.recalc_ms;
      payload = Ok();
      break;
    case UnitOp::kTable:
      payload = m_blocks.Table();
      break;
    case UnitOp::kRun:
      // Leaves the program flag, damage and version as they were, so the next power-on chooses the
      // same program as before.
      if (m_scenario.no_restart) {
        payload = Ok();
        break;
      }
      m_programFlag = true;
      m_damaged = false;
      if (!m_scenario.after_update.empty()) {
        m_version = m_scenario.after_update;
        m_beta = 0;
      }
      m_inBootloader = false;
      // This reply still goes out, but later frames meet kBooting: 'N' at 5000 with 50 ms
      // processing and 300 ms boot gives silence until 5350. m_poweredAtMs stays, so sensor time
      // runs on.
      m_answersFromMs = now_ms + m_scenario.processing_ms + m_scenario.boot_ms;
      m_configMode = false;
      m_turbo = 0;
      payload = Ok();
      break;
    case UnitOp::kBlockCount:
      m_blocks.SetTableLength(frame.Payload(0));
      payload = Ok();
      break;
  }
  // The reply repeats the request's letter, even when the payload is "ER".
  reply.frame = BuildReplyFrame(frame.Letter(), payload);
  return reply;
}

}  // namespace voltrane
