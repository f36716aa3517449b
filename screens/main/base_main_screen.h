// The panel under the whole main window content: it paints the main
// background picture (main/GUI_MAIN_SCREEN.png of the user's language, or
// the English one) behind its children. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/custombgwin.h>
#include <wx/panel.h>

namespace voltrane {
class LanguageResources;
}

class BaseMainScreen : public wxCustomBackgroundWindow<wxPanel> {
 public:
  // Used by the class factory only: creates no window.
  BaseMainScreen();
  // `languageResources` is used during construction only and not kept.
  BaseMainScreen(wxWindow* parent, const voltrane::LanguageResources* languageResources, wxWindowID id,
                 const wxPoint& pos, const wxSize& size, long style);
  ~BaseMainScreen() override;

  bool BackgroundLoaded() const { return m_backgroundLoaded; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  wxBitmap m_backgroundBitmap;
  bool m_backgroundLoaded = false;

  wxDECLARE_DYNAMIC_CLASS(BaseMainScreen);
  wxDECLARE_EVENT_TABLE();
};
