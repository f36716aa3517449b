/*
 * Gives each interface event a type number of its own at program start and provides the one
 * function that sends them. A caller passes the screen, a type and optional payload; the function
 * packs them into a command event and dispatches it synchronously. The numbers are handed out at
 * run time, so they can't serve as case labels or be stored between runs. The include matters for
 * linkage too: a namespace-scope const is internal in C++ unless an earlier extern declaration,
 * here from the header, makes it external.
 */
#include "screens/main/main_screen_events.h"

#include <wx/window.h>

// One translation unit defines them all, so their creation order is the
// order of the definitions below.
const wxEventType EVT_MS_EXIT = wxNewEventType();
const wxEventType EVT_MS_MINIMIZE = wxNewEventType();
const wxEventType EVT_MS_MOVE = wxNewEventType();
const wxEventType EVT_MS_SAVE_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_SENSOR_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_READ_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_DEFAULT_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_AUTOSAVE_ON = wxNewEventType();
const wxEventType EVT_MS_FACTORY_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_OPTIMAL_SETTINGS = wxNewEventType();
const wxEventType EVT_MS_OPTIMAL_SETTINGS_V3 = wxNewEventType();
const wxEventType EVT_MS_REGIONAL_LOCK = wxNewEventType();
const wxEventType EVT_MS_CLEAR_DTC = wxNewEventType();
const wxEventType EVT_MS_DEVICE_MANUAL_UPDATE = wxNewEventType();
const wxEventType EVT_MS_ADAPTER_MANUAL_UPDATE = wxNewEventType();
const wxEventType EVT_MS_CALIBRATION_START = wxNewEventType();
const wxEventType EVT_MS_CALIB_SAFE = wxNewEventType();
const wxEventType EVT_MS_CALIB_AUTO = wxNewEventType();
const wxEventType EVT_MS_CALIB_SAVE = wxNewEventType();
const wxEventType EVT_MS_VLT_DOWNLOAD = wxNewEventType();
const wxEventType EVT_MS_VLT_DOWNLOAD_ABORT = wxNewEventType();
const wxEventType EVT_MS_VLT_INSTALL = wxNewEventType();
const wxEventType EVT_MS_DEVICE_VERSION = wxNewEventType();
const wxEventType EVT_MS_ADAPTER_VERSION = wxNewEventType();
const wxEventType EVT_MS_DEVICE_DOWNLOAD = wxNewEventType();
const wxEventType EVT_MS_ADAPTER_DOWNLOAD = wxNewEventType();
const wxEventType EVT_MS_DEVICE_ABORT_UPDATE = wxNewEventType();
const wxEventType EVT_MS_ADAPTER_ABORT_UPDATE = wxNewEventType();
const wxEventType EVT_MS_VLT_CHECK_UPDATES = wxNewEventType();
const wxEventType EVT_MS_ADAPTER_CHECK_UPDATES = wxNewEventType();
const wxEventType EVT_MS_DEVICE_CHECK_UPDATES = wxNewEventType();
const wxEventType EVT_MS_REPORT_SAVE = wxNewEventType();
const wxEventType EVT_MS_REPORT_SEND = wxNewEventType();
const wxEventType EVT_MS_RESET_ROF = wxNewEventType();
const wxEventType EVT_MS_RESET_SD = wxNewEventType();
const wxEventType EVT_MS_RESET_TEMP = wxNewEventType();
const wxEventType EVT_MS_RESET_CURR = wxNewEventType();
const wxEventType EVT_MS_RESET_VOLT = wxNewEventType();
const wxEventType EVT_MS_RESET_COUNTER = wxNewEventType();
const wxEventType EVT_MS_RESET_ALL_STATISTICS = wxNewEventType();
const wxEventType EVT_MS_ACCOUNT = wxNewEventType();
const wxEventType EVT_MS_TRIGGER_CALIBRATION = wxNewEventType();
const wxEventType EVT_MS_SELECTOR_CALIBRATION = wxNewEventType();
const wxEventType EVT_MS_SENSORS_PAGE = wxNewEventType();

void RaiseMainScreenEvent(wxWindow& screen, wxEventType type, const wxString& text, int number,
                          void* clientData) {
  // A wxCommandEvent propagates to parent windows by default, which a plain wxEvent does not. It
  // lives on the stack, so a handler that needs it later must clone it.
  wxCommandEvent event(type, screen.GetId());
  event.SetEventObject(&screen);
  event.SetString(text);
  event.SetInt(number);
  // Stores the bare pointer; the event neither copies nor deletes what it points to.
  event.SetClientData(clientData);
  // Going through GetEventHandler() lets handlers pushed onto the window see the event first. The
  // result is dropped, so an event nobody handles passes silently.
  screen.GetEventHandler()->ProcessEvent(event);
}
