// The audio service: device choice with the fall-back to the silent device, output paused with
// the engine, the information dump and the current music.
#include "engine/media/audio/ZeqAudio.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/SoundStream.h"
#include "platform/AudioLibrary.h"

// Opens one output device for the whole library and keeps the state that sounds and streams
// consult, above all bMuted. The constructor reads the settings, lists the devices, tries the real
// ones and falls back to the silent one, so later library calls have an initialised device even
// when muted. After that the service pauses and restarts output with the engine's mode and tracks
// a single current music stream, which it stops before starting another. Failed library calls are
// turned into readable names by the error table at the end.
ZEQ_REGISTER_CLASS_NO_FACTORY(ZeqAudio, ZeqAudio);

namespace
{

const UChar* const SECTION = u"ZeqAudio";

MemoryIniFile& engineConfig()
{
    ZEQ_ASSERT(zeq != nullptr && zeq->pConfig != nullptr);
    return *zeq->pConfig;
}

UString deviceText(const char* utf8)
{
    // A device may come without a driver name; the null pointer is replaced here instead of being
    // passed to the converter.
    return utf8 ? utf8ToWide(utf8) : UString(u"none");
}

} // namespace

void zeqAudioCallFailed(const char* statement, const char* prettyFunction, const char* file, int line)
{
    // The library keeps only the code of the latest call, so it has to be fetched before any other
    // library call is made.
    zeqCallFailed(ZeqAudio::getBASSErrorString(BASS_ErrorGetCode()), statement, prettyFunction, file, line);
}

ZeqAudio::ZeqAudio() : ZeqAudio(engineConfig(), zeq->hWindowHandle) {}

ZeqAudio::ZeqAudio(MemoryIniFile& config, void* window) : pConfig(&config)
{
    ZEQ_LOG(u"Starting...");
    frequency = 0;
    bMuted = false;
    pCurrentMusic = nullptr;

    // Output rates the audio library can be asked for; the game offers 11025, 22050 and 44100.
    static const SettingRange AUDIO_SETTINGS[] = {
        boolSetting(u"bNoAudio", false),
        intSetting(u"frequency", 22050, 8000, 96000),
        intSetting(u"channels", 32, 1, 256),
    };
    SettingsReader r(config, SECTION);
    bMuted = r.readBool(SettingsReader::row(AUDIO_SETTINGS, u"bNoAudio"));
    frequency = r.readInt(SettingsReader::row(AUDIO_SETTINGS, u"frequency"));
    // Kept in the file for those who look for it; the library picks its own channel count.
    (void)r.readInt(SettingsReader::row(AUDIO_SETTINGS, u"channels"));

    ZEQ_LOG(u"Using BASS version %08x", BASS_GetVersion());
    // The version packs one part into each byte, so a plain integer comparison orders versions
    // correctly: 0x02040a08 stands for 2.4.10.8.
    ZEQ_ASSERT_TEXT(BASS_GetVersion() >= 0x02040a08, "BASS_GetVersion()>=0x02040a08");

    // Both options have to be set before the first device query or BASS_Init. The second makes
    // device names arrive as UTF-8, which deviceText expects.
    BASS_SetConfig(BASS_CONFIG_DEV_DEFAULT, 1);
    BASS_SetConfig(BASS_CONFIG_UNICODE, 1);

    ZEQ_LOG(u"Available audio devices: ");
    ZEQ_LOG(u"-1.  (default device)");
    int deviceCount = 0;
    BASS_DEVICEINFO info;
    // Device numbers run from 0 without gaps, so the first refused index ends the list and
    // deviceCount is then the number of devices.
    while (BASS_GetDeviceInfo((uint32_t)deviceCount, &info)) {
        UString name = deviceText(info.name);
        UString driver = deviceText(info.driver);
        ZEQ_LOG(u"%d.  %s (driver=%s) flags=%s %s %s", deviceCount, name.c_str(), driver.c_str(),
                (info.flags & BASS_DEVICE_ENABLED) ? u"ENABLED" : u"",
                (info.flags & BASS_DEVICE_DEFAULT) ? u"DEFAULT" : u"", (info.flags & BASS_DEVICE_INIT) ? u"INIT" : u"");
        deviceCount++;
    }

    // Stays false both when the settings mute the sound and when every real device fails; either
    // way the silent device is opened below.
    bool bStarted = false;
    if (bMuted) {
        ZEQ_LOG(u"Sound has been muted.");
    } else {
        ZEQ_LOG(u"Creating audio: %d Hz.", frequency);
        // The system's default first, then every listed device; the silent device 0 comes last.
        for (int device = -1; device < deviceCount && !bStarted; device++) {
            // With a deviceCount of 3 the order of attempts is -1, 1, 2. Device 0 would accept at
            // once and hide a working device behind it, so it is left for the fall-back.
            if (device == 0) continue;
            ZEQ_LOG(u"Attempting to initialize device %d...", device);
            if (BASS_Init(device, (uint32_t)frequency, BASS_DEVICE_3D, window, nullptr)) {
                ZEQ_LOG(u"...success!");
                bStarted = true;
            } else {
                // Read before the next attempt, which would overwrite the code.
                UString error = getBASSErrorString(BASS_ErrorGetCode());
                ZEQ_LOG(u"... failed with '%s'", error.c_str());
            }
        }
        // From here on a failure to open any device looks the same as the mute setting: Sound and
        // SoundStream test bMuted and load nothing.
        if (!bStarted) bMuted = true;
    }
    if (!bStarted) {
        ZEQ_LOG(u"Attempting to initialize device 0 (mute)...");
        if (!BASS_Init(0, (uint32_t)frequency, BASS_DEVICE_3D, window, nullptr))
            ZEQ_AUDIO_FAILED("BASS_Init(0,frequency,BASS_DEVICE_3D,zeq->hWindowHandle,NULL)");
    }

    // BASS_GetInfo describes an initialised device, so the dump has to wait until one of the
    // attempts above has succeeded.
    dumpInfo();
    ZEQ_LOG(u"Started.");
}

ZeqAudio::~ZeqAudio()
{
    // Releases the device together with the samples and streams still held by the library, so
    // their handles are no longer valid afterwards.
    BASS_Free();
}

void ZeqAudio::storeConfiguration()
{
    // Only the frequency is written back. A mute caused by a missing device is therefore not saved
    // as the user's choice, and the next start tries the devices again.
    pConfig->setInt(SECTION, u"frequency", frequency);
}

void ZeqAudio::onZEQmodeChange(int oldMode, int newMode)
{
    // Only the step between running and paused touches the output. Going from paused to frozen
    // leaves it paused, so sound returns only when the engine runs again.
    if (oldMode == MODE_OK && newMode == MODE_PAUSED) BASS_Pause();
    if (oldMode == MODE_PAUSED && newMode == MODE_OK) BASS_Start();
}

void ZeqAudio::playMusic(SoundStream* stream)
{
    // Asking for the current stream again changes nothing, so callers can repeat the request
    // without restarting the music. A null stream stops the current one and leaves none.
    if (stream == pCurrentMusic) return;
    if (pCurrentMusic) pCurrentMusic->stop();
    pCurrentMusic = stream;
    if (stream) stream->play(0.0f);
}

void ZeqAudio::stopAllChannels()
{
    BASS_Stop();
    // BASS_Stop halts the output as well as the channels; without this start, later sounds would
    // stay silent.
    BASS_Start();
    // Forgotten so that a request for the same stream is not taken for a repeat by playMusic and
    // starts it again.
    pCurrentMusic = nullptr;
}

void ZeqAudio::dumpInfo()
{
    BASS_INFO info;
    BASS_GetInfo(&info);

    struct Capability {
        uint32_t bit;
        const UChar* name;
    };
    // Each name begins with a space, so the names can be appended to either list without a
    // separator.
    static const Capability capabilities[] = {
        {DSCAPS_CONTINUOUSRATE, u" DSCAPS_CONTINUOUSRATE"},
        {DSCAPS_EMULDRIVER, u" DSCAPS_EMULDRIVER"},
        {DSCAPS_CERTIFIED, u" DSCAPS_CERTIFIED"},
        {DSCAPS_SECONDARYMONO, u" DSCAPS_SECONDARYMONO"},
        {DSCAPS_SECONDARYSTEREO, u" DSCAPS_SECONDARYSTEREO"},
        {DSCAPS_SECONDARY8BIT, u" DSCAPS_SECONDARY8BIT"},
        {DSCAPS_SECONDARY16BIT, u" DSCAPS_SECONDARY16BIT"},
    };
    UString supported, unsupported;
    // Each capability lands in exactly one of the two strings, according to whether its bit is set
    // in info.flags.
    for (const Capability& c : capabilities)
        (info.flags & c.bit ? supported : unsupported) += c.name;
    zeqLog(u"\t%s:%s", u"info.flags", supported.c_str());
    if (!unsupported.empty()) zeqLog(u"\t%s %s", u"(unsupported)", unsupported.c_str());

    zeqLog(u"\t%s: %u", u"info.hwsize", info.hwsize);
    zeqLog(u"\t%s: %u", u"info.hwfree", info.hwfree);
    zeqLog(u"\t%s: %u", u"info.freesam", info.freesam);
    zeqLog(u"\t%s: %u", u"info.free3d", info.free3d);
    zeqLog(u"\t%s: %u", u"info.minrate", info.minrate);
    zeqLog(u"\t%s: %u", u"info.maxrate", info.maxrate);
    zeqLog(u"\tinfo.eax: %s", info.eax ? u"true" : u"false");
    zeqLog(u"\t%s: %u", u"info.minbuf", info.minbuf);
    zeqLog(u"\t%s: %u", u"info.dsver", info.dsver);
    zeqLog(u"\t%s: %u", u"info.latency", info.latency);
    zeqLog(u"\t%s: %u", u"info.initflags", info.initflags);
    zeqLog(u"\t%s: %u", u"info.speakers", info.speakers);
}

// Maps a library error code to the name of its constant, for the log and for failure reports. It
// uses only the code passed in and does not ask the library for the latest one.
UString ZeqAudio::getBASSErrorString(int code)
{
    switch (code) {
    case BASS_OK:
        return u"BASS_OK";
    case BASS_ERROR_MEM:
        return u"BASS_ERROR_MEM";
    case BASS_ERROR_FILEOPEN:
        return u"BASS_ERROR_FILEOPEN";
    case BASS_ERROR_DRIVER:
        return u"BASS_ERROR_DRIVER";
    case BASS_ERROR_BUFLOST:
        return u"BASS_ERROR_BUFLOST";
    case BASS_ERROR_HANDLE:
        return u"BASS_ERROR_HANDLE";
    case BASS_ERROR_FORMAT:
        return u"BASS_ERROR_FORMAT";
    case BASS_ERROR_POSITION:
        return u"BASS_ERROR_POSITION";
    case BASS_ERROR_INIT:
        return u"BASS_ERROR_INIT";
    case BASS_ERROR_START:
        return u"BASS_ERROR_START";
    case BASS_ERROR_ALREADY:
        return u"BASS_ERROR_ALREADY";
    case BASS_ERROR_NOCHAN:
        return u"BASS_ERROR_NOCHAN";
    case BASS_ERROR_ILLTYPE:
        return u"BASS_ERROR_ILLTYPE";
    case BASS_ERROR_ILLPARAM:
        return u"BASS_ERROR_ILLPARAM";
    case BASS_ERROR_NO3D:
        return u"BASS_ERROR_NO3D";
    case BASS_ERROR_NOEAX:
        return u"BASS_ERROR_NOEAX";
    case BASS_ERROR_DEVICE:
        return u"BASS_ERROR_DEVICE";
    case BASS_ERROR_NOPLAY:
        return u"BASS_ERROR_NOPLAY";
    case BASS_ERROR_FREQ:
        return u"BASS_ERROR_FREQ";
    case BASS_ERROR_NOTFILE:
        return u"BASS_ERROR_NOTFILE";
    case BASS_ERROR_NOHW:
        return u"BASS_ERROR_NOHW";
    case BASS_ERROR_EMPTY:
        return u"BASS_ERROR_EMPTY";
    case BASS_ERROR_NONET:
        return u"BASS_ERROR_NONET";
    case BASS_ERROR_CREATE:
        return u"BASS_ERROR_CREATE";
    case BASS_ERROR_NOFX:
        return u"BASS_ERROR_NOFX";
    case BASS_ERROR_NOTAVAIL:
        return u"BASS_ERROR_NOTAVAIL";
    case BASS_ERROR_DECODE:
        return u"BASS_ERROR_DECODE";
    case BASS_ERROR_DX:
        return u"BASS_ERROR_DX";
    case BASS_ERROR_TIMEOUT:
        return u"BASS_ERROR_TIMEOUT";
    case BASS_ERROR_FILEFORM:
        return u"BASS_ERROR_FILEFORM";
    case BASS_ERROR_SPEAKER:
        return u"BASS_ERROR_SPEAKER";
    case BASS_ERROR_VERSION:
        return u"BASS_ERROR_VERSION";
    case BASS_ERROR_CODEC:
        return u"BASS_ERROR_CODEC";
    case BASS_ERROR_ENDED:
        return u"BASS_ERROR_ENDED";
    case BASS_ERROR_BUSY:
        return u"BASS_ERROR_BUSY";
    case BASS_ERROR_UNKNOWN:
        return u"BASS_ERROR_UNKNOWN";
    }
    // A code without a case is reported in hexadecimal as an engine error. BASS_ERROR_UNKNOWN does
    // not come here, as it is a regular code with its own name above.
    ZEQ_ERROR(u"Unknown BASS error: %08x", code);
}
