/*
 * Turns stored text into a switch value, cleans typed account text and tests for a missing
 * nickname, each from its argument alone.
 */
#include "windows/options/option_values.h"

namespace voltrane {

SwitchValue ParseSwitch(const wxString& text) {
  if (text == wxS("0")) return SwitchValue::Off;
  if (text == wxS("1")) return SwitchValue::On;
  return SwitchValue::Unknown;
}

namespace {
bool IsControl(wxUniChar c) {
  const auto v = c.GetValue();
  return v < 0x20 || v == 0x7F || (v >= 0x80 && v <= 0x9F) || v == 0x2028 || v == 0x2029;
}
}  // namespace

wxString CleanAccountField(const wxString& typed) {
  wxString out;
  bool pendingBlank = false;
  for (wxUniChar c : typed) {
    if (IsControl(c)) {
      pendingBlank = true;
      continue;
    }
    // The blank is held back until kept text follows: "\tA\r\nB\n" gives "A B".
    if (pendingBlank && !out.empty()) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

bool NicknameMissing(const wxString& nickname) { return nickname.empty() || nickname == wxS("-"); }

}  // namespace voltrane
