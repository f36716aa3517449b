// The 31 country names that the account window's country label steps
// through: position 0 "Other" (stored as none), position 1 the detected or
// stored country outside the fixed list (or empty, and then skipped),
// positions 2..30 the fixed countries. Pure; interface thread (one owner).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "windows/options/countries.h"

namespace voltrane {

class CountryCarousel {
 public:
  // Step flags.
  static constexpr int kPrevious = 1;
  static constexpr int kNext = 2;

  // Detection and pre-selection, once: `territory` is the locale's
  // territory ("PL", "" for none), `storedCountry` the stored Country text.
  // With no valid country stored, a detected country is selected at
  // position 1; a stored country outside the fixed list takes position 1
  // and replaces the detected one.
  CountryCarousel(std::string_view territory, const std::string& storedCountry);

  // CountryNames index that the territory detected, NoCountryIndex for none.
  int DetectedIndex() const { return m_detectedIndex; }
  // The name at position 1 ("" when nothing was detected or stored there).
  const std::string& DetectedName() const { return m_names[1]; }

  std::uint8_t Position() const { return m_position; }
  const std::string& NameAt(int position) const;
  const std::string& CurrentName() const { return m_names[m_position]; }

  // kNext: one on, wrapping from 30 to 0; kPrevious: one back, wrapping
  // from 0 to 30; an empty position 1 is passed over. With both flags the
  // next step runs first.
  void Step(int flags);
  // Selects the position of a stored Country text again; position 1 keeps
  // the name it got at construction (no new detection).
  void Load(const std::string& storedCountry);
  // What Save stores: the CountryIndexOf the current name as decimal text,
  // "250" for "Other" and an empty name.
  std::string StoredValue() const;

 private:
  std::array<std::string, CountryCarouselSize> m_names;
  std::uint8_t m_position = 0;
  int m_detectedIndex = NoCountryIndex;
};

}  // namespace voltrane
