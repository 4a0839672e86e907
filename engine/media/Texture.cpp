// Textures as drawing sees them.
#include "engine/media/Texture.h"

#include "engine/core/Zeq.h"
#include "engine/media/ZeqGraphics.h"

// Releases the device texture on destruction and binds it for drawing, with usage counted once per
// frame.
Texture::~Texture()
{
    if (dxTexture) dxTexture->release();
}

void Texture::setOnDevice()
{
    if (!zeq || !zeq->pZeqGraphics || !zeq->pZeqGraphics->dxDevice) return;
    zeq->pZeqGraphics->dxDevice->setTexture(0, dxTexture);
    // A second bind in frame 7 finds lastUsedFrame at 7 and adds nothing.
    if (lastUsedFrame < zeq->frameCount) {
        ++zeq->texturesUsed;
        zeq->texelsUsed += realWidth * realHeight;
        lastUsedFrame = zeq->frameCount;
    }
}
