// The ship look's defaults.
#include "game/frontend/gui/ShipAppearance.h"

#include "game/session/ProfileData.h"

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
