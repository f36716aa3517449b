// The step machine of the V2 calibration panel (idle, three steps,
// finished, cancelled), driven by CalibrationPanelFlags words: NEXT gives
// 0x180, CANCEL 0x60, the worker 0x41 .. 0x60.
//
// Beyond the words' plain meaning it keeps the unit in step with the panel:
// once NEXT has raised a step's request, further NEXT presses are ignored
// until the worker answers, so no step's request (the save above all) goes
// out before the unit has done the one before; and after CANCEL, late
// answers that would lead back into steps 2 and 3 are ignored, so a
// cancelled run cannot go on to the save. A finished answer (0x50) still
// shows: the unit did save. No windows; interface thread.
#pragma once

#include <cstdint>
#include <optional>

namespace voltrane::sensors {

inline constexpr std::uint16_t kCalibPanelGoto = 0x40;
inline constexpr std::uint16_t kCalibPanelAdvance = 0x80;
inline constexpr std::uint16_t kCalibPanelSend = 0x100;
inline constexpr std::uint16_t kCalibPanelNext = 0x180;
inline constexpr std::uint16_t kCalibPanelCancel = 0x60;

enum class CalibRequest { None, Safe, Auto, Save };

struct CalibPanelAction {
  std::optional<int> view;              // the step whose view to show
  CalibRequest request = CalibRequest::None;  // the event to raise
};

class CalibrationPanel {
 public:
  enum class Source { User, Worker };

  CalibPanelAction Apply(std::uint16_t flags, Source source);

  int Step() const { return m_step; }
  bool AwaitingAnswer() const { return m_awaiting; }
  bool Cancelled() const { return m_cancelled; }

 private:
  CalibPanelAction Act(int step, bool send);

  int m_step = 0;
  bool m_awaiting = false;
  bool m_cancelled = false;
};

}  // namespace voltrane::sensors
