// Water caustics and the storm foreground.
#include "game/effects/ScreenOverlays.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/effects/MeshSkin.h"

#include <algorithm>
#include <cmath>

namespace
{

// Covers the screen with a textured grid that is moved again each tick. The constructor lays the
// grid flat and freezes it; tick unfreezes it, sets the texture offset and the wave from the
// current time, and then updates the vertices. Both motions depend on time alone, so a skipped
// tick leaves no lasting shift.
constexpr float MARGIN = 100.0f;

float screenWidth()
{
    // Without graphics a screen of 800 by 480 is assumed. The overlays read the size only when
    // they are built.
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->virtualScreenWidth()) : 800.0f;
}

float screenHeight()
{
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->virtualScreenHeight()) : 480.0f;
}

} // namespace

ScreenOverlay::ScreenOverlay(const UString& source, float width_, float height_) : width(width_), height(height_)
{
    bSkipVisibility = true;
    auto* grid = pMesh = new MeshSkin();
    grid->init(8, 8);
    grid->setSourceQuad(static_cast<Quad*>(findEffectSkin(source)), false, false, false);
    grid->layoutStraight(width, height);
    grid->freezeGrid();
    grid->updateVertexBuffer();
    bOwnsSkin = true;
    setSkin(grid);
}

WaterCaustics::WaterCaustics() : ScreenOverlay(u"waterCaustics:0", screenWidth() + MARGIN, screenHeight() + MARGIN) {}

UColor WaterCaustics::colourAtCameraHeight(float y)
{
    // At a camera height of -480, c is 0.5 and grey is 127, giving 0x807F7F7F.
    float c = std::clamp((y - 240.0f) / -1440.0f, 0.0f, 1.0f);
    auto grey = static_cast<UColor>(255.0f - 255.0f * c);
    return 0x80000000u | (grey << 16) | (grey << 8) | grey;
}

void WaterCaustics::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    MeshSkin* grid = mesh();
    grid->unfreezeGrid();
    // Wraps every 32 seconds. The remainder is taken in double, so a long running time costs no
    // precision in the float.
    auto a = static_cast<float>(std::fmod(time / 32.0, 1.0));
    grid->setTextureTiling(a, a, width / 4.0f, height / 4.0f, false);
    grid->applyWave(static_cast<float>(time), 50.0f, TWO_PI_FLOAT, TWO_PI_FLOAT, 1, 1, 1, 1, 1, 1, 1, 1);
    grid->updateVertexBuffer();
    color = colourAtCameraHeight(cameraHeight ? cameraHeight() : 240.0f);
}

StormForeground::StormForeground() : ScreenOverlay(u"stormFG:0", screenWidth() + MARGIN, screenWidth() + MARGIN)
{
    color = 0x40FFFFFFu;
}

void StormForeground::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    MeshSkin* grid = mesh();
    grid->unfreezeGrid();
    // Runs from 0 towards -1 once a second, on the first axis only.
    grid->setTextureTiling(-static_cast<float>(std::fmod(time, 1.0)), 0.0f, width / 4.0f, height / 4.0f, false);
    grid->applyWave(static_cast<float>(time / 4.0), 50.0f, PI_FLOAT, PI_FLOAT / 8.0f, 1, 1, 1, 1, 1, 1, 1, 1);
    grid->updateVertexBuffer();
}
