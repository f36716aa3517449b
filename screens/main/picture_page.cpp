/*
 * Loads one PNG and shows it as a whole page, filling a 1200 x 554 panel.
 */
#include "screens/main/picture_page.h"

#include "controls/image_panel.h"
#include "core/language_resources.h"
#include "screens/main/screen_context.h"

PicturePage::PicturePage(wxWindow* pageHost, ScreenContext& context, const char* picture) {
  m_background.LoadFile(wxString::FromUTF8(context.Resources().ResourcePath(0, picture)), wxBITMAP_TYPE_PNG);
  // Created after the load because it receives the bitmap's address; the parent window destroys
  // it.
  m_panel = new ImagePanel(pageHost, wxID_ANY, &m_background, wxPoint(0, 0), wxSize(1200, 554),
                           context.ScreenStyle());
}

wxWindow* PicturePage::Panel() { return m_panel; }
