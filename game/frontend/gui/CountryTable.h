// The built-in table of the 241 countries a player can name: entry i goes with the language text
// COUNTRYNONE + i and holds its ISO 3166 code and a point in the country (mostly its capital;
// latitude north, longitude east positive, degrees). Entry 0 is "--", not specified. The order is
// that of the language table, which peers and the settings file rely on; `countrySortOrder` shows
// the entries sorted by code.
#pragma once

#include <array>

struct CountryEntry {
    const char16_t* code;
    float latitude;
    float longitude;
};

inline constexpr int COUNTRY_COUNT = 241;

extern const CountryEntry countryTable[COUNTRY_COUNT];

// Position p holds the index of the country shown at p: position 0 holds 0, positions 1..240 the
// indices 1..240 in ascending order of their codes compared as 16-bit code units.
const std::array<int, COUNTRY_COUNT>& countrySortOrder();
