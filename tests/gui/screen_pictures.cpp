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

PictureMatch CompareWithPicture(X11Probe& x11, int x, int y, const std::string& file, int tolerance,
                                const PicturePart& part) {
  EnsureDecoder();
  PictureMatch match;
  wxImage picture;
  {
    wxLogNull quiet;
    if (!picture.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) return match;
  }
  if (part.width > 0) {
    const wxRect rect(part.x, part.y, part.width, part.height);
    if (!wxRect(picture.GetSize()).Contains(rect)) return match;
    picture = picture.GetSubImage(rect);
  }
  const int w = picture.GetWidth();
  const int h = picture.GetHeight();
  const std::vector<unsigned char> screen = x11.Grab(x, y, w, h);
  if (screen.empty()) return match;
  match.loaded = true;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      if (picture.HasAlpha() && picture.GetAlpha(col, row) != 255) continue;
      const std::size_t at = (static_cast<std::size_t>(row) * w + col) * 3;
      const int dr = std::abs(screen[at] - picture.GetRed(col, row));
      const int dg = std::abs(screen[at + 1] - picture.GetGreen(col, row));
      const int db = std::abs(screen[at + 2] - picture.GetBlue(col, row));
      ++match.compared;
      if (dr > tolerance || dg > tolerance || db > tolerance) ++match.differing;
    }
  }
  return match;
}
