// Music streamed from a file held in memory.
#include "engine/media/audio/SoundStream.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/audio/ZeqAudio.h"

#include <algorithm>

// Loads a whole file into sourceData and lets the library decode from that memory, so the buffer
// has to outlive the stream. A zero hStream means no library stream: play and setVolume then try
// to create one, and freeStream returns to that state. Across a device loss only resumeFraction
// survives, and the return to running hands it to play. The byte total follows the existence of
// the stream.
int32_t SoundStream::streamMemoryBytes = 0;

namespace
{

bool audioMuted()
{
    return !zeq || !zeq->pZeqAudio || zeq->pZeqAudio->bMuted;
}

} // namespace

SoundStream::SoundStream(int32_t streamFlags, const UString& name)
    : sourceData(MemoryFile::DEFER_LOADING, name), fileName(name), flags(streamFlags)
{
    // Remembered so that a later reload reads from the same place as the first, whatever the
    // manager is set to by then.
    bReadFromDisk = zeq->pFileManager->bForceDisk;
    // While the engine verifies files the memory file has only checked that the file exists.
    if (!zeq->bVerifyFiles) recreateSoundStream();
}

SoundStream::~SoundStream()
{
    freeStream();
}

void SoundStream::recreateSoundStream()
{
    // Game code recreates a stream that lost its channel; one that has it is left playing.
    if (audioMuted() || hStream) return;
    FileManager& files = *zeq->pFileManager;
    std::swap(files.bForceDisk, bReadFromDisk);
    sourceData.load();
    std::swap(files.bForceDisk, bReadFromDisk);
    streamMemoryBytes += sourceData.data.size;

    uint32_t bassFlags = (flags & FLAG_LOOP) ? (uint32_t)BASS_SAMPLE_LOOP : 0u;
    HSTREAM pStream = BASS_StreamCreateFile(true, sourceData.data.data, 0, (QWORD)sourceData.data.size, bassFlags);
    if (!pStream) {
        // The size was added before the attempt, so a failed creation takes it back before the
        // failure is reported.
        streamMemoryBytes -= sourceData.data.size;
        ZEQ_AUDIO_FAILED(
            "pStream=BASS_StreamCreateFile( true, sourceData.block.pData, 0, sourceData.block.size, bassFlags)");
    }
    hStream = pStream;
}

void SoundStream::setVolume(float volume, double duration)
{
    if (!hStream) recreateSoundStream();
    if (volume < 0.0f) {
        volume = 0.0f;
        bFadingOut = true;
    } else if (volume > 1.0f) {
        volume = 1.0f;
        bFadingOut = false;
    } else {
        // Exactly 0 counts as fading out too, and an audible level clears the mark.
        // onZEQmodeChange reads it to avoid resuming music that was on its way out.
        bFadingOut = volume == 0.0f;
    }
    if (duration == 0.0)
        BASS_ChannelSetAttribute(hStream, BASS_ATTRIB_VOL, volume);
    else
        // A fade to below silence makes the library stop the stream when the fade ends.
        BASS_ChannelSlideAttribute(hStream, BASS_ATTRIB_VOL, volume == 0.0f ? -0.001f : volume,
                                   SoundChannel::toMilliseconds(duration));
}

void SoundStream::play(float startFraction)
{
    if (!hStream) recreateSoundStream();
    // A playing stream is never restarted; a stalled or stopped one is.
    if (hStream && BASS_ChannelIsActive(hStream) == BASS_ACTIVE_PLAYING) return;
    // Undoes the volume left by an earlier fade and clears bFadingOut before the stream is heard
    // again.
    setVolume(1.0f, 0.0);
    BASS_ChannelPlay(hStream, true);
    // The library reports a failed length query as all bits set, which becomes -1 here and skips
    // the seek. With a length of 1000000 and a fraction of 0.25 playback moves to byte 250000.
    int32_t length = (int32_t)BASS_ChannelGetLength(hStream, BASS_POS_BYTE);
    if (length > 0 && startFraction > 0.0f)
        BASS_ChannelSetPosition(hStream, (QWORD)((double)length * std::min(startFraction, 1.0f)), BASS_POS_BYTE);
}

void SoundStream::stop()
{
    if (hStream) BASS_ChannelStop(hStream);
}

void SoundStream::freeStream()
{
    if (hStream) {
        // The size has to be read before the purge below, and the stream has to be gone before its
        // memory is.
        streamMemoryBytes -= sourceData.data.size;
        BASS_ChannelStop(hStream);
        BASS_StreamFree(hStream);
        hStream = 0;
    }
    sourceData.purge();
}

void SoundStream::onZEQmodeChange(int oldMode, int newMode)
{
    if (oldMode == MODE_PAUSED && newMode == MODE_FROZEN) {
        if (!hStream) return;
        int32_t length = (int32_t)BASS_ChannelGetLength(hStream, BASS_POS_BYTE);
        // Tests for not stopped rather than playing, so a stream that is paused along with the
        // output is remembered too.
        if (BASS_ChannelIsActive(hStream) != BASS_ACTIVE_STOPPED && !bFadingOut && length > 0) {
            float position = (float)BASS_ChannelGetPosition(hStream, BASS_POS_BYTE);
            resumeFraction = std::clamp(position / (float)length, 0.0f, 1.0f);
        }
        freeStream();
    } else if (oldMode == MODE_PAUSED && newMode == MODE_OK) {
        if (resumeFraction > 0.0f) {
            play(resumeFraction);
            // Cleared once used, so that a later plain pause and return does not start the music
            // again.
            resumeFraction = 0.0f;
        }
    }
}

void SoundStream::purgeUnused()
{
    if (hStream && BASS_ChannelIsActive(hStream) != BASS_ACTIVE_PLAYING) freeStream();
}
