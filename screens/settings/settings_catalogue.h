// The sixteen option rows of the settings page as a table: each row's
// setting, strip, buttons with their places and picture sets, how the
// buttons follow the row's availability mask, and what an inactive click
// says. Positions: strips on the page, buttons on their strip (pixels).
// Pure data, read on the interface thread.
#pragma once

#include <vector>

#include "screens/settings/settings_rules.h"

namespace voltrane {

// What an inactive always-clickable button tells on the status line.
enum class ClickGuard { None, Basic, Lock, BasicThenLock };

// How a button follows its row's mask when the mask is not 0.
enum class MaskLook {
  Active,     // always active
  ByBit,      // active with its own set when its bit is set, else inactive with its unavailable set
  Untouched,  // left as it is
};

struct OptionButtonLayout {
  int option;  // the value it stands for; kVibrationOption for the vibration switch
  int left, top, width, height;
  const char* pictures;             // its own set in "p_settings"
  const char* unavailable;          // the set shown while unavailable, or null
  const char* variantPictures;      // FSM: the set of the second picture family, or null
  const char* variantUnavailable;   // FSM: that family's unavailable set, or null
  const char* lifePictures;         // LowBatWarning: the set while BatteryProtection is LIFE, or null
  MaskLook look;
  bool alwaysClickable;
  ClickGuard guard;
  bool startsUnavailableLook;  // built with its unavailable set
};

struct SettingsRowLayout {
  const char* tag;  // ID_BTN_CONF_<tag>_<k>
  SettingIndex setting;
  OptionRow maskRow;
  int x, y, width, height;
  const char* stripOff;  // "p_settings/<name>.png"
  const char* stripOn;
  bool startsActive;  // strip look and buttons' activity after construction
  int startOption;    // chosen after construction
  bool stripFollowsMask;        // false: CD and GT keep their strip, buttons follow the mask also at 0
  bool ordinaryPicturesAtZero;  // mask 0 gives the buttons their own sets back
  std::vector<OptionButtonLayout> buttons;
  bool hasMask = true;  // false: BatteryProtection, always available
};

inline constexpr int kVibrationOption = -1;
inline constexpr int kSniperVibrationBit = 0x80;

// The rows in page order: the left column top to bottom, then the right.
const std::vector<SettingsRowLayout>& SettingsRows();

// The row that shows `setting` (0..15), or null.
const SettingsRowLayout* RowOfSetting(int setting);

}  // namespace voltrane
