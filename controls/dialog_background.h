// The background of a common dialog: a panel that paints one picture
// (missing or broken: the dark grey of the skin) and, over it, the
// dialog's text lines, each at its place in its colour and font, with the
// picture showing between the letters. The buttons are child windows on it.
// A panel taller than its picture keeps the picture's top and bottom bands
// as they are and stretches the rows between them, so that a dialog grown
// for a longer text keeps its title band and its frame.
// Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class wxDC;

class DialogBackground : public wxPanel {
 public:
  // `picturePath`: a PNG file; `style` is the panel's.
  DialogBackground(wxWindow* parent, wxWindowID id, const std::string& picturePath, const wxPoint& pos,
                   const wxSize& size, long style);
  ~DialogBackground() override;

  // Adds a line and returns its index for SetLineText.
  int AddLine(const wxString& text, const wxPoint& pos, const wxColour& colour, const wxFont& font);
  // Replaces a line's text and repaints; an unknown index does nothing.
  void SetLineText(int index, const wxString& text);
  wxString GetLineText(int index) const;
  // Moves a line; an unknown index does nothing.
  void MoveLine(int index, const wxPoint& pos);
  wxPoint GetLinePosition(int index) const;
  // The height a line's text takes in its font (every "\n" starts a line).
  int LineHeight(int index) const;
  wxFont GetLineFont(int index) const;

  bool PictureLoaded() const { return m_picture.IsOk(); }
  int PictureHeight() const { return m_picture.IsOk() ? m_picture.GetHeight() : 0; }
  // Paints the picture (stretched to the panel's height, see above) and the
  // lines at (0, 0) of `dc`.
  void Render(wxDC& dc) const;

  // The rows of the picture kept as they are at its top and at its bottom.
  static constexpr int kKeptTop = 40;
  static constexpr int kKeptBottom = 50;

 private:
  struct Line {
    wxString text;
    wxPoint pos;
    wxColour colour;
    wxFont font;
  };

  void OnPaint(wxPaintEvent& event);
  void DrawPicture(wxDC& dc, int height) const;

  wxBitmap m_picture;
  // The picture's middle rows stretched for a taller box, made at the first
  // paint at that height.
  mutable wxBitmap m_stretchedMiddle;
  std::vector<Line> m_lines;
};
