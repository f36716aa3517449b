// The one list of country names, the stored form of a country, the country
// detection from the locale's territory and the short list that the account
// window steps through. Pure constants and functions; any thread.
//
// A country is stored as the decimal text of its index into CountryNames;
// NoCountryIndex (250) means none, and "Other" is stored as 250 too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voltrane {

inline constexpr int CountryNameCount = 199;
inline constexpr int OtherCountryIndex = 198;
inline constexpr int NoCountryIndex = 250;
inline constexpr int CountryCarouselSize = 31;

// 197 countries in their fixed order, then "Hong Kong" (197) and "Other" (198).
// Stored indices depend on the order: never reorder it.
const std::array<std::string_view, CountryNameCount>& CountryNames();

// The ISO 3166-1 alpha-2 code that detects each entry ("" for "Other").
const std::array<std::string_view, CountryNameCount>& CountryIsoCodes();

// The index of the entry that a locale territory ("PL") detects, compared
// without regard to case; NoCountryIndex for an unknown or empty code.
int CountryIndexOfTerritory(std::string_view territory);

// The index of the entry among the first 198 (0 to 197) whose name equals
// `name` exactly (case-sensitive); NoCountryIndex for "Other", an empty name
// and any other text.
int CountryIndexOf(std::string_view name);

// The stored Country text as an index that may index CountryNames:
// StringToInt of the text (a text without a number reads as 0) when it lies
// in 0..198, else NoCountryIndex (250 itself, and any hand-edited value
// outside the list).
int StoredCountryIndex(const std::string& storedText);

// The display name of a stored Country text (the diagnostic report's
// country): "Other" for none and for any value outside the list.
std::string_view CountryNameOfStored(const std::string& storedText);

// Carousel position of an index: 250 (and anything outside 0..198) gives 0;
// one of the 29 fixed carousel countries its position 2..30; every other
// index 1 (the detected or stored country's place).
std::uint8_t CountryIndexToCarousel(int index);

// The fixed names of carousel positions 2..30 (position 0 is "Other",
// position 1 the detected country); "" for other positions.
std::string_view FixedCarouselName(int position);

}  // namespace voltrane
