// The audio library on OpenAL Soft. One device at a time; every sample channel and stream owns an
// OpenAL source while it exists. Slides, the end of sample channels and the refilling of streams
// run in `update`, which the background thread calls every 10 ms (loopback output: every chunk
// rendered), so playback never waits for the game's frame.
#include "platform/AudioLibrary.h"

#include "platform/AudioLibraryState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::audio_detail;

namespace
{

// Kept per thread, so a failed call on one thread cannot replace the code another thread is about
// to read. For the same reason it is read and written without the library's mutex.
thread_local int lastError = BASS_OK;

// Returns false so that a call can record its code and leave in one statement, `return
// fail(code)`.
bool fail(int code)
{
    lastError = code;
    return false;
}

// T is deduced from the value, so callers pass 0u, UINT32_MAX or a cast to get exactly their own
// return type.
template <typename T> T failWith(int code, T value)
{
    lastError = code;
    return value;
}

// Success overwrites the code of an earlier failure. Calls that return a handle use this for that
// effect alone and ignore the result.
bool ok()
{
    lastError = BASS_OK;
    return true;
}

// The version of this interface: the level whose calls and results the engine relies on.
constexpr uint32_t kInterfaceVersion = 0x02041100;

} // namespace

uint32_t BASS_GetVersion()
{
    return kInterfaceVersion;
}

// Reading does not clear the code: it stays until another call on the same thread sets it, so it
// has to be read before the next library call.
int BASS_ErrorGetCode()
{
    return lastError;
}

// No device is needed: the settings live in the library object, so they can be set before
// BASS_Init.
bool BASS_SetConfig(uint32_t option, uint32_t value)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    switch (option) {
    case BASS_CONFIG_GVOL_SAMPLE:
    case BASS_CONFIG_GVOL_STREAM:
    case BASS_CONFIG_GVOL_MUSIC:
        // Checked before anything is stored, so a value of 10001 fails and the previous volume
        // stays in force.
        if (value > 10000) return fail(BASS_ERROR_ILLPARAM);
        if (option == BASS_CONFIG_GVOL_SAMPLE) l.volumeSample = value;
        if (option == BASS_CONFIG_GVOL_STREAM) l.volumeStream = value;
        if (option == BASS_CONFIG_GVOL_MUSIC) l.volumeMusic = value;
        // A global volume feeds into the headroom, which is worked out again at once when a device
        // is open. Without one the value is just kept.
        if (l.device) l.applyHeadroom();
        return ok();
    case BASS_CONFIG_DEV_DEFAULT:
        l.followDefault = value;
        return ok();
    case BASS_CONFIG_UNICODE:
        l.unicodeNames = value;
        return ok();
    default:
        return fail(BASS_ERROR_ILLPARAM);
    }
}

// UINT32_MAX marks a failure, but the stored default-device and unicode values are not
// range-checked and could equal it. BASS_ErrorGetCode tells the two apart.
uint32_t BASS_GetConfig(uint32_t option)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    lastError = BASS_OK;
    switch (option) {
    case BASS_CONFIG_GVOL_SAMPLE:
        return l.volumeSample;
    case BASS_CONFIG_GVOL_STREAM:
        return l.volumeStream;
    case BASS_CONFIG_GVOL_MUSIC:
        return l.volumeMusic;
    case BASS_CONFIG_DEV_DEFAULT:
        return l.followDefault;
    case BASS_CONFIG_UNICODE:
        return l.unicodeNames;
    default:
        return failWith(BASS_ERROR_ILLPARAM, UINT32_MAX);
    }
}

bool BASS_GetDeviceInfo(uint32_t device, BASS_DEVICEINFO* info)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    // Callers list devices by counting up from 0, so the list is read afresh at 0 and then stays
    // put for the higher numbers. An emptied list is also read again, whatever number is asked
    // for.
    if (device == 0 || l.deviceList.empty()) l.refreshDeviceList();
    // This failure ends a caller's count: with three entries, 0 to 2 succeed and 3 reports
    // BASS_ERROR_DEVICE.
    if (device >= l.deviceList.size()) return fail(BASS_ERROR_DEVICE);
    const DeviceEntry& e = l.deviceList[device];
    info->name = e.name;
    info->driver = e.driver;
    info->flags = BASS_DEVICE_ENABLED;
    if (e.isDefault) info->flags |= BASS_DEVICE_DEFAULT;
    if (l.device && l.device->number == (int)device) info->flags |= BASS_DEVICE_INIT;
    return ok();
}

bool BASS_Init(int device, uint32_t freq, uint32_t flags, void* window, const void* reserved)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    // An open device is not replaced; it has to be closed with BASS_Free first.
    if (l.device) return fail(BASS_ERROR_ALREADY);
    if (device < -1) return fail(BASS_ERROR_DEVICE);
    int code = l.openDevice(device, freq, flags);
    if (code != BASS_OK) return fail(code);
    return ok();
}

bool BASS_Free()
{
    Library& l = library();
    // A unique_lock instead of a lock_guard, because closeDevice is handed the lock itself and can
    // release it while it works.
    std::unique_lock lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    l.closeDevice(lock);
    return ok();
}

bool BASS_GetInfo(BASS_INFO* info)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    const Device& d = *l.device;
    *info = BASS_INFO{};
    info->flags = DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY16BIT;
    if (d.loopback) info->flags |= DSCAPS_EMULDRIVER;
    // Clamped before the cast: a difference of -2 would otherwise turn into a count of about four
    // billion free sources.
    info->freesam = (uint32_t)std::max(0, d.maxSources - d.sourcesInUse);
    info->minrate = kMinRate;
    info->maxrate = kMaxRate;
    info->minbuf = kUpdatePeriodMs;
    info->latency = d.loopback ? 0 : kUpdatePeriodMs;
    info->initflags = d.initFlags;
    info->speakers = 2;
    info->freq = d.freq;
    return ok();
}

bool BASS_Pause()
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    l.pauseOutput();
    return ok();
}

bool BASS_Start()
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    l.resumeOutput();
    return ok();
}

bool BASS_Stop()
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    // Stopping a sample channel frees it, so the handles are taken first.
    std::vector<uint32_t> handles;
    l.channels.collectHandles(handles);
    // Each handle is looked up again just before use, so one whose channel has gone since the list
    // was taken is skipped.
    for (uint32_t h : handles)
        if (Channel* c = l.findChannel(h)) l.stop(h, *c);
    return ok();
}

// Runs the same pass as the background thread, at once and on the caller's thread. The mutex keeps
// the two passes from overlapping.
bool BASS_Update(uint32_t length)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return fail(BASS_ERROR_INIT);
    l.update();
    return ok();
}

float BASS_GetCPU()
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    lastError = BASS_OK;
    return l.cpuPercent;
}

// Works in three stages: check the device under the lock, decode without it, then lock again to
// create the sample. The caller's memory must stay valid and unchanged until the decoding is done.
HSAMPLE BASS_SampleLoad(bool memory, const void* file, QWORD offset, uint32_t length, uint32_t max, uint32_t flags)
{
    Library& l = library();
    {
        // The inner block exists to release the lock before the decoding. The mutex is taken again
        // further down.
        std::lock_guard lock(l.mutex);
        if (!l.device) return failWith(BASS_ERROR_INIT, 0u);
        if (!l.device->context) return failWith(BASS_ERROR_NOTAVAIL, 0u);
    }
    if (!memory) return failWith(BASS_ERROR_NOTAVAIL, 0u);
    if (!file || length == 0) return failWith(BASS_ERROR_FILEFORM, 0u);
    if (max < 1 || max > 65535) return failWith(BASS_ERROR_ILLPARAM, 0u);

    // Decoding takes a while and needs no shared state: done before taking the lock, so the
    // background thread keeps feeding the music meanwhile.
    DecodedSample decoded;
    int code = decodeWholeFile(static_cast<const uint8_t*>(file) + offset, length, decoded);
    if (code != BASS_OK) return failWith(code, 0u);

    std::lock_guard lock(l.mutex);
    // The device may have been closed while the lock was released, so the first check no longer
    // counts. At this point a missing context is reported as BASS_ERROR_INIT too.
    if (!l.device || !l.device->context) return failWith(BASS_ERROR_INIT, 0u);
    HSAMPLE handle = 0;
    code = l.createSample(decoded, max, flags, handle);
    if (code != BASS_OK) return failWith(code, 0u);
    ok();
    return handle;
}

bool BASS_SampleFree(HSAMPLE sample)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.findSample(sample)) return fail(BASS_ERROR_HANDLE);
    l.freeSample(sample);
    return ok();
}

bool BASS_SampleGetInfo(HSAMPLE sample, BASS_SAMPLE* info)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Sample* s = l.findSample(sample);
    if (!s) return fail(BASS_ERROR_HANDLE);
    if (!info) return fail(BASS_ERROR_ILLPARAM);
    *info = s->info;
    return ok();
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, bool onlyNew)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.findSample(sample)) return failWith(BASS_ERROR_HANDLE, 0u);
    HCHANNEL handle = 0;
    int code = l.takeSampleChannel(sample, onlyNew, handle);
    if (code != BASS_OK) return failWith(code, 0u);
    ok();
    return handle;
}

// Returns the number of channels, and with a null array nothing but that number. The array's size
// is not passed in, so it must have room for every channel of the sample.
uint32_t BASS_SampleGetChannels(HSAMPLE sample, HCHANNEL* channels)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Sample* s = l.findSample(sample);
    if (!s) return failWith(BASS_ERROR_HANDLE, UINT32_MAX);
    // Ended channels are cleared out first, so that they are neither counted nor copied.
    l.reapEndedChannels();
    if (channels) std::copy(s->channels.begin(), s->channels.end(), channels);
    ok();
    return (uint32_t)s->channels.size();
}

// Unlike a sample load, the whole creation runs under the lock.
HSTREAM BASS_StreamCreateFile(bool memory, const void* file, QWORD offset, QWORD length, uint32_t flags)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    if (!l.device) return failWith(BASS_ERROR_INIT, 0u);
    if (!l.device->context) return failWith(BASS_ERROR_NOTAVAIL, 0u);
    if (!memory) return failWith(BASS_ERROR_NOTAVAIL, 0u);
    if (!file || length == 0) return failWith(BASS_ERROR_FILEFORM, 0u);
    HSTREAM handle = 0;
    int code = l.createStream(static_cast<const uint8_t*>(file) + offset, (size_t)length, flags, handle);
    if (code != BASS_OK) return failWith(code, 0u);
    ok();
    return handle;
}

bool BASS_StreamFree(HSTREAM stream)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(stream);
    // Sample channels are found by the same lookup, so a handle of that kind has to be turned away
    // here.
    if (!c || !c->stream) return fail(BASS_ERROR_HANDLE);
    l.freeChannel(stream);
    return ok();
}

bool BASS_ChannelPlay(uint32_t handle, bool restart)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    l.play(handle, *c, restart);
    return ok();
}

// Stopping a sample channel frees it, so its handle is dead afterwards and a second stop reports
// BASS_ERROR_HANDLE.
bool BASS_ChannelStop(uint32_t handle)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    l.stop(handle, *c);
    return ok();
}

bool BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    // One index serves both the attribute values and the slides of a channel. A negative one means
    // the attribute is not supported.
    int index = attributeIndex(attrib);
    if (index < 0) return fail(BASS_ERROR_ILLTYPE);
    // NaN needs a test of its own, because `value < 0.0f` is false for it.
    if (std::isnan(value) || (attrib == BASS_ATTRIB_FREQ && value < 0.0f)) return fail(BASS_ERROR_ILLPARAM);
    // A slide still running would overwrite the new value at the next update, so it is ended
    // first.
    c->slides[index].active = false;
    l.setAttribute(*c, attrib, value);
    // The frequency has no bearing on loudness, so the headroom is left alone for it.
    if (attrib != BASS_ATTRIB_FREQ) l.applyHeadroom();
    return ok();
}

bool BASS_ChannelGetAttribute(uint32_t handle, uint32_t attrib, float* value)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    int index = attributeIndex(attrib);
    if (index < 0) return fail(BASS_ERROR_ILLTYPE);
    if (!value) return fail(BASS_ERROR_ILLPARAM);
    *value = c->attributes[index];
    return ok();
}

// Just records the slide; the value itself starts to move with the following updates. A second
// slide on the same attribute replaces the first.
bool BASS_ChannelSlideAttribute(uint32_t handle, uint32_t attrib, float value, uint32_t time)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    int index = attributeIndex(attrib);
    if (index < 0) return fail(BASS_ERROR_ILLTYPE);
    if (std::isnan(value) || (attrib == BASS_ATTRIB_FREQ && value < 0.0f)) return fail(BASS_ERROR_ILLPARAM);
    Slide& s = c->slides[index];
    s.active = true;
    // Starting from the present value lets a new slide take over from a running one without a
    // jump.
    s.from = c->attributes[index];
    s.to = value;
    s.start = l.clock();
    // Milliseconds to seconds, the unit of the clock: 250 becomes 0.25.
    s.duration = time / 1000.0;
    return ok();
}

bool BASS_ChannelIsSliding(uint32_t handle, uint32_t attrib)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    int index = attributeIndex(attrib);
    if (index < 0) return fail(BASS_ERROR_ILLTYPE);
    // False is also the failure result, so the code is cleared to mark this one as a real answer.
    lastError = BASS_OK;
    return c->slides[index].active;
}

uint32_t BASS_ChannelIsActive(uint32_t handle)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    // An unknown handle reads as stopped. That suits a sample channel that has ended and been
    // freed, and the error code still shows the difference.
    if (!c) return failWith(BASS_ERROR_HANDLE, (uint32_t)BASS_ACTIVE_STOPPED);
    lastError = BASS_OK;
    return l.activity(handle, *c);
}

// Fails with all bits set, since 0 is a possible length.
QWORD BASS_ChannelGetLength(uint32_t handle, uint32_t mode)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return failWith(BASS_ERROR_HANDLE, (QWORD)-1);
    if (mode != BASS_POS_BYTE) return failWith(BASS_ERROR_NOTAVAIL, (QWORD)-1);
    lastError = BASS_OK;
    // Widened to 64 bits before multiplying. At 4 bytes a frame, 44100 frames give 176400.
    return (QWORD)c->totalFrames * c->frameBytes();
}

QWORD BASS_ChannelGetPosition(uint32_t handle, uint32_t mode)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return failWith(BASS_ERROR_HANDLE, (QWORD)-1);
    if (mode != BASS_POS_BYTE) return failWith(BASS_ERROR_NOTAVAIL, (QWORD)-1);
    lastError = BASS_OK;
    return (QWORD)l.positionFrames(*c) * c->frameBytes();
}

bool BASS_ChannelSetPosition(uint32_t handle, QWORD pos, uint32_t mode)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    Channel* c = l.findChannel(handle);
    if (!c) return fail(BASS_ERROR_HANDLE);
    if (mode != BASS_POS_BYTE) return fail(BASS_ERROR_NOTAVAIL);
    // Rounds down to a whole frame: at 4 bytes a frame, byte 10 lands on frame 2.
    int64_t frame = (int64_t)(pos / c->frameBytes());
    // Compared in bytes, not frames: with a length of 176400, position 176401 would round down to
    // the end frame and slip through. The exact end is let past this check.
    if (pos > (QWORD)c->totalFrames * c->frameBytes()) return fail(BASS_ERROR_POSITION);
    if (!l.setPositionFrames(handle, *c, frame)) return fail(BASS_ERROR_POSITION);
    return ok();
}

namespace platform::audio
{

// Stores the choice and nothing more; a device that is already open is not touched here.
void setLoopbackOutput(bool enabled)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    l.loopbackOutput = enabled;
}

void setRealDevicesHidden(bool hidden)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    l.realDevicesHidden = hidden;
    // The list was built under the old setting; emptying it makes the next BASS_GetDeviceInfo read
    // it again.
    l.deviceList.clear();
}

// Unlike hiding the devices, this leaves the device list as it is.
void setRealDevicesFailing(bool failing)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    l.realDevicesFailing = failing;
}

bool renderLoopback(int16_t* out, int frames)
{
    Library& l = library();
    std::lock_guard lock(l.mutex);
    // Needs an open device that is rendered by hand. A refusal leaves both the buffer and the
    // thread's error code untouched, and 0 frames is accepted.
    if (!l.device || !l.device->manualRender || frames < 0) return false;
    l.renderManual(out, frames);
    return true;
}

} // namespace platform::audio
