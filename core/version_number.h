// Firmware and program version numbers as the interface compares them.
// The device layer reads a unit's version text ("2.05", "1.8") into a
// double; the interface compares those in hundredths, exactly, so that
// 2.05 stays below 2.1 and 2.15 below 2.2. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace voltrane {

// The version in hundredths, rounded to the nearest: 1.8 -> 180,
// 2.05 -> 205, 240 -> 24000. A version that is not a finite number (never
// read) gives `unknown`.
std::int64_t VersionHundredths(double version, std::int64_t unknown = -100);

// The version as the status page shows it: one decimal, two when the
// hundredths digit is not 0 ("1.8", "2.05", "2.15").
std::string VersionNumberText(double version);

}  // namespace voltrane
