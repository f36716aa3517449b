// The connection procedure's statistics work on the unit's EEPROM: the
// validation of the stored statistics on every connection (state 29: each
// value out of its range is reported in Device::m_statsErrorReportMsg and
// rewritten with its reset value) and the nine reset tasks of the
// statistics page, run by the working unit's dispatch (state 19) in one
// pass each: adapter mode 4, configuration mode, the task's writes, mode 3,
// then the refreshed statistics view and the task's text.
//
// A write the unit refuses (it answers "ER" and keeps its value) is a
// refusal, never a lost unit: a reset ends with its failure text, and the
// validation gives the rewrites up for that unit (by serial number) for the
// rest of the run, so its later connections report without rewriting.
//
// A write without a valid answer sends the unit to the unit-loss state, and
// the next connection tries again. A unit that never answers the same write
// would make that an endless round, so those rounds are counted per unit:
// after kFailedRoundLimit failed rounds in a row the work is given up with
// its reason on the status line. A reset task then ends (its flag cleared,
// the error dialog closed); the validation gives that unit's rewrites up as
// for a refusal.
//
// Worker thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "connection/procedure_context.h"

namespace voltrane {

class StatisticsTasks : public UnitTaskRunner {
 public:
  // Failed rounds in a row, on one unit, after which a rewrite is given up.
  static constexpr std::uint8_t kFailedRoundLimit = 3;

  explicit StatisticsTasks(ProcedureContext& context) : m_context(context) {}

  // Runs a reset task (D_Task_StatsResetROF to D_Task_StatsResetAll); false
  // for any other task.
  bool RunUnitTask(int task) override;
  // One step of state 29.
  void RunState(int state);

 private:
  // Failed rounds in a row of one kind of work on one unit.
  struct FailedRounds {
    std::string unit;
    int work = -1;
    std::uint8_t count = 0;

    // Counts a failed round; true when it is the last one allowed (the
    // count then starts over).
    bool Count(const std::string& unitKey, int workKey);
    void Clear() { count = 0; }
  };

  void RunReset(int task);
  // A reset whose unit did not answer: unit lost, the task kept unless it
  // has failed too often on this unit.
  void LostDuringReset(int task);
  // Mode 3, the flag cleared, the page refreshed, the text shown.
  void EndReset(int task, const char* outcome);
  // No more rewrites for `unit` in this run; says so once.
  void GiveUpRewrites(const std::string& unit, const std::string& traceLine);
  // Tells which unit the rounds are counted on: its serial number.
  std::string UnitKey() const;

  ProcedureContext& m_context;
  FailedRounds m_resetRounds;
  FailedRounds m_validationRounds;
  // The units whose rewrites were given up: their validation reports
  // without rewriting for the rest of the run.
  std::set<std::string> m_givenUpUnits;
};

}  // namespace voltrane
