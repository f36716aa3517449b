#include "controls/progress_bar.h"

#include <cmath>
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "controls/image_panel.h"

wxBEGIN_EVENT_TABLE(ProgressBar, BaseImagePanel)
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
  Create(parent, id, m_bmpBackgroundOff.get(), pos, size, style);
  m_fillPanel = new ImagePanel(this, wxID_ANY, m_bmpFill.get(), wxPoint(0, 0), wxSize(0, m_height), style);
  m_fillPanel->Hide();
}

ProgressBar::~ProgressBar() = default;

std::optional<int> ProgressBar::WholePercentFillWidth(unsigned int percent, int width) {
  const std::int64_t w = (static_cast<std::int64_t>(percent) * width + 50) / 100;
  if (w > width) return std::nullopt;
  return static_cast<int>(w);
}

int ProgressBar::FractionalPercentFillWidth(double percent, int width, int current) {
  const double v = percent * width / 100.0 + 0.5;
  if (std::isnan(v)) return current;
  if (v < 0) return 0;
  if (v > width) return width;
  return static_cast<int>(v);
}

void ProgressBar::ApplyFillWidth(int width) {
  m_fillWidth = width;
  m_fillPanel->SetSize(-1, -1, width, m_height, wxSIZE_USE_EXISTING);
  // GTK keeps a child at least one pixel wide: an empty fill is hidden instead.
  m_fillPanel->Show(width > 0);
  m_fillPanel->Refresh();
}

void ProgressBar::SetState(int state) {
  if (state == 0) SetImage(m_bmpBackgroundOff.get());
  if (state == 1) SetImage(m_bmpBackgroundOn.get());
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
