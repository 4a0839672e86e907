// Sound effects held as library samples.
#include "engine/media/audio/Sound.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/audio/ZeqAudio.h"

// Holds one library sample per sound and plays it through a SoundChannel built on the stack, which
// takes a channel, receives its frequency and starts it. A zero hSample means not loaded: the play
// methods then load the file first, and freeSample brings the sound back to that state. The static
// byte total is raised on loading and lowered on freeing, so both have to use the same
// info.length.
ZEQ_REGISTER_CLASS_NO_FACTORY(Sound, ZeqBase);

int32_t Sound::sampleMemoryBytes = 0;

namespace
{

bool audioMuted()
{
    return !zeq || !zeq->pZeqAudio || zeq->pZeqAudio->bMuted;
}

} // namespace

double Sound::runningTime()
{
    ZEQ_ASSERT(zeq != nullptr && zeq->pTimeKeeper != nullptr);
    return zeq->pTimeKeeper->getTime();
}

Sound::Sound(int32_t soundFlags, int32_t maxPlaybacks, const UString& name)
    : fileName(name), flags(soundFlags), savedMaxPlaybacks(maxPlaybacks)
{
    ZEQ_ASSERT(zeq != nullptr && zeq->pFileManager != nullptr);
    bReadFromDisk = zeq->pFileManager->bForceDisk;
    if (zeq->bVerifyFiles)
        zeq->pFileManager->verifyFile(fileName);
    else
        recreateSound();
}

Sound::~Sound()
{
    freeSample();
}

void Sound::recreateSound()
{
    if (audioMuted()) return;
    FileManager& files = *zeq->pFileManager;
    // Read from the place the sound was made for, whatever the manager is set to now.
    std::swap(files.bForceDisk, bReadFromDisk);
    MemoryFile f(files, 0, fileName);
    // The second swap gives the manager its own setting back and returns the sound's place to
    // bReadFromDisk for the next reload.
    std::swap(files.bForceDisk, bReadFromDisk);

    uint32_t bassFlags = (flags & FLAG_LOOP) ? (uint32_t)BASS_SAMPLE_LOOP : 0u;
    HSAMPLE pSample = BASS_SampleLoad(true, f.data.data, 0, (uint32_t)f.data.size, (uint32_t)savedMaxPlaybacks,
                                      bassFlags | BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
    if (!pSample)
        ZEQ_AUDIO_FAILED("pSample=BASS_SampleLoad( true, f.block.pData, 0, f.block.size, savedMaxPlaybacks, "
                         "bassFlags| BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM )");
    hSample = pSample;
    info = BASS_SAMPLE{};
    if (!BASS_SampleGetInfo(pSample, &info)) ZEQ_AUDIO_FAILED("BASS_SampleGetInfo(pSample,&info)");
    // Counted only once the info is read, because freeSample later subtracts this same length.
    sampleMemoryBytes += (int32_t)info.length;
}

void Sound::freeSample()
{
    if (!hSample) return;
    BASS_SampleFree(hSample);
    sampleMemoryBytes -= (int32_t)info.length;
    hSample = 0;
}

void Sound::play()
{
    if (!hSample) recreateSound();
    SoundChannel channel(this);
    // The draw is taken even when the range is empty, so the generator moves the same way.
    float r = gameRandom.getF();
    // With pitchMin -0.1, pitchMax 0.1 and r 0.75 the factor is 1 - 0.1 + 0.15 = 1.05, which
    // setFrequency multiplies by the sample's default rate.
    channel.setFrequency(1.0f + pitchMin + r * (pitchMax - pitchMin), 0.0);
    channel.play();
}

void Sound::playWithFrequency(float frequency)
{
    if (!hSample) recreateSound();
    SoundChannel channel(this);
    channel.setFrequency(frequency, 0.0);
    channel.play();
}

void Sound::onZEQmodeChange(int oldMode, int newMode)
{
    if (oldMode == MODE_PAUSED && newMode == MODE_FROZEN) freeSample();
}

void Sound::purgeUnused()
{
    // With a null array the library only counts the channels; a sample still in use is kept, since
    // freeing it would cut its playbacks off.
    if (hSample && BASS_SampleGetChannels(hSample, nullptr) == 0) freeSample();
}
