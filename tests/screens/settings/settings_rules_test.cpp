// The availability rules against the units and snapshots they were written
// for: forced values and masks, case by case.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/version_number.h"
#include "device/version_text.h"
#include "screens/main/device_state_view.h"
#include "screens/settings/settings_rules.h"

using namespace voltrane;

namespace {

using R = OptionRow;

// The version comes in as a decimal number and is stored through VersionHundredths, so 2.05 and
// 2.1 stay two different versions for the rules. Beta 0 and no regional lock are the defaults, so
// a case can leave them out when its rule does not look at them.
DeviceIdentity Unit(const char* type, const char* firmware, double version, int beta = 0, bool lock = false) {
  DeviceIdentity id;
  id.device = "ZIREL";
  id.deviceType = type;
  id.firmwareType = firmware;
  id.firmwareState = "MAIN_PROGRAM";
  id.versionHundredths = VersionHundredths(version);
  id.betaVersion = beta;
  id.regionalLock = lock;
  return id;
}

// The values a unit shows before any snapshot, with `changes` applied.
SettingsArray Values(std::map<int, int> changes) {
  // The cases lean on this starting array as well as on their own changes.
  // SelectorMode2WithCycleDetection sets nothing but the selector mode and still expects trigger
  // mode 1, while its twin has to switch cycle detection off to get 0. Altering a number here can
  // therefore break cases that do not mention that setting.
  SettingsArray v{0, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 1, 1, 1, 0, 6, 2, 0, 2, 4, 140, 0, 140, 300, 1, 90, 200};
  // The key is used directly as an array index, so it must be the number of a setting the array
  // holds. A value of -1, which the cases use for nothing chosen, survives the narrowing to 16
  // bits.
  for (const auto& [index, value] : changes) v[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(value);
  return v;
}

// The expected maps are partial: a setting or row that is left out is not compared. The fields are
// filled in order, so a case that sets the sensor status must first give braces for the three
// expected maps, as SensorStatus08 does.
struct RuleCase {
  const char* name;
  DeviceIdentity identity;
  // Selects the steps that run: 0x002 is the sensors step alone, 0x001 the rows step and 0x003
  // both. The cases about the trigger mode add 0x100 or 0x200, and the one that resets the aug
  // mode uses 0x020.
  std::uint16_t flags;
  std::map<int, int> values;
  std::map<int, int> expectedValues = {};  // only those listed
  std::map<R, int> expectedMasks = {};     // final masks, only those listed
  // Masks as the sensors step leaves them, kept apart from the final ones so that the cases with
  // flags 0x002 can look at that step by itself.
  std::map<R, int> expectedSensorMasks = {};
  std::uint8_t status = 0;
};

// The fixture holds no state. It ties the test below to RuleCase, and a new instance is made for
// each row of the table.
class SettingsRules : public ::testing::TestWithParam<RuleCase> {};

// Evaluates one row once, then checks both results: the array, which the evaluation changes in
// place, and the masks it returns. A rule that needs a second refresh to settle takes two rows.
// LockedNewV2ForcesCycleDetectionOn ends with the fire selector mask still 0, and
// LockedNewV2NextRefresh starts from the forced value and gets 0x02.
TEST_P(SettingsRules, ForcesValuesAndNarrowsMasks) {
  const RuleCase& c = GetParam();
  // Not const, because forced values are written back into it. In DsgWithSmartAndHighBoost it goes
  // in with precocking mode 1 and boost 2 and comes out with 0 and 1.
  SettingsArray values = Values(c.values);
  SettingsRulesInput input;
  input.flags = c.flags;
  input.identity = c.identity;
  input.sensorStatus = c.status;
  const SettingsRulesOutcome out = EvaluateSettingsRules(input, values);
  // EXPECT rather than ASSERT, so one wrong setting does not hide the others of the same row. The
  // index goes into the message because the two values alone would not tell which setting failed.
  for (const auto& [index, value] : c.expectedValues) EXPECT_EQ(values[static_cast<std::size_t>(index)], value) << "setting " << index;
  for (const auto& [row, mask] : c.expectedMasks) EXPECT_EQ(MaskOf(out.masks, row), mask) << "row " << static_cast<int>(row);
  for (const auto& [row, mask] : c.expectedSensorMasks)
    EXPECT_EQ(MaskOf(out.sensorMasks, row), mask) << "sensor step, row " << static_cast<int>(row);
}

// Many rows come in pairs that pin down both sides of a rule, such as the active brake mask 0 at
// 2.05 and 0x7F at 2.1. The second sensitivity must lie above the first: with the first at 0 its
// mask is 0x0F, four options; with the first at 2 it is 0x03, two options, and a second value of 2
// moves up to 3. With the aug mode off, the same 2 becomes 4 instead.
const RuleCase kRuleCases[] = {
    {"LockedOldV2KeepsCycleDetectionOff", Unit("V2", "NORMAL", 1.8, 0, true), 0x003,
     {{D_Setting_CycleDetection, 0}, {D_Setting_FireSelectorMode, 3}},
     {{D_Setting_CycleDetection, 0}, {D_Setting_RofStabilization, 1}, {D_Setting_FireSelectorMode, 1}},
     {{R::FireSelectorMode, 0}, {R::PrecockingMode, 0}, {R::PrecockingBoost, 0}, {R::BurstMode, 0}, {R::Burst, 0},
      {R::RoundsLimit30, 0}, {R::RofStabilization, 0}, {R::ActiveBreak, 0}, {R::CycleDetection, 0x02},
      {R::Equalizer, 0x02}}},
    // Groups A and C ran with cycle detection still off in this call.
    {"LockedNewV2ForcesCycleDetectionOn", Unit("V2", "NORMAL", 2.1, 0, true), 0x003, {{D_Setting_CycleDetection, 0}},
     {{D_Setting_CycleDetection, 1}, {D_Setting_FireSelectorMode, 1}},
     {{R::PrecockingBoost, 0x07}, {R::BurstMode, 0}, {R::Burst, 0}, {R::RoundsLimit30, 0x02},
      {R::RofStabilization, 0x02}, {R::FireSelectorMode, 0}, {R::PrecockingMode, 0}, {R::ActiveBreak, 0}}},
    {"LockedNewV2NextRefresh", Unit("V2", "NORMAL", 2.1, 0, true), 0x003, {{D_Setting_CycleDetection, 1}}, {},
     {{R::FireSelectorMode, 0x02}, {R::PrecockingMode, 0x07}, {R::ActiveBreak, 0x7F}}},
    {"DsgWithSmartAndHighBoost", Unit("V3", "NORMAL", 1.0), 0x003,
     {{D_Setting_GearRatio, 3}, {D_Setting_PrecockingMode, 1}, {D_Setting_PrecockingBoost, 2}},
     {{D_Setting_PrecockingMode, 0}, {D_Setting_PrecockingBoost, 1}},
     {{R::PrecockingMode, 0x05}, {R::PrecockingBoost, 0x02}}},
    {"AdvancedV2Below21HasNoActiveBrake", Unit("V2", "ADVANCED", 2.0), 0x001, {{D_Setting_ActiveBreak, 3}},
     {{D_Setting_ActiveBreak, -1}}, {{R::ActiveBreak, 0}}},
    // The sensors step alone (a sensors-page click) keeps it unavailable too.
    {"V2Below21HasNoActiveBrakeInTheSensorsStep", Unit("V2", "NORMAL", 2.05), 0x002, {{D_Setting_ActiveBreak, 3}},
     {{D_Setting_ActiveBreak, 3}}, {}, {{R::ActiveBreak, 0}}},
    {"V2From21HasActiveBrakeInTheSensorsStep", Unit("V2", "NORMAL", 2.1), 0x002, {}, {}, {},
     {{R::ActiveBreak, 0x7F}}},
    {"V2From21HasActiveBrake", Unit("V2", "NORMAL", 2.1), 0x001, {{D_Setting_ActiveBreak, 3}},
     {{D_Setting_ActiveBreak, 3}}, {{R::ActiveBreak, 0x7F}}},
    {"BatteryProtectionOffDisablesCellAndWarning", Unit("V3", "NORMAL", 1.0), 0x001, {{D_Setting_BatteryProtection, 0}},
     {}, {{R::BatteryCell, 0}, {R::LowBatWarning, 0}}},
    {"BatteryProtectionLifeEnablesCellAndWarning", Unit("V3", "NORMAL", 1.0), 0x001,
     {{D_Setting_BatteryProtection, 2}}, {}, {{R::BatteryCell, 0x0F}, {R::LowBatWarning, 0x07}}},
    {"BasicFirmwareNarrowsTheRows", Unit("V3", "BASIC", 1.0), 0x003, {}, {},
     {{R::FireSelectorMode, 0x07}, {R::BurstMode, 0x01}, {R::Burst, 0x02}, {R::Equalizer, 0}, {R::RofControl, 0},
      {R::SniperDelay, 0}, {R::RofStabilization, 0}, {R::PrecockingBoost, 0}, {R::PrecockingMode, 0},
      {R::GearRatio, 0x1F}}},
    {"CycleDetectionOffWithoutLockForcesStabilisation", Unit("V3", "NORMAL", 1.0), 0x001,
     {{D_Setting_CycleDetection, 0}}, {{D_Setting_RofStabilization, 1}},
     {{R::Burst, 0}, {R::BurstMode, 0}, {R::PrecockingBoost, 0}, {R::RoundsLimit30, 0}, {R::ActiveBreak, 0},
      {R::CycleDetection, 0x03}}},
    {"V2TwoStageOnSwapsSensitivityRows", Unit("V2", "NORMAL", 2.1), 0x002,
     {{D_Setting_AugMode, 1}, {D_Setting_TriggerSensitivity1, 0}, {D_Setting_TriggerSensitivity2, 4}}, {}, {},
     {{R::TriggerSensitivity, 0}, {R::TriggerSensitivity1, 0x1E}, {R::TriggerSensitivity2, 0x0F}, {R::Equalizer, 0},
      {R::PrecockingMode, 0x05}}},
    {"V2TwoStageOffSwapsThemBack", Unit("V2", "NORMAL", 2.1), 0x002, {{D_Setting_AugMode, 0}}, {}, {},
     {{R::TriggerSensitivity, 0x1F}, {R::TriggerSensitivity1, 0}, {R::TriggerSensitivity2, 0}, {R::Equalizer, 0x07},
      {R::PrecockingMode, 0x07}}},
    {"SensitivityTwoMovesAboveOne", Unit("V2", "NORMAL", 2.1), 0x002,
     {{D_Setting_AugMode, 1}, {D_Setting_TriggerSensitivity1, 2}, {D_Setting_TriggerSensitivity2, 2}},
     {{D_Setting_TriggerSensitivity2, 3}}, {}, {{R::TriggerSensitivity2, 0x03}}},
    {"SensitivityTwoFallsBackWithoutMask", Unit("V2", "NORMAL", 2.1), 0x002,
     {{D_Setting_AugMode, 0}, {D_Setting_TriggerSensitivity1, 2}, {D_Setting_TriggerSensitivity2, 2}},
     {{D_Setting_TriggerSensitivity2, 4}}},
    {"SensitivityOneOfFourBecomesThree", Unit("V2", "NORMAL", 2.1), 0x002,
     {{D_Setting_TriggerSensitivity1, 4}, {D_Setting_TriggerSensitivity2, 4}},
     {{D_Setting_TriggerSensitivity1, 3}, {D_Setting_TriggerSensitivity2, 4}}},
    {"NoSensitivityChosenIsLeftAlone", Unit("V2", "NORMAL", 2.1), 0x002,
     {{D_Setting_TriggerSensitivity1, -1}, {D_Setting_TriggerSensitivity2, 3}},
     {{D_Setting_TriggerSensitivity1, -1}, {D_Setting_TriggerSensitivity2, 3}}},
    {"SensorStatus08", Unit("V2", "NORMAL", 2.1), 0x002, {}, {}, {},
     {{R::TriggerSensitivity, 0x07}, {R::AugMode, 0x03}}, 0x08},
    {"SensorStatus04AlsoBlocksAugMode", Unit("V2", "NORMAL", 2.1), 0x002, {}, {}, {},
     {{R::TriggerSensitivity, 0x03}, {R::AugMode, 0}}, 0x04},
    {"SelectorMode2WithCycleDetection", Unit("V3", "NORMAL", 1.0), 0x103, {{D_Setting_SelectorMode, 2}},
     {{D_Setting_TriggerMode, 1}}},
    {"SelectorMode2WithoutCycleDetection", Unit("V3", "NORMAL", 1.0), 0x103,
     {{D_Setting_SelectorMode, 2}, {D_Setting_CycleDetection, 0}}, {{D_Setting_TriggerMode, 0}}},
    {"SelectorMode1ResetsTriggerMode", Unit("V3", "NORMAL", 1.0), 0x203,
     {{D_Setting_SelectorMode, 1}, {D_Setting_TriggerMode, 1}}, {{D_Setting_TriggerMode, 0}}},
    {"NoSelectorModeKeepsTriggerMode", Unit("V3", "NORMAL", 1.0), 0x203,
     {{D_Setting_SelectorMode, -1}, {D_Setting_TriggerMode, 1}}, {{D_Setting_TriggerMode, 1}}},
    {"CycleDetectionOffResetsAugMode", Unit("V2", "NORMAL", 2.1), 0x020,
     {{D_Setting_CycleDetection, 0}, {D_Setting_AugMode, 1}}, {{D_Setting_AugMode, 0}}},
};

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits and underscores, or googletest refuses to register it.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& param) { return std::string(param.param.name); });

// 19-TOOTH by firmware: only early V2 NORMAL firmware lacks it.
TEST(SettingsRulesGearRatio, NineteenToothByFirmware) {
  // The lost option is bit 0x10, the difference between 0x1F and 0x0F. Version 2.0 is the edge:
  // beta 5 of it still counts as early, while beta 10 and beta 0 do not. The last two rows show
  // that neither ADVANCED firmware nor a V3 is affected by a low version.
  const struct {
    DeviceIdentity id;
    int mask;
  } cases[] = {{Unit("V2", "NORMAL", 2.0, 5), 0x0F}, {Unit("V2", "NORMAL", 2.0, 0), 0x1F},
               {Unit("V2", "NORMAL", 2.0, 10), 0x1F}, {Unit("V2", "NORMAL", 1.9), 0x0F},
               {Unit("V2", "NORMAL", 1.7), 0x0F},     {Unit("V2", "ADVANCED", 1.9), 0x1F},
               {Unit("V3", "NORMAL", 1.7), 0x1F}};
  for (const auto& c : cases) {
    // Built anew for each case, since an evaluation may change the array and would otherwise carry
    // one unit's forced values into the next.
    SettingsArray values = Values({});
    SettingsRulesInput input;
    input.flags = SETTINGS_VIEW_ROWS;
    input.identity = c.id;
    EXPECT_EQ(MaskOf(EvaluateSettingsRules(input, values).masks, R::GearRatio), c.mask)
        << c.id.firmwareType << " " << c.id.versionHundredths << " beta " << c.id.betaVersion;
  }
}

TEST(SettingsRulesDefaults, ValuesAndMasksFollowTheUnit) {
  // The 2 is planted so that a defaults step that wrote into the array would show up in the check
  // further down. The same array then serves all three units.
  SettingsArray values = Values({{D_Setting_PrecockingMode, 2}});
  SettingsRulesInput input;
  input.flags = SETTINGS_VIEW_DEFAULTS;
  input.identity = Unit("V2", "BASIC", 2.1, 0, true);
  SettingsRulesOutcome out = EvaluateSettingsRules(input, values);
  // Pairs of setting number and default value. Whole vectors are compared, so the order and the
  // absence of settings 1 to 7 are checked too.
  const std::vector<std::pair<int, int>> lockedBasic = {{0, 1}, {8, 0}, {9, 0}, {10, 0}, {11, 1},
                                                         {12, 1}, {13, 1}, {14, 0}, {15, 0}};
  EXPECT_EQ(out.defaults, lockedBasic) << "no precocking to sniper-delay defaults on BASIC; AUTO above 2.0";
  EXPECT_EQ(values[D_Setting_PrecockingMode], 2) << "the defaults never enter the value array";
  EXPECT_EQ(MaskOf(out.masks, R::FireSelectorMode), 0x02);
  EXPECT_EQ(MaskOf(out.masks, R::CycleDetection), 0x02);
  EXPECT_EQ(MaskOf(out.masks, R::Burst), 0x02);
  EXPECT_EQ(MaskOf(out.masks, R::LowBatWarning), 0);

  // With the lock gone and ADVANCED firmware, the fire selector mask widens from the single option
  // 0x02 to 0x3F. Version 2.0 lies just below the point where the ActiveBreak default appears, so
  // the list stops at setting 14 and has 15 pairs, 0 to 14.
  input.identity = Unit("V2", "ADVANCED", 2.0);
  out = EvaluateSettingsRules(input, values);
  EXPECT_EQ(out.defaults.size(), 15u) << "all but ActiveBreak on a V2 without active brake";
  EXPECT_EQ(out.defaults.back(), (std::pair<int, int>{14, 0}));
  EXPECT_EQ(MaskOf(out.masks, R::ActiveBreak), 0);
  EXPECT_EQ(MaskOf(out.masks, R::FireSelectorMode), 0x3F);

  // A V3 at 1.0 still ends with setting 15: the version limit on the active brake applies to V2
  // units.
  input.identity = Unit("V3", "NORMAL", 1.0);
  out = EvaluateSettingsRules(input, values);
  EXPECT_EQ(out.defaults.back(), (std::pair<int, int>{15, 0}));
  EXPECT_EQ(MaskOf(out.masks, R::PrecockingMode), 0x07);
}

// Versions as the unit's version text gives them, two minor digits
// included: each rule compares exactly, so a version between two that a
// rule names gets neither's rule. Rounded to tenths, 1.65 and 1.75 would
// count as 1.7 and 1.8 and 2.05 as 2.1.
TEST(SettingsRulesVersions, EveryRuleComparesTheVersionExactly) {
  // Each column is one rule's answer for that version. The rows sit on the limits and between
  // them, so that a comparison with the wrong bound or a rounded version fails in at least one
  // row.
  const struct {
    const char* text;  // a V2 NORMAL main program
    bool supported;     // the device-state view: above 1.6
    bool oldV2;         // 1.7 or 1.8: Equalizer at most "2 LVL", no Regional Lock
    // Differs from oldV2 in the 1.9 row alone: that version has the full Equalizer but still lacks
    // the gear option.
    bool early;         // 1.7 to 1.9: no 19-TOOTH
    bool activeBrake;   // from 2.1
    // Differs from activeBrake in the 2.05 row alone, where the default is listed although the
    // row's mask is still 0.
    bool activeBrakeDefault;  // above 2.0
  } rows[] = {
      {"T1.6", false, false, false, false, false},  {"T1.65", true, false, false, false, false},
      {"T1.7", true, true, true, false, false},     {"T1.75", true, false, false, false, false},
      {"T1.8", true, true, true, false, false},     {"T1.9", true, false, true, false, false},
      {"T2.0", true, false, false, false, false},   {"T2.05", true, false, false, false, true},
      {"T2.1", true, false, false, true, true},     {"T2.15", true, false, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const VersionInfo info = ParseVersionText(row.text);
    // An ASSERT leaves the whole test, not just this row, because the checks below mean nothing
    // without a parsed version.
    ASSERT_TRUE(info.valid);
    DeviceIdentity id = Unit("V2", "NORMAL", info.version);

    EXPECT_EQ(ChooseDeviceStateView(id).pictures, row.supported ? FirmwarePictures::Advanced : FirmwarePictures::None);
    EXPECT_EQ(FirmwareRefusesRegionalLock(id), row.oldV2);

    // The 3 is a real choice that the rows step must either keep, from 2.1 on, or replace by -1.
    // Starting from -1 would not tell the two apart.
    SettingsArray values = Values({{D_Setting_ActiveBreak, 3}});
    SettingsRulesInput input;
    input.flags = SETTINGS_VIEW_ROWS;
    input.identity = id;
    const SettingsRulesOutcome out = EvaluateSettingsRules(input, values);
    EXPECT_EQ(MaskOf(out.masks, R::Equalizer), row.oldV2 ? 0x02 : 0x07);
    EXPECT_EQ(MaskOf(out.masks, R::GearRatio), row.early ? 0x0F : 0x1F);
    EXPECT_EQ(MaskOf(out.masks, R::ActiveBreak), row.activeBrake ? 0x7F : 0);
    EXPECT_EQ(values[D_Setting_ActiveBreak], row.activeBrake ? 3 : -1) << "no ActiveBreak chosen below 2.1";

    input.flags = SETTINGS_VIEW_DEFAULTS;
    const SettingsRulesOutcome defaults = EvaluateSettingsRules(input, values);
    // ActiveBreak is the last default when it is listed at all, so looking at the end of the list
    // is enough to tell whether it is there.
    EXPECT_EQ(defaults.defaults.back() == (std::pair<int, int>{D_Setting_ActiveBreak, 0}), row.activeBrakeDefault);
  }
}

}  // namespace
