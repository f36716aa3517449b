/*
 * Creates a native label without alignment flags and turns a left press into a queued button
 * event. The full constructor goes through Create as well, so both ways of building the label drop
 * the flags.
 */
#include "controls/my_transparent_static_text.h"

namespace {

// The label is drawn from its left edge whatever alignment the caller asks for.
long WithoutAlignment(long style) {
  // Left alignment is the absence of these flags, so clearing them is enough; other style bits
  // stay.
  return style & ~static_cast<long>(wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MyTransparentStaticText, wxStaticText);

wxBEGIN_EVENT_TABLE(MyTransparentStaticText, wxStaticText)
  EVT_LEFT_DOWN(MyTransparentStaticText::OnLeftDown)
wxEND_EVENT_TABLE()

MyTransparentStaticText::MyTransparentStaticText() = default;

MyTransparentStaticText::MyTransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                                 const wxColour& colour, const wxPoint& pos, const wxSize& size,
                                                 long style, const wxString& name) {
  Create(parent, id, label, pos, size, style, name);
  SetForegroundColour(colour);
}

MyTransparentStaticText::~MyTransparentStaticText() = default;

bool MyTransparentStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name) {
  return wxStaticText::Create(parent, id, label, pos, size, WithoutAlignment(style), name);
}

void MyTransparentStaticText::OnLeftDown(wxMouseEvent&) {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  // The queue keeps its own clone of the event, so the local one may go out of scope here.
  AddPendingEvent(click);
}
