// Inside the audio library: sources and their attributes, samples, and the channels that
// play them.
#include "platform/AudioLibraryState.h"

#include <algorithm>
#include <cmath>

namespace platform::audio_detail
{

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
    // A source used before is stopped: it starts anew, as one never played.
    alSourceRewind(source);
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
        // The gain follows with the headroom, which the callers apply.
        c.attributes[ATTR_VOL] = value;
        break;
    case BASS_ATTRIB_PAN:
        c.attributes[ATTR_PAN] = std::clamp(value, -1.0f, 1.0f);
        applyPan(c);
        break;
    }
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

// ---- headroom ----

float Library::volumeGain(const Channel& c) const
{
    const uint32_t global = c.stream ? volumeStream : volumeSample;
    // The mixer never plays a source louder than its full gain.
    return std::min(1.0f, std::max(0.0f, c.attributes[ATTR_VOL]) * (float)global / 10000.0f);
}

void Library::measureLoad(Channel& c)
{
    c.loadLeft = c.loadRight = 0.0f;
    if (!c.playing) return;
    float peak = 0.0f;
    if (c.stream) {
        // The mixer cannot get past what is queued.
        for (const StreamState::Queued& q : c.stream->queue)
            peak = std::max(peak, q.peak);
    } else {
        const Sample* s = findSample(c.sample);
        if (!s) return;
        // A channel about to start counts from its beginning; one that has ended, not at all.
        ALint offset = 0;
        if (!c.waiting) {
            ALint state = AL_STOPPED;
            alGetSourcei(c.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) return;
            if (state != AL_INITIAL) alGetSourcei(c.source, AL_SAMPLE_OFFSET, &offset);
        }
        const size_t block = (size_t)std::max(0, offset) / kPeakBlockFrames;
        if (block < s->peaksAhead.size()) peak = s->peaksAhead[block];
    }
    c.loadLeft = c.loadRight = peak;
    if (c.channels == 1) {
        const float pan = c.attributes[ATTR_PAN];
        c.loadLeft *= std::min(1.0f, kPanCentreGain * (1.0f - pan));
        c.loadRight *= std::min(1.0f, kPanCentreGain * (1.0f + pan));
    }
}

void Library::setGain(Channel& c, float gain, double now)
{
    if (gain < c.gain) {
        // The mixer fades down from the old gain, or from a higher one it is still fading from.
        c.heldGain = now < c.heldUntil ? std::max(c.heldGain, c.gain) : c.gain;
        c.heldUntil = now + device->fadeSeconds;
    }
    c.gain = gain;
    alSourcef(c.source, AL_GAIN, gain);
}

float Library::heardGain(const Channel& c, double now) const
{
    if (!c.playing || c.waiting) return 0.0f;
    return now < c.heldUntil ? std::max(c.gain, c.heldGain) : c.gain;
}

void Library::startSource(uint32_t handle, Channel& c)
{
    c.waiting = false;
    if (c.stream) {
        // Its queue was filled when it was started; the periodic work keeps it fed.
        if (!c.stream->queue.empty() && !outputHeldBySources()) alSourcePlay(c.source);
        return;
    }
    if (!outputHeldBySources())
        alSourcePlay(c.source);
    else
        device->pausedChannels.push_back(handle);
}

void Library::applyHeadroom()
{
    if (!device || !device->context) return;
    const double now = mixedSeconds();
    // What the playing channels (waiting ones too) can still reach at their volumes.
    float effects[2] = {0.0f, 0.0f}, music[2] = {0.0f, 0.0f};
    channels.forEach([&](uint32_t, Channel& c) {
        measureLoad(c);
        const float g = volumeGain(c);
        (c.stream ? music : effects)[0] += g * c.loadLeft;
        (c.stream ? music : effects)[1] += g * c.loadRight;
    });
    const float effectsLoad = std::max(effects[0], effects[1]), musicLoad = std::max(music[0], music[1]);
    float effectsScale = 1.0f, musicScale = 1.0f;
    if (effectsLoad + musicLoad > kMixCeiling) {
        // The effects give way down to their share; the music takes what is left.
        const float allowed = std::max(kMixCeiling - musicLoad, std::min(effectsLoad, kMixCeiling * kEffectsShare));
        if (effectsLoad > 0.0f) effectsScale = allowed / effectsLoad;
        if (musicLoad > 0.0f) musicScale = std::min(1.0f, (kMixCeiling - allowed) / musicLoad);
    }
    auto wanted = [&](const Channel& c) { return volumeGain(c) * (c.stream ? musicScale : effectsScale); };

    // Turning down takes effect at once, as does anything of a channel not heard.
    channels.forEach([&](uint32_t, Channel& c) {
        const float g = wanted(c);
        if (!c.playing || c.waiting) {
            if (g != c.gain && !c.waiting) setGain(c, g, now);
        } else if (g < c.gain) {
            setGain(c, g, now);
        }
    });
    // Raising a gain or starting a channel must fit beside what the mixer may still be playing.
    float heard[2] = {0.0f, 0.0f}, raise[2] = {0.0f, 0.0f}, overdue[2] = {0.0f, 0.0f};
    bool any = false;
    channels.forEach([&](uint32_t, Channel& c) {
        const float h = heardGain(c, now);
        heard[0] += h * c.loadLeft;
        heard[1] += h * c.loadRight;
        const float g = wanted(c);
        if (c.waiting || (c.playing && g > c.gain * kGainStep)) {
            const float more = std::max(0.0f, g - h);
            raise[0] += more * c.loadLeft;
            raise[1] += more * c.loadRight;
            any = true;
            if (c.waiting && now - c.waitingSince >= kLongestWait) {
                overdue[0] += g * c.loadLeft;
                overdue[1] += g * c.loadRight;
            }
        }
    });
    if (!any) return;
    const bool fits = heard[0] + raise[0] <= kMixCeiling && heard[1] + raise[1] <= kMixCeiling;
    // A channel that waited long enough starts at the level there is room for.
    float share = 1.0f;
    for (int side = 0; side < 2 && !fits; side++)
        if (overdue[side] > 0.0f) share = std::min(share, std::max(0.0f, kMixCeiling - heard[side]) / overdue[side]);
    startScratch.clear();
    channels.forEach([&](uint32_t h, Channel& c) {
        const float g = wanted(c);
        if (fits && c.playing && !c.waiting && g > c.gain * kGainStep) setGain(c, g, now);
        if (c.waiting && (fits || now - c.waitingSince >= kLongestWait)) {
            setGain(c, fits ? g : g * share, now);
            startScratch.push_back(h);
        }
    });
    for (uint32_t h : startScratch)
        if (Channel* c = findChannel(h)) startSource(h, *c);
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
    s.peaksAhead = peaksAhead(decoded, (flags & BASS_SAMPLE_LOOP) != 0);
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
    // Silent until the headroom gives it its gain as it starts.
    alSourcef(source, AL_GAIN, 0.0f);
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
    } else {
        ALint state = AL_INITIAL;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        if (c.playing && !restart && (state == AL_PLAYING || state == AL_PAUSED || c.waiting)) return;
        if (restart) alSourceRewind(c.source);
    }
    c.playing = true;
    c.startOrder = ++order;
    // It starts once the mix has room for it: at once, unless the others must be turned down first.
    c.waiting = true;
    c.waitingSince = mixedSeconds();
    if (c.stream) refill(c);
    applyHeadroom();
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
    c.waiting = false;
    resetStream(c, position);
    s.atEnd = atEnd;
    if (atEnd) s.playFrame = c.totalFrames;
}

uint32_t Library::activity(uint32_t handle, Channel& c)
{
    if (c.stream) {
        refill(c);
        if (!c.playing) return BASS_ACTIVE_STOPPED;
        if (device->paused || c.waiting) return BASS_ACTIVE_PLAYING;
        ALint state = AL_STOPPED;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STALLED;
    }
    if (!c.playing) return BASS_ACTIVE_STOPPED;
    if (device->paused || c.waiting) return BASS_ACTIVE_PLAYING;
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
