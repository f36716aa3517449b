/*
 * Checks the X screen against PNG files by counting the opaque pixels that differ. Both
 * comparisons load the picture through wxImage, grab from the probe just the screen area it may
 * cover, and hand the two to one pixel loop. A picture that does not load and a grab that comes
 * back empty end alike, in a default PictureMatch with loaded false.
 */
#include "screen_pictures.h"

#include <cstdlib>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "x11_probe.h"

namespace {

// The toolkit's base and its PNG decoder, once for the test program.
void EnsureDecoder() {
  // The base must be up before a handler is added, and as a static it stays up until the test
  // program exits.
  static wxInitializer initializer;
  static const bool handlers = [] {
    wxImage::AddHandler(new wxPNGHandler);
    return true;
  }();
  (void)handlers;
}

}  // namespace

std::string PictureMatch::Describe() const {
  if (!loaded) return "picture not loaded";
  return std::to_string(differing) + " of " + std::to_string(compared) + " opaque pixels differ";
}

std::string GeneratedPicture(const std::string& relative) {
  return std::string(VOLTRANE_BINARY_DIR) + "/resources/images/en/" + relative;
}

namespace {

// The picture `file` (or `part` of it); false when it does not load.
bool LoadPicture(const std::string& file, const PicturePart& part, wxImage& picture) {
  EnsureDecoder();
  {
    // Mutes wx's log for this load alone; the return value tells of the failure.
    wxLogNull quiet;
    if (!picture.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) return false;
  }
  if (part.width > 0) {
    const wxRect rect(part.x, part.y, part.width, part.height);
    // A part that sticks out of the picture counts as not loaded, because GetSubImage needs a
    // rectangle inside the image.
    if (!wxRect(picture.GetSize()).Contains(rect)) return false;
    picture = picture.GetSubImage(rect);
  }
  return true;
}

// `picture` against the screen pixels `screen` (`stride` pixels a row),
// with the picture's corner on pixel (left, top) of them.
PictureMatch Compare(const wxImage& picture, const std::vector<unsigned char>& screen, int stride, int left, int top,
                     int tolerance) {
  PictureMatch match;
  match.loaded = true;
  for (int row = 0; row < picture.GetHeight(); ++row) {
    for (int col = 0; col < picture.GetWidth(); ++col) {
      if (picture.HasAlpha() && picture.GetAlpha(col, row) != 255) continue;
      // Three bytes a pixel: with stride 12, top 2, left 1, row 0 and col 3 the pixel is 2 * 12 +
      // 1 + 3 = 28, its red byte at 84.
      const std::size_t at = (static_cast<std::size_t>(top + row) * stride + left + col) * 3;
      const int dr = std::abs(screen[at] - picture.GetRed(col, row));
      const int dg = std::abs(screen[at + 1] - picture.GetGreen(col, row));
      const int db = std::abs(screen[at + 2] - picture.GetBlue(col, row));
      ++match.compared;
      // One channel is enough to fail a pixel, but a difference equal to the tolerance passes: at
      // 8, 100 against 108 matches and 109 does not.
      if (dr > tolerance || dg > tolerance || db > tolerance) ++match.differing;
    }
  }
  return match;
}

}  // namespace

PictureMatch CompareWithPicture(X11Probe& x11, int x, int y, const std::string& file, int tolerance,
                                const PicturePart& part) {
  wxImage picture;
  if (!LoadPicture(file, part, picture)) return PictureMatch{};
  const std::vector<unsigned char> screen = x11.Grab(x, y, picture.GetWidth(), picture.GetHeight());
  if (screen.empty()) return PictureMatch{};
  return Compare(picture, screen, picture.GetWidth(), 0, 0, tolerance);
}

PictureMatch FindPictureNear(X11Probe& x11, int x, int y, const std::string& file, int slack, int tolerance) {
  wxImage picture;
  if (!LoadPicture(file, PicturePart{}, picture)) return PictureMatch{};
  const int width = picture.GetWidth() + slack;
  const int height = picture.GetHeight() + slack;
  const std::vector<unsigned char> screen = x11.Grab(x - slack, y - slack, width, height);
  if (screen.empty()) return PictureMatch{};
  PictureMatch best;
  for (int dy = 0; dy <= slack; ++dy) {
    for (int dx = 0; dx <= slack; ++dx) {
      // With slack 2, dx 0 puts the picture at column 2 of the grab, which is x itself, and dx 2
      // at column 0, which is x - 2.
      const PictureMatch match = Compare(picture, screen, width, slack - dx, slack - dy, tolerance);
      // On a tie the placement tried first stays.
      if (!best.loaded || match.differing < best.differing) best = match;
    }
  }
  return best;
}
