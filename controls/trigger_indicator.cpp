/*
 * Draws a strip with a background picture and one or two labels placed at the trigger points. The
 * constructor stores the points, which count as pixel offsets from the left end of the bar; Render
 * measures the label texts, LayOutTriggerLabels turns points and widths into positions, and
 * m_active and m_stage choose the colours. TriggerPointPixel and TriggerPointFromFloat are plain
 * conversions that use no window state.
 */
#include "controls/trigger_indicator.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controls/selector_indicator.h"
#include "controls/paint_attributes.h"

namespace {

const wxColour kDarkGrey(60, 60, 60);
const wxColour kGrey(150, 150, 150);
const wxColour kWhite(255, 255, 255);
const wxColour kEmpty(32, 32, 32);

constexpr int kScaleLength = 301;

// X11 coordinates are 16-bit; a point far off the strip is drawn at its edge
// of that range, which is as invisible and keeps the sums below exact.
int ToCoordinate(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -32768, 32767)); }

}  // namespace

// Places a value on a square-root curve that gives the low end more pixels than an even scale.
// Halfway, f = 0.5 gives (0.8004 - 0.125) * 301, truncated to 203, while value = high gives 301. A
// value above high lands beyond the scale.
int TriggerPointPixel(int value, int low, int high) {
  if (high <= low) return 0;
  const double f = static_cast<double>(value - low) / static_cast<double>(high - low);
  // Below the range the curve has no value (f < -0.0125) or one that
  // truncates to 0 (-0.0125 <= f < 0): both are the scale's start.
  if (!(f > 0.0)) return 0;
  return static_cast<int>((std::pow(f * 1.25 + 0.015625, 0.5) - 0.125) * kScaleLength);
}

TriggerStageLabels TriggerStageLabelsFor(int fireSelectorMode) {
  switch (fireSelectorMode) {
    case 1: return {"SEMI", "SEMI"};
    case 2: return {"SEMI", "BURST"};
    case 3: return {"BURST", "AUTO"};
    case 4: return {"SEMI", "BST/AUTO"};
    case 5: return {"BURST", "AUTO"};
    default: return {"SEMI", "AUTO"};
  }
}

int TriggerPointFromFloat(float value) {
  constexpr float kTwoTo63 = 9223372036854775808.0f;
  // Written so that NaN fails it too; the upper bound is exclusive because 2^63 itself does not
  // fit the 64-bit cast below.
  if (!(value >= -kTwoTo63 && value < kTwoTo63)) return 0;
  const auto wide = static_cast<std::int64_t>(value);
  // Keeps the low 32 bits instead of limiting the value: 2147483648 becomes -2147483648 and
  // 4294967296 becomes 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

TriggerLabelLayout LayOutTriggerLabels(int barLeft, int height, int point1, int point2, int point3,
                                       const int labelWidths[3]) {
  const std::int64_t left = barLeft;
  const int half0 = labelWidths[0] / 2, half1 = labelWidths[1] / 2, half2 = labelWidths[2] / 2;
  const int row = height - 23;
  TriggerLabelLayout out;
  out.fireX = ToCoordinate(left + point1 + 1 - half0);
  out.fireY = row;
  out.firstX = ToCoordinate(left + point2 + 1 - half1);
  out.firstY = row;
  out.secondX = ToCoordinate(left + point3 + 1 - half2);
  // Only the first label's width is weighed: the second rises when the
  // first would reach within 3 pixels of its point.
  out.secondY = left + point2 + 4 + 2 * half1 > left + point3 ? 8 : row;
  // With barLeft 10, height 50, point2 100 and a first label 40 wide, the test compares 154 with
  // 10 + point3: at point3 = 140 the second label rises to y 8, at 144 it stays in the row at y
  // 27.
  return out;
}

wxBEGIN_EVENT_TABLE(TriggerIndicator, wxControl)
  EVT_PAINT(TriggerIndicator::OnPaint)
wxEND_EVENT_TABLE()

TriggerIndicator::TriggerIndicator(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                                   const wxImage& background, unsigned char fireSelectorMode,
                                   unsigned char triggerMode, unsigned char selectorMode, int point1, int point2,
                                   int point3, const wxPoint& pos, const wxSize& size, long style)
    : m_background(background.IsOk() ? wxBitmap(background) : wxBitmap()),
      m_font(SelectorIndicator::LabelFont(resources)),
      m_triggerPoint1(point1),
      m_triggerPoint2(point2),
      m_triggerPoint3(point3),
      m_size(size),
      m_selectorMode(selectorMode),
      m_triggerMode(triggerMode),
      m_fireSelectorMode(fireSelectorMode) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
  KeepPaintAttributes(*this);
}

TriggerIndicator::~TriggerIndicator() = default;

// Gives the column on which the label of the same point is centred, limited to the bar's right
// end. For kind 1, which plays no part; other pairs keep the starting -1.
int TriggerIndicator::GetMarkerPixel(int kind, int which) const {
  const std::int64_t end = m_barLeft + m_barWidth;
  std::int64_t column = -1;
  if (kind == 1) {
    column = std::int64_t{m_barLeft} + m_triggerPoint1 + 1;
  } else if (kind == 2 && which == 1) {
    column = std::int64_t{m_barLeft} + m_triggerPoint2 + 1;
  } else if (kind == 2 && which == 2) {
    column = std::int64_t{m_barLeft} + m_triggerPoint3 + 1;
  }
  return static_cast<int>(std::min(column, end));
}

void TriggerIndicator::Render(wxDC& dc) {
  dc.SetBackground(wxBrush(kEmpty));
  dc.Clear();
  if (!m_background.IsOk()) return;

  // Must precede the measuring, since the labels are centred by their widths in this font.
  dc.SetFont(m_font);
  const TriggerStageLabels stages = TriggerStageLabelsFor(m_fireSelectorMode);
  const char* texts[3] = {"FIRE", stages.first, stages.second};
  int widths[3];
  for (int i = 0; i < 3; ++i) widths[i] = dc.GetTextExtent(texts[i]).GetWidth();

  dc.DrawBitmap(m_background, 0, 0, true);

  auto colourFor = [this](int stage) -> const wxColour& {
    if (!m_active) return kDarkGrey;
    return m_stage == stage ? kWhite : kGrey;
  };
  const TriggerLabelLayout layout = LayOutTriggerLabels(m_barLeft, m_size.GetHeight(), m_triggerPoint1,
                                                        m_triggerPoint2, m_triggerPoint3, widths);
  // Mode 0 shows one label at point 1, lit by stage 1; other modes show the two stage labels at
  // points 2 and 3, lit by stages 1 and 2.
  if (m_triggerMode == 0) {
    dc.SetTextForeground(colourFor(1));
    dc.DrawText(texts[0], layout.fireX, layout.fireY);
  } else {
    dc.SetTextForeground(colourFor(1));
    dc.DrawText(texts[1], layout.firstX, layout.firstY);
    dc.SetTextForeground(colourFor(2));
    dc.DrawText(texts[2], layout.secondX, layout.secondY);
  }
}

void TriggerIndicator::OnPaint(wxPaintEvent& event) {
  {
    wxBufferedPaintDC dc(this);
    Render(dc);
  }
  event.Skip();
}
