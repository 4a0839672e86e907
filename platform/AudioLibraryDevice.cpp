// Inside the audio library: opening and closing the device, its clock, pausing, and the
// periodic work that slides attributes, ends finished channels and keeps streams fed.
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
    LPALCGETINTEGER64VSOFT getInteger64 = nullptr;
    bool loaded = false;

    // A null device asks for the entry points that hold for the whole library. Setting loaded
    // first means a failed lookup is not tried again; a pointer left null then marks that feature
    // as absent.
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
        getInteger64 = (LPALCGETINTEGER64VSOFT)alcGetProcAddress(nullptr, "alcGetInteger64vSOFT");
    }
    bool hasLoopback() const { return loopbackOpen && renderFormatSupported && renderSamples; }
};

AlExtensions& alExtensions()
{
    static AlExtensions e;
    e.load();
    return e;
}

// Maps a slide's array index to the public attribute id that setAttribute switches on. Whatever is
// neither frequency nor volume becomes pan, so a further ATTR_ index would need its own case here.
uint32_t attributeOf(int index)
{
    return index == ATTR_FREQ ? BASS_ATTRIB_FREQ : index == ATTR_VOL ? BASS_ATTRIB_VOL : BASS_ATTRIB_PAN;
}

// Key and value pairs copied into both context attribute lists: 224 + 32 = 256 sources requested.
// The mixer may grant a different number, so openDevice reads back what it got.
const ALCint kSourceAttributes[] = {ALC_MONO_SOURCES, 224, ALC_STEREO_SOURCES, 32};

// The loopback device renders only when asked: it serves the silent device and output the
// caller renders itself.
int openLoopbackDevice(Device& d, uint32_t freq, bool silent, bool manualRender)
{
    AlExtensions& ext = alExtensions();
    // ALC_SOFT_loopback needs its render format checked before a context is created. An
    // unsupported rate closes the device again and so takes the same path as a library without
    // loopback.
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
                                     kSourceAttributes[0],
                                     kSourceAttributes[1],
                                     kSourceAttributes[2],
                                     kSourceAttributes[3],
                                     0};
        d.context = alcCreateContext(d.device, attributes);
        if (!d.context) {
            // The pointer may stay set here because openDevice drops the whole Device on an error
            // result and never stores it.
            alcCloseDevice(d.device);
            return BASS_ERROR_DRIVER;
        }
    }
    d.loopback = true;
    d.manualRender = manualRender;
    return BASS_OK;
}

// A real output device; a null name opens the system's default.
int openOutputDevice(Device& d, const char* name, uint32_t freq)
{
    AlExtensions& ext = alExtensions();
    d.device = alcOpenDevice(name);
    if (!d.device) return BASS_ERROR_DRIVER;
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 (ALCint)freq,
                                 kSourceAttributes[0],
                                 kSourceAttributes[1],
                                 kSourceAttributes[2],
                                 kSourceAttributes[3],
                                 0};
    d.context = alcCreateContext(d.device, attributes);
    if (!d.context) {
        alcCloseDevice(d.device);
        return BASS_ERROR_DRIVER;
    }
    // A non-null entry point only shows that the library knows the function; the opened device
    // must also announce the extension. Without pauseExtension, pausing goes source by source, and
    // without mixerClock, mixedSeconds falls back to real time.
    d.pauseExtension = ext.devicePause && ext.deviceResume && alcIsExtensionPresent(d.device, "ALC_SOFT_pause_device");
    d.mixerClock = ext.getInteger64 && alcIsExtensionPresent(d.device, "ALC_SOFT_device_clock");
    return BASS_OK;
}

} // namespace

// ---- devices ----

void Library::refreshDeviceList()
{
    // Position in this list is the public device number, so the silent device has to be pushed
    // first to be number 0, even when the real devices are hidden.
    deviceList.clear();
    deviceList.push_back(DeviceEntry{intern("No sound"), nullptr, false, std::string()});
    if (realDevicesHidden) return;
    bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    const ALCchar* names = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    const ALCchar* def = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    std::string defaultName = def ? def : "";
    const char* driver = intern("OpenAL");
    // ALC returns the names back to back, each ending in a zero byte, with an empty name closing
    // the list. Adding the length plus 1 therefore lands on the next name or on the end. A null
    // list adds nothing.
    for (const ALCchar* p = names; p && *p; p += std::strlen(p) + 1) {
        std::string name = p;
        deviceList.push_back(DeviceEntry{intern(name), driver, name == defaultName, name});
    }
}

// Builds the device in a local object and stores it in the library only after everything has
// opened, so an error return leaves the device member as it was. A rate of 0 becomes 44100, and
// other rates are clamped to kMinRate..kMaxRate.
int Library::openDevice(int number, uint32_t freq, uint32_t flags)
{
    if (freq == 0) freq = 44100;
    freq = std::clamp(freq, kMinRate, kMaxRate);
    if (deviceList.empty()) refreshDeviceList();

    Device d;
    d.number = number;
    d.freq = freq;
    d.initFlags = flags;
    const bool silent = number == 0;
    if (!silent) {
        if (realDevicesHidden || deviceList.size() < 2) return BASS_ERROR_DEVICE;
        if (number >= (int)deviceList.size()) return BASS_ERROR_DEVICE;
        if (realDevicesFailing) return BASS_ERROR_DRIVER;
        // The default device is opened by a null name further down, whatever the list says. This
        // search only finds the number to record; with no entry marked as default it stays -1.
        if (number == -1) {
            for (size_t i = 1; i < deviceList.size(); i++)
                if (deviceList[i].isDefault) d.number = (int)i;
        }
    }

    int result = silent || loopbackOutput
                     ? openLoopbackDevice(d, freq, silent, loopbackOutput)
                     : openOutputDevice(d, number == -1 ? nullptr : deviceList[number].alName.c_str(), freq);
    if (result != BASS_OK) return result;

    if (d.context) {
        // AL calls act on the current context, so this must come before the distance model is set
        // and before any source or buffer is made.
        alcMakeContextCurrent(d.context);
        // Channels are placed only to pan them; distance must never change their volume.
        alDistanceModel(AL_NONE);
        ALCint mono = 0, stereo = 0;
        alcGetIntegerv(d.device, ALC_MONO_SOURCES, 1, &mono);
        alcGetIntegerv(d.device, ALC_STEREO_SOURCES, 1, &stereo);
        // The limit acquireSource checks before it generates a source; it lowers the limit itself
        // if the mixer runs out sooner. If both counts read 0, the Device's initial value stays.
        if (mono + stereo > 0) d.maxSources = mono + stereo;
    } else {
        d.maxSources = 0;
    }
    if (d.context) {
        // A new gain is reached within the mixer's next update; a change made while one was
        // being mixed waits for the one after. Rendered here: a chunk of renderManual, or for
        // the silent device nothing that is heard. Without the mixer's own clock, real time
        // stands in for it, with a margin for a mixer that falls behind.
        ALCint refresh = 0;
        if (!d.loopback) alcGetIntegerv(d.device, ALC_REFRESH, 1, &refresh);
        const double update = d.loopback ? (d.manualRender ? 0.01 : 0.0) : 1.0 / std::clamp(refresh, 10, 1000);
        // For example, a refresh of 50 Hz gives an update of 0.02 s and a fade of 0.04 s, or 0.14
        // s without the mixer clock. Manual rendering gives 0.02 s, two chunks of 0.01 s. setGain
        // counts the old gain as audible for this long.
        d.fadeSeconds = 2.0 * update + (d.loopback || d.mixerClock ? 0.0 : 0.1);
    }
    d.started = SteadyClock::now();
    device = std::move(d);
    cpuWindowStart = SteadyClock::now();
    cpuBusySeconds = 0.0;
    cpuPercent = 0.0f;
    if (!device->manualRender) {
        // Must be cleared before the thread starts, because closeDevice leaves it true and the new
        // worker would end at once. With manual rendering there is no worker; renderManual calls
        // update itself.
        stopWorker = false;
        worker = std::thread(&Library::workerLoop, this);
    }
    return BASS_OK;
}

// Expects the lock to be held and returns with it held, but gives it up while joining, since the
// worker needs the mutex to leave its wait. Other threads can therefore get in between.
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
    // Handles are copied first because freeing a channel removes it from the container being
    // walked. Channels go before samples, as OpenAL refuses to delete a buffer still attached to a
    // source.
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
        // Every channel has been freed by now and has handed its source back to spareSources, so
        // this list holds them all. They must be deleted while the context is still current.
        for (ALuint s : device->spareSources)
            alDeleteSources(1, &s);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(device->context);
    }
    if (device->device) alcCloseDevice(device->device);
    device.reset();
}

// Output time in seconds, which drives the slides. With loopback it is the frames rendered, so it
// moves only when something renders. Otherwise it is real time without the pauses: opened 10 s
// ago, paused for 2 s earlier and now for 3 s, it reads 5 and stays there until output resumes.
double Library::clock() const
{
    if (!device) return 0.0;
    if (device->loopback) return (double)device->renderedFrames / device->freq;
    SteadyClock::time_point now = SteadyClock::now();
    double t = secondsBetween(device->started, now) - device->pausedSeconds;
    if (device->paused) t -= secondsBetween(device->pausedAt, now);
    return t;
}

// The time base for gain fades and waiting channels. The mixer's clock has its own starting point,
// so its values must not be compared with those of clock().
double Library::mixedSeconds() const
{
    if (!device) return 0.0;
    if (device->mixerClock) {
        ALCint64SOFT nanoseconds = 0;
        alExtensions().getInteger64(device->device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return (double)nanoseconds / 1e9;
    }
    return clock();
}

// True only while a real device without the pause extension is paused. startSource then notes a
// new channel in pausedChannels instead of playing it, and resumeOutput starts it.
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
    // Loopback output needs no more than the flag: both render paths check it and stop rendering,
    // which also stops the clock.
    if (!d.context || d.loopback) return;
    if (d.pauseExtension) {
        alExtensions().devicePause(d.device);
        return;
    }
    channels.forEach([&](uint32_t h, Channel& c) {
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        // Only sources that are playing are noted, so resuming does not start a channel that was
        // stopped or never begun.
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
        // The wait releases the mutex, so callers can use the library between rounds; the work
        // below runs with it held.
        wake.wait_for(lock, std::chrono::milliseconds(kUpdatePeriodMs));
        if (stopWorker || !device) break;
        SteadyClock::time_point begin = SteadyClock::now();
        // Rendering comes before update because it advances the loopback clock, and the slides
        // should see the new time.
        if (device->loopback && device->context && !device->paused) renderThreadedCatchUp();
        update();
        SteadyClock::time_point end = SteadyClock::now();
        cpuBusySeconds += secondsBetween(begin, end);
        double window = secondsBetween(cpuWindowStart, end);
        if (window >= 1.0) {
            // For example, 0.03 s of work in a window of 1.2 s gives 2.5 percent. The value is
            // replaced about once a second.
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
    // A quarter of a second at most per round. At 44100 Hz the cap is 11025 frames, so a debt of
    // 44100 renders 11025 and adds 33075 to droppedFrames, which keeps the skipped part from being
    // owed again next time.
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
    // Chunks of 10 ms, 441 frames at 44100 Hz, with an update after each, so slides, stream
    // refills and gains advance in fine steps however many frames are asked for. openDevice
    // derives fadeSeconds from the same 10 ms.
    const int chunk = std::max<int>(1, (int)d.freq / 100);
    while (frames > 0) {
        int n = std::min(frames, chunk);
        if (d.paused || !d.context) {
            // Silence still fills the caller's buffer, but renderedFrames stays put, so slides do
            // not advance.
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
    // Channels to stop are collected first, because stopping a sample channel frees it and must
    // not happen while the channels are being walked.
    stopScratch.clear();
    advanceSlides(clock(), stopScratch);
    for (uint32_t h : stopScratch)
        if (Channel* c = findChannel(h)) stop(h, *c);
    channels.forEach([&](uint32_t, Channel& c) {
        if (c.stream) refill(c);
    });
    reapEndedChannels();
    // Last on purpose: setAttribute only stores a volume, and this turns it into a gain. By now
    // slides have moved, streams are refilled and ended channels no longer count towards the load.
    applyHeadroom();
}

void Library::advanceSlides(double now, std::vector<uint32_t>& toStop)
{
    channels.forEach([&](uint32_t h, Channel& c) {
        for (int i = 0; i < ATTR_COUNT; i++) {
            Slide& s = c.slides[i];
            if (!s.active) continue;
            // The value is computed from the start each time, so late or uneven updates add no
            // error. A slide from 1 to 0 over 2 s reads 0.75 after 0.5 s. A duration of 0 ends at
            // once, and the small tolerance below lets rounding still count as the end.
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
        // Streams are left alone, since a stream outlives its playback and its source also stops
        // when the queue runs dry. A channel not yet played belongs to its caller, and a waiting
        // one has not had its source started.
        if (c.stream || !c.playing || c.waiting) return;
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) reapScratch.push_back(h);
    });
    for (uint32_t h : reapScratch)
        freeChannel(h);
}

} // namespace platform::audio_detail
