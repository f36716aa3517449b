// The connection procedure: the state machine that finds the adapter and
// the unit behind it, identifies and reads them, keeps the unit polled and
// runs the tasks the user asked for, one step per call.
//
// A step never sleeps: a state that wants a pause names it, and the
// procedure passes through its two wait states, measured on the steady
// clock. Step() answers how long the caller may wait before the next step
// is due, so an idle worker sleeps instead of spinning.
//
// Worker thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "connection/procedure_context.h"

namespace voltrane {

class ConnectionProcedure {
 public:
  explicit ConnectionProcedure(ProcedureLinks links);
  ~ConnectionProcedure();
  ConnectionProcedure(const ConnectionProcedure&) = delete;
  ConnectionProcedure& operator=(const ConnectionProcedure&) = delete;

  // One step of the current state and the common exit. Returns the
  // milliseconds until the next step is due (0: at once).
  std::uint32_t Step();

  // Ends the run of sensor polls in progress, if any, with its count in the
  // trace (the worker closes).
  void EndSensorPolls();

  int State() const { return m_context.state; }
  ProcedureContext& Context() { return m_context; }

 private:
  void RunState(int state);
  void InitWait();
  void Wait();
  std::uint32_t DueInMs() const;

  ProcedureContext m_context;
  struct Groups;
  std::unique_ptr<Groups> m_groups;
};

}  // namespace voltrane
