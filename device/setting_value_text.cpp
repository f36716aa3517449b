/*
 * Turns one setting of the EEPROM image into report text. The setting number picks an image byte
 * through kSettingByte, and Find looks up number and byte together in kTexts. Numbers 10 and 16
 * can depend on a second fact, the cell type or the device type, and are handled before the
 * general lookup.
 */
#include "device/setting_value_text.h"

#include "core/text_helpers.h"
#include "device/d_device_type.h"

namespace voltrane {
namespace {

// Image byte of each setting number 0..19 (16 on V3: see below).
constexpr int kSettingByte[20] = {5, 0, 6, 7, 1, 10, 8, 13, 3, 9, 4, 11, 18, 14, 12, 2, 15, 16, 17, 61};

// One row per listed value. For number 7 the top bit is the vibration switch, so 0x82 is the 1s
// entry 0x02 with vibration on.
struct ValueText {
  int number;
  int value;
  const char* text;
};

// clang-format off
// Number 10 (low-battery warning) has a rule of its own (below).
constexpr ValueText kTexts[] = {
  {0, 0, "SAFE-SEMI-AUTO"}, {0, 1, "SAFE-SEMI-SEMI"}, {0, 2, "SAFE-SEMI-BURST"}, {0, 3, "SAFE-BURST-AUTO"}, {0, 4, "SAFE-SEMI-BST/AUTO"}, {0, 5, "SEMI-BURST-AUTO"},
  {1, 0, "OFF"}, {1, 1, "SMART"}, {1, 2, "AUTO"},
  {2, 0, "LOW"}, {2, 1, "MID"}, {2, 2, "HIGH"},
  {3, 0, "FULL"}, {3, 1, "TRIGGER"},
  {4, 0, "2"}, {4, 1, "3"}, {4, 2, "4"}, {4, 3, "5"}, {4, 4, "8"}, {4, 5, "10"},
  {5, 0, "OFF"}, {5, 1, "ON"},
  {6, 0, "50%"}, {6, 1, "60%"}, {6, 2, "70%"}, {6, 3, "80%"}, {6, 4, "90%"}, {6, 5, "100%"},
  {7, 0, "OFF / VIB: OFF"}, {7, 1, "0.5s / VIB: OFF"}, {7, 2, "1s / VIB: OFF"}, {7, 3, "2s / VIB: OFF"}, {7, 4, "3s / VIB: OFF"},
  {7, 0x80, "OFF / VIB: ON"}, {7, 0x81, "0.5s / VIB: ON"}, {7, 0x82, "1s / VIB: ON"}, {7, 0x83, "2s / VIB: ON"}, {7, 0x84, "3s / VIB: ON"},
  {8, 0, "OFF"}, {8, 1, "LIPO"}, {8, 2, "LIFE"},
  {9, 0, "AUTO"}, {9, 1, "2"}, {9, 2, "3"}, {9, 3, "4"},
  {11, 0, "OFF"}, {11, 1, "ON"},
  {12, 0, "OFF"}, {12, 1, "ON"},
  {13, 0, "OFF"}, {13, 1, "2 LVL"}, {13, 2, "1 LVL"},
  {14, 0, "STANDARD"}, {14, 1, "HIGH TORQUE"}, {14, 2, "HIGH SPEED"}, {14, 3, "DSG"}, {14, 4, "19-TOOTH"},
  {15, 0, "1"}, {15, 1, "2"}, {15, 2, "3"}, {15, 3, "4"}, {15, 4, "5"},
  {16, 0, "OFF"}, {16, 1, "ON"},
  {17, 0, "1"}, {17, 1, "2"}, {17, 2, "3"}, {17, 3, "4"}, {17, 4, "5"},
  {18, 0, "1"}, {18, 1, "2"}, {18, 2, "3"}, {18, 3, "4"}, {18, 4, "5"},
  {19, 0, "0%"}, {19, 20, "20%"}, {19, 40, "40%"}, {19, 60, "60%"}, {19, 80, "80%"}, {19, 100, "100%"}, {19, 101, "AUTO"},
};
// clang-format on

std::string OutOfRange(std::uint8_t byte) { return "OUT OF RANGE (" + ByteToHex(byte) + ")"; }

// Returns nullptr for a pair that is not listed; the caller then chooses the fallback text.
const char* Find(int number, int value) {
  for (const ValueText& vt : kTexts) {
    if (vt.number == number && vt.value == value) return vt.text;
  }
  return nullptr;
}

}  // namespace

std::string SettingValueTextOf(const std::array<std::uint8_t, 128>& eeprom, int deviceType,
                               int number) {
  if (number < 0 || number > 19) return "INVALID INPUT PARAMETER";
  // Number 10, for example, reads byte 4. The range test above must come first, as number indexes
  // the table directly.
  const std::uint8_t byte = eeprom[static_cast<std::size_t>(kSettingByte[number])];
  if (number == 10) {
    // The low-battery thresholds depend on the cell type in byte 3.
    const bool lipo = eeprom[3] < 2;
    // Byte 3 is setting 8, so both OFF (0) and LIPO (1) use the higher voltages, and 2 or more
    // uses the lower ones.
    if (byte == 0) return "OFF";
    if (byte == 1) return lipo ? "3.2V" : "2.7V";
    if (byte == 2) return lipo ? "3.4V" : "2.9V";
    return OutOfRange(byte);
  }
  if (number == 16 && deviceType == D_DeviceType_V3) {
    // V3 keeps the trigger mode in bits 7-6 of byte 2.
    if (const char* t = Find(16, eeprom[2] >> 6)) return t;
    // The whole byte is shown, not just the two bits: 0x80 gives mode 2, which has no text, and is
    // reported with its full value.
    return OutOfRange(eeprom[2]);
  }
  if (const char* t = Find(number, byte)) return t;
  // Number 19 is a percentage, so an unlisted value such as 35 is shown as custom and not as an
  // error.
  if (number == 19) return "CUSTOM (" + ByteToHex(byte) + ")";
  return OutOfRange(byte);
}

}  // namespace voltrane
