/*
 * Builds the galaxy and adds it to the inherited backdrop.
 */
#include "game/effects/GalaxyCutsceneContext.h"

#include "game/frontend/story/GalaxyBackdrop.h"

GalaxyCutsceneContext::GalaxyCutsceneContext()
{
    galaxy = new GalaxyBackdrop;
    backdrop->addChild(galaxy);
}
