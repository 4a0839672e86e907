// The country list.
#include "game/frontend/gui/MenuCountryList.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/CountryTable.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Lets the player pick a country and keeps the configuration's code and location in step. The
// spinner ticks first, a typed letter may then move the position, and a set click flag stores the
// result. The bound value is a position in the sorted order, not a table index; shownCountry
// converts it for both storing and drawing.
MenuCountryList::MenuCountryList(const V3& position, int* value, const UString& caption, const UString& hint)
    : MenuSpinner(position, value, 0, COUNTRY_COUNT - 1, 1, caption, hint)
{
    setWidth(WIDTH);
}

int MenuCountryList::shownCountry() const
{
    const int p = value ? *value : 0;
    // Null shows the first sorted country, while a position out of range shows table entry 0.
    return p >= 0 && p < COUNTRY_COUNT ? countrySortOrder()[size_t(p)] : 0;
}

void MenuCountryList::tick(double time, double dt)
{
    MenuSpinner::tick(time, dt);
    if (!value) return;
    const ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    const char16_t c = input ? char16_t(input->lastChar) : 0;
    if (hovered && c != 0) {
        // The search starts after the current position and wraps round to it, so repeating a
        // letter steps through its countries.
        const std::array<int, COUNTRY_COUNT>& order = countrySortOrder();
        // The codes are upper case: only a lower-case letter can match.
        for (int q = (*value + 1) % COUNTRY_COUNT; q != *value; q = (q + 1) % COUNTRY_COUNT) {
            const char16_t first = countryTable[order[size_t(q)]].code[0];
            const char16_t lower = first >= u'A' && first <= u'Z' ? char16_t(first - u'A' + u'a') : first;
            if (lower == c) {
                *value = q;
                break;
            }
        }
        clicked = true;
    }
    if (!clicked || !global) return;
    const CountryEntry& country = countryTable[shownCountry()];
    GameConfiguration& configuration = global->configuration;
    const std::string code = wideToUtf8(country.code);
    // Cleared first, so that nothing of a longer earlier code stays behind a shorter one.
    std::memset(configuration.countryCode, 0, sizeof(configuration.countryCode));
    std::memcpy(configuration.countryCode, code.data(), std::min(code.size(), sizeof(configuration.countryCode)));
    const float lat = country.latitude * float(M_PI) / 180.0f;
    const float lon = country.longitude * float(M_PI) / 180.0f;
    // A unit vector with y towards the north pole: latitude 0 and longitude 0 give (0, 0, -1),
    // longitude 90 gives (1, 0, 0).
    configuration.location = V3(std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon));
}

void MenuCountryList::renderOverlay(const V3& position)
{
    const int country = shownCountry();
    const UString text =
        formatString(u"%s (%s)", countryTable[country].code, menuText(STR_COUNTRYNONE + country).c_str());
    drawCentredText(position, text, getCaptionFitScale(text));
}
