/*
 * Holds the table of trouble codes and answers lookups by row index: names, text files, list
 * entries and which codes are lit. Both generations share the table; byte -1 marks a code that a
 * generation lacks, which is why two groups can occupy the same places. Row order matters, because
 * the functions split the codes into ranges at kDtcNt1 and kDtcE16.
 */
#include "screens/diagnostics/dtc_codes.h"

#include "core/text_helpers.h"

namespace voltrane {

namespace {

// Frames on a grid of 94 across and 49 down; NT1..NT3 and E16..E18 share
// the last three places.
constexpr int X(int column) { return 31 + 94 * column; }
// The last place on the grid is X(5) = 31 + 470 = 501, Y(3) = 60 + 147 = 207.
constexpr int Y(int row) { return 60 + 49 * row; }

// The last four values of a row are byte and bit for V2, then for V3. Of the codes both have, only
// E06 moves: byte 2, bit 0x01 in V2, but byte 0, bit 0x20 in V3.
const std::array<DtcCodeRow, kDtcCodeCount> kCodes{{
    {"UVP1", "UVP1", "uvp1", X(0), Y(0), 1, 0x20, 1, 0x20},
    {"UVP2", "UVP2", "uvp2", X(1), Y(0), 1, 0x10, 1, 0x10},
    {"OCP1", "OCP1", "ocp1", X(2), Y(0), 1, 0x08, 1, 0x08},
    {"OCP2", "OCP2", "ocp2", X(3), Y(0), 1, 0x04, 1, 0x04},
    {"OTP", "OTP", "otp", X(4), Y(0), 1, 0x02, 1, 0x02},
    {"MOTR DISC", "MOTRDISC", "md", X(5), Y(0), 1, 0x01, 1, 0x01},
    {"E01", "E01", "e1", X(0), Y(1), 2, 0x20, 2, 0x20},
    {"E02", "E02", "e2", X(1), Y(1), 2, 0x10, 2, 0x10},
    {"E03", "E03", "e3", X(2), Y(1), 2, 0x08, 2, 0x08},
    {"E04", "E04", "e4", X(3), Y(1), 2, 0x04, 2, 0x04},
    {"E05", "E05", "e5", X(4), Y(1), 2, 0x02, 2, 0x02},
    {"E06", "E06", "e6", X(5), Y(1), 2, 0x01, 0, 0x20},
    {"E07", "E07", "e7", X(0), Y(2), 3, 0x20, 3, 0x20},
    {"E08", "E08", "e8", X(1), Y(2), 3, 0x10, 3, 0x10},
    {"E09", "E09", "e9", X(2), Y(2), 3, 0x08, 3, 0x08},
    {"E10", "E10", "e10", X(3), Y(2), 3, 0x04, 3, 0x04},
    {"E11", "E11", "e11", X(4), Y(2), 3, 0x02, 3, 0x02},
    {"E12", "E12", "e12", X(5), Y(2), 3, 0x01, 3, 0x01},
    {"E13", "E13", "e13", X(0), Y(3), 4, 0x20, 4, 0x20},
    {"E14", "E14", "e14", X(1), Y(3), 4, 0x10, 4, 0x10},
    {"E15", "E15", "e15", X(2), Y(3), 4, 0x08, 4, 0x08},
    {"NT1", "NT1", "nt1", X(3), Y(3), 4, 0x04, -1, 0},
    {"NT2", "NT2", "nt2", X(4), Y(3), 4, 0x02, -1, 0},
    {"NT3", "NT3", "nt3", X(5), Y(3), 4, 0x01, -1, 0},
    {"E16", "E16", "e16", X(3), Y(3), -1, 0, 0, 0x10},
    {"E17", "E17", "e17", X(4), Y(3), -1, 0, 0, 0x08},
    {"E18", "E18", "e18", X(5), Y(3), -1, 0, 0, 0x04},
}};

bool Valid(int code) { return code >= 0 && code < kDtcCodeCount; }

}  // namespace

const std::array<DtcCodeRow, kDtcCodeCount>& DtcCodes() { return kCodes; }

std::string DtcWindowName(int code) {
  if (!Valid(code)) return {};
  return std::string("ID_BTN_ERROR_") + kCodes[static_cast<std::size_t>(code)].fileName;
}

// The picture lies 2 pixels inside its frame and its name carries that position: code 0, framed at
// 31,60, gives "uvp1_33x62_on" when lit.
std::string DtcPictureBase(int code, bool lit) {
  if (!Valid(code)) return {};
  const DtcCodeRow& row = kCodes[static_cast<std::size_t>(code)];
  return std::string(row.pictureStem) + "_" + IntToString(row.frameX + 2) + "x" + IntToString(row.frameY + 2) +
         (lit ? "_on" : "_off");
}

std::string DtcExplanationFile(DtcGeneration generation, int code, bool remedy) {
  if (!Valid(code)) return {};
  return std::string(generation == DtcGeneration::V2 ? "DTC_V2_" : "DTC_V3_") +
         kCodes[static_cast<std::size_t>(code)].fileName + (remedy ? "_TODO.txt" : "_REASON.txt");
}

// A code that only one generation has forces that generation's texts; the shared ones follow
// `current`.
DtcGeneration DtcTextGeneration(int code, DtcGeneration current) {
  if (code >= kDtcNt1 && code < kDtcE16) return DtcGeneration::V2;
  if (code >= kDtcE16) return DtcGeneration::V3;
  return current;
}

std::optional<std::size_t> DtcShortTextEntry(DtcGeneration generation, int code) {
  if (!Valid(code)) return std::nullopt;
  if (generation == DtcGeneration::V2) {
    if (code < kDtcE16) return static_cast<std::size_t>(code);
    return std::nullopt;
  }
  // The V3 list has no entries for NT1..NT3, so the codes after them move down by 3: E16, row 24,
  // reads entry 21.
  if (code < kDtcNt1) return static_cast<std::size_t>(code);
  if (code >= kDtcE16) return static_cast<std::size_t>(code - 3);
  return std::nullopt;
}

std::string DtcShortText(const std::vector<std::string>& list, DtcGeneration generation, int code) {
  const std::optional<std::size_t> entry = DtcShortTextEntry(generation, code);
  // A list shorter than the table needs gives an empty text instead of a read past its end.
  if (!entry || *entry >= list.size()) return {};
  return list[*entry];
}

std::string DtcShortTextLine(std::string line) {
  // Matches a backslash followed by the letter n, as written in the text, and puts a real line
  // break there.
  ReplaceAll(line, "\\n", "\n");
  return line;
}

// V2 wins when both generation flags are set, and kDtcViewClear counts only when neither is. With
// V3 alone and bits[0] = 0x30, E06 (0x20) and E16 (0x10) are lit.
DtcViewChange DtcViewOf(std::uint8_t flags, const std::array<std::uint8_t, 5>& bits) {
  DtcViewChange change;
  if (flags & (kDtcViewV2 | kDtcViewV3)) {
    const bool v2 = (flags & kDtcViewV2) != 0;
    change.generation = v2 ? DtcGeneration::V2 : DtcGeneration::V3;
    for (int code = 0; code < kDtcCodeCount; ++code) {
      const DtcCodeRow& row = kCodes[static_cast<std::size_t>(code)];
      const int byte = v2 ? row.byteV2 : row.byteV3;
      const int bit = v2 ? row.bitV2 : row.bitV3;
      // A code the generation lacks is skipped, since -1 cannot index `bits`; its entry keeps the
      // value DtcViewChange starts with.
      if (byte >= 0) change.lit[static_cast<std::size_t>(code)] = (bits[static_cast<std::size_t>(byte)] & bit) != 0;
    }
  } else if (flags & kDtcViewClear) {
    // Clearing covers the codes of both generations and leaves change.generation untouched.
    for (auto& lit : change.lit) lit = false;
  }
  return change;
}

}  // namespace voltrane
