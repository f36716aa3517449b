/*
 * Takes a version text apart in two stages: a regular expression checks the form and captures the
 * pieces, then tables and switches give them meaning. ParseVersionText fills a VersionInfo step by
 * step and sets valid last, so an early return leaves valid false. The device letter and the type
 * letter are looked up separately, since the same letter means different things in each place: 'A'
 * in front is a V3 bootloader, at the end it is Advanced.
 */
#include "device/version_text.h"

#include <locale>
#include <regex>
#include <sstream>

namespace voltrane {
namespace {

// Letters are case-sensitive and each may appear in one row only, because the search does not stop
// at a match and a later row would win.
struct LetterRow {
  char letter;
  D_Device device;
  D_DeviceType type;
  D_FirmwareState state;
  const char* trace;
};

// clang-format off
constexpr LetterRow kDeviceLetters[] = {
  {'A', D_Device_ZIREL,     D_DeviceType_V3,      D_FirmwareState_Bootloader,  "D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_Bootloader\n"},
  {'B', D_Device_ZIREL,     D_DeviceType_V2,      D_FirmwareState_Bootloader,  "D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_Bootloader\n"},
  {'Q', D_Device_ZIREL,     D_DeviceType_V3,      D_FirmwareState_Bootloader,  "D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_Bootloader\n"},
  {'U', D_Device_ZIREL,     D_DeviceType_V2,      D_FirmwareState_Bootloader,  "D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_Bootloader\n"},
  {'K', D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareState_Bootloader,  "D_Device_KORVALINE, D_FirmwareState_Bootloader\n"},
  {'T', D_Device_ZIREL,     D_DeviceType_V2,      D_FirmwareState_MainProgram, "D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram\n"},
  {'u', D_Device_ZIREL,     D_DeviceType_V2,      D_FirmwareState_MainProgram, "D_Device_ZIREL, D_DeviceType_V2, D_FirmwareState_MainProgram\n"},
  {'a', D_Device_ZIREL,     D_DeviceType_V3,      D_FirmwareState_MainProgram, "D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_MainProgram\n"},
  {'q', D_Device_ZIREL,     D_DeviceType_V3,      D_FirmwareState_MainProgram, "D_Device_ZIREL, D_DeviceType_V3, D_FirmwareState_MainProgram\n"},
  {'k', D_Device_KORVALINE, D_DeviceType_UNKNOWN, D_FirmwareState_MainProgram, "D_Device_KORVALINE, D_FirmwareState_MainProgram\n"},
};
// clang-format on

const std::regex& VersionPattern() {
  // Built on the first call and then reused, since compiling a regular expression is costly.
  static const std::regex pattern(
      R"(^([a-zA-Z])(\d|[1-9]\d)\.(\d{1,2})(?:([A-Z])$|(-)(\d{2})([A-Z])?$|$))",
      std::regex::ECMAScript);
  return pattern;
}

}  // namespace

D_FirmwareType FirmwareTypeFromLetter(char letter) {
  switch (letter) {
    case 'B':
      return D_FirmwareType_Basic;
    case 'A':
      return D_FirmwareType_Advanced;
    case 'P':
      return D_FirmwareType_Expert;
    default:
      return D_FirmwareType_Unknown;
  }
}

const char* FirmwareTypeTrace(D_FirmwareType type) {
  switch (type) {
    case D_FirmwareType_Basic:
      return "D_FirmwareType_Basic\n";
    case D_FirmwareType_Normal:
      return "D_FirmwareType_Normal\n";
    case D_FirmwareType_Advanced:
      return "D_FirmwareType_Advanced\n";
    case D_FirmwareType_Expert:
      return "D_FirmwareType_Expert\n";
    default:
      return "D_FirmwareType_Unknown\n";
  }
}

VersionInfo ParseVersionText(const std::string& text) {
  VersionInfo info;
  std::smatch m;
  if (!std::regex_match(text, m, VersionPattern())) return info;
  // Groups 4 and 5 to 7 belong to alternative endings, so some stay unmatched. Skipping those
  // closes the gaps: "a0.3B" gives a, 0, 3, B and "q0.4-12A" gives q, 0, 4, -, 12, A. The tests on
  // parts below rely on this.
  for (std::size_t g = 1; g <= 7 && g < m.size(); ++g) {
    if (m[g].matched && m[g].length() > 0) info.parts.push_back(m[g].str());
  }
  if (info.parts.size() < 3) return info;

  info.versionString = info.parts[1] + "." + info.parts[2];
  std::istringstream in(info.versionString);
  in.imbue(std::locale::classic());
  if (!(in >> info.version)) return info;

  // A letter without a row keeps the unsupported defaults, yet the text still counts as valid
  // because its form is right.
  const char letter = info.parts[0][0];
  for (const LetterRow& row : kDeviceLetters) {
    if (row.letter == letter) {
      info.device = row.device;
      info.deviceType = row.type;
      info.firmwareState = row.state;
      info.identityTrace = row.trace;
    }
  }

  if (info.parts.size() < 4) {
    info.firmwareType = D_FirmwareType_Normal;
  } else if (info.parts[3][0] == '-') {
    info.beta = true;
    info.betaVersionString = info.parts[4];
    // The pattern guarantees two digits here, so stoi can't throw; "05" is read as decimal 5.
    info.betaNumber = std::stoi(info.parts[4]);
    // Five parts mean that no type letter follows the beta number, as in "u1.9-05", which makes it
    // Normal; a sixth part is the letter.
    info.firmwareType = info.parts.size() == 5 ? D_FirmwareType_Normal
                                               : FirmwareTypeFromLetter(info.parts[5][0]);
  } else {
    info.firmwareType = FirmwareTypeFromLetter(info.parts[3][0]);
  }
  info.valid = true;
  return info;
}

}  // namespace voltrane
