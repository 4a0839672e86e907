// The looping sound member.
#include "game/effects/LoopingSound.h"

#include "engine/core/object/StateBase.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"

#include <algorithm>

namespace
{

constexpr double CROSS_FADE = 0.25;

float screenWidthPixels()
{
    return zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->virtualScreenWidth()) : 800.0f;
}

// A role's silent flag: the second local client of a shared screen hears nothing of its own.
bool roleIsSilent()
{
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    return role && role->bSecondaryClient;
}

} // namespace

LoopingSound::~LoopingSound()
{
    stop(CROSS_FADE);
}

float LoopingSound::panForPixels(float pixels, float screenWidth)
{
    if (screenWidth <= 0.0f) return 0.0f;
    float u = std::clamp((pixels + screenWidth / 2.0f) / screenWidth, 0.0f, 1.0f);
    return std::clamp(2.0f * u - 1.0f, -1.0f, 1.0f);
}

void LoopingSound::play(Sound* sound, const V3& position, float volume, double fadeIn, float frequencyFactor)
{
    if (!sound) return;
    ClientScope scope;
    if (!scope.runs() || roleIsSilent()) return;
    stop(CROSS_FADE);
    pChannel = new SoundChannel(sound);
    pChannel->setFrequency(frequencyFactor, 0.0);
    pChannel->setPan(panForPixels(position.x, screenWidthPixels()));
    if (fadeIn > 0.0) {
        pChannel->setVolume(0.0f, 0.0);
        pChannel->setVolume(volume, fadeIn);
    } else {
        pChannel->setVolume(volume, 0.0);
    }
    pChannel->play();
}

void LoopingSound::stop(double fadeTime)
{
    if (!pChannel) return;
    if (fadeTime > 0.0) {
        // The library carries the fade on after the channel object is gone and stops the channel
        // at its end.
        pChannel->setVolume(0.0f, fadeTime);
    } else {
        // A volume of 0 set at once would leave a looping channel running silently for good.
        pChannel->setVolume(0.0f, 0.0);
        pChannel->bStarted = false; // released unstarted: stopped with the object
    }
    delete pChannel;
    pChannel = nullptr;
}

void LoopingSound::updatePan(const V3& position)
{
    if (!pChannel) return;
    GameControllerView* view = GameControllerView::current();
    float pixelScale = view && view->pixelScale != 0.0f ? view->pixelScale : 1.0f;
    pChannel->setPan(panForPixels(position.x / pixelScale, screenWidthPixels()));
}
