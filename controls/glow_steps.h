// The glow of a lamp or dial at each whole level from 0 to 100. A live
// reading moves the level tens of times a second; fading the picture again
// each time would be the costly step of every paint. Interface thread only.
#pragma once

#include <array>
#include <optional>

#include <wx/bitmap.h>
#include <wx/image.h>

// A copy of `glow` whose every alpha a other than 0 becomes the low 8 bits
// of trunc(a * level / 100) (so 50 turns 255 into 127); the original keeps
// its pixels. A picture without an alpha channel counts as opaque (or as
// its mask says); one that is not valid comes back as it is. A level that
// is not a number counts as 0.
wxImage ScaleGlow(const wxImage& glow, float level);

// The whole part of a level limited to 0..100 (not a number: 0).
int WholeGlowLevel(float level);

class GlowSteps {
 public:
  explicit GlowSteps(const wxImage& glow) : m_glow(glow) {}

  // ScaleGlow at the whole part of `level` (limited to 0..100), built the
  // first time that whole level is asked for and kept; invalid when the
  // glow picture is.
  const wxBitmap& At(float level);
  // How many of the pictures have been built.
  int Builds() const { return m_builds; }

 private:
  wxImage m_glow;
  std::array<std::optional<wxBitmap>, 101> m_steps;
  int m_builds = 0;
};
