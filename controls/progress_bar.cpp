/*
 * Keeps the progress as a fill width in pixels and draws by it. SetPercent turns a percentage into
 * that width, ApplyFillWidth stores it and invalidates the strip that changed, and OnPaint draws
 * the background, then the fill picture clipped to the width.
 */
#include "controls/progress_bar.h"

#include <cmath>
#include <cstdint>

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>

wxBEGIN_EVENT_TABLE(ProgressBar, BaseImagePanel)
  EVT_PAINT(ProgressBar::OnPaint)
  EVT_ERASE_BACKGROUND(ProgressBar::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

// An absent or undecodable file gives no picture: drawing an invalid one asserts.
std::unique_ptr<wxBitmap> LoadPicture(const wxString& path) {
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return nullptr;
  auto bitmap = std::make_unique<wxBitmap>(image);
  if (!bitmap->IsOk()) return nullptr;
  return bitmap;
}

}  // namespace

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, const wxString paths[3], const wxPoint& pos,
                         const wxSize& size, long style)
    : m_bmpBackgroundOff(LoadPicture(paths[0])),
      m_bmpBackgroundOn(LoadPicture(paths[1])),
      m_bmpFill(LoadPicture(paths[2])),
      m_width(size.x),
      m_height(size.y) {
  // Comes after the pictures are loaded, because the base is handed a raw pointer to the off
  // background, null when that failed.
  Create(parent, id, m_bmpBackgroundOff.get(), pos, size, style);
}

ProgressBar::~ProgressBar() = default;

std::optional<int> ProgressBar::WholePercentFillWidth(unsigned int percent, int width) {
  // 64 bits keep the product from overflowing, and the added 50 rounds halves up: 33 % of 150 is
  // (4950 + 50) / 100 = 50.
  const std::int64_t w = (static_cast<std::int64_t>(percent) * width + 50) / 100;
  if (w > width) return std::nullopt;
  return static_cast<int>(w);
}

int ProgressBar::FractionalPercentFillWidth(double percent, int width, int current) {
  const double v = percent * width / 100.0 + 0.5;
  // Tested first: a NaN would pass both comparisons below and reach the integer cast, which is
  // undefined for it.
  if (std::isnan(v)) return current;
  if (v < 0) return 0;
  if (v > width) return width;
  return static_cast<int>(v);
}

void ProgressBar::ApplyFillWidth(int width) {
  const int from = std::min(width, m_fillWidth);
  const int to = std::max(width, m_fillWidth);
  m_fillWidth = width;
  // Going from 40 to 55 or back repaints columns 40 to 54. An unchanged width repaints the whole
  // fill instead.
  if (to > from) {
    const wxRect changed(from, 0, to - from, m_height);
    RefreshRect(changed, false);
  } else if (width > 0) {
    const wxRect fill(0, 0, width, m_height);
    RefreshRect(fill, false);
  }
}

void ProgressBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawContent(dc);
  if (m_fillWidth <= 0 || !m_bmpFill) return;
  dc.SetClippingRegion(0, 0, m_fillWidth, m_height);
  dc.DrawBitmap(*m_bmpFill, 0, 0, false);
  dc.DestroyClippingRegion();
}

void ProgressBar::SetState(int state) {
  if (state == 0) SetImage(m_bmpBackgroundOff.get());
  if (state == 1) SetImage(m_bmpBackgroundOn.get());
  // Passing the current width takes the unchanged-width branch, which repaints the fill.
  ApplyFillWidth(m_fillWidth);
}

void ProgressBar::SetPercent(unsigned int percent) {
  const std::optional<int> width = WholePercentFillWidth(percent, m_width);
  if (!width || *width == m_fillWidth) return;
  ApplyFillWidth(*width);
}

void ProgressBar::SetPercent(double percent) {
  const int width = FractionalPercentFillWidth(percent, m_width, m_fillWidth);
  if (width != m_fillWidth) ApplyFillWidth(width);
}

void ProgressBar::OnEraseBackground(wxEraseEvent&) {
  // The background picture covers the bar.
}
