// A plain native static text whose left-button press sends wxEVT_BUTTON
// with the text's identifier, as MyTransparentStaticText does. It paints
// like any native text. Interface thread only.
#pragma once

#include <wx/stattext.h>

class ClickableStaticText : public wxStaticText {
 public:
  // No window yet: for the class factory.
  ClickableStaticText();
  ClickableStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = wxStaticTextNameStr);
  ~ClickableStaticText() override;

 private:
  // Queues wxEVT_BUTTON (identifier GetId()) to the text for a later turn
  // of the event loop; the press is consumed.
  void OnLeftDown(wxMouseEvent& event);

  wxDECLARE_DYNAMIC_CLASS(ClickableStaticText);
  wxDECLARE_EVENT_TABLE();
};
