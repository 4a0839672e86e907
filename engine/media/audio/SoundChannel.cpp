// One playback of a sound.
#include "engine/media/audio/SoundChannel.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/audio/Sound.h"

#include <algorithm>

ZEQ_REGISTER_CLASS_NO_FACTORY(SoundChannel, ZeqBase);

uint32_t SoundChannel::toMilliseconds(double duration)
{
    // A negative duration would wrap to a slide of weeks: it counts as an instant slide.
    double ms = duration * 1000.0;
    return ms > 0.0 ? (uint32_t)std::min(ms, 4294967295.0) : 0u;
}

SoundChannel::SoundChannel(Sound* sound) : pSound(sound)
{
    ZEQ_ASSERT_TEXT(pSound != nullptr, "pSound!=NULL");
    if (!pSound->hSample) pSound->recreateSound();
    hChannel = BASS_SampleGetChannel(pSound->hSample, false);
}

SoundChannel::~SoundChannel()
{
    if (!bStarted) BASS_ChannelStop(hChannel);
}

void SoundChannel::setFrequency(float frequency, double duration)
{
    if (frequency <= 100.0f) {
        if (frequency < 0.0f) frequency = 0.0f;
        if (!pSound->hSample) pSound->recreateSound();
        frequency *= (float)pSound->info.freq;
    }
    if (duration == 0.0)
        BASS_ChannelSetAttribute(hChannel, BASS_ATTRIB_FREQ, frequency);
    else
        BASS_ChannelSlideAttribute(hChannel, BASS_ATTRIB_FREQ, frequency, toMilliseconds(duration));
}

void SoundChannel::setVolume(float volume, double duration)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (duration == 0.0)
        BASS_ChannelSetAttribute(hChannel, BASS_ATTRIB_VOL, volume);
    else
        // A slide below silence makes the library stop the channel when the slide ends.
        BASS_ChannelSlideAttribute(hChannel, BASS_ATTRIB_VOL, volume == 0.0f ? -0.001f : volume,
                                   toMilliseconds(duration));
}

void SoundChannel::play()
{
    double now = Sound::runningTime();
    if (now >= pSound->lastPlayTime + pSound->minInterval) {
        BASS_ChannelPlay(hChannel, false);
        pSound->lastPlayTime = Sound::runningTime();
        bStarted = true;
    }
}
