/*
 * Keeps a picture and a list of text lines and draws both in one pass when the panel is repainted.
 * The setters only change the list and ask for a refresh; the drawing comes later, in OnPaint,
 * which hands a buffered dc to Render. Render draws the picture first and the lines over it, in
 * the order they were added. The index AddLine returns stays valid, because no line is ever
 * removed.
 */
#include "controls/dialog_background.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>

#include "controls/colours.h"
#include "controls/paint_attributes.h"
#include "core/app_constants.h"

DialogBackground::DialogBackground(wxWindow* parent, wxWindowID id, const std::string& picturePath,
                                   const wxPoint& pos, const wxSize& size, long style) {
  // Set before Create, so that the window starts out without the toolkit erasing its background;
  // Render covers the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, style, wxPanelNameStr);
  KeepPaintAttributes(*this);
  {
    wxLogNull quiet;  // the dialog works without its picture
    // A failed load ends in an invalid bitmap, which Render tests for before drawing.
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

void DialogBackground::MoveLine(int index, const wxPoint& pos) {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return;
  m_lines[static_cast<std::size_t>(index)].pos = pos;
  Refresh(false);
}

wxPoint DialogBackground::GetLinePosition(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return wxPoint();
  return m_lines[static_cast<std::size_t>(index)].pos;
}

wxFont DialogBackground::GetLineFont(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return wxFont();
  return m_lines[static_cast<std::size_t>(index)].font;
}

int DialogBackground::LineHeight(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return 0;
  const Line& line = m_lines[static_cast<std::size_t>(index)];
  wxClientDC dc(const_cast<DialogBackground*>(this));
  if (line.font.IsOk()) dc.SetFont(line.font);
  wxCoord width = 0, height = 0;
  // An empty text is measured as one "X", so it counts as one line high, not zero.
  dc.GetMultiLineTextExtent(line.text.empty() ? wxString("X") : line.text, &width, &height);
  return height;
}

void DialogBackground::DrawPicture(wxDC& dc, int height) const {
  const int pictureHeight = m_picture.GetHeight();
  // A picture of 90 rows or fewer has no middle to stretch and is drawn as it is.
  if (height <= pictureHeight || pictureHeight <= kKeptTop + kKeptBottom) {
    dc.DrawBitmap(m_picture, 0, 0, true);
    return;
  }
  const int width = m_picture.GetWidth();
  const int middle = pictureHeight - kKeptTop - kKeptBottom;
  dc.DrawBitmap(m_picture.GetSubBitmap(wxRect(0, 0, width, kKeptTop)), 0, 0, true);
  // With a picture of 163 rows and a panel of 200, the 73 middle rows become 110, drawn at y 40,
  // and the bottom band follows at y 150.
  const int stretched = height - kKeptTop - kKeptBottom;
  // The height alone tells whether the kept copy still fits, because the picture does not change
  // after construction.
  if (!m_stretchedMiddle.IsOk() || m_stretchedMiddle.GetHeight() != stretched) {
    const wxImage rows = m_picture.GetSubBitmap(wxRect(0, kKeptTop, width, middle)).ConvertToImage();
    m_stretchedMiddle = wxBitmap(rows.Scale(width, stretched, wxIMAGE_QUALITY_BILINEAR));
  }
  dc.DrawBitmap(m_stretchedMiddle, 0, kKeptTop, true);
  dc.DrawBitmap(m_picture.GetSubBitmap(wxRect(0, pictureHeight - kKeptBottom, width, kKeptBottom)), 0,
                height - kKeptBottom, true);
}

void DialogBackground::Render(wxDC& dc) const {
  dc.SetBackground(wxBrush(ToColour(voltrane::ColourDarkGrey)));
  // A buffered dc starts with undefined pixels, so they are filled before anything is drawn.
  dc.Clear();
  if (m_picture.IsOk()) DrawPicture(dc, GetClientSize().y);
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
