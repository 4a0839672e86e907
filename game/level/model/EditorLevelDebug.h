// What the level objects' own drawing needs in play: whether the engine's editor-view debug bit
// is set (the game controller draws the level only then), and the screen size in pixels.
#pragma once

#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/ZeqGraphics.h"

#include <cstdint>

inline constexpr int32_t DEBUG_EDITOR_VIEW = 0x100;

inline bool levelDebugDrawing()
{
    return zeq && (zeq->debugLevel & DEBUG_EDITOR_VIEW) != 0;
}

inline float levelDebugScreenWidth()
{
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenWidth) : 800.0f;
}

inline float levelDebugScreenHeight()
{
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenHeight) : 600.0f;
}
