// A label that stands on a picture: only its letters are drawn, in the
// colour given, and the picture shows between and around them. A press of
// the left button on it sends wxEVT_BUTTON with the text's identifier (see
// OnLeftDown).
//
// On GTK a native label has no window of its own and is drawn by its
// parent, so it is transparent as it is; the label is therefore the native
// one and paints nothing itself. The toolkit still routes the parent's
// mouse presses to it. Alignment flags are dropped so that the label
// always starts at the control's top-left corner.
// Interface thread only.
#pragma once

#include <wx/stattext.h>

class MyTransparentStaticText : public wxStaticText {
 public:
  // No window yet: for the class factory.
  MyTransparentStaticText();
  MyTransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxColour& colour,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0, const wxString& name = wxStaticTextNameStr);
  ~MyTransparentStaticText() override;

  // Two-step creation without a colour.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);

 private:
  // Queues wxEVT_BUTTON (identifier GetId(), no object, no string) to the
  // text itself, handled on a later turn of the event loop, from where it
  // travels up the parent chain. The press is consumed: one press, one
  // event, whatever the release does.
  void OnLeftDown(wxMouseEvent& event);

  wxDECLARE_DYNAMIC_CLASS(MyTransparentStaticText);
  wxDECLARE_EVENT_TABLE();
};
