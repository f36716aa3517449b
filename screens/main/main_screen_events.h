// The interface events that the main screen raises towards the main frame
// whenever a user action needs the frame, the worker or the network.
//
// Every event is a wxCommandEvent carrying the main screen's own window
// identifier, with the main screen as its object; the string is empty, the
// integer 0 and the client data null, except:
// - EVT_MS_MOVE: client data is a DragOffset owned by the raiser, valid
//   while the event is processed (no handler frees it);
// - EVT_MS_TRIGGER_CALIBRATION: string is the wizard's step name;
// - EVT_MS_SELECTOR_CALIBRATION: string is the step name, integer the
//   selector type;
// - EVT_MS_SENSORS_PAGE: integer 1 when the sensors page was shown, 0 when
//   it was hidden.
// The main screen binds none of these types, so they climb the parent
// chain to the frame. Interface thread only.
#pragma once

#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

class wxWindow;

// Created once, during static initialisation, in this order.
extern const wxEventType EVT_MS_EXIT;
extern const wxEventType EVT_MS_MINIMIZE;
extern const wxEventType EVT_MS_MOVE;
extern const wxEventType EVT_MS_SAVE_SETTINGS;
extern const wxEventType EVT_MS_SENSOR_SETTINGS;
extern const wxEventType EVT_MS_READ_SETTINGS;
extern const wxEventType EVT_MS_DEFAULT_SETTINGS;
extern const wxEventType EVT_MS_AUTOSAVE_ON;
extern const wxEventType EVT_MS_FACTORY_SETTINGS;
extern const wxEventType EVT_MS_OPTIMAL_SETTINGS;
extern const wxEventType EVT_MS_OPTIMAL_SETTINGS_V3;
extern const wxEventType EVT_MS_REGIONAL_LOCK;
extern const wxEventType EVT_MS_CLEAR_DTC;
extern const wxEventType EVT_MS_DEVICE_MANUAL_UPDATE;
extern const wxEventType EVT_MS_ADAPTER_MANUAL_UPDATE;
extern const wxEventType EVT_MS_CALIBRATION_START;
extern const wxEventType EVT_MS_CALIB_SAFE;
extern const wxEventType EVT_MS_CALIB_AUTO;
extern const wxEventType EVT_MS_CALIB_SAVE;
extern const wxEventType EVT_MS_VLT_DOWNLOAD;
extern const wxEventType EVT_MS_VLT_DOWNLOAD_ABORT;
extern const wxEventType EVT_MS_VLT_INSTALL;
extern const wxEventType EVT_MS_DEVICE_VERSION;
extern const wxEventType EVT_MS_ADAPTER_VERSION;
extern const wxEventType EVT_MS_DEVICE_DOWNLOAD;
extern const wxEventType EVT_MS_ADAPTER_DOWNLOAD;
extern const wxEventType EVT_MS_DEVICE_ABORT_UPDATE;
extern const wxEventType EVT_MS_ADAPTER_ABORT_UPDATE;
extern const wxEventType EVT_MS_VLT_CHECK_UPDATES;
extern const wxEventType EVT_MS_ADAPTER_CHECK_UPDATES;
extern const wxEventType EVT_MS_DEVICE_CHECK_UPDATES;
extern const wxEventType EVT_MS_REPORT_SAVE;
extern const wxEventType EVT_MS_REPORT_SEND;
extern const wxEventType EVT_MS_RESET_ROF;
extern const wxEventType EVT_MS_RESET_SD;
extern const wxEventType EVT_MS_RESET_TEMP;
extern const wxEventType EVT_MS_RESET_CURR;
extern const wxEventType EVT_MS_RESET_VOLT;
extern const wxEventType EVT_MS_RESET_COUNTER;
extern const wxEventType EVT_MS_RESET_ALL_STATISTICS;
extern const wxEventType EVT_MS_ACCOUNT;
extern const wxEventType EVT_MS_TRIGGER_CALIBRATION;
extern const wxEventType EVT_MS_SELECTOR_CALIBRATION;
extern const wxEventType EVT_MS_SENSORS_PAGE;

// Client data of EVT_MS_MOVE: the pointer's screen position minus the main
// screen's top-left corner, taken when the left button went down.
struct DragOffset {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Raises one interface event from `screen`: builds it as described above
// and processes it at once through the screen's event handler, so the
// frame's handler has run when this returns. `clientData` (may be null)
// passes to whoever handles the event.
void RaiseMainScreenEvent(wxWindow& screen, wxEventType type, const wxString& text = wxString(),
                          int number = 0, void* clientData = nullptr);
