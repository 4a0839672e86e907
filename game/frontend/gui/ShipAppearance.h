// The ship's look as the customization screen edits it: the profile's twelve look fields (body,
// cockpit, the three paint jobs with their colours, the two exhaust colours, specular and paint
// opacity), which stay in the profile record. This restores their defaults.
#pragma once

struct ProfileData;

struct ShipAppearance {
    // The twelve look fields of the profile, in record order, get the new-profile look.
    static void setDefaults(ProfileData& profile);
};
