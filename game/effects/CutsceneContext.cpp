// The story scenes' screen: layers, caption and soundtrack.
#include "game/effects/CutsceneContext.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/shell/Global.h"

CutsceneContext::CutsceneContext()
{
    // A story scene can be skipped: the fire keys or a pointer press close it, as they close the
    // start-up screens and the credits.
    bCloseOnInput = true;
    backdrop = new ZeqBase;
    addChild(backdrop);
    captionLayer = new Context;
    addChild(captionLayer);
    FontQuad* font = global ? global->fontLarge : nullptr;
    if (!font) return;
    const int32_t screenHeight = zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->virtualScreenHeight() : 480;
    caption = new TextLabel(V3(0.0f, static_cast<float>(10 - screenHeight / 2), 0.0f), UString(), font, 0xffffffffu);
    // Bottom edge at y, lines centred on x.
    caption->flags = 0x24u;
    // An empty caption stays for the next text.
    caption->bDeleteWhenExpired = false;
    captionLayer->addChild(caption);
}

void CutsceneContext::onActivate(bool bFirstTime)
{
    ContextBlender::onActivate(bFirstTime);
    ZeqAudio* audio = zeq ? zeq->pZeqAudio : nullptr;
    if (!soundtrack || !audio || soundtrack == audio->pCurrentMusic) return;
    if (SoundStream* playing = audio->pCurrentMusic) {
        if (!playing->hStream) playing->recreateSoundStream();
        playing->stop();
    }
    audio->pCurrentMusic = soundtrack;
    soundtrack->play(0.0f);
}

void CutsceneContext::setCaption(const UString& text, double duration)
{
    if (!caption) return;
    caption->text = text;
    caption->age = 0.0;
    caption->lifetime = duration;
}
