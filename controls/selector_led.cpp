#include "controls/selector_led.h"

#include "controls/paint_attributes.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const wxColour kEmpty(32, 32, 32);

float LimitLevel(float level) { return std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 100.0f); }

// The low 8 bits of trunc(v); beyond the 64-bit range (only for levels
// far outside 0..100) the pixel becomes transparent.
unsigned char LowByte(float v) {
  constexpr float kTwoTo63 = 9223372036854775808.0f;
  if (!(v >= -kTwoTo63 && v < kTwoTo63)) return 0;
  return static_cast<unsigned char>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) & 0xFFu);
}

}  // namespace

wxImage ScaleGlow(const wxImage& glow, float level) {
  wxImage scaled = glow;
  if (!scaled.IsOk()) return scaled;
  // A picture saved without an alpha channel (a PNG whose pixels are all
  // opaque is often written so) fades like an opaque one; its mask, if any,
  // becomes its transparency.
  if (!scaled.HasAlpha()) scaled.InitAlpha();
  const float f = std::isnan(level) ? 0.0f : level / 100.0f;
  const int width = scaled.GetWidth(), height = scaled.GetHeight();
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const unsigned char a = scaled.GetAlpha(x, y);
      // SetAlpha gives the copy its own pixels at the first change.
      if (a != 0) scaled.SetAlpha(x, y, LowByte(static_cast<float>(a) * f));
    }
  }
  return scaled;
}

wxBEGIN_EVENT_TABLE(SelectorLed, wxControl)
  EVT_PAINT(SelectorLed::OnPaint)
  EVT_LEFT_UP(SelectorLed::OnMouseConsumed)
  EVT_MOTION(SelectorLed::OnMousePassed)
  EVT_LEFT_DOWN(SelectorLed::OnMouseConsumed)
  EVT_LEAVE_WINDOW(SelectorLed::OnMousePassed)
  EVT_ENTER_WINDOW(SelectorLed::OnMousePassed)
wxEND_EVENT_TABLE()

SelectorLed::SelectorLed(wxWindow* parent, wxWindowID id, const wxImage& background, const wxImage& glow,
                         float level, const wxPoint& pos, const wxSize& size, long style)
    : m_background(background.IsOk() ? wxBitmap(background) : wxBitmap()), m_glow(glow), m_level(LimitLevel(level)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
  KeepPaintAttributes(*this);
}

SelectorLed::~SelectorLed() = default;

void SelectorLed::SetLevel(float level) {
  m_level = LimitLevel(level);
  // -1 (nothing drawn yet) is outside the limited range, so the first
  // level always asks for a paint.
  if (m_level != m_lastLevel) Refresh();
}

void SelectorLed::Render(wxDC& dc) {
  dc.SetBackground(wxBrush(kEmpty));
  dc.Clear();
  if (!m_background.IsOk()) return;
  dc.DrawBitmap(m_background, 0, 0, true);
  // The glow is scaled again only when the level has changed; an expose
  // repaints what was built.
  if (m_level != m_lastLevel || !m_glowBitmap.IsOk()) {
    const wxImage scaled = ScaleGlow(m_glow, m_level);
    m_glowBitmap = scaled.IsOk() ? wxBitmap(scaled) : wxBitmap();
    m_lastLevel = m_level;
  }
  if (m_glowBitmap.IsOk()) dc.DrawBitmap(m_glowBitmap, 0, 0, true);
}

void SelectorLed::OnPaint(wxPaintEvent& event) {
  {
    wxBufferedPaintDC dc(this);
    Render(dc);
  }
  event.Skip();
}

void SelectorLed::OnMouseConsumed(wxMouseEvent&) {}

void SelectorLed::OnMousePassed(wxMouseEvent& event) { event.Skip(); }
