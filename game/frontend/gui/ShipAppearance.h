// The ship's look as the customization screen edits it: the profile's twelve look fields (body,
// cockpit, the three paint jobs with their colours, the two exhaust colours, specular and paint
// opacity), which stay in the profile record. This restores their defaults and turns them into the
// colours and paint jobs the ship model takes, for the preview and for the ship in play alike.
#pragma once

#include <cstdint>

struct ProfileData;

struct ShipAppearance {
    // The ship model's nine colours (hull, cockpit, fuselage, pods and wing paint, specular,
    // specular overlay, exhaust main and glow) and its three paint patterns (fuselage, pods, wing).
    struct Look {
        uint32_t colours[9];
        int32_t paintJob[3];
    };

    // Paint opacity and shininess have five steps each.
    static constexpr int32_t STEPS = 5;

    // The twelve look fields of the profile, in record order, get the new-profile look.
    static void setDefaults(ProfileData& profile);
    // The custom look of the twelve words in record order: the paint colours take the paint
    // density's alpha (never below 32, so the patterns stay visible), both specular colours the
    // shininess's. A damaged word for either step counts as the highest step.
    static Look buildLook(const uint32_t words[12]);
    // The same from a profile's record (the new-profile look for one that never chose any).
    static Look buildLook(const ProfileData& profile);
};
