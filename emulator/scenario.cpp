/*
 * Turns the compact scenario text into a Scenario. ParseScenario splits the text at commas and
 * passes each piece to ApplyScenarioToken, which sends it to ApplyBare or, when it holds an equals
 * sign, to ApplyKeyValue. Tokens apply from left to right, so a later one overrides an earlier
 * setting, while refused write addresses and faults accumulate. The helpers report a bad value by
 * returning false, and the caller supplies a general message unless a more specific one was set.
 */
#include "emulator/scenario.h"

#include <array>
#include <cstdlib>
#include <regex>
#include <utility>

namespace voltrane {
namespace {

struct NamedUnit {
  const char* name;
  UnitKind kind;
};
constexpr std::array<NamedUnit, 5> kUnitNames{{{"v2", UnitKind::kV2},
                                               {"v3", UnitKind::kV3},
                                               {"korvaline", UnitKind::kKorvaline},
                                               {"unsupported", UnitKind::kUnsupported},
                                               {"none", UnitKind::kNone}}};

struct NamedFirmware {
  const char* name;
  UnitFirmware firmware;
};
constexpr std::array<NamedFirmware, 4> kFirmwareNames{{{"normal", UnitFirmware::kNormal},
                                                       {"basic", UnitFirmware::kBasic},
                                                       {"advanced", UnitFirmware::kAdvanced},
                                                       {"expert", UnitFirmware::kExpert}}};

struct NamedState {
  const char* name;
  UnitState state;
};
// Two spellings lead to the bootloader state; the lookup compares whole names, so "boot" does not
// match as a prefix of "bootloader".
constexpr std::array<NamedState, 4> kStateNames{{{"main", UnitState::kMain},
                                                 {"boot", UnitState::kBootloader},
                                                 {"bootloader", UnitState::kBootloader},
                                                 {"damaged", UnitState::kDamaged}}};

// One or two digits on each side of the dot: "2.2" and "10.15" pass, "2" and "1.234" do not. The
// pattern is static, so it is compiled once.
bool IsVersion(const std::string& text) {
  static const std::regex kVersion("^\\d{1,2}\\.\\d{1,2}$");
  return std::regex_match(text, kVersion);
}

// Accepts a decimal number only if strtol consumed the whole text, so "12x" fails, and empty text
// is refused up front because strtol would report it as 0. Both limits are inclusive. A number too
// large for long comes back as the largest long and fails the range test for the limits used here.
// On failure `out` keeps its value.
bool ParseNumber(const std::string& text, long low, long high, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool ParseYesNo(const std::string& text, bool& out) {
  if (text == "yes" || text == "1" || text == "on") {
    out = true;
    return true;
  }
  if (text == "no" || text == "0" || text == "off") {
    out = false;
    return true;
  }
  return false;
}

// Tries the name tables first, then the version form, the beta form and the single-word flags. The
// forms do not overlap, so a token has one meaning whatever the order. Nothing in `s` changes
// unless the token is recognised.
bool ApplyBare(const std::string& t, Scenario& s) {
  for (const NamedUnit& n : kUnitNames) {
    if (t == n.name) {
      s.unit = n.kind;
      return true;
    }
  }
  for (const NamedFirmware& n : kFirmwareNames) {
    if (t == n.name) {
      s.firmware = n.firmware;
      return true;
    }
  }
  for (const NamedState& n : kStateNames) {
    if (t == n.name) {
      s.state = n.state;
      return true;
    }
  }
  if (IsVersion(t)) {
    s.version = t;
    return true;
  }
  long beta = 0;
  // rfind with position 0 tests only the beginning of the token. "beta12" leaves "12" to parse;
  // "beta" alone leaves empty text, which ParseNumber refuses.
  if (t.rfind("beta", 0) == 0 && ParseNumber(t.substr(4), 0, 99, beta)) {
    s.beta = static_cast<int>(beta);
    return true;
  }
  if (t == "wire") {
    s.wire_timing = true;
    return true;
  }
  if (t == "refuse-config") {
    s.refuse_config = true;
    return true;
  }
  if (t == "no-restart") {
    s.no_restart = true;
    return true;
  }
  return false;
}

// Shared by the timing keys; the upper limit of 600000 ms is ten minutes.
bool ApplyMs(const std::string& value, std::uint32_t& out) {
  long v = 0;
  if (!ParseNumber(value, 0, 600000, v)) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// Returning false with `error` still empty means a plain bad value, for which ApplyScenarioToken
// words the message. Branches that can say more, such as the length limits, fill `error`
// themselves.
bool ApplyKeyValue(const std::string& key, const std::string& value, Scenario& s, std::string& error) {
  long number = 0;
  if (key == "unit" || key == "type" || key == "state") {
    // These keys reuse the bare-token lookup on a copy, and the copy replaces `s` only once the
    // value has been accepted.
    Scenario probe = s;
    if (!ApplyBare(value, probe)) return false;
    s = probe;
    return true;
  }
  if (key == "version") {
    if (!IsVersion(value)) return false;
    s.version = value;
    return true;
  }
  if (key == "beta") {
    if (!ParseNumber(value, 0, 99, number)) return false;
    s.beta = static_cast<int>(number);
    return true;
  }
  if (key == "boot-version") {
    if (!IsVersion(value)) return false;
    s.boot_version = value;
    return true;
  }
  // Taken as it is, without the version check, because this is the raw reply text and may hold
  // forms like "T2.2".
  if (key == "version-text") {
    s.version_text = value;
    return true;
  }
  if (key == "after-update") {
    if (!IsVersion(value)) return false;
    s.after_update = value;
    return true;
  }
  if (key == "serial" || key == "adapter-serial") {
    if (value.size() > 10) {
      error = key + " holds at most 10 characters";
      return false;
    }
    (key == "serial" ? s.serial : s.adapter_serial) = value;
    return true;
  }
  if (key == "pcb" || key == "adapter-pcb") {
    if (value.size() > 16) {
      error = key + " holds at most 16 characters";
      return false;
    }
    (key == "pcb" ? s.pcb : s.adapter_pcb) = value;
    return true;
  }
  if (key == "turbo") {
    bool on = false;
    if (!ParseYesNo(value, on)) return false;
    // Either answer replaces the kByVersion default, so the version rule applies only when the key
    // is absent.
    s.turbo = on ? TurboSupport::kYes : TurboSupport::kNo;
    return true;
  }
  if (key == "refuse-write") {
    if (!ParseNumber(value, 0, 255, number)) return false;
    // The addresses form a set: repeating the key adds another address, and giving the same one
    // twice has no further effect.
    s.refused_writes.insert(static_cast<int>(number));
    return true;
  }
  if (key == "stats") {
    // Both words are checked before the comparison below; without this a misspelt word would
    // silently count as "good". The dtc and sensors keys follow the same pattern.
    if (value != "good" && value != "bad") return false;
    s.bad_statistics = value == "bad";
    return true;
  }
  if (key == "dtc") {
    if (value != "some" && value != "none") return false;
    s.trouble_codes = value == "some";
    return true;
  }
  if (key == "sensors") {
    if (value != "moving" && value != "still") return false;
    s.moving_sensors = value == "moving";
    return true;
  }
  if (key == "adapter") {
    if (!IsVersion(value)) return false;
    s.adapter_version = value;
    return true;
  }
  if (key == "adapter-boot") {
    if (!IsVersion(value)) return false;
    s.adapter_boot_version = value;
    return true;
  }
  if (key == "adapter-after-update") {
    if (!IsVersion(value)) return false;
    s.adapter_after_update = value;
    return true;
  }
  if (key == "adapter-state") {
    if (value == "main") {
      s.adapter_state = AdapterState::kMain;
    } else if (value == "boot" || value == "bootloader") {
      s.adapter_state = AdapterState::kBootloader;
    } else {
      return false;
    }
    return true;
  }
  if (key == "adapter-rl") return ParseYesNo(value, s.adapter_regional_lock);
  if (key == "other-device") {
    if (value == "none") {
      s.other_device = OtherDevice::kNone;
    } else if (value == "closed") {
      s.other_device = OtherDevice::kClosed;
    } else if (value == "open") {
      s.other_device = OtherDevice::kOpen;
    } else {
      return false;
    }
    return true;
  }
  if (key == "wire") return ParseYesNo(value, s.wire_timing);
  if (key == "refuse-config") return ParseYesNo(value, s.refuse_config);
  if (key == "no-restart") return ParseYesNo(value, s.no_restart);
  if (key == "latency") return ApplyMs(value, s.usb_latency_ms);
  if (key == "processing") return ApplyMs(value, s.processing_ms);
  if (key == "boot-ms") return ApplyMs(value, s.boot_ms);
  if (key == "recalc-ms") return ApplyMs(value, s.recalc_ms);
  if (key == "damaged-ms") return ApplyMs(value, s.damaged_window_ms);
  if (key == "fault") {
    // The rule is parsed into a local first, so a malformed fault adds nothing to the list. Rules
    // are kept in the order given.
    FaultRule fault;
    if (!ParseFaultRule(value, fault, error)) return false;
    s.faults.push_back(fault);
    return true;
  }
  error = "unknown scenario key \"" + key + "\"";
  return false;
}

}  // namespace

bool ApplyScenarioToken(const std::string& token, Scenario& s, std::string& error) {
  // Clearing matters because the test for an empty `error` below decides whether to add the
  // general message; a leftover text from an earlier call would suppress it.
  error.clear();
  const std::size_t eq = token.find('=');
  bool ok = false;
  if (eq == std::string::npos) {
    ok = ApplyBare(token, s);
  } else {
    // The split is at the first equals sign, so a value may itself contain one. It cannot contain
    // a comma in a full scenario text, since ParseScenario cuts there beforehand.
    ok = ApplyKeyValue(token.substr(0, eq), token.substr(eq + 1), s, error);
  }
  if (!ok && error.empty()) error = "bad scenario token \"" + token + "\"";
  return ok;
}

bool ParseScenario(const std::string& text, Scenario& out, std::string& error) {
  // Work goes on in a copy of `out`, so an error in a late token discards the earlier ones too.
  // Values already in `out` are the starting point, not a fresh set of defaults.
  Scenario s = out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    // The last token has no comma, so the end of the text stands in for one. For "v3,wire" the
    // tokens start at 0 and 3, and then start becomes 8, past the size of 7, which ends the loop.
    if (comma == std::string::npos) comma = text.size();
    const std::string token = text.substr(start, comma - start);
    // Empty tokens are skipped, which allows empty text, doubled commas and a trailing comma.
    if (!token.empty() && !ApplyScenarioToken(token, s, error)) return false;
    start = comma + 1;
  }
  out = std::move(s);
  return true;
}

// This text is written out by hand, so a token added to ApplyBare or ApplyKeyValue has to be added
// here as well.
std::string ScenarioHelp() {
  return "  v2|v3|korvaline|unsupported|none   device behind the adapter (default v2)\n"
         "  normal|basic|advanced|expert        firmware type (default normal)\n"
         "  main|boot|damaged                   device state (default main)\n"
         "  <major>.<minor>, beta<N>            main-program version and beta (default 2.2 on\n"
         "                                      V2, 0.4 on V3, 1.0 otherwise)\n"
         "  boot-version=0.8 version-text=T2.2 after-update=2.3 serial=ZR02123456 pcb=TEXT\n"
         "  turbo=yes|no refuse-config refuse-write=ADDR stats=good|bad dtc=some|none\n"
         "  no-restart                          the unit's bootloader never starts a new program\n"
         "  sensors=moving|still\n"
         "  adapter=0.4 adapter-state=main|boot adapter-boot=0.2 adapter-rl=yes|no\n"
         "  adapter-serial=TEXT adapter-pcb=TEXT adapter-after-update=0.5\n"
         "  other-device=none|closed|open\n"
         "  wire latency=MS processing=MS boot-ms=MS recalc-ms=MS damaged-ms=MS\n"
         "  fault=KIND[@LETTER][#N][*TIMES][:NUMBER]  KIND: drop corrupt bad-check wrong-letter\n"
         "        wrong-size noise-before noise-after split late missing unplug power-loss\n";
}

}  // namespace voltrane
