// What the main frame's request handlers read from the main screen at the
// moment an interface event is handled: the pages' current choices. The
// main screen implements it as its pages come; the frame only reads.
// Interface thread only; every call is quick and shows nothing, except
// SetStatusText.
#pragma once

#include <string>

#include <wx/string.h>

#include "core/update_entry.h"
#include "worker/report_request.h"

class RequestSource {
 public:
  virtual ~RequestSource() = default;

  // Setting index 0..26 in SettingIndex order: the value the page's option
  // buttons or slider show; -1 when no option of that row is chosen.
  virtual int GetSettingValue(int index) const = 0;

  // The full path the unit's or the adapter's firmware file dialog holds.
  virtual wxString DeviceFirmwarePath() const = 0;
  virtual wxString AdapterFirmwarePath() const = 0;

  // The entries chosen in the unit's, the adapter's and the program's
  // version pickers.
  virtual voltrane::UpdateEntry DeviceUpdateEntry() const = 0;
  virtual voltrane::UpdateEntry AdapterUpdateEntry() const = 0;
  virtual voltrane::UpdateEntry VltUpdateEntry() const = 0;

  // The chosen shot counter: 0 BB1, 1 BB2, 2 total, anything else none.
  virtual int GetSelectedCounter() const = 0;

  // The report form's request: account data, the form's fields and, when
  // saving, the path chosen in its save dialog; m_send is set by the caller.
  virtual voltrane::ReportRequest ReportForm(bool send) const = 0;

  // Sets the main screen's status line, keeping its colour.
  virtual void SetStatusText(const wxString& text) = 0;
};
