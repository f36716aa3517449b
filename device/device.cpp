/*
 * Implements the model of the connected device: task flags, identity reset, capability checks,
 * selector calibration arithmetic and the steps of a firmware update. The capability checks
 * combine device, hardware generation, firmware type, running program and version, so
 * identification must have filled those fields first; ResetState(1) sets them back to unknown, and
 * the checks then answer false. Calibration captures and EEPROM bytes are kept raw and converted
 * when asked for. For an update, LoadFirmwareFile comes before DecodeFirmwareFile, which turns the
 * raw bytes into the blocks that BuildResendList later works on.
 */
#include "device/device.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <system_error>

#include "core/text_helpers.h"
#include "device/firmware_file.h"
#include "platform/trace.h"

namespace voltrane {
namespace {

std::string WordHex(std::uint16_t w) {
  return ByteToHex(static_cast<std::uint8_t>(w >> 8)) + " " +
         ByteToHex(static_cast<std::uint8_t>(w & 0xFF));
}

// A coefficient in tenths as one byte; out-of-range values (a temperature
// capture at or below 0.25 V divides by zero or less) end at the byte's limits.
std::uint8_t Tenths(double coefficient) {
  // Adding 0.05 before truncating rounds to the nearest tenth: 1.27 gives 13, 1.24 gives 12.
  const double t = std::trunc((coefficient + 0.05) * 10.0);
  if (!(t > 0.0)) return 0;  // also NaN
  if (t >= 255.0) return 255;
  return static_cast<std::uint8_t>(t);
}

// Scales a reading by 1/5 and keeps its out-of-range flag (bit 15).
int ScaleReading(std::int16_t reading) {
  // Unsigned, so that bit 15 is a flag and not a minus sign: 0x8064 holds 100 and becomes 0x8014,
  // which is 20 with the flag kept.
  const auto v = static_cast<std::uint16_t>(reading);
  if (v & 0x8000) return ((v & 0x7FFF) / 5) | 0x8000;
  return v / 5;
}

}  // namespace

// Zero is a valid pending value, so the entries start at -1 instead of the array's default zeros.
Device::Device(Clock& clock) : m_clock(clock) { m_pendingSettings.fill(-1); }

// Returns `value` even for a task out of range, where nothing changes. The count moves only when
// the flag really flips, so setting a task twice counts it once.
bool Device::SetTask(int task, bool value) {
  if (task < 0 || task >= kUnitTaskCount) return value;
  bool& flag = m_tasks[static_cast<std::size_t>(task)];
  if (value) {
    // Notes which unit the task belongs to. Without a connected unit the serial number is emptied,
    // while m_taskDeviceType keeps its last value.
    if (m_connectionState == 0 && IsUnit()) {
      m_taskSerialNumber = m_serialNumber;
      m_taskDeviceType = m_deviceType;
    } else {
      m_taskSerialNumber.clear();
    }
    if (!flag) ++m_taskCount;
  } else {
    m_taskSerialNumber.clear();
    if (flag) --m_taskCount;
  }
  flag = value;
  return value;
}

bool Device::GetTask(int task) const {
  if (task < 0 || task >= kUnitTaskCount) return false;
  return m_tasks[static_cast<std::size_t>(task)];
}

// Resets flags and count together, since m_taskCount must equal the number of set flags.
void Device::ClearTasks() {
  m_tasks.fill(false);
  m_taskCount = 0;
}

void Device::ResetState(int state) {
  m_connectionState = state;
  // Any other state keeps the identity. Even state 1 leaves the EEPROM image, the pending
  // settings, the task flags and the firmware blocks alone.
  if (state != 1) return;
  m_betaNumber = 0;
  m_device = D_Device_NONE;
  m_deviceType = D_DeviceType_UNKNOWN;
  m_firmwareType = D_FirmwareType_Unknown;
  // assign(count, char): GCC 12's -Wrestrict misfires on short literals here.
  m_betaVersionString.assign(2, '0');
  m_versionString.assign(1, '0');
  m_version = 0.0;
  m_bootloaderVersionString.assign(1, '0');
  m_bootloaderVersion = 0.0;
  m_firmwareState = D_FirmwareState_Unknown;
  m_newVersion = 0.0;
  m_newBetaNumber = 0;
  m_newFirmwareChar = 0;
  m_turboMode = 0;
  m_serialNumber = "UNKNOWN";
  m_pcbDataText = "UNKNOWN";
  m_replyText = "ER";
}

std::string Device::GetSerialNumberText() const {
  // These two words are markers, not serial numbers, and pass through. Otherwise the text comes
  // from EEPROM bytes 120 to 125, so they must be filled before this is called.
  if (m_serialNumber == "UNKNOWN" || m_serialNumber == "ERROR") return m_serialNumber;
  return FixedCharsToString(reinterpret_cast<const char*>(m_eeprom.data() + 120), 6);
}

std::string Device::GetVersionText(const std::string& separator) const {
  if (m_firmwareState == D_FirmwareState_Bootloader) return m_bootloaderVersionString;
  if (m_betaNumber != 0) return m_versionString + separator + m_betaVersionString;
  return m_versionString;
}

bool Device::IsFirmwareSupported() const {
  if (m_device == D_Device_KORVALINE) return true;
  if (!IsUnit()) return false;
  switch (m_firmwareType) {
    case D_FirmwareType_Basic:
    case D_FirmwareType_Advanced:
      return true;
    case D_FirmwareType_Normal:
      // The version limit counts only while the main program runs: a V2 at 1.5 is refused and one
      // at 1.7 accepted, but in the bootloader it is accepted whatever m_version holds.
      return !(m_deviceType == D_DeviceType_V2 && IsMain() && m_version <= 1.6);
    default:
      return false;
  }
}

bool Device::SupportsStatistics() const {
  if (!IsUnit() || !IsMain()) return false;
  if (m_firmwareType == D_FirmwareType_Advanced) return true;
  if (m_firmwareType != D_FirmwareType_Normal) return false;
  return m_deviceType == D_DeviceType_V3 || (m_deviceType == D_DeviceType_V2 && m_version > 1.9);
}

bool Device::SupportsSelectorCalibration() const {
  if (!IsUnit() || !IsMain()) return false;
  // These two types qualify on any generation and version; only Normal on a V2 has to be above
  // 1.8.
  if (m_firmwareType == D_FirmwareType_Basic || m_firmwareType == D_FirmwareType_Advanced) {
    return true;
  }
  if (m_firmwareType != D_FirmwareType_Normal) return false;
  return m_deviceType == D_DeviceType_V3 || (m_deviceType == D_DeviceType_V2 && m_version > 1.8);
}

bool Device::SupportsRegionalLock() const { return SupportsSelectorCalibration(); }

bool Device::SupportsTurbo() const {
  if (m_turboDisabled || !IsUnit()) return false;
  // In the bootloader its own version decides, and neither the firmware type nor m_version is
  // looked at.
  if (m_firmwareState == D_FirmwareState_Bootloader) return m_bootloaderVersion >= 0.8;
  if (!IsMain()) return false;
  if (m_firmwareType != D_FirmwareType_Basic && m_firmwareType != D_FirmwareType_Normal &&
      m_firmwareType != D_FirmwareType_Advanced) {
    return false;
  }
  return (m_deviceType == D_DeviceType_V2 && m_version >= 2.2) ||
         (m_deviceType == D_DeviceType_V3 && m_version >= 0.3);
}

bool Device::IsRegionalLockOn() const {
  // Only the exact value 1 means on; any other byte, such as 0xFF, reads as off.
  return (m_deviceType == D_DeviceType_V2 || m_deviceType == D_DeviceType_V3) && m_eeprom[64] == 1;
}

bool Device::IsV3FromVersion03() const {
  return m_deviceType == D_DeviceType_V3 && m_version >= 0.3;
}

void Device::SetSelectorCapture(int capture, std::uint16_t temperature, std::uint16_t autoLine,
                                std::uint16_t safeLine) {
  if (capture == 0) {
    m_v2_adcTempSAFESEMI = temperature;
    m_v2_adcSelAutoSAFESEMI = autoLine;
    m_v2_adcSelSafeSAFESEMI = safeLine;
    TraceLine() << "\nm_v2_adcTempSAFESEMI = " << WordHex(temperature)
                << "\nm_v2_adcSelAutoSAFESEMI = " << WordHex(autoLine)
                << "\nm_v2_adcSelSafeSAFESEMI = " << WordHex(safeLine);
  } else if (capture == 1) {
    m_v2_adcTempSEMIAUTO = temperature;
    m_v2_adcSelAutoSEMIAUTO = autoLine;
    m_v2_adcSelSafeSEMIAUTO = safeLine;
    TraceLine() << "\nm_v2_adcTempSEMIAUTO = " << WordHex(temperature)
                << "\nm_v2_adcSelAutoSEMIAUTO = " << WordHex(autoLine)
                << "\nm_v2_adcSelSafeSEMIAUTO = " << WordHex(safeLine);
  }
}

// A capture other than 0 or 1 leaves all three outputs untouched, so the caller must initialise
// them.
void Device::GetSelectorCapture(int capture, std::uint16_t& temperature, std::uint16_t& autoLine,
                                std::uint16_t& safeLine) const {
  if (capture == 0) {
    temperature = m_v2_adcTempSAFESEMI;
    autoLine = m_v2_adcSelAutoSAFESEMI;
    safeLine = m_v2_adcSelSafeSAFESEMI;
  } else if (capture == 1) {
    temperature = m_v2_adcTempSEMIAUTO;
    autoLine = m_v2_adcSelAutoSEMIAUTO;
    safeLine = m_v2_adcSelSafeSEMIAUTO;
  }
}

void Device::ComputeSelectorCoefficients(std::uint8_t& coeffAuto, std::uint8_t& coeffSafe) const {
  // 1024 counts stand for 3.0 V, so a reading of 512 is 1.5 V.
  auto volts = [](std::uint16_t w) { return w * 3.0 / 1024.0; };
  const double tempSafeSemi = volts(m_v2_adcTempSAFESEMI);
  const double autoSafeSemi = volts(m_v2_adcSelAutoSAFESEMI);
  const double safeSafeSemi = volts(m_v2_adcSelSafeSAFESEMI);
  const double tempSemiAuto = volts(m_v2_adcTempSEMIAUTO);
  const double autoSemiAuto = volts(m_v2_adcSelAutoSEMIAUTO);
  const double safeSemiAuto = volts(m_v2_adcSelSafeSEMIAUTO);
  const double temp = (tempSafeSemi + tempSemiAuto) / 2.0;
  // Each line is taken from the capture of its own position; the other two line values are only
  // traced. With both temperatures at 256 (0.75 V) and the auto line at 512 (1.5 V), the result is
  // 1.5 / 0.5 = 3.0, sent as 30. Captures still at 0xFFFF also give a plausible value, 10, so both
  // must be taken beforehand.
  const double vAuto = autoSemiAuto / (temp - 0.25);
  const double vSafe = safeSafeSemi / (temp - 0.25);
  coeffAuto = Tenths(vAuto);
  coeffSafe = Tenths(vSafe);
  TraceLine() << "\nv_adc_temp_SAFE_SEMI = " << tempSafeSemi
              << "\nv_adc_sel_auto_SAFE_SEMI = " << autoSafeSemi
              << "\nv_adc_sel_safe_SAFE_SEMI = " << safeSafeSemi
              << "\nv_adc_temp_SEMI_AUTO = " << tempSemiAuto
              << "\nv_adc_sel_auto_SEMI_AUTO = " << autoSemiAuto
              << "\nv_adc_sel_safe_SEMI_AUTO = " << safeSemiAuto
              << "\nv_adc_temp = (v_adc_temp_SAFE + v_adc_temp_AUTO) / 2 = " << temp
              << "\nv_coeff_auto = v_adc_sel_auto_AUTO / (v_adc_temp - 0.25) = " << vAuto
              << "\nv_coeff_safe = v_adc_sel_safe_SAFE / (v_adc_temp - 0.25) = " << vSafe
              << "\ncoeff_auto (HEX) = " << ByteToHex(coeffAuto)
              << "\ncoeff_safe (HEX) = " << ByteToHex(coeffSafe);
}

std::uint8_t Device::GetSelectorThresholds(std::uint16_t& first, std::uint16_t& second) const {
  const unsigned c0 = m_selectorCapture[0], c1 = m_selectorCapture[1];
  const unsigned c2 = m_selectorCapture[2], c3 = m_selectorCapture[3];
  // Sorting the middle two captures makes their order irrelevant. Captures 100, 300, 200, 400 give
  // low 200 and high 300, hence the midpoints 150 and 350.
  const unsigned low = std::min(c1, c2);
  const unsigned high = std::max(c1, c2);
  first = static_cast<std::uint16_t>((low + c0) / 2);
  second = static_cast<std::uint16_t>((high + c3) / 2);
  // The type shares the word with the threshold, which must stay below 0x4000 for the two to be
  // told apart.
  if (m_selectorType == 1) first |= 0x4000;
  if (m_selectorType == 2) first |= 0x8000;
  return m_selectorType;
}

int Device::GetTriggerAdc() const { return ScaleReading(m_triggerAdc); }

int Device::GetSelectorAdc() const { return ScaleReading(m_selectorAdc); }

int Device::GetSelectorMax() const {
  if (!IsV3FromVersion03()) return 0;
  // Two 10-bit limits are packed into bytes 112 to 114, and byte 113 is split between them. Bytes
  // 0x0A, 0x0D, 0x10 give a maximum of 640 + 3 = 643 and a minimum of 256 + 16 = 272.
  return ((m_eeprom[112] & 0x0F) << 6) | (m_eeprom[113] >> 2);
}

int Device::GetSelectorMin() const {
  if (!IsV3FromVersion03()) return 0;
  return ((m_eeprom[113] & 0x03) << 8) | m_eeprom[114];
}

// The qualifier selects the free function; without it, lookup stops at this member, which takes no
// argument, and the call does not compile.
int Device::FirstResendBlock() const { return voltrane::FirstResendBlock(m_resendList); }

void Device::PopResendBlock() { voltrane::PopResendBlock(m_resendList); }

int Device::BuildResendList() {
  return voltrane::BuildResendList(m_replyBuffer.data(), m_blocks, m_resendList);
}

bool Device::DecodeFirmwareFile(std::string& error) {
  if (!m_firmwareKeyRefusal.empty()) {
    // The raw bytes go on this early exit too, because callers count on an emptied buffer whatever
    // the outcome.
    m_rawFirmwareFile.clear();
    error = m_firmwareKeyRefusal;
    return false;
  }
  const UnitFirmwareTarget target{m_device, m_deviceType, m_firmwareType};
  UnitFirmwareInfo info{m_newVersion, m_newBetaNumber, m_newFirmwareChar};
  const bool ok = DecodeUnitFirmwareFile(m_rawFirmwareFile, m_firmwareKeySecret, target, info,
                                         m_blocks, m_blockCount, error);
  // Copied back even after a failure, so the fields then hold whatever the decoder left in `info`,
  // which started from their old values.
  m_newVersion = info.newVersion;
  m_newBetaNumber = info.newBetaNumber;
  m_newFirmwareChar = info.newFirmwareChar;
  return ok;
}

bool Device::LoadFirmwareFile(const std::string& path) {
  if (!AppendFirmwareFileBytes(path, m_rawFirmwareFile)) return false;
  return true;
}

}  // namespace voltrane
