/*
 * Works out which country the carousel starts on, then moves through a fixed array of names. Only
 * position 1 varies: the constructor fills it, and stepping and loading skip it when empty.
 */
#include "windows/options/country_carousel.h"

#include "core/text_helpers.h"
#include "platform/trace.h"

namespace voltrane {

CountryCarousel::CountryCarousel(std::string_view territory, const std::string& storedCountry) {
  std::string detectedName;
  m_detectedIndex = CountryIndexOfTerritory(territory);
  TraceLine() << "\nm_detectedCountryCode =" << m_detectedIndex;
  if (m_detectedIndex != NoCountryIndex) detectedName = std::string(CountryNames()[m_detectedIndex]);
  const int stored = StoredCountryIndex(storedCountry);
  TraceLine() << "\nm_detectedCountryName = " << detectedName << "    code =" << stored;
  // With "PL" detected and "250" stored, position 1 holds Poland and is selected.
  if (stored == NoCountryIndex) {
    m_position = detectedName.empty() ? 0 : 1;
  } else {
    m_position = CountryIndexToCarousel(stored);
    // A stored "0" puts Afghanistan in position 1; m_detectedIndex still tells what the territory
    // gave.
    if (m_position == 1) detectedName = std::string(CountryNames()[stored]);
  }
  m_names[0] = std::string(CountryNames()[OtherCountryIndex]);
  m_names[1] = detectedName;
  for (int p = 2; p < CountryCarouselSize; ++p) m_names[p] = std::string(FixedCarouselName(p));
}

const std::string& CountryCarousel::NameAt(int position) const {
  static const std::string empty;
  return position >= 0 && position < CountryCarouselSize ? m_names[position] : empty;
}

void CountryCarousel::Step(int flags) {
  if (flags & kNext) {
    if (m_position < CountryCarouselSize - 1) {
      ++m_position;
      if (m_position == 1 && m_names[1].empty()) ++m_position;
    } else {
      m_position = 0;
    }
  }
  if (flags & kPrevious) {
    m_position = m_position > 0 ? m_position - 1 : CountryCarouselSize - 1;
    // Going back from 2 with position 1 empty lands on 0.
    if (m_position == 1 && m_names[1].empty()) m_position = 0;
  }
}

void CountryCarousel::Load(const std::string& storedCountry) {
  m_position = CountryIndexToCarousel(StoredCountryIndex(storedCountry));
  // A stored country outside the fixed list with nothing at position 1
  // (config.ini changed behind the window's back) shows as none.
  if (m_position == 1 && m_names[1].empty()) m_position = 0;
}

// Searching by name makes Poland at position 1 and at 21 both store "139".
std::string CountryCarousel::StoredValue() const { return IntToString(CountryIndexOf(CurrentName())); }

}  // namespace voltrane
