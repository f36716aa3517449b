/*
 * Builds the subject and the plain-text body of a diagnostic report from the user's answers, the
 * adapter model and the unit model. The body grows in one string that the Append functions extend
 * in a fixed order: head, adapter, unit. Most unit values are decoded from the 128-byte EEPROM
 * image, where the same address can mean different things on V2 and V3, so the device type decides
 * what is read. Nothing here talks to the hardware or changes a model; the report shows what the
 * models hold at the time of the call.
 */
#include "worker/diagnostic_report_text.h"

#include <array>

#include "core/app_constants.h"
#include "core/text_helpers.h"
#include "device/d_device.h"
#include "device/d_device_type.h"
#include "device/d_firmware_type.h"
#include "device/device.h"
#include "device/padrix.h"
#include "platform/environment.h"
#include "worker/report_request.h"

namespace voltrane {

namespace {

constexpr char kCrLf[] = "\r\n";

// The index is not checked, so callers must keep the address below 128.
std::uint8_t Byte(const Device& d, std::size_t address) { return d.m_eeprom[address]; }
// High byte first: 0x01 followed by 0xF4 gives 500. The byte at address + 1 must also lie inside
// the image.
std::uint32_t Word16(const Device& d, std::size_t address) {
  return static_cast<std::uint32_t>(d.m_eeprom[address]) << 8 | d.m_eeprom[address + 1];
}
// Reads three bytes, high byte first: 0x01, 0x00, 0x02 gives 65538.
std::uint32_t Word24(const Device& d, std::size_t address) {
  return static_cast<std::uint32_t>(d.m_eeprom[address]) << 16 | Word16(d, address + 1);
}

// Narrows to 32 bits without a check. The widest EEPROM values printed here are 24-bit, at most
// 16777215, and so fit.
std::string Num(std::int64_t value) { return IntToString(static_cast<std::int32_t>(value)); }

// Distance of a 16-bit reading from the trigger rest value, as a signed number.
std::int32_t FromRest(int value, std::uint16_t rest) {
  // The cast to 16 bits comes first, so a reading that arrives sign-extended counts as 0 to 65535
  // again. A reading of 500 against a rest of 520 gives -20.
  return static_cast<std::int32_t>(static_cast<std::uint16_t>(value)) - static_cast<std::int32_t>(rest);
}

// Any value other than yes or no, an unanswered question included, becomes NONE.
std::string AnswerText(std::int32_t answer) {
  if (answer == ReportAnswerYes) return "YES";
  if (answer == ReportAnswerNo) return "NO";
  return "NONE";
}

// The note typed on any system, with CR LF line ends like the rest of the body.
std::string WithCrLfLineEnds(const std::string& text) {
  std::string out;
  // Leaves some room for the added CR characters; a note with many short lines merely makes the
  // string grow again.
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += kCrLf;
      // Skips the LF of a CR LF pair, which would otherwise count as a second line end. A lone CR
      // or a lone LF still gives one line end each.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

// The break comes before the text, not after it, so the body is left at the end of the new line
// and whatever follows must bring its own break.
void Line(std::string& body, const std::string& key, const std::string& value) {
  body += kCrLf + key + ": " + value;
}

bool IsConnected(const Device& d) { return d.m_connectionState == 0; }
bool IsV2(const Device& d) { return d.m_deviceType == D_DeviceType_V2; }
bool IsV3(const Device& d) { return d.m_deviceType == D_DeviceType_V3; }

std::string FirmwareTypeLine(int firmwareType) {
  switch (firmwareType) {
    case D_FirmwareType_Basic:
      return "\r\nFirmware type: BASIC";
    // Normal and Advanced are deliberately one case: both are reported as ADVANCED.
    case D_FirmwareType_Normal:
    case D_FirmwareType_Advanced:
      return "\r\nFirmware type: ADVANCED";
    case D_FirmwareType_Expert:
      return "\r\nFirmware type: EXPERT";
    default:
      return "\r\nFirmware type: UNKNOWN";
  }
}

void AppendHead(std::string& body, const ReportRequest& r, const Device& d, const Environment& env,
                const std::string& timeOfReport) {
  body += AppName + " " + AppVersion;
  // The title goes by the device kind alone, while the unit part also asks for connection state 0.
  // A ZIREL title can therefore stand above "DEVICE: NOT CONNECTED".
  if (d.m_device == D_Device_ZIREL) {
    body += "\r\nZIREL's diagnostic report";
  } else if (d.m_device == D_Device_KORVALINE) {
    body += "\r\nKORVALINE's diagnostic report";
  } else {
    body += "\r\nDiagnostic report";
  }
  body += "\r\n\r\nTime of report - " + timeOfReport + kCrLf;
  body += "\r\nE-mail - " + r.m_email;
  body += "\r\nName - " + r.m_name;
  body += "\r\nNick - " + r.m_nickName;
  body += "\r\nCountry - " + r.m_country + kCrLf;
  body += "\r\nOS Description: " + env.OsDescription();
  body += "\r\nMAC Address: " + env.MacAddress();
  const ScreenDimensions screen = env.ScreenSize();
  body += "\r\nScreen resolution: " + Num(screen.width) + " x " + Num(screen.height) + kCrLf;
  body += "\r\nQuestion1: Was this your first ZIREL installation? Answer: " + AnswerText(r.m_answers[0]);
  body += "\r\nQuestion2: Have you already used AEG with this ZIREL? Answer: " + AnswerText(r.m_answers[1]);
  body += "\r\nQuestion3: Does the AEG fire when you press the trigger? Answer: " + AnswerText(r.m_answers[2]);
  // The note is free text of any length, so marker lines show where it begins and ends.
  body += "\r\n\r\nUser note:\r\n" + WithCrLfLineEnds(r.m_note) + "\r\nEnd of user note\r\n\r\n";
}

void AppendAdapter(std::string& body, const Padrix& p) {
  // Less strict than the test for the unit: state 1 also counts as connected here, whereas
  // IsConnected accepts only 0.
  if (p.m_connectionState >= 2) {
    body += "PADRIX: NOT CONNECTED\r\n\r\n";
    return;
  }
  body += "PADRIX: CONNECTED\r\n";
  body += "Serial Number: " + ReportDeviceText(p.m_serialNumber);
  // A leading B marks an adapter that is not in firmware state 1, its main program; a trailing X
  // marks regional lock capability. Version text 1.5 with both marks reads B1.5X.
  body += "\r\nFirmware: " + std::string(p.m_firmwareState == 1 ? "" : "B") + ReportDeviceText(p.m_versionText) +
          (p.m_regionalLockCapable ? "X" : "");
  body += "\r\nPCB data: " + ReportDeviceText(p.m_pcbDataText) + "\r\n\r\n";
}

// Settings 0..13 in report order, each its value text; 14 follows ActiveBreak.
struct SettingRow {
  const char* key;
  // Setting number as Device::SettingValueText takes it.
  int number;
};
// The array size must match the number of rows. A missing row would leave a null key, which Line
// cannot turn into a string.
constexpr std::array<SettingRow, 14> kPlainSettings{{
    {"FireSelectorMode", 0},
    {"PrecockingMode", 1},
    {"PrecockingBoost", 2},
    {"BurstMode", 3},
    {"Burst", 4},
    {"RofStabilization", 5},
    {"RofControl", 6},
    {"SniperDelay", 7},
    {"BatteryProtection", 8},
    {"BatteryCell", 9},
    {"LowBatWarning", 10},
    {"30RoundsLimit", 11},
    {"CycleDetection", 12},
    {"Equalizer", 13},
}};

void AppendSettings(std::string& body, const Device& d) {
  body += "\r\n\r\nSettings:";
  for (const SettingRow& row : kPlainSettings) Line(body, row.key, d.SettingValueText(row.number));
  // V3 has this setting in every case; V2 only with a version above 2.0 and while its main program
  // runs. Version 2.0 itself gives n/a.
  const bool activeBreak =
      IsV3(d) || (IsV2(d) && d.m_version > 2.0 && d.m_firmwareState == D_FirmwareState_MainProgram);
  if (activeBreak) {
    Line(body, "ActiveBreak", d.SettingValueText(19));
  } else {
    body += "\r\nActiveBreak: n/a";
  }
  Line(body, "GearRatio", d.SettingValueText(14));
  const std::uint16_t rest = TriggerReference(d);
  // V2 prints these settings as their value text. V3 holds them as absolute readings, so they are
  // printed relative to the rest value: 560 with a rest of 528 gives 32. On V2 the computed rest
  // value stays unused.
  auto trigger = [&](int number) {
    return IsV2(d) ? d.SettingValueText(number) : Num(FromRest(d.GetSetting(number), rest));
  };
  // A unit of neither type gets no trigger lines at all, not even n/a.
  if (IsV2(d) || IsV3(d)) {
    Line(body, "TriggerSensitivity", trigger(15));
    Line(body, IsV2(d) ? "AugMode" : "TriggerMode", d.SettingValueText(16));
    Line(body, "TriggerSensitivity1", trigger(17));
    Line(body, "TriggerSensitivity2", trigger(18));
  }
  body += "\r\nEnd of settings\r\n\r\n";
}

// Lists only codes whose state is 1; a clear bit (0) and a code that this type does not have (-1)
// are both left out. Lines here end with their break, unlike those written by Line.
void AppendTroubleCodes(std::string& body, const Device& d) {
  body += "DTC:\r\n";
  for (const TroubleCodeBit& code : TroubleCodeBits()) {
    if (TroubleCodeState(code, d.m_deviceType, d.m_eeprom) == 1) body += std::string(code.name) + kCrLf;
  }
  body += "End of DTC\r\n";
}

void AppendSensors(std::string& body, const Device& d) {
  body += "\r\nSensors:";
  const bool v2 = IsV2(d);
  if (v2 || IsV3(d)) {
    // V2 keeps its sensor states in the EEPROM image, V3 in separate model fields. The image must
    // not be used for V3 here, because its bytes 75 and 76 belong to the trigger calibration
    // there.
    const std::uint8_t gear = v2 ? Byte(d, 75) : d.m_indicatorState;
    const std::uint8_t selector = v2 ? Byte(d, 76) : d.m_selectorBits;
    const std::uint8_t sense1 = v2 ? Byte(d, 78) : d.m_triggerStage1;
    const std::uint8_t sense2 = v2 ? Byte(d, 79) : d.m_triggerStage2;

    if (gear == 0) {
      body += "\r\nGear tooth: NO";
    } else if (gear == 1) {
      body += "\r\nGear tooth: YES";
    } else {
      body += "\r\nGear tooth: ERROR (" + ByteToHex(gear) + ")";
    }
    if (!v2) Line(body, "Trigger [ADC]", Num(FromRest(d.GetTriggerAdc(), TriggerReference(d))));
    if (v2) {
      const std::uint8_t t = Byte(d, 77);
      // Must be tested before bit 0x20, which is also set in 0xFF and would turn the error into
      // five zeros.
      if (t == 0xFF) {
        body += "\r\nTrigger: ERROR (FF)";
      } else if (t & 0x20) {
        body += "\r\nTrigger from 1 to 5: 0 0 0 0 0";
      } else {
        body += "\r\nTrigger from 1 to 5:";
        // Walks the five low bits from 0x10 down to 0x01, so 0x18 gives 1 1 0 0 0. The loop ends
        // when the shift pushes the last bit out and the mask becomes 0.
        for (std::uint8_t mask = 0x10; mask != 0; mask >>= 1) body += (t & mask) ? "1 " : "0 ";
      }
    }
    // Only two exact codes are accepted; any other byte is printed in hex so that the reader of
    // the report can see what was received.
    auto sense = [&body](const char* label, std::uint8_t s) {
      body += std::string("\r\n") + label + ": ";
      if (s == 0x3F) {
        body += "NOT FIRE";
      } else if (s == 0x85) {
        body += "FIRE";
      } else {
        body += "ERROR (" + ByteToHex(s) + ")";
      }
    };
    sense("Trigger sense 1", sense1);
    sense("Trigger sense 2", sense2);
    if (selector == 0xFF) {
      body += "\r\nSelector: ERROR (FF)";
    } else {
      // Only bits 0x1C decide, and exactly one of them must be set: 0x28 gives SEMI, while 0x0C,
      // with two set, is an error. The error shows the whole byte, not the masked part.
      switch (selector & 0x1C) {
        case 0x08:
          body += "\r\nSelector: SEMI";
          break;
        case 0x10:
          body += "\r\nSelector: SAFE";
          break;
        case 0x04:
          body += "\r\nSelector: AUTO";
          break;
        default:
          body += "\r\nSelector: ERROR (" + ByteToHex(selector) + ")";
          break;
      }
    }
    if (!v2) Line(body, "Selector [ADC]", Num(static_cast<std::uint16_t>(d.GetSelectorAdc())));
  }
  body += "\r\nEnd of sensors\r\n";
}

void AppendInternalParameters(std::string& body, const Device& d) {
  body += "\r\nInternal parameters:";
  const std::uint16_t temperature = d.m_adcTemp;
  Line(body, "INT_CW", Num(Word16(d, 22)));
  Line(body, "INT_CT", SignAndMagnitudeText(Byte(d, 69)));
  Line(body, "INT_BC", Num(Byte(d, 62)));
  Line(body, "INT_T", Num(temperature));
  if (IsV2(d)) {
    Line(body, "INT_CS_DEF", Num(Byte(d, 65)) + " " + Num(Byte(d, 66)));
    Line(body, "INT_CS_USR", Num(Byte(d, 67)) + " " + Num(Byte(d, 68)));
    // Derived here from the current temperature reading and the user coefficients, not read from
    // the unit, so the same coefficients can give other thresholds in a later report.
    Line(body, "INT_A_THR", Num(SelectorThreshold(temperature, Byte(d, 67))));
    Line(body, "INT_S_THR", Num(SelectorThreshold(temperature, Byte(d, 68))));
    std::uint16_t t0 = 0, auto0 = 0, safe0 = 0, t1 = 0, auto1 = 0, safe1 = 0;
    d.GetSelectorCapture(0, t0, auto0, safe0);
    d.GetSelectorCapture(1, t1, auto1, safe1);
    // 0xFFFF in the first capture stands for no capture, and all four keys are then written
    // without values. The second capture is not tested on its own.
    if (auto0 == 0xFFFF) {
      body += "\r\nINT_A_SASE:\r\nINT_S_SASE:\r\nINT_A_SEAU:\r\nINT_S_SEAU:";
    } else {
      Line(body, "INT_A_SASE", Num(auto0));
      Line(body, "INT_S_SASE", Num(safe0));
      Line(body, "INT_A_SEAU", Num(auto1));
      Line(body, "INT_S_SEAU", Num(safe1));
    }
  } else if (IsV3(d)) {
    const auto& p = d.m_selectorCapture;  // P1, P2A, P2B, P3
    // Only four zeros count as no capture; one non-zero point is enough to print all four. The
    // print order differs from the storage order: index 3 comes before index 2.
    if (p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0) {
      Line(body, "INT_S_P1", Num(p[0]));
      Line(body, "INT_S_P2A", Num(p[1]));
      Line(body, "INT_S_P3", Num(p[3]));
      Line(body, "INT_S_P2B", Num(p[2]));
    } else {
      body += "\r\nINT_S_P1:\r\nINT_S_P2A:\r\nINT_S_P3:\r\nINT_S_P2B:";
    }
    // Bytes 76 and 77 hold this value only on V3; on V2 they are the selector and trigger states
    // printed under Sensors.
    Line(body, "INT_CTR_P", Num(Word16(d, 76)));
    Line(body, "INT_CTR_R", Num(TriggerReference(d)));
    Line(body, "INT_CS_P12", Num(d.GetSetting(21)));
    Line(body, "INT_CS_P23", Num(d.GetSetting(22)));
    Line(body, "INT_S_MIN", Num(d.GetSelectorMin()));
    Line(body, "INT_S_MAX", Num(d.GetSelectorMax()));
  }
  Line(body, "INT_S_T", Num(Byte(d, 27)));
  Line(body, "INT_S_T_V", Num(Byte(d, 28)));
  // The two halves are not adjacent, so Word16 cannot read them: 2 at address 24 and 16 at address
  // 36 give 528.
  Line(body, "INT_EE_CYCL", Num(Byte(d, 24) * 256 + Byte(d, 36)));
  Line(body, "INT_BB_TOTAL", Num(Word24(d, 19)));
  body += "\r\nEnd of internal parameters\r\n";
}

// Tells StatisticValue how many bytes to take at the row's address and how to convert them.
enum class StatForm { Temperature, Voltage, MinVoltage, Word, Word24, Byte };
struct StatRow {
  const char* key;
  StatForm form;
  std::size_t address;
};
constexpr std::array<StatRow, 17> kStatistics{{
    {"STS_MAX_T", StatForm::Temperature, 30},
    {"STS_MIN_T", StatForm::Temperature, 32},
    {"STS_MAX_I", StatForm::Word, 40},
    {"STS_AVG_SEMI_I", StatForm::Word, 25},
    {"STS_AVG_AUTO_I", StatForm::Word, 46},
    {"STS_MAX_V", StatForm::Voltage, 42},
    {"STS_MIN_V", StatForm::MinVoltage, 44},
    {"STS_AVG_V", StatForm::Voltage, 34},
    {"STS_BB_1", StatForm::Word, 48},
    {"STS_BB_2", StatForm::Word, 50},
    {"STS_BB_TOTAL", StatForm::Word24, 37},
    {"STS_MAX_ROF", StatForm::Byte, 52},
    {"STS_MIN_ROF", StatForm::Byte, 53},
    {"STS_AVG_ROF", StatForm::Byte, 54},
    {"STS_MAX_TR_R", StatForm::Word, 55},
    {"STS_MIN_TR_R", StatForm::Word, 57},
    {"STS_AVG_TR_R", StatForm::Word, 59},
}};

std::string StatisticValue(const Device& d, const StatRow& row) {
  // Read for every form, even the one-byte one, so each row needs address + 1 inside the image as
  // well.
  const auto raw = static_cast<std::uint16_t>(Word16(d, row.address));
  switch (row.form) {
    case StatForm::Temperature:
      // 0 and 0xFFFF are printed unconverted, since the formula would turn them into the absurd
      // temperatures 279 and -86991.
      return (raw == 0 || raw == 0xFFFF) ? Num(raw) : Num(ReportTemperature(raw));
    case StatForm::Voltage:
      return Num(ReportVoltage(raw));
    case StatForm::MinVoltage:
      // Keeps 0xFFFF recognisable; converted, it would read 147197. The plain Voltage form has no
      // such exception.
      return raw == 0xFFFF ? "65535" : Num(ReportVoltage(raw));
    case StatForm::Word:
      return Num(raw);
    case StatForm::Word24:
      return Num(Word24(d, row.address));
    case StatForm::Byte:
      return Num(Byte(d, row.address));
  }
  return {};
}

void AppendStatistics(std::string& body, const Device& d) {
  body += "\r\nStatistic data:";
  for (const StatRow& row : kStatistics) Line(body, row.key, StatisticValue(d, row));
  body += "\r\nEnd of statistic data";
}

void AppendUnit(std::string& body, const Device& d) {
  if (!IsConnected(d)) {
    body += "DEVICE: NOT CONNECTED\r\n\r\n";
    return;
  }
  body += DeviceLabel(d) + ": CONNECTED\r\n";
  body += "Serial Number: " + ReportDeviceText(d.m_serialNumber);
  body += "\r\nFirmware version: " + ReportDeviceText(d.GetVersionText("beta")) + FirmwareTypeLine(d.m_firmwareType);
  body += "\r\nPCB data: " + ReportDeviceText(d.m_pcbDataText);
  // Another device ends after its PCB data, because the sections below read the EEPROM by ZIREL
  // addresses.
  if (d.m_device != D_Device_ZIREL) return;
  AppendSettings(body, d);
  AppendTroubleCodes(body, d);
  AppendSensors(body, d);
  AppendInternalParameters(body, d);
  if (d.SupportsStatistics()) AppendStatistics(body, d);
}

}  // namespace

const std::array<TroubleCodeBit, 27>& TroubleCodeBits() {
  // {neither, V2, V3}
  static constexpr int kNone = -1;
  // Row order is the order in the report. Address and mask are chosen by type: E06 is bit 0x01 of
  // byte 72 on V2, bit 0x20 of byte 70 on V3, and does not exist on other types. Being static, the
  // table outlives every call, so the returned reference stays valid.
  static const std::array<TroubleCodeBit, 27> table{{
      // clang-format off
      {"UVP1",      {71, 71, 71}, {0x20, 0x20, 0x20}, 47},
      {"UVP2",      {71, 71, 71}, {0x10, 0x10, 0x10}, 48},
      {"OCP1",      {71, 71, 71}, {0x08, 0x08, 0x08}, 49},
      {"OCP2",      {71, 71, 71}, {0x04, 0x04, 0x04}, 50},
      {"OTP",       {71, 71, 71}, {0x02, 0x02, 0x02}, 51},
      {"MOTR DISC", {71, 71, 71}, {0x01, 0x01, 0x01}, 52},
      {"E01",       {72, 72, 72}, {0x20, 0x20, 0x20}, 53},
      {"E02",       {72, 72, 72}, {0x10, 0x10, 0x10}, 54},
      {"E03",       {72, 72, 72}, {0x08, 0x08, 0x08}, 55},
      {"E04",       {72, 72, 72}, {0x04, 0x04, 0x04}, 56},
      {"E05",       {72, 72, 72}, {0x02, 0x02, 0x02}, 57},
      {"E06",       {kNone, 72, 70}, {0x00, 0x01, 0x20}, 58},
      {"E07",       {73, 73, 73}, {0x20, 0x20, 0x20}, 59},
      {"E08",       {73, 73, 73}, {0x10, 0x10, 0x10}, 60},
      {"E09",       {73, 73, 73}, {0x08, 0x08, 0x08}, 61},
      {"E10",       {73, 73, 73}, {0x04, 0x04, 0x04}, 62},
      {"E11",       {73, 73, 73}, {0x02, 0x02, 0x02}, 63},
      {"E12",       {73, 73, 73}, {0x01, 0x01, 0x01}, 64},
      {"E13",       {74, 74, 74}, {0x20, 0x20, 0x20}, 65},
      {"E14",       {74, 74, 74}, {0x10, 0x10, 0x10}, 66},
      {"E15",       {74, 74, 74}, {0x08, 0x08, 0x08}, 67},
      {"E16",       {kNone, kNone, 70}, {0x00, 0x00, 0x10}, 131},
      {"E17",       {kNone, kNone, 70}, {0x00, 0x00, 0x08}, 132},
      {"E18",       {kNone, kNone, 70}, {0x00, 0x00, 0x04}, 133},
      {"NT1",       {74, 74, 74}, {0x04, 0x04, 0x04}, 68},
      {"NT2",       {74, 74, 74}, {0x02, 0x02, 0x02}, 69},
      {"NT3",       {74, 74, 74}, {0x01, 0x01, 0x01}, 70},
      // clang-format on
  }};
  return table;
}

int TroubleCodeState(const TroubleCodeBit& code, int deviceType, const std::array<std::uint8_t, 128>& eeprom) {
  const std::size_t generation = deviceType == D_DeviceType_V2 ? 1 : deviceType == D_DeviceType_V3 ? 2 : 0;
  const int address = code.address[generation];
  // Has to come before the lookup: -1 cast to an unsigned index would point far outside the image.
  if (address < 0) return -1;
  return (eeprom[static_cast<std::size_t>(address)] & code.mask[generation]) != 0 ? 1 : 0;
}

std::string DeviceLabel(const Device& device) {
  switch (device.m_device) {
    case D_Device_ZIREL:
      if (IsV2(device)) return "ZIREL V2";
      if (IsV3(device)) return "ZIREL V3";
      return "ZIREL";
    case D_Device_KORVALINE:
      return "KORVALINE";
    default:
      return "DEVICE";
  }
}

std::string DiagnosticReportSubject(const Device& device) {
  // Without a connection the model's texts are not used, so the subject cannot name a unit that is
  // no longer there.
  if (!IsConnected(device)) return "NAME: N/A; SW: N/A; SN: N/A";
  return "NAME: " + DeviceLabel(device) + "; SW: " + ReportDeviceText(device.GetVersionText("beta")) + "; SN: " +
         ReportDeviceText(device.m_serialNumber);
}

std::string DiagnosticReportBody(const ReportRequest& request, const Padrix& padrix, const Device& device,
                                 const Environment& environment, const std::string& timeOfReport) {
  std::string body;
  AppendHead(body, request, device, environment, timeOfReport);
  AppendAdapter(body, padrix);
  AppendUnit(body, device);
  body += "\r\n\r\nEnd of report";
  return body;
}

DiagnosticReportText ComposeDiagnosticReport(const ReportRequest& request, const Padrix& padrix,
                                             const Device& device, const Environment& environment,
                                             const std::string& timeOfReport) {
  return {DiagnosticReportSubject(device), DiagnosticReportBody(request, padrix, device, environment, timeOfReport)};
}

// Replaces bytes one for one, so the length stays the same and a two-byte UTF-8 character becomes
// two question marks. CR and LF are replaced too, which keeps a serial number or version from
// breaking the subject or a report line.
std::string ReportDeviceText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) c = '?';
  }
  return out;
}

// A higher reading means a lower temperature, and the fraction is cut off: 190 gives 26, 195 gives
// 19. The product stays within 32 bits even for 65535.
std::int32_t ReportTemperature(std::uint16_t raw) {
  const std::int32_t product = static_cast<std::int32_t>(raw) * 3000;
  return static_cast<std::int32_t>(20.0 + (571.0 - product / 1024.0) * 10.0 / 22.0);
}

// The result is in hundredths, cut to a whole number: 512 gives 1150, that is 11.50.
std::int32_t ReportVoltage(std::uint16_t raw) {
  return static_cast<std::int32_t>(raw * 3 * 7.66667 / 1024.0 * 100.0);
}

// The top bit is the sign and the other seven the size: 0x85 gives -5 and 0x05 gives 5. 0x80, a
// negative zero, is printed as 0.
std::string SignAndMagnitudeText(std::uint8_t byte) {
  if (byte > 128) return std::string(1, '-').append(Num(byte - 128));
  if (byte == 128) return "0";
  return Num(byte);
}

// The high byte is at 63 and the low byte at 75: 0x02 and 0x10 give 528. This holds for V3; on V2
// byte 75 is the gear tooth state, so the result must not be printed there.
std::uint16_t TriggerReference(const Device& device) {
  return static_cast<std::uint16_t>(Byte(device, 63) << 8 | Byte(device, 75));
}

// Temperature 185 with coefficient 12 gives 100 * 12 / 10 = 120. A temperature below 85 gives a
// negative or zero result, and the division cuts towards zero.
std::int32_t SelectorThreshold(std::uint16_t temperature, std::uint8_t coefficient) {
  return (static_cast<std::int32_t>(temperature) - 85) * coefficient / 10;
}

}  // namespace voltrane
