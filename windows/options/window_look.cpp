/*
 * Gathers the font, separator, field-well, label and click helpers that windows use to build and
 * draw themselves, plus the call that opens a web page. The functions keep no state here and work
 * on what the caller passes in.
 */
#include "windows/options/window_look.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbmp.h>

#include "controls/colours.h"
#include "controls/picture_file.h"
#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"
#include "platform/web_pages.h"

namespace voltrane {

wxFont WindowFont(int pixelHeight) {
  return wxFont(wxSize(0, pixelHeight), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                InterfaceFontFace);
}

void RegisterWindowFont(const LanguageResources& resources) {
  RegisterPrivateFont(resources.ResourcePath(E_Resource_Fonts, "tt0246m.ttf"));
}

wxStaticBitmap* AddSeparator(wxWindow* parent, const wxBitmap& picture, int x, int y) {
  return new wxStaticBitmap(parent, wxID_ANY, picture.IsOk() ? picture : wxNullBitmap, wxPoint(x, y), wxSize(880, 1),
                            wxBORDER_NONE, "staticBitmap");
}

// Inflate grows the rectangle on both sides: a field at (100, 50) of 200 x 20 gets a well at (96,
// 47) of 208 x 26.
wxRect FieldWellRect(const wxRect& field) {
  wxRect well = field;
  return well.Inflate(4, 3);
}

void PaintFieldWell(wxBitmap& background, const wxRect& field, bool focused) {
  if (!background.IsOk()) return;
  wxMemoryDC dc(background);
  dc.SetPen(wxPen(ToColour(focused ? ColourYellow : ColourGrey)));
  dc.SetBrush(wxBrush(ToColour(FieldColour)));
  dc.DrawRectangle(FieldWellRect(field));
  // Releases the bitmap from the drawing context so that it can be used elsewhere.
  dc.SelectObject(wxNullBitmap);
}

void FitLabel(wxWindow* label) {
  wxClientDC dc(label);
  dc.SetFont(label->GetFont());
  wxCoord width = 0, height = 0;
  dc.GetMultiLineTextExtent(label->GetLabel(), &width, &height);
  // A pixel of room: GTK rounds its own measure up.
  label->SetSize(width + 1, height + 1);
}

void BindClicks(wxEvtHandler& handler, const std::vector<ClickAction>& actions) {
  for (const ClickAction& action : actions) {
    // The function is copied into the handler, so `actions` need not outlive the call.
    handler.Bind(
        wxEVT_BUTTON, [run = action.second](wxCommandEvent&) { run(); }, action.first);
  }
}

bool OpenWindowWebPage(const std::string& url, ProgramLauncher& launcher) { return OpenWebPage(url, launcher); }

}  // namespace voltrane
