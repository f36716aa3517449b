/*
 * Works out, for one settings snapshot and one unit's identity, which options each row offers and
 * which values must be replaced. The identity is first reduced to yes/no terms. Rule groups then
 * run in turn over two shared things: the value array, rewritten in place, and the row masks,
 * which start full. A group can read what earlier groups left in both, so the order of the groups,
 * and of lines inside them, is part of the rules.
 */
#include "screens/settings/settings_rules.h"

namespace voltrane {

namespace {

using R = OptionRow;

// The terms the rules are written in. Versions compare in hundredths, exactly:
// 1.75 is neither 1.7 nor 1.8, 2.05 lies below 2.1.
struct Terms {
  bool v2, v3, unknown, basic, normal, advanced, lock;
  bool oldV2Normal;      // V2 NORMAL 1.7 or 1.8
  bool earlyV2Normal;    // V2 NORMAL 1.7 to 1.9, or 2.0 with beta 1 to 9
  bool v2NoActiveBrake;  // V2 NORMAL/ADVANCED/BASIC below 2.1

  explicit Terms(const DeviceIdentity& id)
      : v2(id.deviceType == "V2"),
        v3(id.deviceType == "V3"),
        unknown(id.deviceType == "UNKNOWN"),
        basic(id.firmwareType == "BASIC"),
        normal(id.firmwareType == "NORMAL"),
        advanced(id.firmwareType == "ADVANCED"),
        lock(id.regionalLock) {
    const std::int64_t v = id.versionHundredths;
    oldV2Normal = v2 && normal && (v == 170 || v == 180);
    // The beta number counts at exactly 2.0 alone: 200 with beta 9 is early, 200 with beta 0 or 10
    // is not, and 190 is early whatever its beta.
    earlyV2Normal = v2 && normal &&
                    (v == 170 || v == 180 || v == 190 || (v == 200 && id.betaVersion >= 1 && id.betaVersion <= 9));
    v2NoActiveBrake = v2 && (normal || advanced || basic) && v < 210;
  }
};

// Two-stage is kept in AugMode on V2 and in TriggerMode on V3. For an unknown unit this is false;
// SensorGroup then goes by the sub-page.
bool TwoStageOn(const Terms& t, const SettingsArray& v) {
  return (t.v2 && v[D_Setting_AugMode] == 1) || (t.v3 && v[D_Setting_TriggerMode] == 1);
}

// Bit of value `value` (1..4) on the TriggerSensitivity2 row.
bool Ts2Available(OptionMask ts2, int value) { return (ts2 & (0x08 >> (value - 1))) != 0; }

// The cuts are nested, so the lowest set bit decides. With 0x04 set, the full masks 0x1F, 0x1E and
// 0x0F become 0x03, 0x02 and 0x03: options 3 and 4, option 3, and values 3 and 4.
void NarrowBySensorStatus(RowMasks& m, std::uint8_t status) {
  OptionMask& ts = MaskOf(m, R::TriggerSensitivity);
  OptionMask& ts1 = MaskOf(m, R::TriggerSensitivity1);
  OptionMask& ts2 = MaskOf(m, R::TriggerSensitivity2);
  if (status & 0x10) {
    ts &= 0xEF;
    ts1 &= 0xEF;
  }
  if (status & 0x08) {
    ts &= 0xE7;
    ts1 &= 0xE7;
    ts2 &= 0xE7;
  }
  if (status & 0x04) {
    ts &= 0xE3;
    ts1 &= 0xE3;
    ts2 &= 0xE3;
  }
  if (status & 0x02) {
    ts &= 0xE1;
    ts1 = 0;
    ts2 &= 0xE1;
  }
  if (status & 0x01) ts = ts1 = ts2 = 0;
  if (status & 0x07) MaskOf(m, R::AugMode) = 0;
}

// TriggerSensitivity2 must lie above TriggerSensitivity1: the nearest
// available value above it, or a fixed fallback.
void CorrectSensitivities(SettingsArray& v, OptionMask ts2) {
  std::int16_t& s1 = v[D_Setting_TriggerSensitivity1];
  std::int16_t& s2 = v[D_Setting_TriggerSensitivity2];
  auto firstAvailable = [ts2](int from, int fallback) {
    for (int value = from; value <= 4; ++value)
      if (Ts2Available(ts2, value)) return value;
    // Reached when nothing from `from` upwards is on offer, as with two-stage off, where the mask
    // is 0. A first level of 1 then gets 3, so the pair is still in order.
    return fallback;
  };
  switch (s1) {
    case 0: s2 = static_cast<std::int16_t>(firstAvailable(1, 2)); break;
    case 1: s2 = static_cast<std::int16_t>(firstAvailable(2, 3)); break;
    case 2: s2 = static_cast<std::int16_t>(firstAvailable(3, 4)); break;
    case 3: s2 = 4; break;
    case 4:
      // No value lies above 4, so the first level steps down to make room.
      s1 = 3;
      s2 = 4;
      break;
    default: break;
  }
}

// Must run before the other groups: they decide by the two-stage value that may be reset here.
// Without the reset flag the stored mode survives, though AugMode is no longer on offer.
void CycleDetectionGroup(const Terms& t, std::uint16_t flags, SettingsArray& v, RowMasks& m) {
  const bool cd = v[D_Setting_CycleDetection] != 0;
  MaskOf(m, R::ActiveBreak) = cd ? 0x7F : 0;
  MaskOf(m, R::AugMode) = cd ? 0x03 : 0;
  if ((flags & SETTINGS_VIEW_CD_RESETS_MODE) && !cd) {
    if (t.v2) v[D_Setting_AugMode] = 0;
    if (t.v3) v[D_Setting_TriggerMode] = 0;
  }
}

void SelectorModeGroup(std::uint16_t flags, SettingsArray& v) {
  // The unsigned cast keeps negative values out of both branches: -1 becomes 65535 and does not
  // pass as `<= 1`.
  const std::uint16_t mode = static_cast<std::uint16_t>(v[D_Setting_SelectorMode]);
  if ((flags & SETTINGS_VIEW_SELECTOR_MODE2) && mode == 2) {
    // Asking for cycle detection 1 keeps this line from undoing the reset in CycleDetectionGroup.
    if (v[D_Setting_CycleDetection] == 1) v[D_Setting_TriggerMode] = 1;
  } else if ((flags & SETTINGS_VIEW_SELECTOR_MODE01) && mode <= 1) {
    v[D_Setting_TriggerMode] = 0;
  }
}

// Two-stage on opens the pair TriggerSensitivity1 and 2, off opens the single TriggerSensitivity
// row, and the other side's masks go to 0. The narrowing and ordering of the pair come last
// because they work on the masks just set.
void SensorGroup(const Terms& t, const SettingsRulesInput& in, SettingsArray& v, RowMasks& m) {
  // With two-stage on, option 1 is cut from the PrecockingMode mask below, so a stored 1 falls
  // back to 0.
  if (TwoStageOn(t, v) && v[D_Setting_PrecockingMode] == 1) v[D_Setting_PrecockingMode] = 0;

  OptionMask& fsm = MaskOf(m, R::FireSelectorMode);
  OptionMask& pcm = MaskOf(m, R::PrecockingMode);
  OptionMask& e = MaskOf(m, R::Equalizer);
  fsm = t.basic ? 0x07 : 0x3F;
  if (t.lock) fsm = 0x02;
  const bool cd = v[D_Setting_CycleDetection] != 0;
  pcm = cd ? 0x07 : 0;
  if (!cd) {
    fsm = 0;
    MaskOf(m, R::ActiveBreak) = 0;
  }
  // A unit without an active brake never offers one, also when only the
  // sensors step runs (a sensors-page click, the snapshot after a sensors
  // save): the row would take clicks that the unit never gets.
  if (t.v2NoActiveBrake) MaskOf(m, R::ActiveBreak) = 0;

  int twoStage = 0;
  if (t.v2) {
    twoStage = v[D_Setting_AugMode];
  } else if (t.v3) {
    twoStage = v[D_Setting_TriggerMode];
  } else if (t.unknown) {
    if (in.subPage == SensorsSubPage::V2) twoStage = v[D_Setting_AugMode];
    if (in.subPage == SensorsSubPage::V3) twoStage = v[D_Setting_TriggerMode];
  }
  const bool dsg = v[D_Setting_GearRatio] == 3;
  if (twoStage != 0) {
    if (!t.basic || dsg) pcm &= 0xFD;
    MaskOf(m, R::TriggerSensitivity2) = 0x0F;
    MaskOf(m, R::TriggerSensitivity1) = 0x1E;
    MaskOf(m, R::TriggerSensitivity) = 0;
    e = 0;
  } else {
    e = t.oldV2Normal ? 0x02 : 0x07;
    if (!t.basic && dsg) pcm &= 0xFD;
    MaskOf(m, R::TriggerSensitivity2) = 0;
    MaskOf(m, R::TriggerSensitivity1) = 0;
    MaskOf(m, R::TriggerSensitivity) = 0x1F;
  }
  if (t.basic) {
    e = 0;
    pcm = 0;
  }

  if (t.v2 || t.unknown) {
    OptionMask& ts2 = MaskOf(m, R::TriggerSensitivity2);
    // This row's bits run in reverse, so 0xF7 drops value 1, 0xF3 drops 1 and 2, and 0xF1 leaves
    // just value 4: always the values above the first level.
    switch (v[D_Setting_TriggerSensitivity1]) {
      case 1: ts2 &= 0xF7; break;
      case 2: ts2 &= 0xF3; break;
      case 3: ts2 &= 0xF1; break;
      case 4: ts2 = 0; break;
      default: break;
    }
    if (in.sensorStatus != 0) NarrowBySensorStatus(m, in.sensorStatus);
    // Compared unsigned, so a second value of -1 reads as 65535 and is left alone. Levels 2 and 2
    // do get corrected: with mask 0x03 the second becomes 3, with mask 0 it becomes 4.
    if (static_cast<std::uint16_t>(v[D_Setting_TriggerSensitivity2]) <=
        static_cast<std::uint16_t>(v[D_Setting_TriggerSensitivity1]))
      CorrectSensitivities(v, ts2);
  }
}

// The names below are references into `m`. Rows that this group only narrows (fsm, pcm, e, ab)
// therefore keep the cuts SensorGroup made in the same run.
void RowsGroup(const Terms& t, SettingsArray& v, RowMasks& m) {
  OptionMask& fsm = MaskOf(m, R::FireSelectorMode);
  OptionMask& pcm = MaskOf(m, R::PrecockingMode);
  OptionMask& pcb = MaskOf(m, R::PrecockingBoost);
  OptionMask& bm = MaskOf(m, R::BurstMode);
  OptionMask& b = MaskOf(m, R::Burst);
  OptionMask& e = MaskOf(m, R::Equalizer);
  OptionMask& ab = MaskOf(m, R::ActiveBreak);
  OptionMask& rl30 = MaskOf(m, R::RoundsLimit30);
  const bool dsg = v[D_Setting_GearRatio] == 3;

  if (!t.basic && dsg) {
    if (v[D_Setting_PrecockingMode] == 1) v[D_Setting_PrecockingMode] = 0;
    v[D_Setting_PrecockingBoost] = 1;
  }
  // Has to come before the lock forces cycle detection on, so that it judges the snapshot's own
  // value.
  if (v[D_Setting_CycleDetection] == 0) {
    ab = 0;
    if (t.oldV2Normal || (!t.lock && !t.basic)) v[D_Setting_RofStabilization] = 1;
  }
  // V2 NORMAL 1.7 and 1.8 are left out; FirmwareRefusesRegionalLock names the same versions.
  if (t.lock && !t.oldV2Normal) v[D_Setting_CycleDetection] = 1;
  if (t.oldV2Normal) e &= 0xFA;
  MaskOf(m, R::GearRatio) = t.earlyV2Normal ? 0x0F : 0x1F;
  if (TwoStageOn(t, v)) e = 0;
  if (t.v2NoActiveBrake) {
    ab = 0;
    // Lies outside the row's option numbers, which are 0 to 6.
    v[D_Setting_ActiveBreak] = -1;
  }
  // Read again, as the lock may just have changed it.
  const bool cd = v[D_Setting_CycleDetection] != 0;
  b = cd ? 0x3F : 0;
  bm = cd ? 0x03 : 0;
  pcb = cd ? 0x07 : 0;
  if (!cd) {
    pcm = 0;
    fsm = 0;
  }
  if (dsg) {
    pcm &= 0xFD;
    // 0x07 & 0xFA leaves option 1, the value forced at the top of this group.
    pcb &= 0xFA;
  }
  if (TwoStageOn(t, v)) pcm &= 0xFD;
  const bool protection = v[D_Setting_BatteryProtection] != 0;
  MaskOf(m, R::LowBatWarning) = protection ? 0x07 : 0;
  MaskOf(m, R::BatteryCell) = protection ? 0x0F : 0;
  if (t.lock) {
    v[D_Setting_FireSelectorMode] = 1;
    fsm &= 0xC2;
    MaskOf(m, R::CycleDetection) = 0x02;
    b = 0;
    // Must be taken before bm is cleared: 0x03 & 0xFE gives 0x02, option 1 alone.
    rl30 = bm & 0xFE;
    bm = 0;
  } else {
    MaskOf(m, R::CycleDetection) = 0x03;
    rl30 = bm;
  }
  if (t.basic) {
    fsm &= 0xC7;
    bm &= 0xFD;
    e = 0;
    MaskOf(m, R::RofControl) = 0;
    MaskOf(m, R::SniperDelay) = 0;
    b &= 0xC2;
    MaskOf(m, R::RofStabilization) = 0;
    pcb = 0;
    pcm = 0;
  } else {
    MaskOf(m, R::RofControl) = 0x3F;
    MaskOf(m, R::SniperDelay) = 0x3F;
    // Takes over the lock's cut: 0x02 on a locked unit, 0x03 on an unlocked one, and 0 on both
    // without cycle detection.
    MaskOf(m, R::RofStabilization) = rl30;
  }
}

std::vector<std::pair<int, int>> DefaultValues(const Terms& t) {
  std::vector<std::pair<int, int>> d;
  d.emplace_back(D_Setting_FireSelectorMode, t.lock ? 1 : 0);
  if (t.normal || t.advanced) {
    for (const auto& pair : {std::pair{D_Setting_PrecockingMode, 0}, std::pair{D_Setting_PrecockingBoost, 0},
                             std::pair{D_Setting_BurstMode, 0}, std::pair{D_Setting_Burst, 1},
                             std::pair{D_Setting_RofStabilization, 0}, std::pair{D_Setting_RofControl, 5},
                             std::pair{D_Setting_SniperDelay, 0}})
      d.emplace_back(pair.first, pair.second);
  }
  for (const auto& pair : {std::pair{D_Setting_BatteryProtection, 0}, std::pair{D_Setting_BatteryCell, 0},
                           std::pair{D_Setting_LowBatWarning, 0}, std::pair{D_Setting_30RoundsLimit, 1},
                           std::pair{D_Setting_CycleDetection, 1}, std::pair{D_Setting_Equalizer, 1},
                           std::pair{D_Setting_GearRatio, 0}})
    d.emplace_back(pair.first, pair.second);
  return d;
}

// Runs last because the masks from RowsGroup rest on values that the defaults replace. With cycle
// detection off, BurstMode was cut to 0; on NORMAL firmware it is 0x03 again here.
void DefaultsGroup(const Terms& t, const DeviceIdentity& id, RowMasks& m, SettingsRulesOutcome& out) {
  out.defaults = DefaultValues(t);
  if (t.v3 || (t.v2 && (t.normal || t.advanced || t.basic) && id.versionHundredths > 200))
    out.defaults.emplace_back(D_Setting_ActiveBreak, 0);

  if (t.lock) {
    MaskOf(m, R::FireSelectorMode) &= 0xC2;
    MaskOf(m, R::CycleDetection) = 0x02;
  }
  if (t.oldV2Normal) MaskOf(m, R::Equalizer) &= 0xFA;
  if (t.earlyV2Normal) MaskOf(m, R::GearRatio) = 0x0F;
  if (t.v2NoActiveBrake) MaskOf(m, R::ActiveBreak) = 0;
  MaskOf(m, R::RoundsLimit30) = 0x03;
  // The default for BatteryProtection is 0, and these two rows are closed while it is off, as in
  // RowsGroup.
  MaskOf(m, R::LowBatWarning) = 0;
  MaskOf(m, R::BatteryCell) = 0;
  if (t.basic) {
    MaskOf(m, R::FireSelectorMode) &= 0xC7;
    MaskOf(m, R::Equalizer) = 0;
    MaskOf(m, R::RofControl) = 0;
    MaskOf(m, R::SniperDelay) = 0;
    MaskOf(m, R::RofStabilization) = 0;
    MaskOf(m, R::Burst) = 0x02;
    MaskOf(m, R::BurstMode) = 0x01;
    MaskOf(m, R::PrecockingBoost) = 0;
    MaskOf(m, R::PrecockingMode) = 0;
  } else {
    MaskOf(m, R::RofControl) = 0x3F;
    MaskOf(m, R::SniperDelay) = 0x3F;
    MaskOf(m, R::RofStabilization) = 0x03;
    MaskOf(m, R::Burst) = 0x3F;
    MaskOf(m, R::BurstMode) = 0x03;
    MaskOf(m, R::PrecockingBoost) = 0x07;
    MaskOf(m, R::PrecockingMode) = 0x07;
  }
}

}  // namespace

// The array starts as zeros, and 0 means unavailable, so a new row needs its entry in this table.
// TriggerSensitivity1 goes without option 4 (bit 0x01), which would leave no higher value for
// TriggerSensitivity2.
RowMasks FullMasks() {
  RowMasks m{};
  const std::pair<OptionRow, OptionMask> full[] = {
      {R::FireSelectorMode, 0x3F}, {R::PrecockingMode, 0x07},      {R::PrecockingBoost, 0x07},
      {R::BurstMode, 0x03},        {R::Burst, 0x3F},               {R::RofStabilization, 0x03},
      {R::RofControl, 0x3F},       {R::SniperDelay, 0x3F},         {R::BatteryCell, 0x0F},
      {R::LowBatWarning, 0x07},    {R::RoundsLimit30, 0x03},       {R::CycleDetection, 0x03},
      {R::Equalizer, 0x07},        {R::GearRatio, 0x1F},           {R::ActiveBreak, 0x7F},
      {R::TriggerSensitivity, 0x1F}, {R::AugMode, 0x03},           {R::TriggerSensitivity1, 0x1E},
      {R::TriggerSensitivity2, 0x0F}};
  for (const auto& [row, mask] : full) MaskOf(m, row) = mask;
  return m;
}

SettingsRulesOutcome EvaluateSettingsRules(const SettingsRulesInput& input, SettingsArray& values) {
  const Terms terms(input.identity);
  SettingsRulesOutcome out;
  RowMasks masks = FullMasks();
  CycleDetectionGroup(terms, input.flags, values, masks);
  SelectorModeGroup(input.flags, values);
  if (input.flags & SETTINGS_VIEW_SENSORS) SensorGroup(terms, input, values, masks);
  // Copied before the page rules narrow the masks further.
  out.sensorMasks = masks;
  if (input.flags & SETTINGS_VIEW_ROWS) RowsGroup(terms, values, masks);
  if (input.flags & SETTINGS_VIEW_DEFAULTS) DefaultsGroup(terms, input.identity, masks, out);
  out.masks = masks;
  return out;
}

bool FirmwareRefusesRegionalLock(const DeviceIdentity& id) {
  const std::int64_t v = id.versionHundredths;
  return id.deviceType == "V2" && id.firmwareType == "NORMAL" && id.firmwareState == "MAIN_PROGRAM" &&
         (v == 170 || v == 180);
}

}  // namespace voltrane
