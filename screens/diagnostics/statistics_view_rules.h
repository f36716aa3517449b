// The statistics page's rules without windows: how the unit's statistic
// bytes become the texts of the 18 values, the present temperature's
// running mean, the switch-off message and the description files.
// Pure functions and a small value class; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

struct DeviceIdentity;

namespace voltrane {

// Flags of StatisticsEventData; the worker sends one at a time.
inline constexpr std::uint8_t kStatsViewFill = 0x01;
inline constexpr std::uint8_t kStatsViewUnsupported = 0x04;
inline constexpr std::uint8_t kStatsViewTemperature = 0x08;
inline constexpr std::uint8_t kStatsViewCorrection = 0x10;

inline constexpr int kStatisticCount = 18;  // StatisticId 1..18
inline constexpr int kStatisticPresentTemperature = 8;

using StatisticBytes = std::array<std::uint8_t, 34>;

// Degrees Celsius from a temperature-sensor reading (higher reading, lower
// temperature): 190 gives 26.53, 230 gives -26.74.
double TemperatureFromReading(std::uint16_t reading);
// Volts from a battery-voltage reading: 1000 gives 22.46.
double VoltageFromReading(std::uint16_t reading);
// The present temperature shifted by the unit's correction byte (sign and
// magnitude, bit 7 negative; 0 and 0x80 shift nothing): +-m / 0.750933.
double CorrectedTemperature(double celsius, std::uint8_t correction);

// The shown present temperature: whole degrees rounded half away from
// zero, so -3.7 shows "-4 °C" and 26.53 "27 °C".
std::string PresentTemperatureText(double celsius);

// The texts of statistics 1..18 (entry k - 1) from a fill record; entry 7
// (the present temperature) is left empty: it comes from the running mean.
// Units, "n/a" for the values a reset leaves, counters padded to six digits.
std::array<std::string, kStatisticCount> StatisticTexts(const StatisticBytes& stats);

// The message line of a page switched off because the connected firmware
// keeps no statistics.
std::string UnsupportedStatisticsText(const DeviceIdentity& identity);

// The description file of StatisticId 1..18 ("STS_ROF_MIN.txt" ...); empty
// for any other id.
std::string StatisticDescriptionFile(int id);

// The mean of the last 32 present temperatures, one reading at a time
// with constant work.
class TemperatureMean {
 public:
  static constexpr std::size_t kWindow = 32;

  // Takes one reading and returns the new mean.
  double Add(double celsius);
  void Reset();
  double Mean() const { return m_mean; }
  std::size_t Count() const { return m_history.size(); }

 private:
  std::deque<double> m_history;
  double m_sum = 0;
  double m_mean = 0;
};

}  // namespace voltrane
