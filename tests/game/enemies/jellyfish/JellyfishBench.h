// What the tests of the jellyfish and of the jellyfish boss share: the pictures and sounds they,
// their bolts and their deaths look up, and a mesh's knots to compare between steps.
#pragma once

#include "game/effects/MeshSkin.h"

#include <string>
#include <vector>

namespace jellyfishtest
{

// The jellyfish, its squish and its burst of bubbles; the boss, its tentacles' bolts and its death;
// the satellite that death lets out, of any kind.
inline const std::vector<std::string>& jellyfishResources()
{
    static const std::vector<std::string> names = {"jellyfish",
                                                   "impactSquishes",
                                                   "explosionUnderwater",
                                                   "airBubble",
                                                   "bossJellyfish",
                                                   "bossJellyfishTentacle",
                                                   "engineJellyfish",
                                                   "explosionUnderwaterLarge",
                                                   "flareSmall",
                                                   "zap5",
                                                   "bulletBolt5",
                                                   "godcorona1",
                                                   "satelliteMicrogun",
                                                   "satelliteMicrogunAmmo",
                                                   "satelliteMicrogunMuzzle",
                                                   "satelliteFlamethrower",
                                                   "satelliteFlamethrowerAmmo",
                                                   "satelliteFlugun",
                                                   "satelliteFlugunAmmo",
                                                   "satelliteRocket"};
    return names;
}

// The knots' places, row by row.
inline std::vector<float> knotPlaces(const MeshSkin* mesh)
{
    std::vector<float> places;
    if (!mesh) return places;
    for (const Vertex& k : mesh->knots) {
        places.push_back(k.x);
        places.push_back(k.y);
    }
    return places;
}

} // namespace jellyfishtest
