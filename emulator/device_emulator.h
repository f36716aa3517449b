// The device emulator: the USB adapter (main program or bootloader) and,
// behind it, a unit (V2, V3, Korvaline or an unsupported device) on one
// emulated serial line, with wire timing, injected faults and a frame log.
//
// Time. All device time comes from the Clock given at construction. On a
// VirtualClock nothing really waits: a read that finds no byte due advances
// the clock to the microsecond of the next reply byte (when it falls within
// the read time-out) or to the end of the time-out, so runs are
// deterministic. On the real
// clock reads wait on a condition variable. A request is handled when its
// last byte has reached the device; its reply is due processing_ms later
// (plus the command's own work, e.g. recalc_ms). With wire timing each byte
// takes 10 bits at 57600 baud (about 0.174 ms) on the line, plus the USB
// latency once per exchange, on the reply (the bridge's latency timer).
//
// Device-side rules (where the protocol leaves them to the device; the
// details stay beside the code in adapter_emulator.h, unit_emulator.h and
// unit_eeprom.h):
//  - Relaying. The adapter's main program answers its own letters ('2', 'q',
//    '3', 'v', 'R', '4', '5', '6' as 'w', 't') and relays every other frame
//    to the unit while the unit has power. Its bootloader answers 'v', 'q',
//    'R', '4', '5' and its update commands 'c', 'D', 'F', 'C', 'N', and
//    relays nothing. So the adapter is updated only from its bootloader.
//  - Adapter restarts. 'R' from the main program enters the bootloader and
//    stays; 'R' from the bootloader starts the main program if the program
//    flag is set. 'c' clears the flag, 'N' sets it and starts the program.
//    Every restart cuts the unit's power.
//  - Unit boot. Power-on starts the unit's bootloader when its program flag
//    is clear, its program is damaged, or the adapter's mode is 4 ("busy",
//    which the update chain sets before its power cycle); otherwise the main
//    program. A damaged unit's bootloader answers only damaged_window_ms
//    after power-on. 'N' starts the main program and sets the flag.
//  - 'C' and 'D'. In the unit's main program 'C' (length 4) clears the
//    trouble codes and 'D' (length 4) restores the factory settings; in its
//    bootloader 'C' returns the check table and 'D' (length 133) writes a
//    block. A frame that fits no command of the running program is ignored.
//  - Writes follow the unit's write map (unit_eeprom.cpp), one row per span
//    that a generation's program writes. Statistics take writes at any time;
//    settings, the Regional Lock byte and the generation's calibration
//    bytes only in configuration mode ('I' for Basic/Advanced, else 'U'; 'S'
//    on V2, 's' on V3); on V3 the selector limits 0x70-0x72 too, but only
//    from firmware 0.3, which brought them (older firmware refuses them like
//    factory data). Everything else is refused: the trouble codes (cleared
//    by 'C' only), the temperature correction 0x45, the V2 status bytes
//    0x4B-0x4F, the V3 addresses of V2 data (0x1D) and the V2 ones of V3
//    data (0x3F, 0x41-0x42, 0x4B-0x4F), factory data and serial (0x50 and
//    up). A refused write answers "ER" and changes nothing; the Korvaline
//    has no write command and ignores 'w'.
//  - Live sensors (live_sensors.h). The unit reports what its sensors read,
//    whatever its calibration says, and derives from the readings and its
//    stored settings the selector bits (V3: against its switching points;
//    0xFF while they are 0), the trigger stages (133 reached, 63 not) and
//    the gear sensor. Unless the scenario says sensors=still, a user works
//    selector and trigger in a fixed cycle from two seconds after power-on;
//    a test control holds its input from then on. A V2 unit keeps its
//    status bytes at EEPROM 75-79 up to date, so reads show them too.
//  - Check tables are recomputed only by 'F'; a block write changes the
//    block, not the table.
//  - Swapping units. A test may plug another unit in place of the first
//    (ReplaceUnit) at any time, for instance during an update's reconnect;
//    it boots like a unit that got power then (held in its bootloader by
//    mode 4). With no-restart a unit's bootloader answers 'N' but never
//    starts the new program, so the unit answers only from its bootloader.
//  - A request frame that the device cannot parse (bad check byte, length
//    below 4) is dropped without a reply, as is a frame sent with other line
//    settings than 57600 baud 8N1.
//
// Faults (fault_plan.h) hit single exchanges; the log keeps every request
// and reply exactly as on the wire. Unplugging makes the adapter vanish from
// the device list; an open handle then fails with I/O errors until it is
// closed and opened again after the adapter is back.
//
// Thread-safe: every public call takes the emulator's lock. Several buses may
// share one emulator, but only one may have it open at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/adapter_emulator.h"
#include "emulator/fault_plan.h"
#include "emulator/frame_log.h"
#include "emulator/request_parser.h"
#include "emulator/scenario.h"
#include "emulator/unit_emulator.h"
#include "platform/clock.h"
#include "platform/serial/serial_bus.h"

namespace voltrane {

class VirtualClock;

inline constexpr const char* kEmulatedAdapterDescription = kAdapterDescription;
inline constexpr const char* kOtherDeviceDescription = "FT232R USB UART";
inline constexpr std::uint32_t kLineBaud = 57600;

class DeviceEmulator {
 public:
  // The clock must outlive the emulator. The adapter is plugged in and
  // booted at once (as if plugged in before); the unit has no power yet.
  DeviceEmulator(const Scenario& scenario, Clock& clock);
  DeviceEmulator(const DeviceEmulator&) = delete;
  DeviceEmulator& operator=(const DeviceEmulator&) = delete;

  Clock& GetClock() const { return m_clock; }
  const Scenario& GetScenario() const { return m_scenario; }

  // --- The PC side (serial buses, the pty server) ---
  struct ListedDevice {
    std::string description;
    bool open = false;
  };
  std::vector<ListedDevice> ListDevices();
  // Claims the adapter for one user; returns the plug generation of the
  // handle, or nothing when the adapter is absent or already open.
  std::optional<std::uint64_t> Open();
  void Close(std::uint64_t generation);
  // True while the adapter that `generation` opened is still plugged in.
  bool HandleValid(std::uint64_t generation);
  // Line settings as the PC set them; other settings than 57600 8N1 garble
  // every byte.
  void SetLine(std::uint32_t baud, int data_bits, int stop_bits, int parity);
  // Bytes from the PC, sent at the clock's current time.
  void HostWrite(const std::uint8_t* data, std::size_t size);
  // Bytes due at the PC by now, at most `max`; removes them.
  std::size_t TakeDue(std::uint8_t* out, std::size_t max);
  // Like TakeDue, but when nothing is due waits (or advances a virtual
  // clock) up to `timeout_ms` for the next byte. Returns the count.
  std::size_t WaitAndTake(std::uint8_t* out, std::size_t max, std::uint32_t timeout_ms, std::uint64_t generation);
  // Forgets the bytes due by now that the PC has not read.
  void DiscardDue();
  // When the next byte becomes due (clock milliseconds), if any is queued.
  std::optional<std::uint64_t> NextDueMs();

  // --- Test controls ---
  void InjectFault(const FaultRule& fault);
  void ClearFaults();
  // Unplugs now; back after `replug_after_ms` (0: until Replug()).
  void Unplug(std::uint32_t replug_after_ms = 0);
  void Replug();
  bool Plugged();
  // The unit loses power for a moment and reboots.
  void UnitPowerLoss();
  // The unit is unplugged from the adapter and another one, played from
  // the unit tokens of `unit` (its adapter tokens are ignored), plugged in
  // in its place; it boots at once when the adapter powers the unit.
  // GetScenario() keeps describing the first unit.
  void ReplaceUnit(const Scenario& unit);
  // The selector lever and the trigger stay where these put them (the
  // user's cycle no longer moves them); the light reaches the sensors or not.
  void SetSelector(SelectorPosition position);
  void SetTriggerPull(int percent);
  void SetExternalLight(bool on);

  std::vector<LoggedFrame> Log();
  // FrameLog::CountRequests of the log, without copying it.
  std::size_t CountRequests(const std::vector<std::uint8_t>& start);
  void ClearLog();
  std::string FormatLog();

  // Runs `f` under the lock with the device models, for inspection and for
  // changes the controls above do not cover. `unit` is null without a unit.
  void WithDevices(const std::function<void(AdapterEmulator& adapter, UnitEmulator* unit)>& f);

 private:
  struct OutByte {
    std::uint8_t byte;
    std::uint64_t due_us;
  };

  std::uint64_t NowUs() const;
  void UpdateLocked(std::uint64_t now_ms);
  void UnplugLocked(std::uint64_t now_ms, std::uint32_t replug_after_ms);
  void ReplugLocked(std::uint64_t now_ms);
  void HandleFrameLocked(const RequestFrame& frame, std::uint64_t at_us);
  // Queues bytes that are ready at `ready_us`; returns when the first is
  // due, and raises `last_due` to when the last one is.
  std::uint64_t ScheduleLocked(const std::vector<std::uint8_t>& bytes, std::uint64_t ready_us, std::uint64_t& last_due);
  std::size_t TakeDueLocked(std::uint8_t* out, std::size_t max, std::uint64_t now_us);
  std::optional<std::uint64_t> NextDueUsLocked() const;
  std::uint64_t ByteUs() const;
  std::uint64_t LatencyUs() const;

  Scenario m_scenario;
  Clock& m_clock;
  VirtualClock* m_virtualClock;
  std::unique_ptr<UnitEmulator> m_unit;
  AdapterEmulator m_adapter;

  std::mutex m_mutex;
  std::condition_variable m_outputChanged;
  RequestParser m_parser;
  FaultPlan m_faults;
  FrameLog m_log;
  std::deque<OutByte> m_output;
  std::uint64_t m_inFreeUs = 0;
  std::uint64_t m_outFreeUs = 0;
  bool m_lineOk = true;

  bool m_plugged = true;
  std::optional<std::uint64_t> m_replugAtMs;
  std::uint64_t m_generation = 1;
  bool m_open = false;
};

}  // namespace voltrane
