// The engine's audio service: starts the audio library on the best output device, or muted on
// its silent device when the settings ask for no audio or no device starts; pauses and resumes
// all output as the engine leaves and re-enters running mode; logs the devices and the output's
// capabilities; and holds the music stream that plays now.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"

#include <cstdint>

class AudioChannels;
class MemoryIniFile;
class SoundStream;

class ZeqAudio
{
    ZEQ_DECLARE_ROOT_CLASS(ZeqAudio);

public:
    // Starts with the engine's settings document and main window.
    ZeqAudio();
    // Starts with the given settings (section "ZeqAudio"); tests and tools.
    ZeqAudio(MemoryIniFile& config, void* window);
    // Frees the library.
    virtual ~ZeqAudio();
    // Running (3) to paused (2) pauses all output; paused to running resumes it.
    virtual void onZEQmodeChange(int oldMode, int newMode);

    // The name of a library error code; an unknown code is fatal.
    static UString getBASSErrorString(int code);
    // Writes the library's information block into the log.
    void dumpInfo();
    // Stops the current music and starts `stream` from its beginning; nothing when it already
    // is the current music. Null leaves no music playing.
    void playMusic(SoundStream* stream);
    // Stops every sound and music channel and restarts the output; the current music is cleared.
    void stopAllChannels();
    // Writes `frequency` into the settings, so that a rate the game chose is used from the next
    // start; the engine calls it at shut-down before it saves the settings.
    void storeConfiguration();

    // Output rate given to the library at start-up.
    int32_t frequency = 0;
    // No audio: the library runs on its silent device, and sounds and music load no data.
    bool bMuted = false;
    // The music started last through playMusic; not owned.
    SoundStream* pCurrentMusic = nullptr;
    // The channel calls that sound playback goes through; null: the library's own. Not owned.
    AudioChannels* pChannels = nullptr;

private:
    MemoryIniFile* pConfig;
};

// The fatal report of a failed library call: the library's last error named, and the call.
[[noreturn]] void zeqAudioCallFailed(const char* statement, const char* prettyFunction, const char* file, int line);

#define ZEQ_AUDIO_FAILED(statement) ::zeqAudioCallFailed((statement), __PRETTY_FUNCTION__, __FILE__, __LINE__)
