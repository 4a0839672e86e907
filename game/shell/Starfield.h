// The endlessly scrolling tiled star image behind the menus and the game. Its speed and direction
// are animated values its owner moves; the tiles cover whatever the current camera sees.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "engine/media/graphics/Renderable.h"

class Starfield : public Renderable
{
public:
    explicit Starfield(bool bHyperspace);

    // Mode 0 picks the ordinary star image; a hyperspace starfield always shows its own image.
    void setMode(int mode);
    void tick(double time, double dt) override;
    void render() override;

    InterpolatedValue speed{1.0f, 1};     // world units per second
    InterpolatedValue direction{1.0f, 1}; // radians
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    float scrollZ = 0.0f;
    bool bHyperspace;
    int mode = 0;
};
