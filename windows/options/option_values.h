// The rules of the option and account values that the windows show as
// picture toggles and text fields, without windows. Pure; any thread.
#pragma once

#include <wx/string.h>

namespace voltrane {

// A stored "0"/"1" switch: exactly "0" is Off, exactly "1" On, anything
// else Unknown (the window then leaves its toggles as they are).
enum class SwitchValue { Off, On, Unknown };
SwitchValue ParseSwitch(const wxString& text);
inline wxString SwitchText(bool on) { return on ? wxS("1") : wxS("0"); }

// A typed account field as it may be stored in config.ini, whose values
// are one line each: every run of control characters (C0, DEL, C1, the
// Unicode line and paragraph separators) becomes one blank, and such
// blanks at either end are dropped. Other text is kept as typed.
wxString CleanAccountField(const wxString& typed);

// The nickname counts as missing when it is empty or the placeholder "-".
bool NicknameMissing(const wxString& nickname);

}  // namespace voltrane
