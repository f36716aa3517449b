#include "platform/gui/window_drag.h"

#include <dlfcn.h>

#include <wx/toplevel.h>
#include <wx/utils.h>

bool WindowSystemPlacesWindows() { return wxGetDisplayInfo().type != wxDisplayWayland; }

bool BeginWindowManagerMove(wxTopLevelWindow& window) {
  // The toolkit's own GTK library is loaded already; its move-drag call is
  // looked up there, so building needs no GTK headers.
  using BeginMoveDrag = void (*)(void* gtkWindow, int button, int rootX, int rootY, unsigned int time);
  using CurrentEventTime = unsigned int (*)();
  static const auto begin = reinterpret_cast<BeginMoveDrag>(dlsym(RTLD_DEFAULT, "gtk_window_begin_move_drag"));
  static const auto now = reinterpret_cast<CurrentEventTime>(dlsym(RTLD_DEFAULT, "gtk_get_current_event_time"));
  void* handle = window.GetHandle();
  if (!begin || !now || !handle) return false;
  const wxPoint pointer = wxGetMousePosition();
  begin(handle, 1, pointer.x, pointer.y, now());
  return true;
}
