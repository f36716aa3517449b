// Compares what the X screen shows with the pictures the generator made:
// a region of the screen against a PNG file, pixel by pixel, on the
// picture's opaque pixels (translucent edges blend with what lies below).
// Test main thread only.
#pragma once

#include <string>

class X11Probe;

struct PictureMatch {
  bool loaded = false;    // the PNG decoded
  int compared = 0;       // opaque pixels compared
  int differing = 0;      // of those, how many differ by more than the tolerance
  std::string Describe() const;
};

// A rectangle of a picture, in the picture's pixels; width 0: the whole picture.
struct PicturePart {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The PNG `file` (or `part` of it) placed with its top-left corner at
// screen point (x, y).
PictureMatch CompareWithPicture(X11Probe& x11, int x, int y, const std::string& file, int tolerance = 8,
                                const PicturePart& part = {});

// As CompareWithPicture for the whole picture, placed with its corner at
// (x, y) or up to `slack` pixels left of and above it: the best match.
PictureMatch FindPictureNear(X11Probe& x11, int x, int y, const std::string& file, int slack, int tolerance = 8);

// True when at most `share` of the compared pixels differ.
inline bool Matches(const PictureMatch& m, double share = 0.02) {
  return m.loaded && m.compared > 0 && m.differing <= static_cast<int>(m.compared * share);
}

// The generated picture's path: VOLTRANE_BINARY_DIR/resources/images/en/<relative>.
std::string GeneratedPicture(const std::string& relative);
