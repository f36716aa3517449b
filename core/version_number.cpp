/*
 * Rounds a version to whole hundredths and builds its displayed text from that same value.
 */
#include "core/version_number.h"

#include <cmath>

#include "core/text_helpers.h"

namespace voltrane {

std::int64_t VersionHundredths(double version, std::int64_t unknown) {
  // Far beyond any version; keeps the conversion defined.
  if (!std::isfinite(version) || std::fabs(version) > 1e15) return unknown;
  return std::llround(version * 100.0);
}

std::string VersionNumberText(double version) {
  // A version that is not finite becomes 0 and shows as "0.0".
  const std::int64_t hundredths = VersionHundredths(version, 0);
  // 205 % 10 is 5, so two decimals; 180 % 10 is 0, so one.
  return DoubleToFixedString(static_cast<double>(hundredths) / 100.0, hundredths % 10 != 0 ? 2 : 1);
}

}  // namespace voltrane
