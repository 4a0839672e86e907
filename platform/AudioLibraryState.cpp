// Inside the audio library: devices, sources, samples, channels, streams and the periodic work.
#include "platform/AudioLibraryState.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio_detail
{

namespace
{

using SteadyClock = std::chrono::steady_clock;

double secondsBetween(SteadyClock::time_point a, SteadyClock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// OpenAL Soft's extension entry points, looked up once.
struct AlExtensions {
    LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT renderFormatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    LPALCDEVICEPAUSESOFT devicePause = nullptr;
    LPALCDEVICERESUMESOFT deviceResume = nullptr;
    bool loaded = false;

    void load()
    {
        if (loaded) return;
        loaded = true;
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            loopbackOpen = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
            renderFormatSupported =
                (LPALCISRENDERFORMATSUPPORTEDSOFT)alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT");
            renderSamples = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
        }
        devicePause = (LPALCDEVICEPAUSESOFT)alcGetProcAddress(nullptr, "alcDevicePauseSOFT");
        deviceResume = (LPALCDEVICERESUMESOFT)alcGetProcAddress(nullptr, "alcDeviceResumeSOFT");
    }
    bool hasLoopback() const { return loopbackOpen && renderFormatSupported && renderSamples; }
};

AlExtensions& alExtensions()
{
    static AlExtensions e;
    e.load();
    return e;
}

uint32_t attributeOf(int index)
{
    return index == ATTR_FREQ ? BASS_ATTRIB_FREQ : index == ATTR_VOL ? BASS_ATTRIB_VOL : BASS_ATTRIB_PAN;
}

ALenum formatFor(int channels)
{
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

} // namespace

int attributeIndex(uint32_t attrib)
{
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        return ATTR_FREQ;
    case BASS_ATTRIB_VOL:
        return ATTR_VOL;
    case BASS_ATTRIB_PAN:
        return ATTR_PAN;
    default:
        return -1;
    }
}

int decodeWholeFile(const uint8_t* data, size_t size, DecodedSample& out)
{
    OggVorbisDecoder decoder;
    if (!decoder.open(data, size)) return BASS_ERROR_FILEFORM;
    out.channels = decoder.channels();
    out.rate = decoder.rate();
    const size_t maxFrames = kMaxSampleBytes / (size_t)(2 * out.channels);
    // The length in the file is only a hint: a damaged file may claim anything.
    out.pcm.reserve((size_t)std::min<int64_t>(decoder.totalFrames(), 1 << 20) * out.channels);
    std::vector<int16_t> chunk(4096 * (size_t)out.channels);
    for (;;) {
        long got = decoder.read(chunk.data(), 4096);
        if (got < 0) return BASS_ERROR_FILEFORM;
        if (got == 0) break;
        if (out.pcm.size() / out.channels + (size_t)got > maxFrames) return BASS_ERROR_MEM;
        out.pcm.insert(out.pcm.end(), chunk.begin(), chunk.begin() + got * out.channels);
    }
    if (out.pcm.empty()) return BASS_ERROR_FILEFORM;
    return BASS_OK;
}

Library& library()
{
    static Library instance;
    return instance;
}

Library::~Library()
{
    std::unique_lock lock(mutex);
    if (device) closeDevice(lock);
}

const char* Library::intern(const std::string& text)
{
    for (const std::string& s : internedNames)
        if (s == text) return s.c_str();
    internedNames.push_back(text);
    return internedNames.back().c_str();
}

uint32_t Library::newHandle()
{
    // Sample handles stay below the channel table's bit.
    do {
        nextHandle = (nextHandle + 1) & ~ChannelTable::HANDLE_BIT;
    } while (nextHandle == 0 || samples.count(nextHandle));
    return nextHandle;
}

Channel* ChannelTable::find(uint32_t handle)
{
    if (!(handle & HANDLE_BIT)) return nullptr;
    size_t index = (handle & 0xffffu) - 1;
    uint16_t generation = (uint16_t)((handle >> 16) & 0x7fffu);
    if (index >= slots.size() || !slots[index].used || slots[index].generation != generation) return nullptr;
    return &slots[index].channel;
}

uint32_t ChannelTable::add(Channel&& channel)
{
    size_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (slots.size() >= 0xffff) return 0;
        index = slots.size();
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.generation = (uint16_t)((slot.generation + 1) & 0x7fffu);
    if (slot.generation == 0) slot.generation = 1;
    slot.used = true;
    slot.channel = std::move(channel);
    return handleOf(index);
}

void ChannelTable::remove(uint32_t handle)
{
    if (!find(handle)) return;
    size_t index = (handle & 0xffffu) - 1;
    slots[index].used = false;
    // A stream's decoder goes with its channel.
    slots[index].channel.stream.reset();
    freeSlots.push_back((uint32_t)index);
}

void ChannelTable::collectHandles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (size_t i = 0; i < slots.size(); i++)
        if (slots[i].used) out.push_back(handleOf(i));
}

// ---- devices ----

void Library::refreshDeviceList()
{
    deviceList.clear();
    deviceList.push_back(DeviceEntry{intern("No sound"), nullptr, false, std::string()});
    if (realDevicesHidden) return;
    bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* names = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    const ALCchar* def = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    std::string defaultName = def ? def : "";
    const char* driver = intern("OpenAL");
    for (const ALCchar* p = names; p && *p; p += std::strlen(p) + 1) {
        std::string name = p;
        deviceList.push_back(DeviceEntry{intern(name), driver, name == defaultName, name});
    }
}

int Library::openDevice(int number, uint32_t freq, uint32_t flags)
{
    if (freq == 0) freq = 44100;
    freq = std::clamp(freq, kMinRate, kMaxRate);
    if (deviceList.empty()) refreshDeviceList();
    AlExtensions& ext = alExtensions();

    Device d;
    d.number = number;
    d.freq = freq;
    d.initFlags = flags;
    const bool silent = number == 0;
    if (!silent) {
        if (realDevicesHidden || deviceList.size() < 2) return BASS_ERROR_DEVICE;
        if (number >= (int)deviceList.size()) return BASS_ERROR_DEVICE;
        if (realDevicesFailing) return BASS_ERROR_DRIVER;
        if (number == -1) {
            for (size_t i = 1; i < deviceList.size(); i++)
                if (deviceList[i].isDefault) d.number = (int)i;
        }
    }

    const ALCint sourceAttributes[] = {ALC_MONO_SOURCES, 224, ALC_STEREO_SOURCES, 32};
    if (silent || loopbackOutput) {
        if (ext.hasLoopback()) d.device = ext.loopbackOpen(nullptr);
        if (d.device && !ext.renderFormatSupported(d.device, (ALCsizei)freq, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(d.device);
            d.device = nullptr;
        }
        if (!d.device) {
            // Without loopback rendering the silent device still starts; it just cannot hold data.
            if (!silent) return BASS_ERROR_DRIVER;
        } else {
            // Float output: integer output would be dithered, and silence must be exactly 0.
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,
                                         (ALCint)freq,
                                         ALC_HRTF_SOFT,
                                         ALC_FALSE,
                                         sourceAttributes[0],
                                         sourceAttributes[1],
                                         sourceAttributes[2],
                                         sourceAttributes[3],
                                         0};
            d.context = alcCreateContext(d.device, attributes);
            if (!d.context) {
                alcCloseDevice(d.device);
                return BASS_ERROR_DRIVER;
            }
        }
        d.loopback = true;
        d.manualRender = loopbackOutput;
    } else {
        const char* name = number == -1 ? nullptr : deviceList[number].alName.c_str();
        d.device = alcOpenDevice(name);
        if (!d.device) return BASS_ERROR_DRIVER;
        const ALCint attributes[] = {ALC_FREQUENCY,
                                     (ALCint)freq,
                                     sourceAttributes[0],
                                     sourceAttributes[1],
                                     sourceAttributes[2],
                                     sourceAttributes[3],
                                     0};
        d.context = alcCreateContext(d.device, attributes);
        if (!d.context) {
            alcCloseDevice(d.device);
            return BASS_ERROR_DRIVER;
        }
        d.pauseExtension =
            ext.devicePause && ext.deviceResume && alcIsExtensionPresent(d.device, "ALC_SOFT_pause_device");
    }

    if (d.context) {
        alcMakeContextCurrent(d.context);
        // Channels are placed only to pan them; distance must never change their volume.
        alDistanceModel(AL_NONE);
        ALCint mono = 0, stereo = 0;
        alcGetIntegerv(d.device, ALC_MONO_SOURCES, 1, &mono);
        alcGetIntegerv(d.device, ALC_STEREO_SOURCES, 1, &stereo);
        if (mono + stereo > 0) d.maxSources = mono + stereo;
    } else {
        d.maxSources = 0;
    }
    d.started = SteadyClock::now();
    device = std::move(d);
    cpuWindowStart = SteadyClock::now();
    cpuBusySeconds = 0.0;
    cpuPercent = 0.0f;
    if (!device->manualRender) {
        stopWorker = false;
        worker = std::thread(&Library::workerLoop, this);
    }
    return BASS_OK;
}

void Library::closeDevice(std::unique_lock<std::mutex>& lock)
{
    if (worker.joinable()) {
        stopWorker = true;
        wake.notify_all();
        lock.unlock();
        worker.join();
        lock.lock();
    }
    if (!device) return;
    std::vector<uint32_t> handles;
    channels.collectHandles(handles);
    for (uint32_t h : handles)
        freeChannel(h);
    std::vector<uint32_t> sampleHandles;
    for (auto& entry : samples)
        sampleHandles.push_back(entry.first);
    for (uint32_t h : sampleHandles)
        freeSample(h);
    if (device->context) {
        for (ALuint s : device->spareSources)
            alDeleteSources(1, &s);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(device->context);
    }
    if (device->device) alcCloseDevice(device->device);
    device.reset();
}

double Library::clock() const
{
    if (!device) return 0.0;
    if (device->loopback) return (double)device->renderedFrames / device->freq;
    SteadyClock::time_point now = SteadyClock::now();
    double t = secondsBetween(device->started, now) - device->pausedSeconds;
    if (device->paused) t -= secondsBetween(device->pausedAt, now);
    return t;
}

bool Library::outputHeldBySources() const
{
    return device && device->paused && !device->loopback && !device->pauseExtension;
}

void Library::pauseOutput()
{
    Device& d = *device;
    if (d.paused) return;
    d.paused = true;
    d.pausedAt = SteadyClock::now();
    if (!d.context || d.loopback) return;
    if (d.pauseExtension) {
        alExtensions().devicePause(d.device);
        return;
    }
    channels.forEach([&](uint32_t h, Channel& c) {
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
            alSourcePause(c.source);
            d.pausedChannels.push_back(h);
        }
    });
}

void Library::resumeOutput()
{
    Device& d = *device;
    if (!d.paused) return;
    d.paused = false;
    d.pausedSeconds += secondsBetween(d.pausedAt, SteadyClock::now());
    if (!d.context || d.loopback) return;
    if (d.pauseExtension) {
        alExtensions().deviceResume(d.device);
        return;
    }
    for (uint32_t h : d.pausedChannels)
        if (Channel* c = findChannel(h)) alSourcePlay(c->source);
    d.pausedChannels.clear();
}

// ---- periodic work ----

void Library::workerLoop()
{
    std::unique_lock lock(mutex);
    while (!stopWorker) {
        wake.wait_for(lock, std::chrono::milliseconds(kUpdatePeriodMs));
        if (stopWorker || !device) break;
        SteadyClock::time_point begin = SteadyClock::now();
        if (device->loopback && device->context && !device->paused) renderThreadedCatchUp();
        update();
        SteadyClock::time_point end = SteadyClock::now();
        cpuBusySeconds += secondsBetween(begin, end);
        double window = secondsBetween(cpuWindowStart, end);
        if (window >= 1.0) {
            cpuPercent = (float)(cpuBusySeconds / window * 100.0);
            cpuBusySeconds = 0.0;
            cpuWindowStart = end;
        }
    }
}

void Library::renderThreadedCatchUp()
{
    // The silent device keeps channels moving in real time with its output thrown away.
    Device& d = *device;
    double running = secondsBetween(d.started, SteadyClock::now()) - d.pausedSeconds;
    int64_t owed = (int64_t)(running * d.freq) - d.droppedFrames - d.renderedFrames;
    const int64_t cap = d.freq / 4;
    if (owed > cap) {
        // After a long stall, time that was not rendered is skipped, as a real output would.
        d.droppedFrames += owed - cap;
        owed = cap;
    }
    if (owed <= 0) return;
    d.discard.resize((size_t)owed * 2);
    alExtensions().renderSamples(d.device, d.discard.data(), (ALCsizei)owed);
    d.renderedFrames += owed;
}

void Library::renderManual(int16_t* out, int frames)
{
    Device& d = *device;
    update();
    const int chunk = std::max<int>(1, (int)d.freq / 100);
    while (frames > 0) {
        int n = std::min(frames, chunk);
        if (d.paused || !d.context) {
            std::memset(out, 0, sizeof(int16_t) * 2 * (size_t)n);
        } else {
            d.discard.resize(2 * (size_t)n);
            alExtensions().renderSamples(d.device, d.discard.data(), n);
            for (size_t i = 0; i < 2 * (size_t)n; i++)
                out[i] = (int16_t)std::lround(std::clamp(d.discard[i], -1.0f, 1.0f) * 32767.0f);
            d.renderedFrames += n;
        }
        update();
        out += 2 * (size_t)n;
        frames -= n;
    }
}

void Library::update()
{
    if (!device || !device->context) return;
    stopScratch.clear();
    advanceSlides(clock(), stopScratch);
    for (uint32_t h : stopScratch)
        if (Channel* c = findChannel(h)) stop(h, *c);
    channels.forEach([&](uint32_t, Channel& c) {
        if (c.stream) refill(c);
    });
    reapEndedChannels();
}

void Library::advanceSlides(double now, std::vector<uint32_t>& toStop)
{
    channels.forEach([&](uint32_t h, Channel& c) {
        for (int i = 0; i < ATTR_COUNT; i++) {
            Slide& s = c.slides[i];
            if (!s.active) continue;
            double f = s.duration > 0.0 ? (now - s.start) / s.duration : 1.0;
            if (f >= 1.0 - 1e-9) {
                s.active = false;
                setAttribute(c, attributeOf(i), s.to);
                // A fade to below silence means "fade out and stop".
                if (i == ATTR_VOL && s.to < 0.0f) toStop.push_back(h);
            } else {
                setAttribute(c, attributeOf(i), s.from + (s.to - s.from) * (float)std::max(0.0, f));
            }
        }
    });
}

void Library::reapEndedChannels()
{
    if (!device || !device->context || outputHeldBySources()) return;
    reapScratch.clear();
    channels.forEach([&](uint32_t h, Channel& c) {
        if (c.stream || !c.playing) return;
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) reapScratch.push_back(h);
    });
    for (uint32_t h : reapScratch)
        freeChannel(h);
}

// ---- sources and attributes ----

ALuint Library::acquireSource()
{
    Device& d = *device;
    ALuint source = 0;
    if (!d.spareSources.empty()) {
        source = d.spareSources.back();
        d.spareSources.pop_back();
    } else {
        if (d.sourcesInUse >= d.maxSources) return 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            // The mixer has fewer voices than it announced: remember the real limit.
            d.maxSources = d.sourcesInUse;
            return 0;
        }
    }
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    d.sourcesInUse++;
    return source;
}

void Library::releaseSource(ALuint source)
{
    Device& d = *device;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    d.spareSources.push_back(source);
    d.sourcesInUse--;
}

void Library::setAttribute(Channel& c, uint32_t attrib, float value)
{
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        c.attributes[ATTR_FREQ] = std::max(0.0f, value);
        applyPitch(c);
        break;
    case BASS_ATTRIB_VOL:
        c.attributes[ATTR_VOL] = value;
        applyGain(c);
        break;
    case BASS_ATTRIB_PAN:
        c.attributes[ATTR_PAN] = std::clamp(value, -1.0f, 1.0f);
        applyPan(c);
        break;
    }
}

void Library::applyGain(Channel& c)
{
    uint32_t global = c.stream ? volumeStream : volumeSample;
    float gain = std::max(0.0f, c.attributes[ATTR_VOL]) * (float)global / 10000.0f;
    alSourcef(c.source, AL_GAIN, gain);
}

void Library::applyPitch(Channel& c)
{
    float freq = c.attributes[ATTR_FREQ];
    // 0 Hz means the channel's own rate.
    float pitch = freq <= 0.0f ? 1.0f : freq / (float)c.rate;
    alSourcef(c.source, AL_PITCH, std::clamp(pitch, 0.0f, 255.0f));
}

void Library::applyPan(Channel& c)
{
    if (c.channels != 1) return;
    // A mono source placed on the unit circle in front of the listener: -1 hard left, 1 hard right.
    float pan = c.attributes[ATTR_PAN];
    alSource3f(c.source, AL_POSITION, pan, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - pan * pan)));
}

void Library::applyAllGains()
{
    channels.forEach([&](uint32_t, Channel& c) { applyGain(c); });
}

// ---- samples ----

Sample* Library::findSample(uint32_t handle)
{
    auto it = samples.find(handle);
    return it == samples.end() ? nullptr : &it->second;
}

Channel* Library::findChannel(uint32_t handle)
{
    return channels.find(handle);
}

int Library::createSample(const DecodedSample& decoded, uint32_t max, uint32_t flags, HSAMPLE& handle)
{
    size_t bytes = decoded.pcm.size() * sizeof(int16_t);
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return BASS_ERROR_MEM;
    alBufferData(buffer, formatFor(decoded.channels), decoded.pcm.data(), (ALsizei)bytes, decoded.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return BASS_ERROR_MEM;
    }
    Sample s;
    s.buffer = buffer;
    s.info.freq = (uint32_t)decoded.rate;
    s.info.flags = flags;
    s.info.length = (uint32_t)bytes;
    s.info.max = max;
    s.info.origres = 16;
    s.info.chans = (uint32_t)decoded.channels;
    handle = newHandle();
    samples.emplace(handle, std::move(s));
    return BASS_OK;
}

void Library::freeSample(HSAMPLE handle)
{
    Sample* s = findSample(handle);
    if (!s) return;
    std::vector<HCHANNEL> owned = s->channels;
    for (HCHANNEL h : owned)
        freeChannel(h);
    alDeleteBuffers(1, &s->buffer);
    samples.erase(handle);
}

int Library::takeSampleChannel(HSAMPLE sampleHandle, bool onlyNew, HCHANNEL& handle)
{
    reapEndedChannels();
    Sample* s = findSample(sampleHandle);
    if (s->channels.size() >= s->info.max) {
        if (onlyNew || !(s->info.flags & BASS_SAMPLE_OVER_POS)) return BASS_ERROR_NOCHAN;
        // The channel that has played longest makes room; one never started counts as newest.
        HCHANNEL victim = 0;
        uint64_t best = UINT64_MAX;
        bool bestPlaying = false;
        for (HCHANNEL h : s->channels) {
            Channel& c = *channels.find(h);
            bool better = c.playing ? (!bestPlaying || c.startOrder < best) : (!bestPlaying && c.takenOrder < best);
            if (better) {
                victim = h;
                best = c.playing ? c.startOrder : c.takenOrder;
                bestPlaying = c.playing;
            }
        }
        freeChannel(victim);
        s = findSample(sampleHandle);
    }
    ALuint source = acquireSource();
    if (!source) return BASS_ERROR_NOCHAN;
    Channel c;
    c.sample = sampleHandle;
    c.source = source;
    c.rate = (int)s->info.freq;
    c.channels = (int)s->info.chans;
    c.totalFrames = s->info.length / (2 * s->info.chans);
    c.loop = (s->info.flags & BASS_SAMPLE_LOOP) != 0;
    c.attributes[ATTR_FREQ] = (float)s->info.freq;
    c.attributes[ATTR_VOL] = s->info.volume;
    c.attributes[ATTR_PAN] = s->info.pan;
    c.takenOrder = ++order;
    alSourcei(source, AL_BUFFER, (ALint)s->buffer);
    alSourcei(source, AL_LOOPING, c.loop ? AL_TRUE : AL_FALSE);
    applyGain(c);
    applyPitch(c);
    applyPan(c);
    handle = channels.add(std::move(c));
    if (!handle) {
        releaseSource(source);
        return BASS_ERROR_NOCHAN;
    }
    s->channels.push_back(handle);
    return BASS_OK;
}

// ---- streams ----

int Library::createStream(const uint8_t* data, size_t size, uint32_t flags, HSTREAM& handle)
{
    auto state = std::make_unique<StreamState>();
    if (!state->decoder.open(data, size)) return BASS_ERROR_FILEFORM;
    ALuint source = acquireSource();
    if (!source) return BASS_ERROR_NOCHAN;
    Channel c;
    c.source = source;
    c.rate = state->decoder.rate();
    c.channels = state->decoder.channels();
    c.totalFrames = state->decoder.totalFrames();
    c.loop = (flags & BASS_SAMPLE_LOOP) != 0;
    c.attributes[ATTR_FREQ] = (float)c.rate;
    c.stream = std::move(state);
    c.takenOrder = ++order;
    applyGain(c);
    applyPitch(c);
    applyPan(c);
    handle = channels.add(std::move(c));
    if (!handle) {
        releaseSource(source);
        return BASS_ERROR_NOCHAN;
    }
    return BASS_OK;
}

void Library::resetStream(Channel& c, int64_t frame)
{
    StreamState& s = *c.stream;
    alSourceStop(c.source);
    alSourcei(c.source, AL_BUFFER, 0);
    for (const StreamState::Queued& q : s.queue)
        s.spare.push_back(q.buffer);
    s.queue.clear();
    if (c.loop && frame >= c.totalFrames) frame = 0;
    frame = std::clamp<int64_t>(frame, 0, c.totalFrames);
    s.decoderEnded = frame >= c.totalFrames;
    // A file that will not seek plays on from wherever its decoder stands.
    if (!s.decoderEnded && !s.decoder.seek(frame)) s.decoderEnded = true;
    s.decodeFrame = frame;
    s.playFrame = frame;
    s.atEnd = false;
}

void Library::fillQueue(Channel& c)
{
    StreamState& s = *c.stream;
    int64_t queued = 0;
    for (const StreamState::Queued& q : s.queue)
        queued += q.frames;
    const int64_t ahead = (int64_t)c.rate * kStreamAheadMs / 1000;
    const int bufferFrames = std::max(1, c.rate * kStreamBufferMs / 1000);
    bool seekedToStart = false;
    while (queued < ahead && s.queue.size() < kMaxStreamBuffers && !s.decoderEnded) {
        s.scratch.resize((size_t)bufferFrames * c.channels);
        long got = s.decoder.read(s.scratch.data(), bufferFrames);
        if (got == 0 && c.loop && !seekedToStart && s.decoder.seek(0)) {
            // A buffer never spans the loop point, so positions stay exact.
            s.decodeFrame = 0;
            seekedToStart = true;
            continue;
        }
        if (got <= 0) {
            s.decoderEnded = true;
            break;
        }
        seekedToStart = false;
        ALuint buffer = 0;
        if (!s.spare.empty()) {
            buffer = s.spare.back();
            s.spare.pop_back();
        } else {
            alGetError();
            alGenBuffers(1, &buffer);
            if (alGetError() != AL_NO_ERROR) break;
        }
        alBufferData(buffer, formatFor(c.channels), s.scratch.data(), (ALsizei)(got * c.frameBytes()), c.rate);
        alSourceQueueBuffers(c.source, 1, &buffer);
        s.queue.push_back(StreamState::Queued{buffer, s.decodeFrame, (int)got});
        s.decodeFrame += got;
        queued += got;
    }
}

void Library::refill(Channel& c)
{
    StreamState& s = *c.stream;
    ALint processed = 0;
    alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !s.queue.empty(); processed--) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(c.source, 1, &buffer);
        StreamState::Queued q = s.queue.front();
        s.queue.pop_front();
        s.spare.push_back(buffer);
        s.playFrame = q.start + q.frames;
    }
    if (!c.playing) return;
    fillQueue(c);
    if (s.queue.empty()) {
        if (s.decoderEnded) {
            c.playing = false;
            s.atEnd = true;
            s.playFrame = c.totalFrames;
        }
        return;
    }
    if (outputHeldBySources()) return;
    ALint state = AL_STOPPED;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    // Starting, or going on after the queue ran dry.
    if (state != AL_PLAYING && state != AL_PAUSED) alSourcePlay(c.source);
}

// ---- channels ----

void Library::freeChannel(uint32_t handle)
{
    Channel* c = findChannel(handle);
    if (!c) return;
    if (c->stream) {
        alSourceStop(c->source);
        alSourcei(c->source, AL_BUFFER, 0);
        for (const StreamState::Queued& q : c->stream->queue)
            alDeleteBuffers(1, &q.buffer);
        for (ALuint b : c->stream->spare)
            alDeleteBuffers(1, &b);
    } else if (Sample* s = findSample(c->sample)) {
        s->channels.erase(std::remove(s->channels.begin(), s->channels.end(), handle), s->channels.end());
    }
    releaseSource(c->source);
    if (device) {
        auto& paused = device->pausedChannels;
        paused.erase(std::remove(paused.begin(), paused.end(), handle), paused.end());
    }
    channels.remove(handle);
}

void Library::play(uint32_t handle, Channel& c, bool restart)
{
    if (c.stream) {
        if (c.playing && !restart) return;
        if (restart || c.stream->atEnd) resetStream(c, 0);
        c.playing = true;
        c.startOrder = ++order;
        refill(c);
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (c.playing && !restart && (state == AL_PLAYING || state == AL_PAUSED)) return;
    if (restart) alSourceRewind(c.source);
    c.playing = true;
    c.startOrder = ++order;
    if (!outputHeldBySources())
        alSourcePlay(c.source);
    else
        device->pausedChannels.push_back(handle);
}

void Library::stop(uint32_t handle, Channel& c)
{
    if (!c.stream) {
        // A sample channel lives only until it stops.
        freeChannel(handle);
        return;
    }
    StreamState& s = *c.stream;
    bool atEnd = s.atEnd;
    int64_t position = positionFrames(c);
    c.playing = false;
    resetStream(c, position);
    s.atEnd = atEnd;
    if (atEnd) s.playFrame = c.totalFrames;
}

uint32_t Library::activity(uint32_t handle, Channel& c)
{
    if (c.stream) {
        refill(c);
        if (!c.playing) return BASS_ACTIVE_STOPPED;
        if (device->paused) return BASS_ACTIVE_PLAYING;
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STALLED;
    }
    if (!c.playing) return BASS_ACTIVE_STOPPED;
    if (device->paused) return BASS_ACTIVE_PLAYING;
    ALint state = AL_STOPPED;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
        freeChannel(handle);
        return BASS_ACTIVE_STOPPED;
    }
    return BASS_ACTIVE_PLAYING;
}

int64_t Library::positionFrames(Channel& c)
{
    int64_t pos = 0;
    if (!c.stream) {
        ALint offset = 0;
        alGetSourcei(c.source, AL_SAMPLE_OFFSET, &offset);
        pos = offset;
    } else {
        StreamState& s = *c.stream;
        if (s.queue.empty()) {
            pos = s.atEnd ? c.totalFrames : s.playFrame;
        } else {
            ALint state = AL_STOPPED, processed = 0;
            alGetSourcei(c.source, AL_SOURCE_STATE, &state);
            alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
            if (state == AL_PLAYING || state == AL_PAUSED) {
                // The offset counts from the first buffer still on the queue.
                ALint offset = 0;
                alGetSourcei(c.source, AL_SAMPLE_OFFSET, &offset);
                pos = s.queue.back().start + s.queue.back().frames;
                for (const StreamState::Queued& q : s.queue) {
                    if (offset < q.frames) {
                        pos = q.start + offset;
                        break;
                    }
                    offset -= q.frames;
                }
            } else if (processed >= (ALint)s.queue.size()) {
                pos = s.queue.back().start + s.queue.back().frames;
            } else {
                pos = s.queue.front().start;
            }
        }
    }
    if (c.loop && c.totalFrames > 0 && pos >= c.totalFrames) pos %= c.totalFrames;
    return std::clamp<int64_t>(pos, 0, c.totalFrames);
}

bool Library::setPositionFrames(uint32_t handle, Channel& c, int64_t frame)
{
    if (c.stream) {
        bool wasPlaying = c.playing;
        resetStream(c, frame);
        if (wasPlaying) refill(c);
        return true;
    }
    if (frame >= c.totalFrames) {
        if (c.loop) {
            frame = 0;
        } else {
            // Moved to the very end: the playback is over.
            if (c.playing)
                freeChannel(handle);
            else
                alSourcei(c.source, AL_SAMPLE_OFFSET, (ALint)std::max<int64_t>(0, c.totalFrames - 1));
            return true;
        }
    }
    alSourcei(c.source, AL_SAMPLE_OFFSET, (ALint)frame);
    return true;
}

} // namespace platform::audio_detail
