// The connection procedure's state 19, a device that runs a usable main
// program: for a unit, one step of the first pending task in the working
// unit's fixed order (the task groups run it), the hand-over of a firmware
// update, or else one sensor poll every 10 ms or a little more (100 ms
// while the sensors page is hidden); for a
// Korvaline, the hand-over of an update or a version probe every 250 ms.
//
// The trace of a run of polls (those between two other things the
// procedure does): the first poll's exchange, the exchange of any poll that
// has trouble (a failed try, see ExchangeTrace), "\nSensor polls so far: N"
// every 1000 polls, and "\nSensor polls: N" (the run's answered polls) when
// the run ends: before the task or update that ends it, after the exchange
// of the poll that failed, or before the worker's closing commands.
//
// Also what the one-shot unit tasks share: their trace line, the adapter's
// busy (4) and idle (3) modes around them, the unit's configuration mode,
// their closing notifications, and the writing of a settings write list.
//
// Worker thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/eeprom_write.h"

namespace voltrane {

struct ProcedureContext;

// The adapter modes around a unit task: busy while it runs, idle after.
inline constexpr int kAdapterModeIdle = 3;
inline constexpr int kAdapterModeBusy = 4;

class WorkingUnit {
 public:
  explicit WorkingUnit(ProcedureContext& context) : m_context(context) {}

  // One step of state 19.
  void RunState(int state);
  // "\nSensor polls: N" for the run of polls that ends here, if any.
  void TracePolls();

 private:
  void RunUnit();
  void PollSensors();
  void RunKorvaline();
  bool UpdateRequested() const;
  void HandOverUpdate();

  ProcedureContext& m_context;
  std::uint64_t m_polls = 0;
};

// What became of a settings write list.
enum class EepromListOutcome {
  kWritten,  // every entry acknowledged (an empty list at once)
  kRefused,  // the unit answered "ER" to an entry; the later ones were not sent
  kFailed,   // an entry got no valid answer; the later ones were not sent
};

// Writes `list` in order with DEV_WRITE_EEPROM, stopping at the first write
// that fails. An acknowledged write is in the unit model's image too. Names
// no next state: the caller decides what a refusal or a failure means.
EepromListOutcome WriteEepromList(ProcedureContext& context, const std::vector<EepromWrite>& list);

// The frame of a one-shot unit task (one pass). The helpers that send a
// command name the loss state themselves when it fails and answer false;
// the task then stops with its flag still set, so that it runs again from
// its first step once the unit is back.
//
// "\nE_ConnectionProcedure_Device_Connected_With_Software: <task>".
void TraceWorkingTask(int task);
// The adapter's busy mode (4) / idle mode (3); on failure: adapter lost.
bool TaskModeBusy(ProcedureContext& context);
bool TaskModeIdle(ProcedureContext& context);
// DEV_ENTER_CONFIG; on failure (no valid answer): unit lost. Whether the
// unit opened its configuration mode is ConfigModeOpened().
bool TaskEnterConfig(ProcedureContext& context);
bool ConfigModeOpened(const ProcedureContext& context);
// The end of every task that completes, with success or its own failure
// text: clears the flag, closes the error dialog the worker may have opened
// for it, and shows `text` on the status line.
void FinishTask(ProcedureContext& context, int task, const std::string& text);

}  // namespace voltrane
