// The two full-screen overlays of the game background: water caustics over under-water levels,
// darkening with depth, and the storm's rain streaking across the foreground. Each is a grid laid
// a little larger than the screen that waves gently while its texture drifts.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

#include <functional>

class MeshSkin;

class ScreenOverlay : public Renderable
{
public:
    MeshSkin* mesh() const { return pMesh; }

    MeshSkin* pMesh = nullptr; // the skin, owned
    float width = 0.0f;
    float height = 0.0f;

protected:
    // An 8 × 8 grid on the frame, laid straight over width × height and kept as the rest grid.
    ScreenOverlay(const UString& source, float width, float height);
};

class WaterCaustics : public ScreenOverlay
{
public:
    // Screen width + 100 by screen height + 100 pixels.
    WaterCaustics();

    void tick(double time, double dt) override;

    // Alpha 128, grey from white at a camera height of 240 and above to black at −1200 and below.
    static UColor colourAtCameraHeight(float y);

    // The y of the current level's camera; unset: full brightness.
    std::function<float()> cameraHeight;
};

class StormForeground : public ScreenOverlay
{
public:
    // Square: screen width + 100 both ways.
    StormForeground();

    void tick(double time, double dt) override;
};
