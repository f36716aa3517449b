#include "controls/idle_events.h"

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

#include "platform/gui/native_events.h"

namespace {

// Whether something happened since the last walk that may have left idle
// work to the windows. Starts true: the first pass walks.
bool g_walkDue = true;
std::vector<wxEventType> g_quietTypes;

void MarkWalkDue() { g_walkDue = true; }

bool Quiet(wxEventType type) {
  return type == wxEVT_IDLE || type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND || type == wxEVT_NC_PAINT ||
         std::find(g_quietTypes.begin(), g_quietTypes.end(), type) != g_quietTypes.end();
}

class WalkDueFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    if (!Quiet(event.GetEventType())) g_walkDue = true;
    return Event_Skip;
  }
};

// Installed once, for the whole program (the toolkit keeps a pointer).
void WatchEvents() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  static WalkDueFilter filter;
  wxEvtHandler::AddFilter(&filter);
  // A GDK event wx handles only at idle time (a focus leaving, an
  // activation) reaches no wx handler first: GTK's own signal says so.
  ObserveNativeEvents(&MarkWalkDue);
}

}  // namespace

void DeliverIdleEventsOnRequest() {
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  WatchEvents();
}

void LeaveWindowsIdleAfter(std::initializer_list<wxEventType> types) {
  WatchEvents();
  g_quietTypes.assign(types.begin(), types.end());
}

bool IdleWalkDue() { return g_walkDue; }

void WantIdleEvents(wxWindow& window, bool wanted) {
  const long style = window.GetExtraStyle();
  const long marked = wanted ? (style | wxWS_EX_PROCESS_IDLE) : (style & ~static_cast<long>(wxWS_EX_PROCESS_IDLE));
  if (marked != style) window.SetExtraStyle(marked);
}

bool ProcessIdleOfShownWindows(wxAppConsoleBase& app) {
  // The console part of wx's own pass: the application's idle event and
  // the objects whose deletion was put off.
  bool more = app.wxAppConsoleBase::ProcessIdle();
  if (!g_walkDue) return more;
  g_walkDue = false;
  bool windowsWantMore = false;
  wxIdleEvent event;
  for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
    wxWindow* window = node->GetData();
    if (!window->IsShown() || app.IsScheduledForDestruction(window)) continue;
    if (window->SendIdleEvents(event)) windowsWantMore = true;
  }
  wxUpdateUIEvent::ResetUpdateTime();
  // A handler that asked for more idle time gets it at the next pass.
  if (windowsWantMore) g_walkDue = true;
  return more || windowsWantMore;
}
