/*
 * Hands out the window ids and window names of the page's controls. All ids are allocated together
 * in one table on the first request and looked up from then on, so the code that creates a control
 * and the code that binds its event get the same number.
 */
#include "screens/settings/settings_page_ids.h"

#include <map>
#include <utility>

#include <wx/window.h>

#include "screens/settings/settings_catalogue.h"

namespace voltrane {

namespace {

// Filled completely by its constructor from the settings catalogue. The commands array is indexed
// by the enum value, so a new SettingsCommand needs a larger array and another entry in
// SettingsCommandName.
struct IdTable {
  std::map<std::pair<int, int>, wxWindowID> options;
  std::map<int, wxWindowID> strips;
  wxWindowID commands[6]{};
  wxWindowID panel = wxID_NONE;

  IdTable() {
    panel = wxWindow::NewControlId();
    for (const SettingsRowLayout& row : SettingsRows()) {
      strips[row.setting] = wxWindow::NewControlId();
      for (const OptionButtonLayout& button : row.buttons)
        options[{row.setting, button.option}] = wxWindow::NewControlId();
    }
    for (wxWindowID& id : commands) id = wxWindow::NewControlId();
  }
};

// The function-local static delays allocation until the first call instead of running it at
// program start.
const IdTable& Ids() {
  static const IdTable table;
  return table;
}

}  // namespace

wxWindowID SettingsOptionId(int setting, int option) {
  const auto it = Ids().options.find({setting, option});
  return it == Ids().options.end() ? wxID_NONE : it->second;
}

// Only the setting is checked, giving an empty name if it has no row; the option number is
// appended as it is, so tag "SD" with option 2 gives ID_BTN_CONF_SD_2.
std::string SettingsOptionName(int setting, int option) {
  const SettingsRowLayout* row = RowOfSetting(setting);
  if (!row) return {};
  const std::string base = std::string("ID_BTN_CONF_") + row->tag + "_";
  return option == kVibrationOption ? base + "VIB" : base + std::to_string(option);
}

wxWindowID SettingsCommandId(SettingsCommand command) { return Ids().commands[static_cast<int>(command)]; }

const char* SettingsCommandName(SettingsCommand command) {
  // Must stay in the order of the SettingsCommand enumerators.
  static const char* const names[] = {"ID_BTN_CONF_SAVE",     "ID_BTN_CONF_READ",
                                      "ID_BTN_CONF_DEFAULT_SETTINGS", "ID_BTN_CONF_AUTOSAVE",
                                      "ID_BTN_CONF_RESTORE_DEFAULT_SETTINGS", "ID_BTN_CONF_REGIONAL_LOCK"};
  return names[static_cast<int>(command)];
}

wxWindowID SettingsPagePanelId() { return Ids().panel; }

wxWindowID SettingsStripId(int setting) {
  const auto it = Ids().strips.find(setting);
  return it == Ids().strips.end() ? wxID_NONE : it->second;
}

}  // namespace voltrane
