#include "controls/glow_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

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

int WholeGlowLevel(float level) {
  if (std::isnan(level)) return 0;
  return static_cast<int>(std::clamp(level, 0.0f, 100.0f));
}

const wxBitmap& GlowSteps::At(float level) {
  std::optional<wxBitmap>& step = m_steps[std::size_t(WholeGlowLevel(level))];
  if (!step) {
    const wxImage scaled = ScaleGlow(m_glow, float(WholeGlowLevel(level)));
    step = scaled.IsOk() ? wxBitmap(scaled) : wxBitmap();
    ++m_builds;
  }
  return *step;
}
