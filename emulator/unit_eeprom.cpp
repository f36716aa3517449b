#include "emulator/unit_eeprom.h"

#include <utility>

namespace voltrane {
namespace {

struct ByteValue {
  std::uint8_t address;
  std::uint8_t value;
};

// Factory settings common to both generations (address, value): fire
// selector SAFE-SEMI-AUTO, precocking off, burst 3, battery LiPo with
// warning, RoF control 100 %, cycle detection on, active brake automatic.
constexpr ByteValue kFactoryCommon[] = {
    {0, 0},  {1, 1},  {3, 1},  {4, 1},  {5, 0},  {6, 1},  {7, 0},  {8, 5},  {9, 0},
    {10, 1}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {18, 1}, {27, 0}, {28, 0}, {61, 101},
};
// V2 trigger: sensitivity 2, AugMode off, stage points 2 and 3; these fit a
// unit whose trigger-sensor mask (0x4D) flags no position, so that a fresh
// connection rewrites nothing.
constexpr ByteValue kFactoryV2[] = {{2, 1}, {15, 0}, {16, 1}, {17, 2}};
// V3 trigger: mode 1 with stage-1 point 100 (bytes 2/15), stage-2 point 200
// (16:17), one-stage point 300 (78:79).
// V2 status bytes with the unit at rest (gear still, selector on SAFE,
// trigger released, both stages open); the unit keeps them up to date while
// it runs (live_sensors.h).
constexpr ByteValue kV2StatusAtRest[] = {{75, 0}, {76, 0x10}, {77, 0}, {78, 63}, {79, 63}};
constexpr ByteValue kFactoryV3[] = {{2, 0x40}, {15, 100}, {16, 0x00}, {17, 200}, {78, 0x01}, {79, 0x2C}};

// Statistics inside their valid ranges (16-bit values high byte first):
// RoF 20..35 (avg 28), semi duration 60..120 ms (avg 80), raw temperature
// 170..205, current max 180 / avg 60 / avg semi 45, raw voltage 450..520,
// shot counters 12345 total, 1500 BB1, 320 BB2.
constexpr ByteValue kStatistics[] = {
    {0x19, 0x00}, {0x1A, 45},   {0x1E, 0x00}, {0x1F, 170},  {0x20, 0x00}, {0x21, 205},
    {0x22, 0x01}, {0x23, 0xE0}, {0x25, 0x00}, {0x26, 0x30}, {0x27, 0x39}, {0x28, 0x00},
    {0x29, 180},  {0x2A, 0x02}, {0x2B, 0x08}, {0x2C, 0x01}, {0x2D, 0xC2}, {0x2E, 0x00},
    {0x2F, 60},   {0x30, 0x05}, {0x31, 0xDC}, {0x32, 0x01}, {0x33, 0x40}, {0x34, 35},
    {0x35, 20},   {0x36, 28},   {0x37, 0x00}, {0x38, 120},  {0x39, 0x00}, {0x3A, 60},
    {0x3B, 0x00}, {0x3C, 80},
};
// Out of range: max RoF 130, min RoF 0, max semi duration 501, min raw voltage 0.
constexpr ByteValue kBadStatistics[] = {{0x34, 130}, {0x35, 0}, {0x37, 0x01}, {0x38, 0xF5}, {0x2C, 0}, {0x2D, 0}};

// Trouble codes: bit 6 always set, a few codes stored.
constexpr ByteValue kTroubleCodes[] = {{70, 0x40}, {71, 0x41}, {72, 0x40}, {73, 0x44}, {74, 0x40}};

enum Generations : std::uint8_t { kV2Unit = 1, kV3Unit = 2, kBothUnits = 3 };

struct WritableSpan {
  std::uint8_t first;
  std::uint8_t last;
  std::uint8_t generations;  // Generations
  WriteAccess access;
  double from_version;       // lowest main-program version that has the span
};

// The write map: every address a unit's program takes a write to. The
// Korvaline and unsupported devices have no write command at all.
constexpr WritableSpan kWriteMap[] = {
    {0x00, 0x12, kBothUnits, WriteAccess::kConfigMode, 0.0},  // settings (trigger settings at 2, 15-17)
    {0x19, 0x1A, kBothUnits, WriteAccess::kAnyTime, 0.0},     // statistics: average semi-auto current
    {0x1B, 0x1C, kBothUnits, WriteAccess::kConfigMode, 0.0},  // cleared with every new gear ratio
    {0x1D, 0x1D, kV2Unit, WriteAccess::kConfigMode, 0.0},     // first program flag
    {0x1E, 0x23, kBothUnits, WriteAccess::kAnyTime, 0.0},     // statistics: temperature, voltage
    {0x25, 0x3C, kBothUnits, WriteAccess::kAnyTime, 0.0},     // statistics: counters, current, RoF, semi duration
    {0x3D, 0x3D, kBothUnits, WriteAccess::kConfigMode, 0.0},  // active brake
    {0x3F, 0x3F, kV3Unit, WriteAccess::kConfigMode, 0.0},     // trigger calibration: released maximum, high byte
    {0x40, 0x40, kBothUnits, WriteAccess::kConfigMode, 0.0},  // Regional Lock
    {0x41, 0x42, kV3Unit, WriteAccess::kConfigMode, 0.0},     // selector mode and first switching point
    {0x43, 0x44, kBothUnits, WriteAccess::kConfigMode, 0.0},  // V2 selector coefficients, V3 second point
    {0x4B, 0x4D, kV3Unit, WriteAccess::kConfigMode, 0.0},     // trigger calibration: released low, pulled reading
    {0x4E, 0x4F, kV3Unit, WriteAccess::kConfigMode, 0.0},     // one-stage trigger point
    {0x70, 0x72, kV3Unit, WriteAccess::kConfigMode, 0.3},     // selector limits
};

template <std::size_t N>
void Apply(std::array<std::uint8_t, kUnitEepromSize>& bytes, const ByteValue (&values)[N]) {
  for (const ByteValue& v : values) bytes[v.address] = v.value;
}

}  // namespace

UnitEeprom::UnitEeprom(UnitKind kind, bool bad_statistics, bool trouble_codes) : m_kind(kind) {
  RestoreFactorySettings();
  Apply(m_bytes, kStatistics);
  if (bad_statistics) Apply(m_bytes, kBadStatistics);
  if (trouble_codes) {
    Apply(m_bytes, kTroubleCodes);
  } else {
    ClearTroubleCodes();
  }
  if (m_kind == UnitKind::kV2) Apply(m_bytes, kV2StatusAtRest);
  if (m_kind == UnitKind::kV3) {
    // Trigger calibration fitting the trigger's readings (live_sensors.cpp):
    // released maximum 60, pulled 790. Selector: mode 1, switching points
    // 0x0123 and 0x0280; limits 800 / 100 in the packed form of bytes
    // 112-114.
    m_bytes[63] = 0;
    m_bytes[75] = 60;
    m_bytes[76] = 790 >> 8;
    m_bytes[77] = 790 & 0xFF;
    m_bytes[65] = 0x41;
    m_bytes[66] = 0x23;
    m_bytes[67] = 0x02;
    m_bytes[68] = 0x80;
    const unsigned max = 800;
    const unsigned min = 100;
    m_bytes[112] = static_cast<std::uint8_t>((max >> 6) & 0x0F);
    m_bytes[113] = static_cast<std::uint8_t>(((max & 0x3F) << 2) | ((min >> 8) & 0x03));
    m_bytes[114] = static_cast<std::uint8_t>(min & 0xFF);
  }
}

WriteAccess UnitEeprom::AccessAt(std::size_t address, double version) const {
  const std::uint8_t generation = m_kind == UnitKind::kV2 ? kV2Unit : (m_kind == UnitKind::kV3 ? kV3Unit : 0);
  for (const WritableSpan& span : kWriteMap) {
    if (address >= span.first && address <= span.last && (span.generations & generation) != 0 &&
        version >= span.from_version - 1e-9) {
      return span.access;
    }
  }
  return WriteAccess::kNever;
}

bool UnitEeprom::MayWrite(std::size_t address, double version, bool config_mode, const std::set<int>& refused) const {
  if (refused.count(static_cast<int>(address)) != 0) return false;
  switch (AccessAt(address, version)) {
    case WriteAccess::kAnyTime: return true;
    case WriteAccess::kConfigMode: return config_mode;
    case WriteAccess::kNever: break;
  }
  return false;
}

void UnitEeprom::RestoreFactorySettings() {
  Apply(m_bytes, kFactoryCommon);
  if (m_kind == UnitKind::kV3) {
    Apply(m_bytes, kFactoryV3);
  } else {
    Apply(m_bytes, kFactoryV2);
  }
}

void UnitEeprom::ClearTroubleCodes() {
  for (std::size_t a = 70; a <= 74; ++a) m_bytes[a] = 0x40;
}

}  // namespace voltrane
