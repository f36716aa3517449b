// What the emulator plays: the adapter, the device behind it, their states
// and versions, the wire timing and the faults armed from the start.
//
// Compact text form (VOLTRANE_PORT=emulator:<text>, the program's
// --scenario), comma-separated tokens, case as written:
//   v2 | v3 | korvaline | unsupported | none      device behind the adapter
//   normal | basic | advanced | expert            firmware type
//   main | boot | damaged                          device state (boot: no program,
//                                                  damaged: program flag set but
//                                                  the program never starts)
//   <major>.<minor>                                main-program version, e.g. 1.9
//                                                  (default 2.2 on V2, 0.4 on V3, else 1.0)
//   beta<N>                                        beta number, e.g. beta5
//   key=value for everything else:
//     unit=, type=, state=, version=, beta=        the same as the bare tokens
//     boot-version=0.8   unit bootloader version
//     version-text=T2.2  raw version reply of the main program (overrides)
//     after-update=2.3   main-program version after a firmware update
//     serial=ZR02123456  unit serial (10-byte form as is, 6-byte form: last 6)
//     pcb=...            unit board data (16 characters at most)
//     turbo=yes|no       unit turbo support (default: the version rule)
//     refuse-config      configuration mode is always refused
//     no-restart         'N' is answered, but the new program never starts:
//                        the unit stays in its bootloader
//     refuse-write=N     EEPROM address N (decimal) refuses writes; repeatable
//     stats=good|bad     statistics inside / outside their valid ranges
//     dtc=some|none      trouble codes stored or cleared
//     sensors=moving     a user works selector and trigger in a cycle from
//                        2 s after power-on (live_sensors.h)
//     sensors=still      selector on SAFE, trigger released, unless a test
//                        control moves them
//     adapter=0.4        adapter main-program version (turbo from 0.4)
//     adapter-state=main|boot, adapter-boot=0.2, adapter-rl=yes|no,
//     adapter-serial=, adapter-pcb=, adapter-after-update=
//     other-device=none|closed|open   a second FTDI bridge of another kind
//     wire               57600 baud byte timing (10 bits a byte) plus latency
//     latency=1          USB latency in ms (with wire timing)
//     processing=1       device processing time per command in ms
//     boot-ms=10         time from power-on or reset to the first answer
//     recalc-ms=50       check-table recalculation time
//     damaged-ms=200     how long a damaged unit's bootloader answers after power-on
//     fault=<fault>       a fault armed from the start (see fault_plan.h); repeatable
// Example: "v3,advanced,0.4,beta12,adapter-rl=no,fault=late@V#1".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "emulator/fault_plan.h"

namespace voltrane {

enum class UnitKind { kNone, kV2, kV3, kKorvaline, kUnsupported };
enum class UnitFirmware { kNormal, kBasic, kAdvanced, kExpert };
enum class UnitState { kMain, kBootloader, kDamaged };
enum class AdapterState { kMain, kBootloader };
enum class OtherDevice { kNone, kClosed, kOpen };
enum class TurboSupport { kByVersion, kYes, kNo };

struct Scenario {
  // The device behind the adapter.
  UnitKind unit = UnitKind::kV2;
  UnitFirmware firmware = UnitFirmware::kNormal;
  UnitState state = UnitState::kMain;
  std::string version;             // empty: 2.2 on V2, 0.4 on V3, 1.0 otherwise
  int beta = 0;
  std::string boot_version = "0.8";
  std::string version_text;        // raw override of the main-program version reply
  std::string after_update;        // version after a firmware update; empty: unchanged
  std::string serial;              // empty: a default for the kind
  std::string pcb;                 // empty: a default for the kind
  TurboSupport turbo = TurboSupport::kByVersion;
  bool refuse_config = false;
  bool no_restart = false;
  std::set<int> refused_writes;
  bool bad_statistics = false;
  bool trouble_codes = true;
  bool moving_sensors = true;

  // The adapter.
  AdapterState adapter_state = AdapterState::kMain;
  std::string adapter_version = "0.4";
  std::string adapter_boot_version = "0.2";
  bool adapter_regional_lock = true;
  std::string adapter_serial = "PX19004711";
  std::string adapter_pcb = "PADRIX_2019_v1.3";
  std::string adapter_after_update;
  OtherDevice other_device = OtherDevice::kNone;

  // Timing.
  bool wire_timing = false;
  std::uint32_t usb_latency_ms = 1;
  std::uint32_t processing_ms = 1;
  std::uint32_t boot_ms = 10;
  std::uint32_t recalc_ms = 50;
  std::uint32_t damaged_window_ms = 200;

  std::vector<FaultRule> faults;
};

// Parses the compact text into `out` (starting from the defaults above).
// An empty text gives the defaults. On error returns false, leaves `out`
// unchanged and explains in `error`.
bool ParseScenario(const std::string& text, Scenario& out, std::string& error);

// Applies one token ("v3", "version=1.9", "wire") to `s`.
bool ApplyScenarioToken(const std::string& token, Scenario& s, std::string& error);

// The token list above, for --help.
std::string ScenarioHelp();

}  // namespace voltrane
