#include "controls/dialog_background.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>

#include "controls/colours.h"
#include "controls/paint_attributes.h"
#include "core/app_constants.h"

DialogBackground::DialogBackground(wxWindow* parent, wxWindowID id, const std::string& picturePath,
                                   const wxPoint& pos, const wxSize& size, long style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style, wxPanelNameStr);
  KeepPaintAttributes(*this);
  {
    wxLogNull quiet;  // the dialog works without its picture
    if (!m_picture.LoadFile(wxString::FromUTF8(picturePath), wxBITMAP_TYPE_PNG) || !m_picture.IsOk()) {
      m_picture = wxBitmap();
    }
  }
  Bind(wxEVT_PAINT, &DialogBackground::OnPaint, this);
}

DialogBackground::~DialogBackground() = default;

int DialogBackground::AddLine(const wxString& text, const wxPoint& pos, const wxColour& colour, const wxFont& font) {
  m_lines.push_back(Line{text, pos, colour, font});
  Refresh(false);
  return static_cast<int>(m_lines.size()) - 1;
}

void DialogBackground::SetLineText(int index, const wxString& text) {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return;
  m_lines[static_cast<std::size_t>(index)].text = text;
  Refresh(false);
}

wxString DialogBackground::GetLineText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return wxString();
  return m_lines[static_cast<std::size_t>(index)].text;
}

void DialogBackground::Render(wxDC& dc) const {
  dc.SetBackground(wxBrush(ToColour(voltrane::ColourDarkGrey)));
  dc.Clear();
  if (m_picture.IsOk()) dc.DrawBitmap(m_picture, 0, 0, true);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (const Line& line : m_lines) {
    if (line.font.IsOk()) dc.SetFont(line.font);
    dc.SetTextForeground(line.colour);
    // Always from the left edge, whatever the text's alignment would be.
    dc.DrawText(line.text, line.pos);
  }
}

void DialogBackground::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  Render(dc);
}
