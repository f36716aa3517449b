// The control identifiers of the settings page, allocated once per program
// (wxWindow::NewControlId) the first time they are asked for.
// Interface thread only.
#pragma once

#include <wx/defs.h>

#include <string>

namespace voltrane {

// ID_BTN_CONF_<tag>_<option> of an option row (0-15); option
// kVibrationOption gives ID_BTN_CONF_SD_VIB. wxID_NONE for no such button.
wxWindowID SettingsOptionId(int setting, int option);
// The window name of that button.
std::string SettingsOptionName(int setting, int option);

enum class SettingsCommand { Save, Read, DefaultSettings, Autosave, FactorySettings, RegionalLock };
wxWindowID SettingsCommandId(SettingsCommand command);
const char* SettingsCommandName(SettingsCommand command);

wxWindowID SettingsPagePanelId();
wxWindowID SettingsStripId(int setting);

}  // namespace voltrane
