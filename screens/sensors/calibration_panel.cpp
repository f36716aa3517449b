/*
 * Decodes a flags word into either a view to show or a request to raise, and moves the step along.
 * Apply enforces the order of a run, while Act picks between view and request.
 */
#include "screens/sensors/calibration_panel.h"

namespace voltrane::sensors {

CalibPanelAction CalibrationPanel::Act(int step, bool send) {
  CalibPanelAction action;
  if (send && step >= 1 && step <= 3) {
    action.request = step == 1 ? CalibRequest::Safe : step == 2 ? CalibRequest::Auto : CalibRequest::Save;
    m_awaiting = true;
  } else {
    action.view = step;
  }
  return action;
}

CalibPanelAction CalibrationPanel::Apply(std::uint16_t flags, Source source) {
  const bool send = (flags & kCalibPanelSend) != 0;
  if (flags & kCalibPanelAdvance) {
    if (m_awaiting) return {};
    const int s = m_step;
    CalibPanelAction action = Act(s, send);
    m_step = (s == 4 || s == 5) ? 1 : s + 1;
    return action;
  }
  if (!(flags & kCalibPanelGoto)) return {};
  int k = -1;
  // The lowest set bit wins: 0x41 gives step 0, 0x60 gives step 5. Bit 0x40 itself lies outside
  // the loop.
  for (int bit = 0; bit <= 5; ++bit) {
    if (flags & (1u << bit)) {
      k = bit;
      break;
    }
  }
  if (k < 0) return {};
  if (source == Source::Worker) {
    if (m_cancelled && (k == 2 || k == 3)) return {};
    m_awaiting = false;
    // Only a return to step 0 or 1 lifts the cancel.
    if (k <= 1) m_cancelled = false;
  } else if (k == 5) {
    m_cancelled = true;
    m_awaiting = false;
  }
  CalibPanelAction action = Act(k, send);
  m_step = k;
  return action;
}

}  // namespace voltrane::sensors
