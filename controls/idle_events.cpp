#include "controls/idle_events.h"

#include <wx/app.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/window.h>

void DeliverIdleEventsOnRequest() {
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}

void WantIdleEvents(wxWindow& window, bool wanted) {
  const long style = window.GetExtraStyle();
  const long marked = wanted ? (style | wxWS_EX_PROCESS_IDLE) : (style & ~static_cast<long>(wxWS_EX_PROCESS_IDLE));
  if (marked != style) window.SetExtraStyle(marked);
}

bool ProcessIdleOfShownWindows(wxAppConsoleBase& app) {
  // The console part of wx's own pass: the application's idle event and
  // the objects whose deletion was put off.
  bool more = app.wxAppConsoleBase::ProcessIdle();
  wxIdleEvent event;
  for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node; node = node->GetNext()) {
    wxWindow* window = node->GetData();
    if (!window->IsShown() || app.IsScheduledForDestruction(window)) continue;
    if (window->SendIdleEvents(event)) more = true;
  }
  wxUpdateUIEvent::ResetUpdateTime();
  return more;
}
