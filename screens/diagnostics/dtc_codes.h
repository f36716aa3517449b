// The unit's 27 trouble codes as data: label, lamp place and pictures,
// file names of the explanations, and which lamps a trouble-code record
// lights. Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voltrane {

// Flags of DtcEventData; the worker sets exactly one.
inline constexpr std::uint8_t kDtcViewV2 = 1;
inline constexpr std::uint8_t kDtcViewV3 = 2;
inline constexpr std::uint8_t kDtcViewClear = 4;

inline constexpr int kDtcCodeCount = 27;
// DtcCode indexes that the page treats apart.
inline constexpr int kDtcE06 = 11;
inline constexpr int kDtcNt1 = 21;  // NT1..NT3: 21..23, V2 only
inline constexpr int kDtcE16 = 24;  // E16..E18: 24..26, V3 only

enum class DtcGeneration { V2 = 1, V3 = 2 };

struct DtcCodeRow {
  const char* label;         // shown and reported: "UVP1", "MOTR DISC", "E01"
  const char* fileName;      // file-name part: "UVP1", "MOTRDISC", "E01"
  const char* pictureStem;   // "uvp1", "md", "e1"
  int frameX, frameY;        // the 83 x 38 frame on the page
  // Where the code's bit lies in the five trouble-code bytes, per
  // generation; byte -1 when that generation has no such code.
  int byteV2, bitV2;
  int byteV3, bitV3;
};

// The table in DtcCode order (0..26).
const std::array<DtcCodeRow, kDtcCodeCount>& DtcCodes();

// "ID_BTN_ERROR_UVP1" ... "ID_BTN_ERROR_E18".
std::string DtcWindowName(int code);
// The lamp's picture base, "uvp1_33x62_on" / "uvp1_33x62_off".
std::string DtcPictureBase(int code, bool lit);
// "DTC_V2_UVP1_REASON.txt" or "DTC_V3_E16_TODO.txt".
std::string DtcExplanationFile(DtcGeneration generation, int code, bool remedy);
// The generation whose texts a click on `code` shows when the page shows
// `current`: NT1..NT3 are V2 codes, E16..E18 V3 codes.
DtcGeneration DtcTextGeneration(int code, DtcGeneration current);

// Entry of the short-text list of a generation for `code`, or nothing when
// the code has none in that list (V2: 0..23; V3: 0..20 and 24..26 as
// entries 21..23).
std::optional<std::size_t> DtcShortTextEntry(DtcGeneration generation, int code);
// The short text of `code` from `list`; empty when the list is shorter.
std::string DtcShortText(const std::vector<std::string>& list, DtcGeneration generation, int code);
// A line of an explanation list file with every backslash-n pair made a
// line break.
std::string DtcShortTextLine(std::string line);

// What a trouble-code record does to the page.
struct DtcViewChange {
  // Per code: lit, unlit, or left as it is.
  std::array<std::optional<bool>, kDtcCodeCount> lit{};
  // The layout and generation to show, when the record names one.
  std::optional<DtcGeneration> generation;
};
// Lamps follow the record's bits for its generation (NT1..NT3 included, so
// that a stored NT code shows); a clear record unlights every lamp and
// keeps the layout; a record without a known flag changes nothing.
DtcViewChange DtcViewOf(std::uint8_t flags, const std::array<std::uint8_t, 5>& bits);

}  // namespace voltrane
