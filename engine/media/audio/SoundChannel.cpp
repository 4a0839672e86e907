// One playback of a sound.
#include "engine/media/audio/SoundChannel.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/audio/AudioChannels.h"
#include "engine/media/audio/Sound.h"

#include <algorithm>

// Wraps a library channel for one playback: the constructor takes it from the sound's sample, the
// setters shape it, and play starts it if the sound allows. The time of the last start lives in
// the Sound, so all its channels share one interval. bStarted decides whether the destructor
// leaves the channel running.
ZEQ_REGISTER_CLASS_NO_FACTORY(SoundChannel, ZeqBase);

uint32_t SoundChannel::toMilliseconds(double duration)
{
    // A negative duration would wrap to a slide of weeks: it counts as an instant slide.
    double ms = duration * 1000.0;
    // The cap keeps the cast within 32 bits, and a NaN fails the comparison and gives 0.
    return ms > 0.0 ? (uint32_t)std::min(ms, 4294967295.0) : 0u;
}

SoundChannel::SoundChannel(Sound* sound) : pSound(sound)
{
    ZEQ_ASSERT_TEXT(pSound != nullptr, "pSound!=NULL");
    if (!pSound->hSample) pSound->recreateSound();
    hChannel = AudioChannels::current().getChannel(pSound->hSample);
}

SoundChannel::~SoundChannel()
{
    if (!bStarted) AudioChannels::current().stop(hChannel);
}

void SoundChannel::setFrequency(float frequency, double duration)
{
    if (frequency <= 100.0f) {
        if (frequency < 0.0f) frequency = 0.0f;
        if (!pSound->hSample) pSound->recreateSound();
        // The default rate comes from the loaded sample's info: 0.5 on a 44100 Hz sample gives
        // 22050.
        frequency *= (float)pSound->info.freq;
    }
    if (duration == 0.0)
        AudioChannels::current().setAttribute(hChannel, BASS_ATTRIB_FREQ, frequency);
    else
        AudioChannels::current().slideAttribute(hChannel, BASS_ATTRIB_FREQ, frequency, toMilliseconds(duration));
}

void SoundChannel::setVolume(float volume, double duration)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (duration == 0.0)
        AudioChannels::current().setAttribute(hChannel, BASS_ATTRIB_VOL, volume);
    else
        // A slide below silence makes the library stop the channel when the slide ends.
        AudioChannels::current().slideAttribute(hChannel, BASS_ATTRIB_VOL, volume == 0.0f ? -0.001f : volume,
                                                toMilliseconds(duration));
}

void SoundChannel::play()
{
    double now = Sound::runningTime();
    // With an interval of 0.2 and a last start at 5.0, a call at 5.1 is refused and leaves
    // bStarted false; one at 5.3 starts.
    if (now >= pSound->lastPlayTime + pSound->minInterval) {
        AudioChannels::current().play(hChannel);
        pSound->lastPlayTime = Sound::runningTime();
        bStarted = true;
    }
}

void SoundChannel::setPan(float pan)
{
    AudioChannels::current().setAttribute(hChannel, BASS_ATTRIB_PAN, std::clamp(pan, -1.0f, 1.0f));
}
