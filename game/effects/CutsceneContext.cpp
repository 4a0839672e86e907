// The story scenes' screen: layers, caption and soundtrack.
#include "game/effects/CutsceneContext.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/effects/MessageText.h"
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
    ZeqGraphics* graphics = zeq ? zeq->pZeqGraphics : nullptr;
    const int32_t screenWidth = graphics ? graphics->virtualScreenWidth() : 800;
    const int32_t screenHeight = graphics ? graphics->virtualScreenHeight() : 480;
    caption = new MessageText(font, 0.0f, static_cast<float>(10 - screenHeight / 2), 0.0f, true,
                              MessageText::BOTTOM_Y | MessageText::CENTRE_X);
    caption->maxWidth = 0.9f * static_cast<float>(screenWidth);
    // An empty caption stays for the next text.
    caption->removeWhenEmpty = false;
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
    caption->setText(text, duration);
}
