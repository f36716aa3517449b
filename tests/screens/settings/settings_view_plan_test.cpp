// Which steps of the settings view run, by flags and saving state.
#include <gtest/gtest.h>

#include "screens/settings/settings_view_plan.h"

using namespace voltrane;

namespace {

TEST(SettingsViewPlan, StepsByFlagsAndSavingMode) {
  const struct {
    std::uint16_t flags;
    bool manual, unitShown;
    bool apply, status, sensors, rows, defaults, looks;
  } cases[] = {
      {0x000, false, true, true, false, false, false, false, false},
      {0x003, true, true, true, false, true, true, false, true},
      {0x002, false, true, true, false, true, false, false, false},
      {0x004, true, true, true, true, false, false, false, false},
      {0x010, true, true, true, false, false, false, true, true},
      {0x009, true, true, false, false, false, false, false, false},   // manual saving keeps its changes
      {0x009, false, true, true, false, false, true, false, true},     // automatic saving takes the unit's
      {0x009, true, false, true, false, false, true, false, true},     // first snapshot after a connection
      {0x00D, true, true, false, false, false, false, false, false},   // not even the status byte
      {0x0E3, true, true, true, false, true, true, false, true},
      {0x401, true, true, true, false, false, true, false, true},      // bits above 0x200 ignored
  };
  for (const auto& c : cases) {
    const SettingsViewPlan plan = PlanSettingsView(c.flags, c.manual, c.unitShown);
    const std::string where = "flags " + std::to_string(c.flags) + (c.manual ? " manual" : " automatic") +
                              (c.unitShown ? " shown" : " first");
    EXPECT_EQ(plan.apply, c.apply) << where;
    EXPECT_EQ(plan.takeStatus, c.status) << where;
    EXPECT_EQ(plan.sensorsStep, c.sensors) << where;
    EXPECT_EQ(plan.rowsStep, c.rows) << where;
    EXPECT_EQ(plan.defaultsStep, c.defaults) << where;
    EXPECT_EQ(plan.rowLooks, c.looks) << where;
  }
}

}  // namespace
