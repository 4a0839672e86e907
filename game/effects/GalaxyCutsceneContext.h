// A story scene played in front of the galaxy: its backdrop layer holds the galaxy picture.
#pragma once

#include "game/effects/CutsceneContext.h"

class GalaxyBackdrop;

class GalaxyCutsceneContext : public CutsceneContext
{
public:
    GalaxyCutsceneContext();

    GalaxyBackdrop* galaxy = nullptr;
};
