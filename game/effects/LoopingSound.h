// One playing sound channel that an object embeds: the hum of an emitter while it fires, the
// buzz of a field, an engine. A new sound cross-fades (the old channel fades out over a quarter
// second on its own while the new one starts); the channel is panned by the owner's place on
// the screen. Sounds play only in a client part and on a role that is not silent.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

class Sound;
class SoundChannel;

class LoopingSound : public ZeqBase
{
public:
    LoopingSound() = default;
    // Fades the channel out over 0.25 s.
    ~LoopingSound() override;
    LoopingSound(const LoopingSound&) = delete;
    LoopingSound& operator=(const LoopingSound&) = delete;

    // Replaces the channel by a new one of `sound`. Here x is already a screen offset in pixels
    // from the centre (callers pass screen positions), unlike updatePan. A fade-in above 0 slides
    // the volume up from silence. The channel starts only once the sound's minimum replay
    // interval has passed.
    void play(Sound* sound, const V3& position, float volume, double fadeIn, float frequencyFactor);
    // Fades the channel to silence over `fadeTime` and lets it go; the library stops it at the
    // end of the fade. A fade time of 0 or less stops it at once.
    void stop(double fadeTime);
    // Pans by a world x, converted to screen pixels by the game camera's pixel scale.
    void updatePan(const V3& position);

    bool isPlaying() const { return pChannel != nullptr; }

    // The pan of a point `pixels` from the screen centre on a screen `screenWidth` pixels wide.
    static float panForPixels(float pixels, float screenWidth);

    SoundChannel* pChannel = nullptr; // owned
};
