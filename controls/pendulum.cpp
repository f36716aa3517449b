#include "controls/pendulum.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

#include "controls/paint_attributes.h"

namespace {

const wxColour kEmpty(32, 32, 32);
constexpr double kPi = 3.141592653589793;
constexpr float kFullTurnDegrees = 56.0f;
const wxPoint kPivot(60, 60);
// The dial's centre on the control: the halved element turns about it and
// the glow sits above it, as the dial picture is painted around it.
const wxPoint kDialCentre(63, 64);
const wxPoint kGlowAt(kDialCentre.x - 16, 18);
const wxPoint kElementAt(kDialCentre.x - kPivot.x / 2, kDialCentre.y - kPivot.y / 2);

}  // namespace

wxImage TurnAndHalveElement(const wxImage& element, float degrees, wxPoint* origin) {
  if (origin) *origin = wxPoint(0, 0);
  if (!element.IsOk()) return element;
  // Without an alpha channel the turn would fill the uncovered corners black.
  wxImage source = element;
  if (!source.HasAlpha()) source.InitAlpha();
  // `offset` is the turned picture's top-left corner in the unturned
  // picture's coordinates: the unturned origin lies at -offset in it.
  wxPoint offset;
  wxImage turned = source.Rotate(-degrees * kPi / 180.0, kPivot, true, &offset);
  // Halving keeps whole pixels only from an even origin and an even size:
  // a transparent column or row is added where one is odd.
  wxPoint at(-offset.x % 2 != 0 ? 1 : 0, -offset.y % 2 != 0 ? 1 : 0);
  wxSize canvas(turned.GetWidth() + at.x, turned.GetHeight() + at.y);
  if (canvas.x % 2 != 0) ++canvas.x;
  if (canvas.y % 2 != 0) ++canvas.y;
  if (canvas != turned.GetSize()) turned = turned.Size(canvas, at, -1, -1, -1);
  if (origin) *origin = wxPoint((at.x - offset.x) / 2, (at.y - offset.y) / 2);
  return turned.Scale(canvas.x / 2, canvas.y / 2, wxIMAGE_QUALITY_BICUBIC);
}

wxBEGIN_EVENT_TABLE(Pendulum, wxControl)
  EVT_PAINT(Pendulum::OnPaint)
  EVT_LEFT_UP(Pendulum::OnMouseConsumed)
  EVT_MOTION(Pendulum::OnMousePassed)
  EVT_LEFT_DOWN(Pendulum::OnMouseConsumed)
  EVT_LEAVE_WINDOW(Pendulum::OnMousePassed)
  EVT_ENTER_WINDOW(Pendulum::OnMousePassed)
wxEND_EVENT_TABLE()

Pendulum::Pendulum(wxWindow* parent, wxWindowID id, const wxImage& background, const wxImage& element,
                   const wxImage& third, const wxImage& glow, float minValue, float maxValue, float threshold1,
                   float threshold2, const wxPoint& pos, const wxSize& size, long style)
    : m_background(background.IsOk() ? wxBitmap(background) : wxBitmap()),
      m_element(element),
      m_thirdImage(third),
      m_glow(glow),
      m_minValue(minValue),
      m_maxValue(maxValue),
      m_size(size),
      m_threshold1(threshold1),
      m_threshold2(threshold2) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, "control");
  KeepPaintAttributes(*this);
}

Pendulum::~Pendulum() = default;

namespace {

// The element's angle in quarter degrees at a level.
int TurnQuarters(float level) { return static_cast<int>(std::lround(level / 100.0f * kFullTurnDegrees * 4.0f)); }

}  // namespace

bool Pendulum::SetLevel(float level) {
  const float old = m_level;
  m_level = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 100.0f);
  return TurnQuarters(old) != TurnQuarters(m_level) || static_cast<int>(old) != static_cast<int>(m_level);
}

void Pendulum::Render(wxDC& dc) {
  dc.SetBackground(wxBrush(kEmpty));
  dc.Clear();
  if (!m_background.IsOk()) return;
  dc.DrawBitmap(m_background, 0, 0, true);

  const wxBitmap& glow = m_glow.At(m_level);
  if (glow.IsOk()) dc.DrawBitmap(glow, kGlowAt, true);

  // Turning and resampling the picture is the costly step of a paint, and a
  // moving trigger asks for a new angle at every reading.
  const int quarters = TurnQuarters(m_level);
  auto turned = m_turnedElements.find(quarters);
  if (turned == m_turnedElements.end()) {
    wxPoint origin;
    const wxImage image = TurnAndHalveElement(m_element, static_cast<float>(quarters) / 4.0f, &origin);
    turned = m_turnedElements.emplace(quarters, TurnedElement{image.IsOk() ? wxBitmap(image) : wxBitmap(), origin})
                 .first;
    ++m_elementBuilds;
  }
  const TurnedElement& element = turned->second;
  if (element.picture.IsOk()) dc.DrawBitmap(element.picture, kElementAt - element.origin, true);
}

void Pendulum::OnPaint(wxPaintEvent& event) {
  {
    wxBufferedPaintDC dc(this);
    Render(dc);
  }
  event.Skip();
}

void Pendulum::OnMouseConsumed(wxMouseEvent&) {}

void Pendulum::OnMousePassed(wxMouseEvent& event) { event.Skip(); }
