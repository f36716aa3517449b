/*
 * Turns the unit's 34-byte statistics record into the texts of the page, and raw sensor readings
 * into degrees and volts. StatisticTexts takes each value out of the record, converts it and adds
 * the unit, or writes "n/a" where the record holds the mark of an empty value. TemperatureMean is
 * the one part that keeps state between calls; the functions depend on their arguments alone.
 */
#include "screens/diagnostics/statistics_view_rules.h"

#include <cmath>

#include "core/text_helpers.h"
#include "screens/main/device_identity.h"

namespace voltrane {

namespace {

constexpr char kDegrees[] = " \xC2\xB0"
                            "C";  // " °C"
constexpr double kCorrectionStep = 0.750933;

// High byte first: 0x01 at i and 0x02 at i + 1 give 258. Two bytes are read, so i may be at most
// 32.
std::uint16_t Word(const StatisticBytes& s, int i) {
  return static_cast<std::uint16_t>((s[static_cast<std::size_t>(i)] << 8) | s[static_cast<std::size_t>(i) + 1]);
}

// Cuts the fraction off toward zero: -26.74 gives "-26 °C", where PresentTemperatureText rounds to
// "-27 °C".
std::string WholeDegrees(double celsius) {
  return IntToString(static_cast<std::int32_t>(std::trunc(celsius))) + kDegrees;
}

std::string Volts(std::uint16_t reading) { return DoubleToFixedString(VoltageFromReading(reading), 2) + " V"; }

const char* const kDescriptionFiles[kStatisticCount] = {
    "STS_ROF_MIN.txt",     "STS_ROF_AVG.txt",       "STS_ROF_MAX.txt",    "STS_SD_MIN.txt",
    "STS_SD_AVG.txt",      "STS_SD_MAX.txt",        "STS_TEMP_MIN.txt",   "STS_TEMP_ATM.txt",
    "STS_TEMP_MAX.txt",    "STS_CURR_AVG.txt",      "STS_CURR_AVG_SEMI.txt", "STS_CURR_MAX.txt",
    "STS_VOLT_MIN.txt",    "STS_VOLT_ATM.txt",      "STS_VOLT_MAX.txt",   "STS_COUNTER_BB1.txt",
    "STS_COUNTER_BB2.txt", "STS_COUNTER_BB_TOTAL.txt"};

}  // namespace

double TemperatureFromReading(std::uint16_t reading) {
  // The largest product, 65535 * 3000 = 196605000, fits 32 bits. For 190, x is 556.64 and the
  // result 20 + 14.36 / 2.2 = 26.53.
  const std::int32_t product = static_cast<std::int32_t>(reading) * 3000;
  const double x = product / 1024.0;
  return 20.0 + (571.0 - x) * 10.0 / 22.0;
}

double VoltageFromReading(std::uint16_t reading) { return reading * 3.0 * 7.66667 / 1024.0; }

double CorrectedTemperature(double celsius, std::uint8_t correction) {
  // 0x83 takes off 3 / 0.750933, about 4 degrees; 0x03 adds as much.
  if (correction >= 0x80) return celsius - (correction - 128) / kCorrectionStep;
  return celsius + correction / kCorrectionStep;
}

std::string PresentTemperatureText(double celsius) {
  return IntToString(static_cast<std::int32_t>(std::lround(celsius))) + kDegrees;
}

std::array<std::string, kStatisticCount> StatisticTexts(const StatisticBytes& s) {
  const auto rps = [](int v) { return IntToString(v) + " RPS"; };
  const auto ms = [](int v) { return IntToString(v) + " ms"; };
  const auto amps = [](int v) { return IntToString(v) + " A"; };
  const std::uint32_t total = (static_cast<std::uint32_t>(s[29]) << 16) | (s[30] << 8) | s[31];

  std::array<std::string, kStatisticCount> t;
  t[0] = s[19] == 0xFF ? "n/a RPS" : rps(s[19]);
  t[1] = rps(s[20]);
  t[2] = rps(s[18]);
  t[3] = Word(s, 23) == 0xFFFF ? "n/a ms" : ms(Word(s, 23));
  t[4] = ms(Word(s, 25));
  t[5] = ms(Word(s, 21));
  // A higher reading is a lower temperature, so the minimum is the highest reading and its empty
  // mark is 0; the maximum below has 0xFFFF.
  t[6] = Word(s, 4) == 0x0000 ? std::string("n/a") + kDegrees : WholeDegrees(TemperatureFromReading(Word(s, 4)));
  t[8] = Word(s, 2) == 0xFFFF ? std::string("n/a") + kDegrees : WholeDegrees(TemperatureFromReading(Word(s, 2)));
  t[9] = amps(Word(s, 12));
  t[10] = amps(Word(s, 32));
  t[11] = amps(Word(s, 6));
  t[12] = Word(s, 10) == 0xFFFF ? "n/a V" : Volts(Word(s, 10));
  t[13] = Word(s, 27) == 0x0000 ? "n/a V" : Volts(Word(s, 27));
  t[14] = Word(s, 8) == 0x0000 ? "n/a V" : Volts(Word(s, 8));
  t[15] = IntToZeroPaddedString(Word(s, 14), 6);
  t[16] = IntToZeroPaddedString(Word(s, 16), 6);
  t[17] = IntToZeroPaddedString(total, 6);
  return t;
}

std::string UnsupportedStatisticsText(const DeviceIdentity& identity) {
  if (identity.device == "ZIREL" && identity.firmwareType == "BASIC")
    return "Basic firmware version does not support statistics.";
  return "This firmware version does not support statistics.";
}

std::string StatisticDescriptionFile(int id) {
  if (id < 1 || id > kStatisticCount) return {};
  return kDescriptionFiles[id - 1];
}

double TemperatureMean::Add(double celsius) {
  // The oldest reading leaves the sum before it leaves the queue, so the sum covers just the
  // stored readings. Dividing by their count gives a true mean before the window is full: 20, then
  // 22, returns 21.
  if (m_history.size() == kWindow) {
    m_sum -= m_history.front();
    m_history.pop_front();
  }
  m_history.push_back(celsius);
  m_sum += celsius;
  m_mean = m_sum / static_cast<double>(m_history.size());
  return m_mean;
}

void TemperatureMean::Reset() {
  m_history.clear();
  m_sum = 0;
  m_mean = 0;
}

}  // namespace voltrane
