/*
 * Drives the connection state machine one step per call: Step() handles the two wait states itself
 * and hands the other valid states to the group that implements them. All groups work on the one
 * ProcedureContext, where a step leaves its result: the state to run next and, if it wants one, a
 * pause in `waitMs`. The common exit parks that next state and detours through Init_Wait and Wait,
 * and DueInMs() turns the outcome into the caller's delay. Unit tasks reach their groups through
 * the runner list that is filled when the groups are built.
 */
#include "connection/connection_procedure.h"

#include <algorithm>

#include "connection/adapter_states.h"
#include "connection/calibration_tasks.h"
#include "connection/settings_tasks.h"
#include "connection/statistics_tasks.h"
#include "connection/unit_states.h"
#include "connection/unit_update.h"
#include "connection/working_unit.h"
#include "platform/trace.h"
#include "worker/worker_loop.h"

namespace voltrane {

// The states' steps, one group per part of the machine. The task groups
// register with the context so that the working unit's dispatch finds them.
struct ConnectionProcedure::Groups {
  explicit Groups(ProcedureContext& context)
      : adapter(context),
        unit(context),
        update(context),
        working(context),
        settings(context),
        calibration(context),
        statistics(context) {
    // The list holds plain pointers to members of this struct, which stays at one heap address for
    // the procedure's life. Its order is the order in which a task is offered to the runners.
    context.unitTaskRunners = {&settings, &calibration, &statistics};
  }

  AdapterStates adapter;
  UnitStates unit;
  UnitUpdate update;
  WorkingUnit working;
  SettingsTasks settings;
  CalibrationTasks calibration;
  StatisticsTasks statistics;
};

// m_context is declared before m_groups, so it is built first and destroyed last; the groups keep
// references to it.
ConnectionProcedure::ConnectionProcedure(ProcedureLinks links)
    : m_context(std::move(links)), m_groups(std::make_unique<Groups>(m_context)) {
  m_context.waitDeadlineMs = m_context.NowMs();
  m_context.sensorPollEndUs = m_context.NowUs();
}

// Defined here because the unique_ptr can delete Groups only where the type is complete.
ConnectionProcedure::~ConnectionProcedure() = default;

void ConnectionProcedure::EndSensorPolls() { m_groups->working.TracePolls(); }

std::uint32_t ConnectionProcedure::Step() {
  // A quiet pause holds only for the step that set it; without this reset it would delay later
  // steps too.
  m_context.quietPauseMs = 0;
  const int state = m_context.state;
  if (state == E_ConnectionProcedure_Init_Wait) {
    InitWait();  // no common exit
    return DueInMs();
  }
  if (state == E_ConnectionProcedure_Wait) {
    Wait();
  } else if (state > E_ConnectionProcedure_Wait && state < kConnectionProcedureStates) {
    RunState(state);
  }
  // Common exit: a pause asked for by the step turns into the wait states.
  if (m_context.waitMs != 0) {
    // A step that called Next(9) and Pause(500) ends with stateAfterWait 9 and state 0. The next
    // call sets the deadline, and state 9 runs once Wait() has seen it pass.
    m_context.stateAfterWait = m_context.state;
    m_context.state = E_ConnectionProcedure_Init_Wait;
  }
  return DueInMs();
}

void ConnectionProcedure::RunState(int state) {
  switch (state) {
    case E_ConnectionProcedure_Padrix_Disconnected:
    case E_ConnectionProcedure_Padrix_Not_Connected:
    case E_ConnectionProcedure_Padrix_GetPCBData:
    case E_ConnectionProcedure_Padrix_GetSerial:
    case E_ConnectionProcedure_Padrix_Without_Software:
    case E_ConnectionProcedure_Padrix_Update:
      m_groups->adapter.RunState(state);
      return;
    case E_ConnectionProcedure_Device_Connected_With_Software:
      m_groups->working.RunState(state);
      return;
    case E_ConnectionProcedure_ZIREL_Restore_Statistics_Validation:
      m_groups->statistics.RunState(state);
      return;
    case E_ConnectionProcedure_Device_Update:
      m_groups->update.RunState(state);
      return;
    // The remaining states, 8 to 18, 20 to 28 and 30 to 38, belong to the unit group.
    default:
      m_groups->unit.RunState(state);
      return;
  }
}

void ConnectionProcedure::InitWait() {
  TraceLine() << "\nE_ConnectionProcedure_Init_Wait: " << m_context.waitMs;
  // The wait counts from this step, not from the step that asked for the pause.
  m_context.waitDeadlineMs = m_context.NowMs() + m_context.waitMs;
  m_context.waitMs = 0;
  m_context.state = E_ConnectionProcedure_Wait;
}

void ConnectionProcedure::Wait() {
  // Past the deadline, not at it.
  if (m_context.NowMs() > m_context.waitDeadlineMs) m_context.state = m_context.stateAfterWait;
}

std::uint32_t ConnectionProcedure::DueInMs() const {
  const int state = m_context.state;
  if (state == E_ConnectionProcedure_Wait) {
    // The extra millisecond matches the strict comparison in Wait(): with a deadline of 1500 and a
    // clock at 1400 the answer is 101, so the caller comes back at 1501. A late call gives a
    // negative value, which is clamped to 0.
    const std::int64_t due = m_context.waitDeadlineMs + 1 - m_context.NowMs();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(due, 0, 0x7fffffff));
  }
  // A state outside the table has no step to run, so no time is due for it.
  if (state < 0 || state >= kConnectionProcedureStates) return WorkerDeviceSide::kNothingDue;
  if (state != E_ConnectionProcedure_Init_Wait) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(m_context.quietPauseMs, 0, 0x7fffffff));
  }
  return 0;
}

}  // namespace voltrane
