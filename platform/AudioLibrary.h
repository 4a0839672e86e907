// The audio library the engine plays sound through: output devices, samples held in memory and
// played on channels, streams decoded from an Ogg Vorbis file in memory, attribute slides and
// global volumes. Built on OpenAL Soft and libvorbisfile; a background thread refills streams
// and runs slides, so music keeps playing while a frame takes long.
//
// The mix keeps its headroom: from the loudest part each channel can still play, its volume and
// its pan, the library knows how loud the channels together can get, and turns the sample
// channels down together (the streams only once the samples are down to their share) so that
// the sum stays 1 dB below full scale; a channel started into a full mix waits the few
// milliseconds until the others are down. Channel attributes read back as they were set.
//
// Every function reports failure by returning 0/false and leaves the reason in
// BASS_ErrorGetCode (per thread). A handle of 0 is never valid. All functions are thread-safe.
#pragma once

#include <cstdint>
#include <vector>

using HSAMPLE = uint32_t;
using HCHANNEL = uint32_t;
using HSTREAM = uint32_t;
using QWORD = uint64_t;

// Error codes.
enum : int {
    BASS_OK = 0,
    BASS_ERROR_MEM = 1,
    BASS_ERROR_FILEOPEN = 2,
    BASS_ERROR_DRIVER = 3,
    BASS_ERROR_BUFLOST = 4,
    BASS_ERROR_HANDLE = 5,
    BASS_ERROR_FORMAT = 6,
    BASS_ERROR_POSITION = 7,
    BASS_ERROR_INIT = 8,
    BASS_ERROR_START = 9,
    BASS_ERROR_ALREADY = 14,
    BASS_ERROR_NOCHAN = 18,
    BASS_ERROR_ILLTYPE = 19,
    BASS_ERROR_ILLPARAM = 20,
    BASS_ERROR_NO3D = 21,
    BASS_ERROR_NOEAX = 22,
    BASS_ERROR_DEVICE = 23,
    BASS_ERROR_NOPLAY = 24,
    BASS_ERROR_FREQ = 25,
    BASS_ERROR_NOTFILE = 27,
    BASS_ERROR_NOHW = 29,
    BASS_ERROR_EMPTY = 31,
    BASS_ERROR_NONET = 32,
    BASS_ERROR_CREATE = 33,
    BASS_ERROR_NOFX = 34,
    BASS_ERROR_NOTAVAIL = 37,
    BASS_ERROR_DECODE = 38,
    BASS_ERROR_DX = 39,
    BASS_ERROR_TIMEOUT = 40,
    BASS_ERROR_FILEFORM = 41,
    BASS_ERROR_SPEAKER = 42,
    BASS_ERROR_VERSION = 43,
    BASS_ERROR_CODEC = 44,
    BASS_ERROR_ENDED = 45,
    BASS_ERROR_BUSY = 46,
    BASS_ERROR_UNKNOWN = -1,
};

// Options of BASS_SetConfig.
enum : uint32_t {
    BASS_CONFIG_GVOL_SAMPLE = 4,  // 0..10000: scales the volume of every sample channel
    BASS_CONFIG_GVOL_STREAM = 5,  // 0..10000: scales the volume of every stream
    BASS_CONFIG_GVOL_MUSIC = 6,   // 0..10000: kept for callers; no tracker music is played
    BASS_CONFIG_DEV_DEFAULT = 36, // accepted; OpenAL's default device is followed anyway
    BASS_CONFIG_UNICODE = 42,     // accepted; device names are always UTF-8
};

// Flags of BASS_Init and of the device list.
enum : uint32_t {
    BASS_DEVICE_3D = 4,
    BASS_DEVICE_ENABLED = 1,
    BASS_DEVICE_DEFAULT = 2,
    BASS_DEVICE_INIT = 4,
};

// Sample and stream flags.
enum : uint32_t {
    BASS_SAMPLE_LOOP = 4,
    BASS_SAMPLE_VAM = 0x40,         // accepted; no hardware voice management here
    BASS_SAMPLE_OVER_POS = 0x20000, // when every allowed channel is busy, reuse the longest-playing one
};

// Channel attributes.
enum : uint32_t {
    BASS_ATTRIB_FREQ = 1, // Hz; 0 plays at the sample's own rate
    BASS_ATTRIB_VOL = 2,  // 0..1; a slide to a negative target stops the channel when it ends
    BASS_ATTRIB_PAN = 3,  // -1 (left) .. 1 (right); mono channels only
};

// BASS_ChannelIsActive results.
enum : uint32_t {
    BASS_ACTIVE_STOPPED = 0,
    BASS_ACTIVE_PLAYING = 1,
    BASS_ACTIVE_STALLED = 2,
    BASS_ACTIVE_PAUSED = 3,
};

enum : uint32_t { BASS_POS_BYTE = 0 };

// DirectSound-style capability bits reported in BASS_INFO::flags.
enum : uint32_t {
    DSCAPS_CONTINUOUSRATE = 0x10,
    DSCAPS_EMULDRIVER = 0x20,
    DSCAPS_CERTIFIED = 0x40,
    DSCAPS_SECONDARYMONO = 0x100,
    DSCAPS_SECONDARYSTEREO = 0x200,
    DSCAPS_SECONDARY8BIT = 0x400,
    DSCAPS_SECONDARY16BIT = 0x800,
};

struct BASS_DEVICEINFO {
    const char* name = nullptr;   // UTF-8; valid until the process ends
    const char* driver = nullptr; // null for the silent device
    uint32_t flags = 0;           // BASS_DEVICE_ENABLED | _DEFAULT | _INIT
};

struct BASS_INFO {
    uint32_t flags = 0; // DSCAPS_*
    uint32_t hwsize = 0;
    uint32_t hwfree = 0;
    uint32_t freesam = 0; // channels that can still be created
    uint32_t free3d = 0;
    uint32_t minrate = 0;
    uint32_t maxrate = 0;
    bool eax = false;
    uint32_t minbuf = 0; // ms
    uint32_t dsver = 0;
    uint32_t latency = 0; // ms
    uint32_t initflags = 0;
    uint32_t speakers = 0;
    uint32_t freq = 0; // output rate
};

struct BASS_SAMPLE {
    uint32_t freq = 0;    // default rate in Hz
    float volume = 1.0f;  // default volume of new channels
    float pan = 0.0f;     // default pan of new channels
    uint32_t flags = 0;   // as given to BASS_SampleLoad
    uint32_t length = 0;  // decoded length in bytes (16-bit samples)
    uint32_t max = 0;     // most channels at once
    uint32_t origres = 0; // bits per sample of the decoded data
    uint32_t chans = 0;   // 1 or 2
};

// The interface level this library offers.
uint32_t BASS_GetVersion();
int BASS_ErrorGetCode();

bool BASS_SetConfig(uint32_t option, uint32_t value);
uint32_t BASS_GetConfig(uint32_t option); // (uint32_t)-1 for an unknown option

// Device 0 is the silent device: it always works, plays every channel in real time and outputs
// nothing. Devices 1.. are OpenAL's outputs; -1 is the system default.
bool BASS_GetDeviceInfo(uint32_t device, BASS_DEVICEINFO* info);
bool BASS_Init(int device, uint32_t freq, uint32_t flags, void* window, const void* reserved);
bool BASS_Free();
bool BASS_GetInfo(BASS_INFO* info);
bool BASS_Pause(); // pauses all output; channels keep their state
bool BASS_Start(); // resumes output paused by BASS_Pause
bool BASS_Stop();  // stops every channel: sample channels end, streams keep their place
bool BASS_Update(uint32_t length);
float BASS_GetCPU(); // percent of the time spent in the library's own work

// Samples: a whole Ogg Vorbis file in memory, decoded at once. The bytes are not kept.
HSAMPLE BASS_SampleLoad(bool memory, const void* file, QWORD offset, uint32_t length, uint32_t max, uint32_t flags);
bool BASS_SampleFree(HSAMPLE sample);
bool BASS_SampleGetInfo(HSAMPLE sample, BASS_SAMPLE* info);
// A new, stopped channel of the sample. When `max` channels exist: 0 (BASS_ERROR_NOCHAN), or
// with BASS_SAMPLE_OVER_POS and !onlyNew the longest-playing one is stopped and handed out
// again under a new handle. A sample channel is freed when it ends or is stopped.
HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, bool onlyNew);
// Number of existing channels; fills `channels` when it is not null.
uint32_t BASS_SampleGetChannels(HSAMPLE sample, HCHANNEL* channels);

// Streams: an Ogg Vorbis file in memory, decoded while it plays. The bytes must stay in place
// until the stream is freed.
HSTREAM BASS_StreamCreateFile(bool memory, const void* file, QWORD offset, QWORD length, uint32_t flags);
bool BASS_StreamFree(HSTREAM stream);

// Channels: sample channels and streams.
bool BASS_ChannelPlay(uint32_t handle, bool restart);
bool BASS_ChannelStop(uint32_t handle);
bool BASS_ChannelSetAttribute(uint32_t handle, uint32_t attrib, float value);
bool BASS_ChannelGetAttribute(uint32_t handle, uint32_t attrib, float* value);
// Slides from the current value to `value` over `time` milliseconds of output time; setting the
// attribute ends its slide.
bool BASS_ChannelSlideAttribute(uint32_t handle, uint32_t attrib, float value, uint32_t time);
bool BASS_ChannelIsSliding(uint32_t handle, uint32_t attrib);
uint32_t BASS_ChannelIsActive(uint32_t handle);
QWORD BASS_ChannelGetLength(uint32_t handle, uint32_t mode); // (QWORD)-1 on failure
QWORD BASS_ChannelGetPosition(uint32_t handle, uint32_t mode);
bool BASS_ChannelSetPosition(uint32_t handle, QWORD pos, uint32_t mode);

namespace platform::audio
{

// Sends every output (real and silent devices alike) to an OpenAL loopback device that renders
// only through renderLoopback; the library's clock then follows the rendered frames. Tests set
// it before BASS_Init to hear exactly what would be played.
void setLoopbackOutput(bool enabled);
// Lists and opens no device but the silent one, as on a machine without sound.
void setRealDevicesHidden(bool hidden);
// Lists the real devices but fails to open any of them, as when every driver is broken.
void setRealDevicesFailing(bool failing);
// Renders `frames` stereo 16-bit frames of the initialised loopback output into `out` (2 values
// per frame), running the library's periodic work as time passes. False without such output.
bool renderLoopback(int16_t* out, int frames);

} // namespace platform::audio
