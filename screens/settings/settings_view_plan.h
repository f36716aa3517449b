// Which steps of a settings view update run for a flags word and the
// page's saving state. Pure; the page follows the plan.
#pragma once

#include <cstdint>

namespace voltrane {

struct SettingsViewPlan {
  bool apply = false;         // false: the snapshot changes nothing at all
  bool takeStatus = false;    // keep the trigger sensor status byte
  bool sensorsStep = false;   // sensor rules; write-back of PrecockingMode; sensor-step row looks
  bool rowsStep = false;      // settings-page rules; write-back of settings 0-15
  bool defaultsStep = false;  // default values into the view
  bool rowLooks = false;      // the settings-page rows' looks at the end
};

// `manualSaving`: the automatic-saving switch is off. `unitRowsShown`: the
// page already shows the settings of the connected unit. A snapshot marked
// for automatic saving only is skipped in manual saving, except while the
// page has not yet shown the unit's settings (the first snapshot after a
// connection), so that a later Save never writes values the unit never had.
// Bits above 0x200 are ignored.
SettingsViewPlan PlanSettingsView(std::uint16_t flags, bool manualSaving, bool unitRowsShown);

}  // namespace voltrane
