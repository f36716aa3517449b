// A horizontal bar drawn from three pictures: an "off" background (state
// 0), an "on" background (state 1) and a fill picture uncovered from the
// left as the percentage grows. 100 % is the bar's width in pixels given at
// construction. A picture that is missing or does not decode is absent and
// paints nothing. The bar owns its pictures and paints the fill itself over
// its background: a percentage update repaints only the pixels between the
// old and the new fill width, and only when the pixel width changes (no
// window is moved or resized). Interface thread only.
#pragma once

#include <memory>
#include <optional>

#include "controls/base_image_panel.h"

class ProgressBar : public BaseImagePanel {
 public:
  // `paths`: off background, on background, fill (complete file paths).
  // `size` in pixels. Starts off and empty.
  ProgressBar(wxWindow* parent, wxWindowID id, const wxString paths[3], const wxPoint& pos, const wxSize& size,
              long style);
  ~ProgressBar() override;

  // 0 shows the off background, 1 the on background, others keep it; the
  // fill is repainted in every case. The background shows at the bar's next
  // repaint (callers Refresh() the bar).
  void SetState(int state);
  // A whole percentage; a result beyond the width is ignored.
  void SetPercent(unsigned int percent);
  // A fractional percentage, clamped into the bar; not a number keeps the fill.
  void SetPercent(double percent);

  int FillWidth() const { return m_fillWidth; }

  // The fill widths of a percentage for a bar `width` pixels wide, to the
  // nearest pixel, halves upwards. Whole: none when beyond the width.
  static std::optional<int> WholePercentFillWidth(unsigned int percent, int width);
  // Fractional: clamped into 0..width; not a number gives `current`.
  static int FractionalPercentFillWidth(double percent, int width, int current);

 private:
  void ApplyFillWidth(int width);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  std::unique_ptr<wxBitmap> m_bmpBackgroundOff;
  std::unique_ptr<wxBitmap> m_bmpBackgroundOn;
  std::unique_ptr<wxBitmap> m_bmpFill;
  int m_fillWidth = 0;
  int m_width = 0;
  int m_height = 0;

  wxDECLARE_EVENT_TABLE();
};
