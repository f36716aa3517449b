#include "controls/idle_events.h"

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
