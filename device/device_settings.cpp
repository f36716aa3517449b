// The settings image mapping of the unit model: where each setting lives in
// the EEPROM image, the write list that turns the image into the pending
// values, the V2 trigger fit and the report texts.

#include "device/device.h"
#include "device/setting_value_text.h"
#include "device/trigger_fit.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

// Setting numbers of the unit model (shared by m_pendingSettings).
enum : int {
  kFireSelectorMode = 0,
  kPrecockingMode = 1,
  kPrecockingBoost = 2,
  kBurstMode = 3,
  kBurst = 4,
  kRofStabilization = 5,
  kRofControl = 6,
  kSniperDelay = 7,
  kBatteryProtection = 8,
  kBatteryCell = 9,
  kLowBatWarning = 10,
  k30RoundsLimit = 11,
  kCycleDetection = 12,
  kEqualizer = 13,
  kGearRatio = 14,
  kTriggerSensitivity = 15,
  kTriggerMode = 16,  // V2 AugMode
  kTriggerSensitivity1 = 17,
  kTriggerSensitivity2 = 18,
  kActiveBreak = 19,
  kSelectorMode = 20,
  kSelectorCalibration1 = 21,
  kSelectorCalibration2 = 22,
};

// The fire selector modes the unit knows: SAFE-SEMI-AUTO (0) to
// SEMI-BURST-AUTO (5).
constexpr int kLastFireSelectorMode = 5;

constexpr const char* kActiveBreakWarning =
    "Settings saved. Warning! Manual AB setting may result in improper cycle detection.";

// The ActiveBreak byte of a settings-page option; `warn` for the manual values.
std::uint8_t ActiveBreakByte(int option, bool& warn) {
  warn = option >= 1 && option <= 5;
  switch (option) {
    case 1:
      return 0;
    case 2:
      return 20;
    case 3:
      return 40;
    case 4:
      return 60;
    case 5:
      return 80;
    case 6:
      return 100;
    default:
      return 101;
  }
}

class WriteListBuilder {
 public:
  WriteListBuilder(const std::array<std::uint8_t, kEepromSize>& image,
                   std::array<std::int16_t, kPendingSettingCount>& pending,
                   std::vector<EepromWrite>& list)
      : image_(image), pending_(pending), list_(list) {}

  std::int16_t Pending(int k) const { return pending_[static_cast<std::size_t>(k)]; }
  void SetPending(int k, std::int16_t v) { pending_[static_cast<std::size_t>(k)] = v; }
  std::uint8_t Byte(int n) const { return image_[static_cast<std::size_t>(n)]; }
  void Append(int address, int data) {
    list_.push_back({static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(data)});
  }

  // Write byte n from pending k.
  void Write(int n, int k) {
    const int v = Pending(k);
    if (v != -1 && Byte(n) != static_cast<std::uint8_t>(v)) Append(n, v & 0xFF);
  }

  // With the Regional Lock the byte is held at 1.
  void WriteLocked(int n, int k, bool lock) {
    if (lock) {
      SetPending(k, 1);
      if (Byte(n) != 1) Append(n, 1);
    } else {
      Write(n, k);
    }
  }

  // A 16-bit value a:b (a high) from pending k.
  void Write16(int a, int b, int k) {
    if (Pending(k) == -1) return;
    const auto v = static_cast<std::uint16_t>(Pending(k));
    if (v == (Byte(a) << 8 | Byte(b))) return;
    const auto high = static_cast<std::uint8_t>(v >> 8);
    const auto low = static_cast<std::uint8_t>(v & 0xFF);
    if (Byte(a) != high) Append(a, high);
    if (Byte(b) != low) Append(b, low);
  }

  // A mode in bits 7-6 of byte h with a 14-bit value (h bits 5-0 high, l
  // low), from pending mode m and value v. Mode 2 exists on the selector only.
  void WriteModePair(int h, int l, int m, int v, bool modeTwoAllowed) {
    const int mode = Pending(m), value = Pending(v);
    int newH = value != -1 ? (value >> 8) & 0x3F : Byte(h) & 0x3F;
    if (mode == -1) {
      newH |= Byte(h) & 0xC0;
    } else if (mode == 1) {
      newH |= 0x40;
    } else if (mode == 2 && modeTwoAllowed) {
      newH |= 0x80;
    }
    if (newH != Byte(h) && !(mode == -1 && value == -1)) Append(h, newH);
    if (value != -1 && static_cast<std::uint8_t>(value & 0xFF) != Byte(l)) Append(l, value & 0xFF);
  }

  void WriteActiveBreak(std::string& warning) {
    if (Pending(kActiveBreak) == -1) return;
    bool warn = false;
    const std::uint8_t b = ActiveBreakByte(Pending(kActiveBreak), warn);
    if (b == Byte(61)) return;
    Append(61, b);
    if (warn) warning = kActiveBreakWarning;
  }

 private:
  const std::array<std::uint8_t, kEepromSize>& image_;
  std::array<std::int16_t, kPendingSettingCount>& pending_;
  std::vector<EepromWrite>& list_;
};

}  // namespace

int Device::GetSetting(int number) const {
  auto byte = [this](int n) { return static_cast<int>(m_eeprom[static_cast<std::size_t>(n)]); };
  auto word = [&byte](int a, int b) { return byte(a) << 8 | byte(b); };
  // clang-format off
  // Numbers 0..14 and 19 sit at the same byte on both generations.
  static constexpr int kCommonByte[] = {5, 0, 6, 7, 1, 10, 8, 13, 3, 9, 4, 11, 18, 14, 12};
  // clang-format on
  if (number >= 0 && number <= 14) return byte(kCommonByte[number]);
  if (number == kActiveBreak) return byte(61);
  const bool v2 = m_deviceType == D_DeviceType_V2;
  const bool v3 = m_deviceType == D_DeviceType_V3;
  switch (number) {
    case kTriggerSensitivity:
      return v2 ? byte(2) : v3 ? word(78, 79) : 0;
    case kTriggerMode:
      return v2 ? byte(15) : v3 ? byte(2) >> 6 : 0;
    case kTriggerSensitivity1:
      return v2 ? byte(16) : v3 ? (byte(2) & 0x3F) << 8 | byte(15) : 0;
    case kTriggerSensitivity2:
      return v2 ? byte(17) : v3 ? word(16, 17) : 0;
    case kSelectorMode:
      return v2 ? -1 : v3 ? byte(65) >> 6 : 0;
    case kSelectorCalibration1:
      return v2 ? -1 : v3 ? (byte(65) & 0x3F) << 8 | byte(66) : 0;
    case kSelectorCalibration2:
      return v2 ? -1 : v3 ? word(67, 68) : 0;
    default:
      return -1;
  }
}

void Device::ClearPendingSettings() { m_pendingSettings.fill(-1); }

void Device::PendV3OptimalTrigger(int low, int high) {
  constexpr double kSensitivity1Share = 0.1553112;
  constexpr double kSensitivity2Share = 0.4880448;
  constexpr int kSensitivity = 15, kTriggerMode = 16, kSensitivity1 = 17, kSensitivity2 = 18, kSelectorMode = 20;
  const int span = high - low;
  const auto sensitivity1 = static_cast<std::int16_t>(static_cast<int>(low + span * kSensitivity1Share));
  const auto sensitivity2 = static_cast<std::int16_t>(static_cast<int>(low + span * kSensitivity2Share));
  ClearPendingSettings();
  m_pendingSettings[kSensitivity] = sensitivity1;
  m_pendingSettings[kSensitivity1] = sensitivity1;
  m_pendingSettings[kSensitivity2] = sensitivity2;
  m_pendingSettings[kTriggerMode] = static_cast<std::int16_t>(GetSetting(kSelectorMode) == 2 ? 1 : 0);
}

std::vector<EepromWrite> Device::BuildSettingsWriteList(std::string& warning) {
  std::vector<EepromWrite> list;
  warning.clear();
  WriteListBuilder w(m_eeprom, m_pendingSettings, list);
  if (w.Pending(kCycleDetection) == 0) w.SetPending(kTriggerMode, 0);
  // A mode outside the unit's range would be written as a byte that the
  // pending value never equals again, so the list would never settle.
  const int fireMode = w.Pending(kFireSelectorMode);
  if (fireMode < -1) w.SetPending(kFireSelectorMode, 0);
  if (fireMode > kLastFireSelectorMode) w.SetPending(kFireSelectorMode, kLastFireSelectorMode);

  if (m_device == D_Device_ZIREL) {
    const bool lock = IsRegionalLockOn();
    const int type = m_firmwareType;
    if (type == D_FirmwareType_Basic || type == D_FirmwareType_Normal ||
        type == D_FirmwareType_Advanced) {
      w.Write(3, kBatteryProtection);
      w.Write(9, kBatteryCell);
      w.Write(4, kLowBatWarning);
      w.WriteLocked(18, kCycleDetection, lock);
      w.WriteLocked(11, k30RoundsLimit, lock);
      if (w.Pending(kGearRatio) != -1) {
        w.Write(12, kGearRatio);
        // A new gear ratio invalidates what the unit learnt for the old one.
        if (w.Byte(27) != 0) w.Append(27, 0);
        if (w.Byte(28) != 0) w.Append(28, 0);
      }
      if (type == D_FirmwareType_Basic) {
        // Basic firmware knows only the first three selector modes, a fixed
        // burst of 3 and no burst mode.
        const int mode = w.Pending(kFireSelectorMode);
        if (mode != -1 && mode != w.Byte(5)) {
          const int v = mode <= 2 ? mode : (lock ? 1 : 0);
          if (v != w.Byte(5)) w.Append(5, v);
        }
        if (w.Pending(kBurstMode) != -1 && w.Byte(7) != 0) w.Append(7, 0);
        if (w.Pending(kBurst) != -1 && w.Byte(1) != 1) w.Append(1, 1);
      } else {
        w.WriteLocked(5, kFireSelectorMode, lock);
        w.Write(0, kPrecockingMode);
        w.Write(6, kPrecockingBoost);
        w.Write(7, kBurstMode);
        w.Write(1, kBurst);
        w.WriteLocked(10, kRofStabilization, lock);
        w.Write(8, kRofControl);
        w.Write(13, kSniperDelay);
        w.Write(14, kEqualizer);
      }
    }
    if (m_deviceType == D_DeviceType_V2) {
      if (m_version >= 2.1) w.WriteActiveBreak(warning);
      w.Write(2, kTriggerSensitivity);
      w.Write(15, kTriggerMode);
      w.Write(16, kTriggerSensitivity1);
      w.Write(17, kTriggerSensitivity2);
    } else if (m_deviceType == D_DeviceType_V3) {
      w.WriteActiveBreak(warning);
      w.WriteModePair(65, 66, kSelectorMode, kSelectorCalibration1, true);
      w.Write16(67, 68, kSelectorCalibration2);
      w.Write16(78, 79, kTriggerSensitivity);
      w.WriteModePair(2, 15, kTriggerMode, kTriggerSensitivity1, false);
      w.Write16(16, 17, kTriggerSensitivity2);
    }
  }

  TraceLine() << "\nSTART";
  for (const EepromWrite& e : list) {
    TraceLine() << "\nlist.at(i).address =>" << static_cast<int>(e.address)
                << "< list.at(i).data =>" << static_cast<int>(e.data) << "<";
  }
  TraceLine() << "\nSTOP\n";
  return list;
}

void Device::FitTriggerSettings(int mode, std::uint8_t& sensitivity, std::uint8_t& augMode,
                                std::uint8_t& sensitivity1, std::uint8_t& sensitivity2) const {
  TriggerBytes bytes{sensitivity, augMode, sensitivity1, sensitivity2};
  FitTriggerBytes(m_triggerSensorMask, mode, bytes);
  sensitivity = bytes.sensitivity;
  augMode = bytes.augMode;
  sensitivity1 = bytes.sensitivity1;
  sensitivity2 = bytes.sensitivity2;
}

std::string Device::SettingValueText(int number) const {
  return SettingValueTextOf(m_eeprom, m_deviceType, number);
}

}  // namespace voltrane
