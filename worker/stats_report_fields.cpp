/*
 * Turns the program, adapter and unit models and a request's user data into the numbered text
 * fields of one statistics report. FillStatsReport runs a short-lived Filler through four steps:
 * the fields that do not depend on the unit, those chosen by device kind, the EEPROM-based ones,
 * and the closing user answers. Each step writes straight into the same report by slot number, and
 * a slot that no step sets keeps the value it was made with. Slots 98 and 115 can be set in two of
 * the steps, so the order of the steps matters.
 */
#include "worker/stats_report_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/app_constants.h"
#include "core/text_helpers.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_state.h"
#include "device/d_firmware_type.h"
#include "device/device.h"
#include "device/padrix.h"
#include "online/stats_report.h"
#include "platform/environment.h"
#include "worker/diagnostic_report_text.h"
#include "worker/report_request.h"

namespace voltrane {

namespace {

// Slots are positions in the report (slot 27 holds key vlt114, slots 28 to
// 114 hold vlt27 to vlt113).
struct SettingSlot {
  // A position, not a key number: the two differ for slots 27 to 114, so a key's number must not
  // be used here.
  std::size_t slot;
  int number;  // Device::GetSetting numbering
};
// FireSelectorMode .. GearRatio; SniperDelay (7) is split into slots 33, 34.
constexpr std::array<SettingSlot, 14> kSettingSlots{{
    {26, 0}, {27, 1}, {28, 2}, {29, 3}, {30, 4}, {31, 5}, {32, 6},
    {35, 8}, {36, 9}, {37, 10}, {38, 11}, {39, 12}, {40, 13}, {41, 14},
}};

// Holds only references, so the report, request and models must outlive it; it is made and dropped
// within one FillStatsReport call.
class Filler {
 public:
  Filler(StatsReport& report, const ReportRequest& request, const Device& device, const Padrix& padrix)
      : m_report(report), m_request(request), m_d(device), m_p(padrix) {}

  void Always(const Environment& environment, const ReportMoment& moment);
  void ByDevice();
  void UnitMain();
  void Closing();

 private:
  void Set(std::size_t slot, const std::string& value) { m_report.SetValue(slot, value); }
  // Narrows to 32 bits before formatting. The largest value built here from EEPROM bytes, a Word24
  // of 16777215, fits.
  void Set(std::size_t slot, std::int64_t value) { Set(slot, IntToString(static_cast<std::int32_t>(value))); }
  void Flag(std::size_t slot, bool value) { Set(slot, value ? "1" : "0"); }

  // The address is not checked here; the highest one this class asks for is 79.
  std::uint8_t Byte(std::size_t address) const { return m_d.m_eeprom[address]; }
  // High byte first: the bytes 0x01 0x2C give 300.
  std::uint32_t Word16(std::size_t address) const {
    return static_cast<std::uint32_t>(Byte(address)) << 8 | Byte(address + 1);
  }
  std::uint32_t Word24(std::size_t address) const {
    return static_cast<std::uint32_t>(Byte(address)) << 16 | Word16(address + 1);
  }
  // A setting as an unsigned 16-bit number.
  std::int64_t S(int number) const { return static_cast<std::uint16_t>(m_d.GetSetting(number)); }
  bool V2() const { return m_d.m_deviceType == D_DeviceType_V2; }
  bool V3() const { return m_d.m_deviceType == D_DeviceType_V3; }
  // For the unit only state 0 counts as connected, whereas Always takes the adapter as present in
  // states 0 and 1.
  bool Connected() const { return m_d.m_connectionState == 0; }
  bool Main() const { return m_d.m_firmwareState == D_FirmwareState_MainProgram; }

  void DeviceIdentity();
  void Settings();
  void TroubleCodes();
  void Sensors();
  void InternalValues();
  void Statistics();

  StatsReport& m_report;
  const ReportRequest& m_request;
  const Device& m_d;
  const Padrix& m_p;
};

void Filler::Always(const Environment& environment, const ReportMoment& moment) {
  Set(4, AppVersion);
  Set(5, moment.date);
  Set(6, moment.time);
  Set(8, m_request.m_email);
  Set(9, m_request.m_name);
  Set(10, m_request.m_nickName);
  const std::int32_t country = StringToInt(m_request.m_country);
  // The report counts countries from 1 while the request counts from 0, so 0 is sent as 1; 250 is
  // sent unchanged.
  Set(11, country == 250 ? std::int64_t{250} : std::int64_t{country} + 1);
  Set(12, environment.OsDescription());
  Set(13, environment.MacAddress());
  const ScreenDimensions screen = environment.ScreenSize();
  Set(14, screen.width);
  Set(15, screen.height);
  const bool adapter = m_p.m_connectionState < 2;
  Flag(16, adapter);
  // Without an adapter slots 17 to 20 keep their made values, and the 0 in slot 16 tells why.
  if (adapter) {
    Set(17, ReportDeviceText(m_p.m_serialNumber));
    Flag(18, m_p.m_firmwareState == 1);
    Set(19, ReportDeviceText(m_p.m_versionText) + (m_p.m_regionalLockCapable ? "X" : ""));
    Set(20, ReportDeviceText(m_p.m_pcbDataText));
  }
}

void Filler::DeviceIdentity() {
  Set(21, "1");
  Set(22, ReportDeviceText(m_d.m_serialNumber));
  Flag(23, Main());
  Set(24, ReportDeviceText(m_d.GetVersionText("b")));
  Set(25, ReportDeviceText(m_d.m_pcbDataText));
}

// The firmware type (slot 126) and the identity slots 21 to 25 describe a ZIREL or Korvaline only
// while it is connected. An unsupported device gets slot 126 either way, with 123 standing for not
// connected.
void Filler::ByDevice() {
  switch (m_d.m_device) {
    case D_Device_ZIREL:
      if (V2()) Set(7, "1");
      if (V3()) Set(7, "2");
      // Stricter than for the other devices, which report this choice even when disconnected.
      if (Connected() && Main()) Set(98, m_request.m_shareStats);
      if (Connected() && m_d.m_firmwareType == D_FirmwareType_Expert) Set(115, ReportDeviceText(m_d.m_versionReplyText));
      if (Connected()) {
        switch (m_d.m_firmwareType) {
          case D_FirmwareType_Normal:
            Set(126, "1");
            break;
          case D_FirmwareType_Basic:
            Set(126, "2");
            break;
          case D_FirmwareType_Advanced:
            Set(126, "3");
            break;
          case D_FirmwareType_Expert:
            Set(126, "123");
            break;
          default:
            Set(126, "-1");
            break;
        }
        DeviceIdentity();
      }
      break;
    case D_Device_KORVALINE:
      Set(7, "0");
      Set(98, m_request.m_shareStats);
      if (Connected()) {
        Set(126, "1");
        DeviceIdentity();
      }
      break;
    case D_Device_UNSUPPORTED:
      Set(7, "123");
      Set(98, m_request.m_shareStats);
      Set(115, ReportDeviceText(m_d.m_versionReplyText));
      Set(126, Connected() ? "1" : "123");
      if (Connected()) DeviceIdentity();
      break;
    default:
      Set(7, "-1");
      Set(98, m_request.m_shareStats);
      break;
  }
}

void Filler::Settings() {
  for (const SettingSlot& row : kSettingSlots) Set(row.slot, S(row.number));
  // Setting 7 packs two values: the low seven bits are a number and the top bit is a flag. 0x85
  // gives 5 in slot 33 and 1 in slot 34.
  Set(33, S(7) & 0x7F);
  Flag(34, (S(7) & 0x80) != 0);
  const std::int64_t rest = TriggerReference(m_d);
  if (V2()) {
    Set(42, S(15));
    Set(43, S(17));
    Set(44, S(18));
  } else if (V3()) {
    // V3 reports these three relative to the trigger reference. The subtraction is signed, so 500
    // against a reference of 520 gives -20.
    Set(42, S(15) - rest);
    Set(43, S(17) - rest);
    Set(44, S(18) - rest);
  }
  if (V2() || V3()) Set(45, S(16));

  const std::uint8_t lock = Byte(64);
  // A regional lock event sends its own codes, 6 for a lock byte of 1 and 5 for 0; other events
  // send the byte as stored.
  if (m_request.m_eventKind == EventKindRegionalLockChanged) {
    Set(46, lock == 1 ? "6" : lock == 0 ? "5" : "-1");
  } else {
    Set(46, lock);
  }

  const int type = m_d.m_firmwareType;
  const bool belowExpert =
      type == D_FirmwareType_Basic || type == D_FirmwareType_Normal || type == D_FirmwareType_Advanced;
  if (V3()) {
    Set(127, Byte(61));
    Set(128, S(20));
  } else if (V2() && belowExpert) {
    // The same EEPROM byte goes to a different slot on V2 firmware before 2.1. V2 Expert firmware
    // reports it in neither.
    Set(m_d.m_version >= 2.1 ? 127 : 86, Byte(61));
  }
}

void Filler::TroubleCodes() {
  for (const TroubleCodeBit& code : TroubleCodeBits()) {
    const int state = TroubleCodeState(code, m_d.m_deviceType, m_d.m_eeprom);
    // A negative state leaves the code's slot as made.
    if (state >= 0) Flag(code.statsSlot, state == 1);
  }
}

void Filler::Sensors() {
  auto sense = [](std::uint8_t s) { return s == 0x3F ? "0" : s == 0x85 ? "1" : "-1"; };
  // Exactly one of bits 2 to 4 must be set: 0x13 masks to 0x10 and gives 0, while 0x0C has two set
  // and gives -1.
  auto selector = [](std::uint8_t c) {
    if (c == 0xFF) return "-1";
    switch (c & 0x1C) {
      case 0x10:
        return "0";
      case 0x08:
        return "1";
      case 0x04:
        return "2";
      default:
        return "-1";
    }
  };
  if (V2()) {
    const std::uint8_t gear = Byte(75);
    Set(71, gear == 0 ? "0" : gear == 1 ? "1" : "-1");
    const std::uint8_t trigger = Byte(77);
    for (std::size_t i = 0; i < 5; ++i) {
      const auto mask = static_cast<std::uint8_t>(0x10 >> i);
      // Must be tested before bit 0x20, which 0xFF also contains; otherwise an all-ones byte would
      // be reported as five zeros instead of -1.
      if (trigger == 0xFF) {
        Set(72 + i, "-1");
      } else if (trigger & 0x20) {
        Set(72 + i, "0");
      } else {
        // Bits 4 down to 0 go to slots 72 to 76: 0x12 sets slots 72 and 75 to 1 and the other
        // three to 0.
        Flag(72 + i, (trigger & mask) != 0);
      }
    }
    Set(77, sense(Byte(78)));
    Set(78, sense(Byte(79)));
    Set(79, selector(Byte(76)));
  } else if (V3()) {
    // V3 takes its sensor states from the model's own fields rather than the EEPROM image, and
    // leaves slots 72 to 76 as made.
    Set(71, m_d.m_indicatorState);
    Set(77, sense(m_d.m_triggerStage1));
    Set(78, sense(m_d.m_triggerStage2));
    Set(79, selector(m_d.m_selectorBits));
  }
}

void Filler::InternalValues() {
  const std::uint16_t temperature = m_d.m_adcTemp;
  Set(80, Word16(22));
  Set(81, SignAndMagnitudeText(Byte(69)));
  Set(87, Byte(62));
  // 30000 stands for no temperature; raw 0 and 0xFFFF both count as no reading.
  Set(88, (temperature == 0 || temperature == 0xFFFF) ? std::int64_t{30000} : ReportTemperature(temperature));
  Set(95, Byte(27));
  Set(96, Byte(28));
  if (V2()) {
    Set(82, Byte(65));
    Set(83, Byte(66));
    Set(84, Byte(67));
    Set(85, Byte(68));
    Set(89, SelectorThreshold(temperature, Byte(67)));
    Set(90, SelectorThreshold(temperature, Byte(68)));
    std::uint16_t t0 = 0, auto0 = 0, safe0 = 0, t1 = 0, auto1 = 0, safe1 = 0;
    m_d.GetSelectorCapture(0, t0, auto0, safe0);
    m_d.GetSelectorCapture(1, t1, auto1, safe1);
    // The first capture's auto value decides for both captures: at 0xFFFF all four slots stay as
    // made.
    if (auto0 != 0xFFFF) {
      Set(91, auto0);
      Set(92, safe0);
      Set(93, auto1);
      Set(94, safe1);
    }
  } else if (V3()) {
    Set(82, S(21));
    Set(83, S(22));
    Set(84, m_d.GetSelectorMin());
    Set(85, m_d.GetSelectorMax());
    Set(89, static_cast<std::uint16_t>(m_d.GetTriggerAdc()));
    Set(90, static_cast<std::uint16_t>(m_d.GetSelectorAdc()));
    const auto& points = m_d.m_selectorCapture;  // P1, P2A, P2B, P3
    // One non-zero point is enough to report all four, zeros included.
    if (points[0] != 0 || points[1] != 0 || points[2] != 0 || points[3] != 0) {
      for (std::size_t i = 0; i < 4; ++i) Set(91 + i, points[i]);
    }
    Set(129, Word16(76));
    Set(130, TriggerReference(m_d));
    Set(135, m_d.m_turboMode);
  }
}

// The raw value that means "nothing recorded" differs by field, 0 for some and all ones for
// others, so each is tested against its own before conversion. Missing voltages become -1 and
// missing temperatures 30000.
void Filler::Statistics() {
  auto both = [this](std::size_t address, std::uint8_t value) {
    return Byte(address) == value && Byte(address + 1) == value;
  };
  auto word = [this](std::size_t address) { return static_cast<std::uint16_t>(Word16(address)); };
  if (both(34, 0)) {
    Set(97, "-1");
  } else {
    Set(97, ReportVoltage(word(34)));
  }
  Set(99, both(30, 0xFF) ? std::int64_t{30000} : ReportTemperature(word(30)));
  Set(100, both(32, 0) ? std::int64_t{30000} : ReportTemperature(word(32)));
  Set(101, Word16(40));
  if (both(42, 0)) {
    Set(102, "-1");
  } else {
    Set(102, ReportVoltage(word(42)));
  }
  if (both(44, 0xFF)) {
    Set(103, "-1");
  } else {
    Set(103, ReportVoltage(word(44)));
  }
  Set(104, Word16(46));
  Set(105, Word16(25));
  Set(106, Word16(48));
  Set(107, Word16(50));
  Set(108, Word24(37));
  Set(109, Byte(52));
  if (Byte(53) == 0xFF) {
    Set(110, "-1");
  } else {
    Set(110, Byte(53));
  }
  Set(111, Byte(54));
  Set(112, Word16(55));
  if (both(57, 0xFF)) {
    Set(113, "-1");
  } else {
    Set(113, Word16(57));
  }
  Set(114, Word16(59));
  // Replaces the version reply that ByDevice put here for Expert firmware, so this must run after
  // it.
  Set(115, m_d.m_statsErrorReportMsg);
  Set(117, Word24(19));
  // The two bytes are not adjacent, so Word16 cannot read them: 2 at address 24 and 10 at 36 give
  // 522.
  Set(118, Byte(24) * 256 + Byte(36));
}

void Filler::UnitMain() {
  // Everything below describes a ZIREL running its main program; in any other state those slots
  // keep their earlier values.
  if (m_d.m_device != D_Device_ZIREL || !Connected() || !Main()) return;
  Settings();
  TroubleCodes();
  Sensors();
  InternalValues();
  Set(98, m_request.m_shareStats);
  if (m_d.SupportsStatistics()) Statistics();
}

void Filler::Closing() {
  Set(116, m_request.m_hideSerial);
  const bool userReport = m_request.m_eventKind == EventKindUserReport;
  Flag(119, userReport);
  // The note and the three answers (slots 122 to 124) are filled only for a user report, which
  // slot 119 marks.
  if (userReport) {
    Set(120, m_request.m_note);
    for (std::size_t i = 0; i < 3; ++i) Set(122 + i, m_request.m_answers[i]);
  }
  Set(121, "1");
}

}  // namespace

ReportMoment CurrentReportMoment() { return {FormatLocalTime("%Y%m%d"), FormatNow("%H%M%S")}; }

void FillStatsReport(StatsReport& report, const ReportRequest& request, const Device& device,
                     const Padrix& padrix, const Environment& environment, const ReportMoment& moment) {
  Filler filler(report, request, device, padrix);
  filler.Always(environment, moment);
  filler.ByDevice();
  filler.UnitMain();
  filler.Closing();
}

}  // namespace voltrane
