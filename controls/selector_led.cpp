/*
 * Draws a glow over a background at a level that SetLevel limits and stores. SetLevel asks for a
 * repaint only when the visible step changes, judged against m_lastLevel, which Render sets as it
 * draws. OnPaint wraps Render in a buffer.
 */
#include "controls/selector_led.h"

#include "controls/paint_attributes.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

namespace {

const wxColour kEmpty(32, 32, 32);

// NaN is tested first because std::clamp would return it unchanged.
float LimitLevel(float level) { return std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 100.0f); }

}  // namespace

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
  // Stored even when no repaint follows: after drawing 42.2, a level of 42.9 waits for the next
  // paint, while 43 requests one.
  m_level = LimitLevel(level);
  // -1 (nothing drawn yet) is outside the limited range, so the first
  // level always asks for a paint.
  if (m_lastLevel < 0.0f || WholeGlowLevel(m_level) != WholeGlowLevel(m_lastLevel)) Refresh();
}

void SelectorLed::Render(wxDC& dc) {
  dc.SetBackground(wxBrush(kEmpty));
  dc.Clear();
  if (!m_background.IsOk()) return;
  dc.DrawBitmap(m_background, 0, 0, true);
  // Not reached without a background, so the level then stays at -1 and each SetLevel asks for a
  // paint.
  m_lastLevel = m_level;
  const wxBitmap& glow = m_glow.At(m_level);
  if (glow.IsOk()) dc.DrawBitmap(glow, 0, 0, true);
}

void SelectorLed::OnPaint(wxPaintEvent& event) {
  {
    wxBufferedPaintDC dc(this);
    Render(dc);
  }
  event.Skip();
}

// Without Skip, handling of the press or release ends here.
void SelectorLed::OnMouseConsumed(wxMouseEvent&) {}

void SelectorLed::OnMousePassed(wxMouseEvent& event) { event.Skip(); }
