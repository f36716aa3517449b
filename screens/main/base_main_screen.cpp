#include "screens/main/base_main_screen.h"

#include <wx/dcclient.h>
#include <wx/log.h>

#include "core/language_resources.h"

wxIMPLEMENT_DYNAMIC_CLASS(BaseMainScreen, wxPanel);

wxBEGIN_EVENT_TABLE(BaseMainScreen, wxPanel)
  EVT_PAINT(BaseMainScreen::OnPaint)
  EVT_ERASE_BACKGROUND(BaseMainScreen::OnEraseBackground)
wxEND_EVENT_TABLE()

BaseMainScreen::BaseMainScreen() = default;

BaseMainScreen::BaseMainScreen(wxWindow* parent, const voltrane::LanguageResources* languageResources,
                               wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, pos, size, style, wxPanelNameStr);
  {
    // A missing or broken picture is not worth a message: the screen works without it.
    wxLogNull noLog;
    const std::string path = languageResources->ResourcePath(0, "main/GUI_MAIN_SCREEN.png");
    m_backgroundLoaded = m_backgroundBitmap.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
  }
  Layout();
}

BaseMainScreen::~BaseMainScreen() = default;

void BaseMainScreen::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (m_backgroundLoaded) dc.DrawBitmap(m_backgroundBitmap, 0, 0, false);
}

void BaseMainScreen::OnEraseBackground(wxEraseEvent&) {
  // Painting covers the panel; erasing first would only flicker.
}
