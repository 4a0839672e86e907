// Inside the audio library: the open device, the samples, the channels and streams, and the
// periodic work that slides attributes, ends finished channels and keeps streams fed. Only
// the AudioLibrary*.cpp files use it; every member expects the library's mutex to be held.
#pragma once

#include "platform/AudioLibrary.h"
#include "platform/OggVorbis.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::audio_detail
{

constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;
constexpr uint32_t kUpdatePeriodMs = 10;
// Music keeps this much decoded ahead of the play position: more than the longest frame the
// game takes (a loading step runs up to 0.25 s), though the background thread refills anyway.
constexpr int kStreamAheadMs = 500;
constexpr int kStreamBufferMs = 100;
constexpr size_t kMaxStreamBuffers = 32;
// A sample is decoded whole; anything larger is refused rather than allowed to eat memory.
constexpr size_t kMaxSampleBytes = 64u << 20;

// The mix's headroom: the loudest the channels together may reach on either side of the output
// (1 dB below full scale). From what each playing channel can still play and its volume the
// library knows how loud the mix can get; when that is above the ceiling the sample channels
// are turned down together first, and the music only once they are down to their share, so
// that many effects at once never reach full scale and the music is not pushed under.
constexpr float kMixCeiling = 0.891f;
constexpr float kEffectsShare = 0.5f; // of the ceiling, that the effects keep before the music gives way
// How much of a mono channel one side of the output receives at the centre, going to 1 as the
// channel is panned that way and to 0 the other way: above what the mixer's panning gives.
constexpr float kPanCentreGain = 0.75f;
// The mixer fades a source to a new gain over one of its updates, so a channel turned down is
// counted at its old gain until then; a channel that would only fit once the others are down
// waits that long before it starts (and a raised gain before it rises), but never longer than
// this: then it starts at the level there is room for.
constexpr double kLongestWait = 0.1;
// A gain is raised only by more than this factor, which spares the calls of the smallest steps.
constexpr float kGainStep = 1.01f;
// A sample's loudness is kept per block of this many frames.
constexpr int kPeakBlockFrames = 256;

enum AttributeIndex { ATTR_FREQ = 0, ATTR_VOL = 1, ATTR_PAN = 2, ATTR_COUNT = 3 };
int attributeIndex(uint32_t attrib);

struct DecodedSample {
    std::vector<int16_t> pcm;
    int channels = 0;
    int rate = 0;
};
// Decodes a whole Ogg Vorbis file; BASS_OK or the error code.
int decodeWholeFile(const uint8_t* data, size_t size, DecodedSample& out);
// The buffer format of 16-bit samples with this many channels.
ALenum formatFor(int channels);

struct Slide {
    bool active = false;
    float from = 0.0f;
    float to = 0.0f;
    double start = 0.0;
    double duration = 0.0;
};

struct StreamState {
    OggVorbisDecoder decoder;
    struct Queued {
        ALuint buffer;
        int64_t start;
        int frames;
        float peak; // the loudest sample in the buffer, 0..1
    };
    std::deque<Queued> queue; // buffers queued on the source, oldest first
    std::vector<ALuint> spare;
    int64_t decodeFrame = 0; // next frame the decoder delivers
    int64_t playFrame = 0;   // where playback goes on when nothing is queued
    bool decoderEnded = false;
    bool atEnd = false; // played to its end (not looping)
    std::vector<int16_t> scratch;
};

// A sample channel or a stream.
struct Channel {
    HSAMPLE sample = 0; // 0 for a stream
    std::unique_ptr<StreamState> stream;
    ALuint source = 0;
    int rate = 0;
    int channels = 1;
    int64_t totalFrames = 0;
    bool loop = false;
    float attributes[ATTR_COUNT] = {0.0f, 1.0f, 0.0f};
    Slide slides[ATTR_COUNT];
    bool playing = false; // started and neither stopped nor ended
    bool waiting = false; // started, but held back until the mix has room for it
    double waitingSince = 0.0;
    float gain = 0.0f;     // the source's gain
    float heldGain = 0.0f; // a higher gain it had, which the mixer may still be fading from
    double heldUntil = 0.0;
    float loadLeft = 0.0f, loadRight = 0.0f; // the loudest it can still play on each side at full gain
    uint64_t startOrder = 0;
    uint64_t takenOrder = 0;
    int frameBytes() const { return channels * 2; }
};

// Channels in reusable slots: once the table has grown to the most channels that existed at
// once, taking and ending channels allocates nothing. A handle names the slot and the slot's
// generation, so a stale handle never reaches the channel that reuses its slot.
class ChannelTable
{
public:
    static constexpr uint32_t HANDLE_BIT = 0x80000000u;

    Channel* find(uint32_t handle);
    uint32_t add(Channel&& channel);
    void remove(uint32_t handle);
    void collectHandles(std::vector<uint32_t>& out) const;
    template <class F> void forEach(F f)
    {
        for (size_t i = 0; i < slots.size(); i++)
            if (slots[i].used) f(handleOf(i), slots[i].channel);
    }

private:
    struct Slot {
        uint16_t generation = 0;
        bool used = false;
        Channel channel;
    };
    uint32_t handleOf(size_t index) const
    {
        return HANDLE_BIT | (uint32_t)slots[index].generation << 16 | (uint32_t)(index + 1);
    }
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
};

struct Sample {
    BASS_SAMPLE info;
    ALuint buffer = 0;
    std::vector<HCHANNEL> channels; // in the order they were taken
    // Per block of kPeakBlockFrames: the loudest sample (0..1) from the block's start to the end,
    // what a channel can still play from there on; a looping sample's whole peak throughout.
    std::vector<float> peaksAhead;
};
// The table of peaksAhead for decoded samples.
std::vector<float> peaksAhead(const DecodedSample& decoded, bool loop);

struct DeviceEntry {
    const char* name = nullptr;
    const char* driver = nullptr;
    bool isDefault = false;
    std::string alName;
};

struct Device {
    int number = 0;
    uint32_t freq = 0;
    uint32_t initFlags = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr; // null: a silent device without OpenAL loopback support
    bool loopback = false;         // rendered by this library, not by an OpenAL backend
    bool manualRender = false;     // rendered only by renderLoopback
    bool paused = false;
    bool pauseExtension = false;
    bool mixerClock = false;              // the device tells how much it has mixed
    double fadeSeconds = 0.0;             // the longest the mixer takes to bring a source to a new gain, in mixed time
    std::vector<uint32_t> pausedChannels; // pause without the device extension
    int64_t renderedFrames = 0;
    int64_t droppedFrames = 0;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point pausedAt;
    double pausedSeconds = 0.0;
    std::vector<ALuint> spareSources;
    int sourcesInUse = 0;
    int maxSources = 256;
    std::vector<float> discard;
};

class Library
{
public:
    ~Library();

    std::mutex mutex;
    std::optional<Device> device;
    std::map<uint32_t, Sample> samples;
    ChannelTable channels;
    std::vector<DeviceEntry> deviceList;

    uint32_t volumeSample = 10000;
    uint32_t volumeStream = 10000;
    uint32_t volumeMusic = 10000;
    uint32_t followDefault = 0;
    uint32_t unicodeNames = 0;
    bool loopbackOutput = false;
    bool realDevicesHidden = false;
    bool realDevicesFailing = false;
    float cpuPercent = 0.0f;

    void refreshDeviceList();
    int openDevice(int number, uint32_t freq, uint32_t flags);
    void closeDevice(std::unique_lock<std::mutex>& lock);
    double clock() const;
    // How much output the mixer has mixed, in seconds: the clock of the headroom's waits.
    double mixedSeconds() const;
    void pauseOutput();
    void resumeOutput();

    void update();
    void reapEndedChannels();
    void renderManual(int16_t* out, int frames);

    Sample* findSample(uint32_t handle);
    Channel* findChannel(uint32_t handle);
    int createSample(const DecodedSample& decoded, uint32_t max, uint32_t flags, HSAMPLE& handle);
    void freeSample(HSAMPLE handle);
    int takeSampleChannel(HSAMPLE sample, bool onlyNew, HCHANNEL& handle);
    int createStream(const uint8_t* data, size_t size, uint32_t flags, HSTREAM& handle);
    void freeChannel(uint32_t handle);

    void play(uint32_t handle, Channel& c, bool restart);
    void stop(uint32_t handle, Channel& c);
    uint32_t activity(uint32_t handle, Channel& c);
    int64_t positionFrames(Channel& c);
    bool setPositionFrames(uint32_t handle, Channel& c, int64_t frame);
    void setAttribute(Channel& c, uint32_t attrib, float value);
    // Sets every source's gain from its volume, the global volumes and the headroom, and starts
    // the channels that were waiting for room.
    void applyHeadroom();

private:
    std::thread worker;
    std::condition_variable wake;
    bool stopWorker = false;
    uint32_t nextHandle = 0x10000;
    uint64_t order = 0;
    std::deque<std::string> internedNames;
    std::chrono::steady_clock::time_point cpuWindowStart;
    double cpuBusySeconds = 0.0;
    // Reused between calls, so that the periodic work allocates nothing.
    std::vector<uint32_t> stopScratch;
    std::vector<uint32_t> reapScratch;
    std::vector<uint32_t> startScratch;

    const char* intern(const std::string& text);
    uint32_t newHandle();
    void workerLoop();
    void renderThreadedCatchUp();
    ALuint acquireSource();
    void releaseSource(ALuint source);
    // The channel's volume with the global one: the gain it has while the mix has room.
    float volumeGain(const Channel& c) const;
    // Fills the channel's loadLeft and loadRight.
    void measureLoad(Channel& c);
    void setGain(Channel& c, float gain, double now);
    // The gain the mixer may still be playing the channel at.
    float heardGain(const Channel& c, double now) const;
    void startSource(uint32_t handle, Channel& c);
    void applyPitch(Channel& c);
    void applyPan(Channel& c);
    void advanceSlides(double now, std::vector<uint32_t>& toStop);
    void refill(Channel& c);
    void fillQueue(Channel& c);
    void resetStream(Channel& c, int64_t frame);
    bool outputHeldBySources() const;
};

Library& library();

} // namespace platform::audio_detail
