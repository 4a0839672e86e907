// One short sound effect: its file held by the audio library as a sample and played on a fresh
// channel each time, at most `savedMaxPlaybacks` at once, no more often than `minInterval`, at a
// random pitch within a range. The sample is loaded when first needed and dropped when the
// graphics device is lost; with audio muted nothing is ever loaded and every play is silent.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "platform/AudioLibrary.h"

#include <cstdint>

class Sound : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Flag bit 0: the sample loops.
    enum { FLAG_LOOP = 1 };

    // Verifies that the file exists while the engine verifies files; otherwise loads at once.
    Sound(int32_t flags, int32_t maxPlaybacks, const UString& fileName);
    ~Sound() override;

    // Loads the sample (not while muted); a file the library refuses is fatal.
    void recreateSound();
    // One playback at a random pitch within [1 + pitchMin, 1 + pitchMax] of the default rate.
    void play();
    // One playback at the given frequency: up to 100 a factor of the default rate, else Hz.
    void playWithFrequency(float frequency);
    // Device lost (paused to frozen): the sample is dropped; the next play loads it again.
    void onZEQmodeChange(int oldMode, int newMode) override;
    // Drops the sample when no channel of it exists.
    void purgeUnused() override;
    void freeSample();

    // The engine's running time (physical time less the time spent paused or frozen), the
    // clock of every minimum interval.
    static double runningTime();

    double lastPlayTime = 0.0;
    double minInterval = 0.0;
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    HSAMPLE hSample = 0;
    BASS_SAMPLE info{};
    UString fileName;
    int32_t flags = 0;
    int32_t savedMaxPlaybacks = 0;
    bool bReadFromDisk = false;

    // Bytes of all loaded samples, for the frame statistics.
    static int32_t sampleMemoryBytes;
};
