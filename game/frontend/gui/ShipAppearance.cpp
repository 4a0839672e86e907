// The ship look's defaults and the colours it gives the ship model.
#include "game/frontend/gui/ShipAppearance.h"

#include "game/session/ProfileData.h"

#include <algorithm>

// Fills a profile's look fields from the default words and turns twelve such words into model
// colours and paint patterns. Both directions rely on the same word order, so a reordered field
// must change in each.
void ShipAppearance::setDefaults(ProfileData& profile)
{
    const uint32_t* d = SHIP_LOOK_DEFAULTS;
    profile.bodyColour = d[0];
    profile.cockpitColour = d[1];
    profile.fuselagePaintJob = int32_t(d[2]);
    profile.fuselageColour = d[3];
    profile.podsPaintJob = int32_t(d[4]);
    profile.podsColour = d[5];
    profile.wingPaintJob = int32_t(d[6]);
    profile.wingColour = d[7];
    profile.exhaustColour1 = d[8];
    profile.exhaustColour2 = d[9];
    profile.specular = int32_t(d[10]);
    profile.paintOpacity = int32_t(d[11]);
}

ShipAppearance::Look ShipAppearance::buildLook(const uint32_t w[12])
{
    const uint32_t top = uint32_t(STEPS - 1);
    // Maps steps 0 to 4 onto alpha 32 to 255; step 2 gives 143. The comparison is unsigned, so a
    // negative stored number becomes huge and is capped at 4.
    const uint32_t alpha = uint32_t(double(std::min(w[11], top)) / 4.0 * 223.0 + 32.0);
    auto withAlpha = [alpha](uint32_t c) { return (c & 0x00ffffffu) | (alpha << 24); };
    static const uint32_t highlights[STEPS] = {0x00ffffffu, 0x40ffffffu, 0x80ffffffu, 0xc0ffffffu, 0xffffffffu};
    const uint32_t h = highlights[std::min(w[10], top)];
    // Only three quarters of the highlight's alpha is used: 0x80 becomes 96, and full 255 becomes
    // 191.
    const uint32_t specular = (h & 0x00ffffffu) | ((((h >> 24) * 3) / 4) << 24);
    return {{w[0], w[1], withAlpha(w[3]), withAlpha(w[5]), withAlpha(w[7]), specular, specular, w[8], w[9]},
            {int32_t(w[2]), int32_t(w[4]), int32_t(w[6])}};
}

ShipAppearance::Look ShipAppearance::buildLook(const ProfileData& profile)
{
    uint32_t words[SHIP_LOOK_WORDS];
    profile.getShipLook(words);
    return buildLook(words);
}
