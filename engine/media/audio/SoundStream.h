// A piece of music or a long jingle: the whole file held in memory and decoded by the audio
// library while it plays. Plays at most once at a time, fades, can start part-way, survives the
// loss of the graphics device by remembering its position, and frees its memory when asked.
#pragma once

#include "engine/core/files/MemoryFile.h"
#include "engine/core/object/ZeqBase.h"
#include "platform/AudioLibrary.h"

#include <cstdint>

class SoundStream : public ZeqBase
{
public:
    // Flag bit 0: the stream loops.
    enum { FLAG_LOOP = 1 };

    // Verifies that the file exists while the engine verifies files; otherwise creates the
    // library stream at once.
    SoundStream(int32_t flags, const UString& fileName);
    ~SoundStream() override;

    // Loads the file and creates the library stream, unless muted or the stream exists.
    void recreateSoundStream();
    // Starts from `startFraction` of the length at full volume, unless it is playing already.
    void play(float startFraction);
    // Below 0 counts as 0 and marks the stream as fading out; a slide to 0 stops it at its end.
    void setVolume(float volume, double duration);
    void stop();
    // Frees the library stream and the file's memory.
    void freeStream();
    // Device lost (paused to frozen): remembers where a playing stream was and frees it; device
    // back (paused to running): plays it on from there.
    void onZEQmodeChange(int oldMode, int newMode) override;
    // Frees a stream that is not playing.
    void purgeUnused() override;

    MemoryFile sourceData;
    bool bFadingOut = false;
    float resumeFraction = 0.0f;
    HSTREAM hStream = 0;
    UString fileName;
    int32_t flags = 0;
    bool bReadFromDisk = false;

    // Bytes of the files behind all existing library streams, for the frame statistics.
    static int32_t streamMemoryBytes;
};
