// Inside the audio library: streams, decoded a little ahead of the play position into a queue
// of buffers on the channel's source.
#include "platform/AudioLibraryState.h"

#include <algorithm>
#include <cstdlib>

namespace platform::audio_detail
{

// ---- streams ----

int Library::createStream(const uint8_t* data, size_t size, uint32_t flags, HSTREAM& handle)
{
    auto state = std::make_unique<StreamState>();
    if (!state->decoder.open(data, size)) return BASS_ERROR_FILEFORM;
    // Taken only once the decoder has opened, so a bad file leaves no source to give back.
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
    // Silent until the headroom gives it its gain as it starts.
    alSourcef(source, AL_GAIN, 0.0f);
    applyPitch(c);
    applyPan(c);
    handle = channels.add(std::move(c));
    // The table had no slot left. A Channel holds its source as a plain number, so nothing else
    // would return it.
    if (!handle) {
        releaseSource(source);
        return BASS_ERROR_NOCHAN;
    }
    return BASS_OK;
}

// Empties the queue and moves decoder and play position to the given frame. It does not start the
// source; refill does that once buffers are queued again.
void Library::resetStream(Channel& c, int64_t frame)
{
    StreamState& s = *c.stream;
    alSourceStop(c.source);
    // Detaches every queued buffer at once. OpenAL allows this only on a stopped source, hence the
    // stop before it; after it the buffers can be reused as spares.
    alSourcei(c.source, AL_BUFFER, 0);
    for (const StreamState::Queued& q : s.queue)
        s.spare.push_back(q.buffer);
    s.queue.clear();
    // At the end a looping stream goes on from the start, while any other counts as fully decoded.
    if (c.loop && frame >= c.totalFrames) frame = 0;
    frame = std::clamp<int64_t>(frame, 0, c.totalFrames);
    s.decoderEnded = frame >= c.totalFrames;
    // A file that will not seek plays on from wherever its decoder stands.
    if (!s.decoderEnded && !s.decoder.seek(frame)) s.decoderEnded = true;
    s.decodeFrame = frame;
    s.playFrame = frame;
    s.atEnd = false;
}

// Decodes until kStreamAheadMs is queued. At 44100 Hz that is 22050 frames in buffers of up to
// 4410, so five full reads fill an empty queue.
void Library::fillQueue(Channel& c)
{
    StreamState& s = *c.stream;
    int64_t queued = 0;
    for (const StreamState::Queued& q : s.queue)
        queued += q.frames;
    const int64_t ahead = (int64_t)c.rate * kStreamAheadMs / 1000;
    const int bufferFrames = std::max(1, c.rate * kStreamBufferMs / 1000);
    // Set between a rewind and the next successful read: a second empty read in a row then ends
    // the stream instead of rewinding forever.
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
        int loudest = 0;
        // Widened to int before abs, so -32768 gives 32768 and a peak of exactly 1.0.
        for (long i = 0; i < got * c.channels; i++)
            loudest = std::max(loudest, std::abs((int)s.scratch[(size_t)i]));
        s.queue.push_back(StreamState::Queued{buffer, s.decodeFrame, (int)got, (float)loudest / 32768.0f});
        s.decodeFrame += got;
        queued += got;
    }
}

// Takes back the buffers the source has finished, tops up the queue, and then either ends the
// channel or makes sure its source is running.
void Library::refill(Channel& c)
{
    StreamState& s = *c.stream;
    ALint processed = 0;
    alGetSourcei(c.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !s.queue.empty(); processed--) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(c.source, 1, &buffer);
        // OpenAL returns buffers in the order they were queued, so the front entry describes the
        // one just unqueued.
        StreamState::Queued q = s.queue.front();
        s.queue.pop_front();
        s.spare.push_back(buffer);
        // The frame after the finished buffer: one starting at 4410 with 4410 frames moves this to
        // 8820.
        s.playFrame = q.start + q.frames;
    }
    // Finished buffers are reclaimed even for a stopped channel, but only a playing one gets new
    // data.
    if (!c.playing) return;
    fillQueue(c);
    if (s.queue.empty()) {
        // An ended decoder alone does not end the channel; its last buffers must have been played
        // and unqueued first.
        if (s.decoderEnded) {
            c.playing = false;
            s.atEnd = true;
            s.playFrame = c.totalFrames;
        }
        return;
    }
    // A channel still waiting for room in the mix has its queue filled but is not started here.
    if (outputHeldBySources() || c.waiting) return;
    ALint state = AL_STOPPED;
    alGetSourcei(c.source, AL_SOURCE_STATE, &state);
    // Starting, or going on after the queue ran dry.
    if (state != AL_PLAYING && state != AL_PAUSED) alSourcePlay(c.source);
}

} // namespace platform::audio_detail
