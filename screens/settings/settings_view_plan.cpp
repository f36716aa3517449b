/*
 * Turns a flags word into a plan, one flag for each step, after a check that can skip the whole
 * update.
 */
#include "screens/settings/settings_view_plan.h"

#include "screens/settings/settings_rules.h"

namespace voltrane {

SettingsViewPlan PlanSettingsView(std::uint16_t flags, bool manualSaving, bool unitRowsShown) {
  SettingsViewPlan plan;
  if ((flags & SETTINGS_VIEW_ONLY_AUTOSAVE) && manualSaving && unitRowsShown) return plan;
  plan.apply = true;
  plan.takeStatus = (flags & SETTINGS_VIEW_STATUS) != 0;
  plan.sensorsStep = (flags & SETTINGS_VIEW_SENSORS) != 0;
  plan.rowsStep = (flags & SETTINGS_VIEW_ROWS) != 0;
  plan.defaultsStep = (flags & SETTINGS_VIEW_DEFAULTS) != 0;
  // Defaults change the rows' masks too, so either step calls for new looks.
  plan.rowLooks = plan.rowsStep || plan.defaultsStep;
  return plan;
}

}  // namespace voltrane
