// The game's logo with two spinning discs behind it (one a black shadow) that grow out of it once
// the logo has faded in: the intro's and the main menu's title.
#pragma once

#include "engine/media/effects/Particle.h"

class GameLogo : public FadingSprite
{
public:
    GameLogo();
    void tick(double time, double dt) override;
    void render() override;
    // The members follow the logo through their post matrix.
    void updateXform() override;

    Renderable logoSprite;
    Renderable twirlShadow;
    Renderable twirlSprite;
    double logoClock = 0.0;
};
