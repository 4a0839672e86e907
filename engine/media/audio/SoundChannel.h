// One playback of a sound: a channel taken from the sound's sample whose frequency and volume
// can be set at once or slid, started only when the sound's minimum interval has passed. Built
// on the stack by whoever plays a sound: a started channel plays on to its end after the object
// is gone, an unstarted one is stopped with it.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "platform/AudioLibrary.h"

class Sound;

class SoundChannel : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // A null sound is fatal. Loads the sample when needed; muted audio gives channel 0, on which
    // every later call does nothing.
    explicit SoundChannel(Sound* sound);
    ~SoundChannel() override;

    // Above 100: Hz. Up to 100: a factor of the sample's default rate (negative counts as 0).
    // Duration 0 sets it at once; any other slides over the duration (seconds).
    void setFrequency(float frequency, double duration);
    // Clamped to [0, 1]; a slide to 0 stops the channel when it ends.
    void setVolume(float volume, double duration);
    // -1 (left) to 1 (right), clamped; the library pans mono sounds only.
    void setPan(float pan);
    // Starts the channel when the sound's minimum interval has passed since its last start.
    void play();

    // A duration in seconds as the library's whole milliseconds, truncated.
    static uint32_t toMilliseconds(double duration);

    Sound* pSound = nullptr;
    bool bStarted = false;
    HCHANNEL hChannel = 0;
};
