/*
 * Keeps one table of country names and ISO codes and answers lookups on it by territory, by name,
 * by stored text and by carousel position. The row number is the common key: a territory or a name
 * is turned into it, the settings hold it as text, and a second small table maps 29 of the rows to
 * fixed carousel places. Text read from the settings goes through StoredCountryIndex before it may
 * index the table, because the "none" value 250 lies beyond its 199 rows. The tables are constant,
 * and searches run from the first row to the last.
 */
#include "windows/options/countries.h"

#include <cctype>

#include "core/text_helpers.h"

namespace voltrane {

namespace {

// Both views point at string literals, which live as long as the program, so rows and the columns
// copied from them never own or free text.
struct CountryRow {
  std::string_view name;
  std::string_view iso;
};

// Index order is the stored form: rows are appended, never moved.
constexpr std::array<CountryRow, CountryNameCount> kCountries{{
    {"Afghanistan", "AF"},
    {"Albania", "AL"},
    {"Algeria", "DZ"},
    {"Andorra", "AD"},
    {"Angola", "AO"},
    {"Antigua and Barbuda", "AG"},
    {"Argentina", "AR"},
    {"Armenia", "AM"},
    {"Australia", "AU"},
    {"Austria", "AT"},
    {"Azerbaijan", "AZ"},
    {"Bahamas", "BS"},
    {"Bahrain", "BH"},
    {"Bangladesh", "BD"},
    {"Barbados", "BB"},
    {"Belarus", "BY"},
    {"Belgium", "BE"},
    {"Belize", "BZ"},
    {"Benin", "BJ"},
    {"Bhutan", "BT"},
    {"Bolivia", "BO"},
    {"Bosnia and Herzegovina", "BA"},
    {"Botswana", "BW"},
    {"Brazil", "BR"},
    {"Brunei", "BN"},
    {"Bulgaria", "BG"},
    {"Burkina Faso", "BF"},
    {"Burundi", "BI"},
    {"Cambodia", "KH"},
    {"Cameroon", "CM"},
    {"Canada", "CA"},
    {"Cape Verde", "CV"},
    {"Central African Republic", "CF"},
    {"Chad", "TD"},
    {"Chile", "CL"},
    {"China", "CN"},
    {"Colombia", "CO"},
    {"Comoros", "KM"},
    {"Cook Islands", "CK"},
    {"Costa Rica", "CR"},
    {"Cote d'Ivoire", "CI"},
    {"Croatia", "HR"},
    {"Cuba", "CU"},
    {"Cyprus", "CY"},
    {"Czech Republic", "CZ"},
    {"Democratic Republic of the Congo", "CD"},
    {"Denmark", "DK"},
    {"Djibouti", "DJ"},
    {"Dominica", "DM"},
    {"Dominican Republic", "DO"},
    {"East Timor", "TL"},
    {"Ecuador", "EC"},
    {"Egypt", "EG"},
    {"El Salvador", "SV"},
    {"Equatorial Guinea", "GQ"},
    {"Eritrea", "ER"},
    {"Estonia", "EE"},
    {"Ethiopia", "ET"},
    {"Fiji", "FJ"},
    {"Finland", "FI"},
    {"France", "FR"},
    {"Gabon", "GA"},
    {"Gambia", "GM"},
    {"Georgia", "GE"},
    {"Germany", "DE"},
    {"Ghana", "GH"},
    {"Greece", "GR"},
    {"Grenada", "GD"},
    {"Guatemala", "GT"},
    {"Guinea", "GN"},
    {"Guinea-Bissau", "GW"},
    {"Guyana", "GY"},
    {"Haiti", "HT"},
    {"Honduras", "HN"},
    {"Hungary", "HU"},
    {"Iceland", "IS"},
    {"India", "IN"},
    {"Indonesia", "ID"},
    {"Iran", "IR"},
    {"Iraq", "IQ"},
    {"Ireland", "IE"},
    {"Israel", "IL"},
    {"Italy", "IT"},
    {"Jamaica", "JM"},
    {"Japan", "JP"},
    {"Jordan", "JO"},
    {"Kazakhstan", "KZ"},
    {"Kenya", "KE"},
    {"Kiribati", "KI"},
    {"Kosovo", "XK"},
    {"Kuwait", "KW"},
    {"Kyrgyzstan", "KG"},
    {"Laos", "LA"},
    {"Latvia", "LV"},
    {"Lebanon", "LB"},
    {"Lesotho", "LS"},
    {"Liberia", "LR"},
    {"Libya", "LY"},
    {"Liechtenstein", "LI"},
    {"Lithuania", "LT"},
    {"Luxembourg", "LU"},
    {"Macedonia", "MK"},
    {"Madagascar", "MG"},
    {"Malawi", "MW"},
    {"Malaysia", "MY"},
    {"Maldives", "MV"},
    {"Mali", "ML"},
    {"Malta", "MT"},
    {"Marshall Islands", "MH"},
    {"Mauritania", "MR"},
    {"Mauritius", "MU"},
    {"Mexico", "MX"},
    {"Micronesia", "FM"},
    {"Moldova", "MD"},
    {"Monaco", "MC"},
    {"Mongolia", "MN"},
    {"Montenegro", "ME"},
    {"Morocco", "MA"},
    {"Mozambique", "MZ"},
    {"Myanmar", "MM"},
    {"Namibia", "NA"},
    {"Nauru", "NR"},
    {"Nepal", "NP"},
    {"Netherlands", "NL"},
    {"New Zealand", "NZ"},
    {"Nicaragua", "NI"},
    {"Niger", "NE"},
    {"Nigeria", "NG"},
    {"Niue", "NU"},
    {"North Korea", "KP"},
    {"Norway", "NO"},
    {"Oman", "OM"},
    {"Pakistan", "PK"},
    {"Palau", "PW"},
    {"Panama", "PA"},
    {"Papua New Guinea", "PG"},
    {"Paraguay", "PY"},
    {"Peru", "PE"},
    {"Philippines", "PH"},
    {"Poland", "PL"},
    {"Portugal", "PT"},
    {"Qatar", "QA"},
    {"Republic of the Congo", "CG"},
    {"Romania", "RO"},
    {"Russia", "RU"},
    {"Rwanda", "RW"},
    {"Saint Kitts and Nevis", "KN"},
    {"Saint Lucia", "LC"},
    {"Saint Vincent and the Grenadines", "VC"},
    {"Samoa", "WS"},
    {"San Marino", "SM"},
    {"Sao Tome and Principe", "ST"},
    {"Saudi Arabia", "SA"},
    {"Senegal", "SN"},
    {"Serbia", "RS"},
    {"Seychelles", "SC"},
    {"Sierra Leone", "SL"},
    {"Singapore", "SG"},
    {"Slovakia", "SK"},
    {"Slovenia", "SI"},
    {"Solomon Islands", "SB"},
    {"Somalia", "SO"},
    {"South Africa", "ZA"},
    {"South Korea", "KR"},
    {"South Sudan", "SS"},
    {"Spain", "ES"},
    {"Sri Lanka", "LK"},
    {"Sudan", "SD"},
    {"Suriname", "SR"},
    {"Swaziland", "SZ"},
    {"Sweden", "SE"},
    {"Switzerland", "CH"},
    {"Syria", "SY"},
    {"Tajikistan", "TJ"},
    {"Tanzania", "TZ"},
    {"Thailand", "TH"},
    {"Togo", "TG"},
    {"Tonga", "TO"},
    {"Trinidad and Tobago", "TT"},
    {"Tunisia", "TN"},
    {"Turkey", "TR"},
    {"Turkmenistan", "TM"},
    {"Tuvalu", "TV"},
    {"Uganda", "UG"},
    {"Ukraine", "UA"},
    {"United Arab Emirates", "AE"},
    {"United Kingdom", "GB"},
    {"USA", "US"},
    {"Uruguay", "UY"},
    {"Uzbekistan", "UZ"},
    {"Vanuatu", "VU"},
    {"Venezuela", "VE"},
    {"Vietnam", "VN"},
    {"Western Sahara", "EH"},
    {"Yemen", "YE"},
    {"Zambia", "ZM"},
    {"Zimbabwe", "ZW"},
    {"Hong Kong", "HK"},
    {"Other", ""},
}};

// Positions 2..30 of the carousel and the index each stands for.
struct CarouselRow {
  int position;
  // Row number in kCountries, used unchecked by FixedCarouselName, so it must lie in 0..198.
  int index;
};
// Each position and each index occurs once, so the mapping works in both directions: {21, 139} is
// Poland, and row 139 leads back to 21. The rows nearly follow the alphabet, which is why Hong
// Kong, row 197, sits at 12 between Greece and Hungary. Adding a place means raising the 29 here
// and CountryCarouselSize together.
constexpr std::array<CarouselRow, 29> kCarouselFixed{{
    {2, 9},    {3, 16},   {4, 30},   {5, 44},   {6, 46},   {7, 56},   {8, 59},   {9, 60},   {10, 64},  {11, 66},
    {12, 197}, {13, 74},  {14, 77},  {15, 80},  {16, 82},  {17, 84},  {18, 124}, {19, 123}, {20, 137}, {21, 139},
    {22, 140}, {23, 143}, {24, 150}, {25, 163}, {26, 165}, {27, 170}, {28, 171}, {29, 186}, {30, 187},
}};

// Copies one member of every row into an array of its own. The member is chosen at compile time by
// a pointer to member, so names and codes share this loop and keep the same index for the same
// country.
template <std::string_view CountryRow::*Field>
std::array<std::string_view, CountryNameCount> Column() {
  std::array<std::string_view, CountryNameCount> column{};
  for (int i = 0; i < CountryNameCount; ++i) column[i] = kCountries[i].*Field;
  return column;
}

}  // namespace

const std::array<std::string_view, CountryNameCount>& CountryNames() {
  // Built once, on the first call; later calls return the same array, so references to it stay
  // good.
  static const auto names = Column<&CountryRow::name>();
  return names;
}

const std::array<std::string_view, CountryNameCount>& CountryIsoCodes() {
  static const auto codes = Column<&CountryRow::iso>();
  return codes;
}

int CountryIndexOfTerritory(std::string_view territory) {
  // Turns away the empty territory and longer forms such as "POL" before any search.
  if (territory.size() != 2) return NoCountryIndex;
  std::string upper(territory);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char above 127 may have. With "pl" the copy becomes "PL" and the search ends at
  // 139.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < CountryNameCount; ++i) {
    // "Other" has no code, so it can never be detected.
    if (!kCountries[i].iso.empty() && kCountries[i].iso == upper) return i;
  }
  return NoCountryIndex;
}

int CountryIndexOf(std::string_view name) {
  // The loop ends before row 198, so "Other" falls through to 250, the stored form of none, while
  // "Hong Kong" at 197 is still found. A row appended after "Other" would not be reached.
  for (int i = 0; i < OtherCountryIndex; ++i) {
    if (kCountries[i].name == name) return i;
  }
  return NoCountryIndex;
}

int StoredCountryIndex(const std::string& storedText) {
  // "139" gives 139, while "-1" and "199" fail the range test and give 250. A text without a
  // number reads as 0 and therefore means Afghanistan, not none.
  const int index = StringToInt(storedText);
  return index >= 0 && index < CountryNameCount ? index : NoCountryIndex;
}

std::string_view CountryNameOfStored(const std::string& storedText) {
  const int index = StoredCountryIndex(storedText);
  // 250 must be swapped for 198 here, since it would read past the end of the table.
  return kCountries[index == NoCountryIndex ? OtherCountryIndex : index].name;
}

// Row 139 gives 21, row 0 is not in the fixed table and gives 1, and 250 fails the range test and
// gives 0. The largest position is 30, so the narrowing cast loses nothing.
std::uint8_t CountryIndexToCarousel(int index) {
  if (index < 0 || index >= CountryNameCount) return 0;
  for (const CarouselRow& row : kCarouselFixed) {
    if (row.index == index) return static_cast<std::uint8_t>(row.position);
  }
  return 1;
}

// Reads the fixed table the other way round: 21 gives "Poland", while 0, 1 and 31 match no row and
// give an empty view.
std::string_view FixedCarouselName(int position) {
  for (const CarouselRow& row : kCarouselFixed) {
    if (row.position == position) return kCountries[row.index].name;
  }
  return {};
}

}  // namespace voltrane
