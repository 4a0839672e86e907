// What the level asks of a piece of its terrain when it tests a ship against the rock: whether a
// point of the level's space lies inside it and the piece is one the ships crash into. The
// level's terrain implements it; the level holds its pieces in its terrain list.
#pragma once

#include "engine/core/text/V3.h"

class CollisionTerrain
{
public:
    virtual ~CollisionTerrain() = default;
    // False for a piece that is not used for collisions.
    virtual bool blocksPoint(const V3& levelPoint) = 0;
};
