// A device texture of 32-bit ARGB texels as drawing sees it: selected on stage 0, counted once
// per frame, and whether its texels carry alpha. Loading, sizing and tiles build on this.
#pragma once

#include "engine/core/ZeqBase.h"
#include "platform/GfxDevice.h"

class Texture : public ZeqBase
{
public:
    Texture() = default;
    ~Texture() override;

    // Selects the device texture on stage 0; the first selection in a frame counts the texture
    // and its texels in the engine's per-frame counters.
    void setOnDevice();

    bool bHasAlpha = true;
    int32_t lastUsedFrame = 0;
    int32_t realWidth = 0;
    int32_t realHeight = 0;
    GfxTexture* dxTexture = nullptr;
};
