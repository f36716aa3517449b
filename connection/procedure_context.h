// What every part of the connection procedure shares: the objects it works
// on, its own state (the variables that live from one step to the next) and
// the small operations every state's step uses (name the next state, ask for
// a pause, send a command, notice a loss, send the adapter mode, trace).
//
// Worker thread only; nothing is locked. One instance per procedure, owned
// by ConnectionProcedure; the state groups hold a reference to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "connection/procedure_state.h"
#include "core/update_entry.h"
#include "device/exchange_trace.h"

namespace voltrane {

class Clock;
class Device;
class FtdiPort;
class LanguageResources;
class Padrix;
class UpdateSelectionQueue;
class WorkerNotifier;

// Fetches an address into `bytes`; false (and `bytes` empty) when the
// transfer failed. The program's is an HTTPS download; tests give their own.
using FirmwareDownload = std::function<bool(const std::string& url, std::vector<std::uint8_t>& bytes)>;

struct ProcedureLinks {
  FtdiPort& port;
  Padrix& padrix;
  Device& device;
  WorkerNotifier& notifier;
  UpdateSelectionQueue& selection;
  // Measures the waits (steady: a change of the wall clock neither stalls
  // nor skips a wait).
  Clock& clock;
  // The last downloaded update list (shared with the update requests).
  const std::vector<UpdateEntry>& updateList;
  // The base address of the update server, ending in "/".
  std::string updateBaseUrl;
  FirmwareDownload download;
  // Texts of the interface language; may be null (texts are then empty).
  const LanguageResources* texts = nullptr;
};

// A group of unit tasks (settings, calibration, statistics). The working
// unit's dispatch hands a set task to each runner in turn.
class UnitTaskRunner {
 public:
  virtual ~UnitTaskRunner() = default;
  // Runs one step of `task` when this runner owns it; false otherwise.
  virtual bool RunUnitTask(int task) = 0;
};

struct ProcedureContext {
  explicit ProcedureContext(ProcedureLinks procedureLinks) : links(std::move(procedureLinks)) {}

  ProcedureLinks links;

  // The state whose step runs at the next call, and the procedure's
  // variables that outlive a step (see the states that use them).
  int state = E_ConnectionProcedure_Padrix_Not_Connected;
  int stateBeforeUpdate = E_ConnectionProcedure_Device_Disconnected;
  int stateAfterWait = E_ConnectionProcedure_Init_Wait;
  std::int64_t waitMs = 0;
  std::int64_t waitDeadlineMs = 0;
  // When the last sensor poll succeeded, in microseconds: the 10 ms to the
  // next one are measured finer than a millisecond, or two truncated
  // millisecond stamps would let a poll go out up to a millisecond early.
  std::int64_t sensorPollEndUs = 0;
  // A step that only has to run again later, in the same state, with
  // nothing to trace (the sensor poll's interval): the step is due again in
  // this many ms. Unlike Pause(), no wait state runs; a request that comes
  // meanwhile is still taken first. Cleared at every step.
  std::int64_t quietPauseMs = 0;
  std::int64_t blockTimerMs = 0;
  std::int64_t remainingMs = 0;
  std::uint8_t reconnectTries = 0;
  bool firstBlock = false;
  std::uint8_t blockRetries = 0;
  std::uint8_t resetTries = 0;
  std::uint8_t restartChecks = 0;
  bool reuploadDone = false;
  bool blinkToggle = false;
  bool powerOffToggle = false;
  std::uint8_t bootloaderRounds = 0;

  std::vector<UnitTaskRunner*> unitTaskRunners;

  // Steady milliseconds / microseconds of the procedure's clock.
  std::int64_t NowMs() const;
  std::int64_t NowUs() const;

  void Next(int nextState) { state = nextState; }
  // A pause of `ms` before the next state runs (the common exit turns it
  // into the wait states).
  void Pause(std::int64_t ms) { waitMs = ms; }
  // The loss transitions: adapter lost (state 2), unit lost (state 9).
  void AdapterLost() { Next(E_ConnectionProcedure_Padrix_Disconnected); }
  void UnitLost() { Next(E_ConnectionProcedure_Device_Disconnected); }

  // One command; true on success (a result of 0).
  bool Adapter(int command);
  bool Unit(int command, ExchangeTrace trace = ExchangeTrace::kEvery);
  // DEV_WRITE_EEPROM of one byte; true on success.
  bool WriteEeprom(std::uint8_t address, std::uint8_t value);
  // After a DEV_WRITE_EEPROM that failed: true when the unit answered and
  // declined the value ("ER"), false when no valid answer came.
  bool WriteRefused() const;
  // Stores `mode` and sends it with ADP_SET_MODE; true on success.
  bool SendMode(int mode);
  // The same, only when `mode` differs from the adapter's current mode
  // (true when nothing needed sending).
  bool SendModeIfChanged(int mode);

  // Hands `task` to the runner that owns it; false when none does.
  bool RunUnitTask(int task);

  // Line n of the language's texts ("" without texts).
  std::string Text(int n) const;
  // The status line in the procedure's yellow.
  void Status(const std::string& text);

  // "\n<state name>", the line each state's step begins with.
  static void TraceState(int state);
  // "\n<state name>: <task name>", the line of a task step.
  static void TraceUnitTask(int state, int task);
  static void TraceAdapterTask(int state, int task);
};

}  // namespace voltrane
