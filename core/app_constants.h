// Program-wide constants. Texts are UTF-8 std::string (the core keeps no
// toolkit types in its constants); colours and sizes are plain structs that
// the windows turn into toolkit objects. Read-only; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace voltrane {

// An opaque-by-default interface colour, 8 bits per channel.
struct Rgb {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
  std::uint8_t a;
};

// A size in pixels.
struct WindowSize {
  int width;
  int height;
};

extern const std::string AppName;         // "Voltrane"
extern const std::string AppVersion;      // "2.4.0"
extern const std::string AppChannel;      // "STABLE"
extern const std::string UpdateListFile;  // "src_240.txt", below the update server's base address
// Platform tag of this build in the update list's entries.
extern const std::string UpdatePlatformTag;  // "LNX"

inline constexpr WindowSize AppWindowSize{1200, 728};

// The face the shipped interface fonts (tt0246m.ttf, tt0247m.ttf) carry.
inline constexpr char InterfaceFontFace[] = "DejaVu Sans";

inline constexpr Rgb ColourYellow{255, 212, 0, 255};
inline constexpr Rgb ColourGrey{71, 71, 71, 255};
inline constexpr Rgb ColourOrange{255, 129, 0, 255};
inline constexpr Rgb ColourWhite{255, 255, 255, 255};
inline constexpr Rgb ColourDarkGrey{32, 32, 32, 255};

constexpr bool operator==(const Rgb& x, const Rgb& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

}  // namespace voltrane
