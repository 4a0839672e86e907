// A bar drawn as a frame skin with a fill skin cut to a fraction: the loader's progress, the
// matchmaking countdown and the HUD's bars. The fill grows from the left edge, or from the bottom
// edge of a vertical bar, and follows the bar's placement.
#pragma once

#include "engine/media/graphics/Renderable.h"

class Quad;
class Texture;

class ProgressBar : public Renderable
{
public:
    // The frame is skin `backgroundIndex` of the set (none when negative), the fill skin
    // `fillIndex`. A set without that fill skin gives a bar with no fill.
    ProgressBar(Texture* skinSet, int backgroundIndex, int fillIndex, bool bVertical);

    // Clamps to [0, 1] and cuts the fill to it.
    void setProgress(float p);
    void render() override;
    void updateXform() override;

    Texture* skinSet;
    int fillIndex;
    bool bVertical;
    float progress = 0.0f;
    Renderable fill;

private:
    Quad* fillSource = nullptr;
    Quad* fillQuad = nullptr; // owned by `fill`
};
