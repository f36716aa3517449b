// The settings page's share of the settings view update: rules, write-back
// of forced and received values, and the rows' looks. Values are written
// only where they differ and a row is touched only when its mask changed,
// because every click runs the whole update.
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/toggle_btmp_button.h"
#include "screens/main/screen_context.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_view_plan.h"

using namespace voltrane;

namespace {

// The order in which the settings-page step gives the rows their looks.
constexpr SettingIndex kLookOrder[] = {
    D_Setting_FireSelectorMode, D_Setting_PrecockingMode, D_Setting_PrecockingBoost, D_Setting_BurstMode,
    D_Setting_Burst,            D_Setting_RofControl,     D_Setting_SniperDelay,     D_Setting_BatteryCell,
    D_Setting_LowBatWarning,    D_Setting_RofStabilization, D_Setting_30RoundsLimit, D_Setting_CycleDetection,
    D_Setting_Equalizer,        D_Setting_ActiveBreak,    D_Setting_GearRatio};

// The rows the sensors step also gives their looks (with the sensor masks).
constexpr SettingIndex kSensorLookOrder[] = {D_Setting_Equalizer, D_Setting_PrecockingMode,
                                             D_Setting_FireSelectorMode, D_Setting_ActiveBreak};

}  // namespace

void SettingsPage::UpdateSettingsView(std::uint16_t flags, SettingsArray& values,
                                      const std::array<std::uint8_t, 9>& extra) {
  // Stored before the plan can reject the snapshot and before the rules can alter it, so
  // OtherSetting returns these settings as they were received.
  for (std::size_t i = D_Setting_TriggerSensitivity; i < kSettingCount; ++i) m_snapshotValues[i] = values[i];
  const SettingsViewPlan plan = PlanSettingsView(flags, !AutomaticSaving(), m_unitRowsShown);
  if (!plan.apply) return;
  // Bit 0x20 voids the status: 0x03 is kept as 3, while 0x23 is stored as 0.
  if (plan.takeStatus) m_sensorStatus = (extra[0] & 0x20) ? 0 : extra[0];
  ApplyView(flags, values);
  if (plan.rowsStep) {
    // The page now shows what the unit holds: a save may send every row.
    m_unitRowsShown = true;
    m_rowKnown.set();
    m_unsavedChanges = false;
  }
}

// Builds a snapshot from the buttons and the sensors values and runs it through the same rules.
// The array is local, so values forced by a rule reach the page only through WriteBack. A row with
// nothing chosen enters as -1. Unlike a real snapshot, this does not mark all rows known.
void SettingsPage::RefreshSettingsView(std::uint16_t flags) {
  SettingsArray values{};
  for (int i = 0; i < static_cast<int>(kSettingCount); ++i)
    values[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(i <= D_Setting_ActiveBreak ? ShownValue(i) : OtherSetting(i));
  if (!PlanSettingsView(flags, !AutomaticSaving(), m_unitRowsShown).apply) return;
  ApplyView(flags, values);
}

void SettingsPage::ApplyView(std::uint16_t flags, SettingsArray& values) {
  // Only the step flags of this plan are used; both callers have already checked, with the real
  // saving mode, whether to apply at all.
  const SettingsViewPlan plan = PlanSettingsView(flags, false, false);
  const DeviceIdentity& identity = m_context.Identity();
  SettingsRulesInput input;
  input.flags = flags;
  input.identity = identity;
  input.sensorStatus = m_sensorStatus;
  input.subPage = m_sensorsSubPage ? m_sensorsSubPage() : SensorsSubPage::None;
  // Has to run before any WriteBack, since it may replace entries of values with forced ones.
  const SettingsRulesOutcome outcome = EvaluateSettingsRules(input, values);

  if (plan.sensorsStep) {
    WriteBack(D_Setting_PrecockingMode, values[D_Setting_PrecockingMode]);
    // Picture family of the fire selector row. For V3 and UNKNOWN it follows the selector mode,
    // where 0 gives family 1; V2 has family 0; other device types keep the current one.
    int variant = m_fsmVariant;
    if (identity.deviceType == "V3" || identity.deviceType == "UNKNOWN")
      variant = values[D_Setting_SelectorMode] == 0 ? 1 : 0;
    else if (identity.deviceType == "V2")
      variant = 0;
    for (const SettingIndex setting : kSensorLookOrder) {
      RowControls& row = *RowFor(setting);
      const OptionMask mask = MaskOf(outcome.sensorMasks, row.layout->maskRow);
      if (setting == D_Setting_FireSelectorMode)
        ApplyFsmRow(row, mask, variant);
      else
        ApplyRowLook(row, mask);
    }
  }
  if (plan.rowsStep) {
    for (int i = 0; i <= D_Setting_ActiveBreak; ++i) WriteBack(i, values[static_cast<std::size_t>(i)]);
    const bool life = values[D_Setting_BatteryProtection] == 2;
    if (life != m_lifePictures) ApplyLifePictures(life);
  }
  // Comes after the rows step so that defaults replace whatever was shown. SetShownValue is used
  // with an explicit mark because WriteBack would skip a row that already shows its default and
  // leave it unknown.
  if (plan.defaultsStep) {
    for (const auto& [setting, value] : outcome.defaults) {
      SetShownValue(setting, value);
      m_rowKnown.set(static_cast<std::size_t>(setting));
    }
  }
  if (!plan.rowLooks) return;
  // For rows that also had a look in the sensors step, these masks are applied later and therefore
  // decide the final look.
  for (const SettingIndex setting : kLookOrder) {
    RowControls& row = *RowFor(setting);
    const OptionMask mask = MaskOf(outcome.masks, row.layout->maskRow);
    if (setting == D_Setting_FireSelectorMode)
      ApplyFsmRow(row, mask, m_fsmVariant);
    else
      ApplyRowLook(row, mask);
  }
}

// Marks the row known only when the value really changes; an unchanged row keeps the mark it had.
void SettingsPage::WriteBack(int index, int value) {
  if (ShownValue(index) == value) return;
  SetShownValue(index, value);
  m_rowKnown.set(static_cast<std::size_t>(index));
}

// Falls back to the ordinary pictures when the layout has none for the unavailable look. Reads
// m_fsmVariant, so the family must be stored before this is called.
const ImageSet* SettingsPage::OwnSet(const RowControls& row, std::size_t i, bool available) {
  const OptionButtonLayout& b = row.layout->buttons[i];
  const bool variant = row.layout->setting == D_Setting_FireSelectorMode && m_fsmVariant == 1;
  const char* own = variant ? b.variantPictures : b.pictures;
  const char* unavailable = variant ? b.variantUnavailable : b.unavailable;
  return Set(available || !unavailable ? own : unavailable);
}

// The pictures depend on mask and family, so a change of either redraws them.
void SettingsPage::ApplyFsmRow(RowControls& row, OptionMask mask, int variant) {
  int& last = m_lastMask[static_cast<int>(row.layout->maskRow)];
  if (mask == last && variant == m_fsmVariant) return;
  m_fsmVariant = variant;
  for (std::size_t i = 0; i < row.buttons.size(); ++i) {
    // Mask 0 shows the ordinary pictures on all buttons; otherwise bit n stands for option n, so
    // mask 5 leaves options 0 and 2 available.
    const bool available = mask == 0 || (mask & (1 << row.layout->buttons[i].option)) != 0;
    row.buttons[i]->SetImages(OwnSet(row, i, available));
  }
  // The stored mask is left for ApplyRowLook to update: setting it here would make that method see
  // no change and return before switching the strip and the buttons.
  if (mask != last) ApplyRowLook(row, mask);
}

// Brings strip, pictures and active state in line with a new mask. The mask is remembered first,
// and an equal one ends the call, which keeps the update on each click cheap.
void SettingsPage::ApplyRowLook(RowControls& row, OptionMask mask) {
  const SettingsRowLayout& layout = *row.layout;
  if (!layout.hasMask) return;
  int& last = m_lastMask[static_cast<int>(layout.maskRow)];
  if (last == mask) return;
  last = mask;
  if (layout.stripFollowsMask) {
    const wxBitmap* strip = mask == 0 ? &row.stripOff : &row.stripOn;
    if (row.strip->GetImage() != strip) {
      row.strip->SetImage(strip);
      row.strip->Refresh();
    }
  }
  // On a strip that follows the mask, 0 switches the whole row off. Other rows go on to the loop
  // below, where 0 merely makes each ByBit button unavailable.
  if (mask == 0 && layout.stripFollowsMask) {
    for (std::size_t i = 0; i < row.buttons.size(); ++i) {
      row.buttons[i]->SetActive(false);
      if (layout.ordinaryPicturesAtZero) row.buttons[i]->SetImages(OwnSet(row, i, true));
    }
    return;
  }
  for (std::size_t i = 0; i < row.buttons.size(); ++i) {
    const OptionButtonLayout& b = layout.buttons[i];
    ToggleBtmpButton* button = row.buttons[i];
    switch (b.look) {
      case MaskLook::Active: button->SetActive(true); break;
      case MaskLook::ByBit: {
        const bool available = (mask & (1 << b.option)) != 0;
        button->SetImages(OwnSet(row, i, available));
        button->SetActive(available);
        break;
      }
      case MaskLook::Untouched: break;
    }
  }
}

// Swaps pictures only; active states and the chosen option stay. Buttons without a LiFe set are
// skipped, and m_lifePictures lets ApplyView call this only on a change.
void SettingsPage::ApplyLifePictures(bool life) {
  m_lifePictures = life;
  RowControls& row = *RowFor(D_Setting_LowBatWarning);
  for (std::size_t i = 0; i < row.buttons.size(); ++i) {
    const OptionButtonLayout& b = row.layout->buttons[i];
    if (b.lifePictures) row.buttons[i]->SetImages(Set(life ? b.lifePictures : b.pictures));
  }
}
