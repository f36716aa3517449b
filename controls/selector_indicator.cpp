/*
 * Draws a three-segment lever scale with a label for each segment. The setters only store values;
 * UpdateIndicator compares them with the m_last copies and asks for a repaint, and OnPaint then
 * calls Render. Render takes the words from SelectorLabelsFor, measures them and passes their
 * widths to LayOutSelectorScale, which does the pixel arithmetic without touching the control.
 * Render copies the values into the m_last fields only once it has drawn over a background
 * picture, so a change stays pending until then.
 */
#include "controls/selector_indicator.h"

#include "controls/paint_attributes.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

#include "core/app_constants.h"
#include "core/language_resources.h"
#include "platform/gui/private_fonts.h"

namespace {

const wxColour kDarkGrey(60, 60, 60);
const wxColour kGrey(150, 150, 150);
const wxColour kWhite(255, 255, 255);
// What a paint leaves where no picture covers the strip: a buffered paint
// starts with undefined content.
const wxColour kEmpty(32, 32, 32);

// A switching point's offset along the scale. Outside one scale length
// either side nothing of it reaches the strip, so limiting it there changes
// no pixel and keeps every coordinate a small integer.
float ScaleOffset(float value, float minValue, float maxValue, int barWidth) {
  // On a scale of 0 to 100 that is 301 pixels long, a value of 25 gives 75.25. Equal limits divide
  // by zero; the infinity or NaN is caught before the clamp, which would let a NaN through.
  const float offset = (value - minValue) / (maxValue - minValue) * static_cast<float>(barWidth);
  if (!std::isfinite(offset)) return 0.0f;
  return std::clamp(offset, -static_cast<float>(barWidth), 2.0f * static_cast<float>(barWidth));
}

int Trunc(double v) { return static_cast<int>(v); }

bool Differs(float a, float b) { return a != b || std::isnan(a) || std::isnan(b); }

}  // namespace

SelectorLabels SelectorLabelsFor(int fireSelectorMode, int selectorMode) {
  // Selector mode 1 (and 2, which draws no labels) passes the second and
  // third lever positions in order, mode 0 in reverse.
  const bool reversed = selectorMode == 0;
  // Any other selector mode gives no order for the last two positions, so cases 2 to 5 then use a
  // fixed set of labels.
  const bool known = selectorMode == 0 || selectorMode == 1 || selectorMode == 2;
  switch (fireSelectorMode) {
    case 1:
      // Both later positions read the same, so the order does not matter here.
      return {"SAFE", "SEMI", "SEMI"};
    case 2:
      if (!known) return {"SAFE", "SEMI", "AUTO"};
      return reversed ? SelectorLabels{"SAFE", "BURST", "SEMI"} : SelectorLabels{"SAFE", "SEMI", "BURST"};
    case 3:
      if (!known) return {"SAFE", "SEMI", "AUTO"};
      return reversed ? SelectorLabels{"SAFE", "AUTO", "BURST"} : SelectorLabels{"SAFE", "BURST", "AUTO"};
    case 4:
      if (!known) return {"SAFE", "SEMI", "AUTO"};
      return reversed ? SelectorLabels{"SAFE", "BST/AUTO", "SEMI"} : SelectorLabels{"SAFE", "SEMI", "BST/AUTO"};
    case 5:
      if (!known) return {"SEMI", "SEMI", "AUTO"};
      return reversed ? SelectorLabels{"SEMI", "AUTO", "BURST"} : SelectorLabels{"SEMI", "BURST", "AUTO"};
    default:
      // Needs no test of `known`: an unknown selector mode is not reversed and gets the usual
      // order anyway.
      return reversed ? SelectorLabels{"SAFE", "AUTO", "SEMI"} : SelectorLabels{"SAFE", "SEMI", "AUTO"};
  }
}

SelectorScaleLayout LayOutSelectorScale(float minValue, float maxValue, float threshold1, float threshold2,
                                        int barLeft, int barWidth, int height, const int labelWidths[3]) {
  // Worked example: a bar from 52, 301 long, with limits 0 and 100 and thresholds 25 and 75, has
  // p1 = 75.25 and p2 = 225.75. The left segment runs from 52 to 127, the middle from 128 to 277
  // and the right from 278 to 353.
  const float p1 = ScaleOffset(threshold1, minValue, maxValue, barWidth);
  const float p2 = ScaleOffset(threshold2, minValue, maxValue, barWidth);
  const float left = static_cast<float>(barLeft);
  const int right = barLeft + barWidth;
  const int half0 = labelWidths[0] / 2, half1 = labelWidths[1] / 2, half2 = labelWidths[2] / 2;
  const int labelRow = height - 23;

  SelectorScaleLayout out;
  out.lineRow = height - 5;
  out.leftFrom = barLeft;
  out.leftTo = Trunc(left + p1);
  out.thresholdPixel1 = Trunc(left + p1 + 1);
  out.labelX[0] = Trunc(left + p1 * 0.5 - half0);
  out.labelY[0] = labelRow;

  out.middleFrom = Trunc(left + p1 + 1);
  out.middleTo = Trunc(left + p2);
  out.thresholdPixel2 = Trunc(left + p2 + 1);
  // Each label is centred on its own segment. In the example the middle centre is 128.25 + 75.25 =
  // 203.5, so a label 40 wide starts at 183.
  const double middleCentre = (left + p1 + 1) + (p2 - p1) * 0.5;
  const double x1 = middleCentre - half1;
  const double x2 = (left + p2 + 1) + (barWidth - p2) * 0.5 - half2;
  // The middle label keeps at least 3 pixels from both neighbours, or rises.
  const bool clear = left + p1 * 0.5 + half0 + 3 <= x1 && middleCentre + half1 + 3 <= x2;
  // With half widths of 20 and offsets of 20 and 40, the left label ends at 82 and needs 85 with
  // its gap, but the middle one would start at 63, so it goes up to row 8.
  out.labelX[1] = Trunc(x1);
  out.labelY[1] = clear ? labelRow : 8;

  // With p2 equal to the bar width, the start would be 354, past the end at 353. The ends then
  // stay 0 and must not be drawn, though the label still gets a position.
  out.rightSegment = left + p2 + 1 < right;
  if (out.rightSegment) {
    out.rightFrom = Trunc(left + p2 + 1);
    out.rightTo = right;
  }
  out.labelX[2] = Trunc(x2);
  out.labelY[2] = labelRow;
  return out;
}

wxBEGIN_EVENT_TABLE(SelectorIndicator, wxControl)
  EVT_PAINT(SelectorIndicator::OnPaint)
wxEND_EVENT_TABLE()

SelectorIndicator::SelectorIndicator(wxWindow* parent, wxWindowID id,
                                     const voltrane::LanguageResources* resources, const wxImage& background,
                                     float minValue, float maxValue, float threshold1, float threshold2,
                                     const wxPoint& pos, const wxSize& size, long style)
    : m_background(background.IsOk() ? wxBitmap(background) : wxBitmap()),
      m_font(LabelFont(resources)),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_size(size),
      m_threshold1(threshold1),
      m_threshold2(threshold2) {
  // The paint covers the whole control; an erase first would only flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The base was default-constructed, so the window exists only from here on, with the background
  // style already chosen.
  wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
  KeepPaintAttributes(*this);
}

// The toolkit cannot withdraw a private font; its registration ends with
// the process.
SelectorIndicator::~SelectorIndicator() = default;

wxFont SelectorIndicator::LabelFont(const voltrane::LanguageResources* resources) {
  // Must come before the font is requested by face name, or the shipped face might not be found.
  // Without resources the request relies on the fonts already available.
  if (resources) voltrane::RegisterPrivateFont(resources->ResourcePath(voltrane::E_Resource_Fonts, "tt0246m.ttf"));
  wxFont font(wxFontInfo().FaceName(voltrane::InterfaceFontFace).Bold());
  // A height in pixels, not points, keeps the text in step with the layout's fixed pixel rows;
  // width 0 leaves the width to the font.
  font.SetPixelSize(wxSize(0, 13));
  return font;
}

void SelectorIndicator::UpdateIndicator(bool force) {
  const bool changed = m_fireSelectorMode != m_lastFireSelectorMode || m_selectorMode != m_lastSelectorMode ||
                       m_position != m_lastPosition || Differs(m_minValue, m_lastMinValue) ||
                       Differs(m_maxValue, m_lastMaxValue) || Differs(m_threshold1, m_lastThreshold1) ||
                       Differs(m_threshold2, m_lastThreshold2);
  if (changed || force) Refresh();
}

int SelectorIndicator::GetThresholdPixel(int which) {
  // Label widths affect only the label positions, not the switching points, so zeros will do and
  // no device context is needed.
  const int widths[3] = {0, 0, 0};
  const SelectorScaleLayout layout = LayOutSelectorScale(m_minValue, m_maxValue, m_threshold1, m_threshold2,
                                                         m_barLeft, m_barWidth, m_size.GetHeight(), widths);
  m_thresholdPixel1 = layout.thresholdPixel1;
  m_thresholdPixel2 = layout.thresholdPixel2;
  if (which == 1) return m_thresholdPixel1;
  if (which == 2) return m_thresholdPixel2;
  return which;
}

void SelectorIndicator::Render(wxDC& dc) {
  dc.SetBackground(wxBrush(kEmpty));
  dc.Clear();
  if (!m_background.IsOk()) return;

  dc.SetFont(m_font);
  const SelectorLabels labels = SelectorLabelsFor(m_fireSelectorMode, m_selectorMode);
  const char* texts[3] = {labels.left, labels.middle, labels.right};
  int widths[3];
  // Measured after SetFont, since the extents depend on the font selected in the device context.
  for (int i = 0; i < 3; ++i) widths[i] = dc.GetTextExtent(texts[i]).GetWidth();

  dc.DrawBitmap(m_background, 0, 0, true);

  // Selector mode 2 shows the background alone and leaves the stored threshold columns as they
  // were.
  if (m_selectorMode != 2) {
    const SelectorScaleLayout layout = LayOutSelectorScale(m_minValue, m_maxValue, m_threshold1, m_threshold2,
                                                           m_barLeft, m_barWidth, m_size.GetHeight(), widths);
    const int from[3] = {layout.leftFrom, layout.middleFrom, layout.rightFrom};
    const int to[3] = {layout.leftTo, layout.middleTo, layout.rightTo};
    for (int segment = 0; segment < 3; ++segment) {
      // Position 1 makes the middle segment white and the other two grey. A position outside -1 to
      // 2 matches no segment, so all three are grey.
      const wxColour& colour = m_position == -1 ? kDarkGrey : (segment == m_position ? kWhite : kGrey);
      dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
      dc.SetTextForeground(colour);
      if (segment < 2 || layout.rightSegment) dc.DrawLine(from[segment], layout.lineRow, to[segment], layout.lineRow);
      dc.DrawText(texts[segment], layout.labelX[segment], layout.labelY[segment]);
    }
    m_thresholdPixel1 = layout.thresholdPixel1;
    m_thresholdPixel2 = layout.thresholdPixel2;
  }

  // Saved in selector mode 2 as well, so that UpdateIndicator does not keep asking for repaints of
  // unchanged values.
  m_lastMinValue = m_minValue;
  m_lastMaxValue = m_maxValue;
  m_lastPosition = m_position;
  m_lastFireSelectorMode = m_fireSelectorMode;
  m_lastSelectorMode = m_selectorMode;
  m_lastThreshold1 = m_threshold1;
  m_lastThreshold2 = m_threshold2;
}

void SelectorIndicator::OnPaint(wxPaintEvent& event) {
  {
    // The buffer is copied to the window when the device context is destroyed, so the inner scope
    // completes the drawing before the event is passed on.
    wxBufferedPaintDC dc(this);
    Render(dc);
  }
  event.Skip();
}
