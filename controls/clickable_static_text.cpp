/*
 * Turns a left press on a static text into a button command, posted to the text itself, from where
 * it can propagate to the parent.
 */
#include "controls/clickable_static_text.h"

wxIMPLEMENT_DYNAMIC_CLASS(ClickableStaticText, wxStaticText);

wxBEGIN_EVENT_TABLE(ClickableStaticText, wxStaticText)
  EVT_LEFT_DOWN(ClickableStaticText::OnLeftDown)
wxEND_EVENT_TABLE()

ClickableStaticText::ClickableStaticText() = default;

ClickableStaticText::ClickableStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                         const wxPoint& pos, const wxSize& size, long style,
                                         const wxString& name) {
  Create(parent, id, label, pos, size, style, name);
}

ClickableStaticText::~ClickableStaticText() = default;

void ClickableStaticText::OnLeftDown(wxMouseEvent&) {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  // The queue takes its own copy of the event, so the local one may go out of scope.
  AddPendingEvent(click);
}
