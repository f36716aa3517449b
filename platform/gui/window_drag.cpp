/*
 * Tells whether the display is anything but Wayland, and hands a window drag over to GTK.
 */
#include "platform/gui/window_drag.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include "platform/gui/gtk_functions.h"

bool WindowSystemPlacesWindows() { return wxGetDisplayInfo().type != wxDisplayWayland; }

bool BeginWindowManagerMove(wxTopLevelWindow& window) {
  const gtk::Functions& calls = gtk::Calls();
  void* handle = window.GetHandle();
  if (!calls.gtk_window_begin_move_drag || !calls.gtk_get_current_event_time || !handle) return false;
  const wxPoint pointer = wxGetMousePosition();
  // GTK knows an event time only while it handles an event, so call this from the mouse handler.
  calls.gtk_window_begin_move_drag(handle, 1, pointer.x, pointer.y, calls.gtk_get_current_event_time());
  return true;
}
