// A recording stand-in for the audio library's channel calls: every call is kept with the
// engine's running time, and each channel's state (started, stopped, attributes, the running
// slide) is tracked the way the library would run it, so a test can ask what is audible at any
// time. A volume slide to a negative value stops the channel when it ends, whoever still holds
// it. Installed on the audio service for the life of the object.
#pragma once

#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/AudioChannels.h"
#include "engine/media/audio/ZeqAudio.h"

#include <map>
#include <string>
#include <vector>

namespace audiotest
{

class RecordingAudioChannels : public AudioChannels
{
public:
    enum Kind { GET, PLAY, STOP, SET, SLIDE };
    struct Call {
        double time;
        Kind kind;
        HCHANNEL channel;
        uint32_t attrib;
        float value;
        uint32_t milliseconds;
    };
    struct Slide {
        float target;
        double end;
    };
    struct Channel {
        bool bPlaying = false;
        bool bStopped = false;
        double stopTime = -1.0;
        std::map<uint32_t, float> attributes;
        std::map<uint32_t, Slide> slides;
    };

    explicit RecordingAudioChannels(ZeqAudio* audio) : pAudio(audio) { pAudio->pChannels = this; }
    ~RecordingAudioChannels() override { pAudio->pChannels = nullptr; }

    HCHANNEL getChannel(HSAMPLE) override
    {
        HCHANNEL h = nextHandle++;
        channels[h];
        record(GET, h, 0, 0.0f, 0);
        return h;
    }
    bool play(HCHANNEL h) override
    {
        record(PLAY, h, 0, 0.0f, 0);
        Channel& c = settle(h);
        if (c.bStopped) return false;
        c.bPlaying = true;
        return true;
    }
    bool stop(HCHANNEL h) override
    {
        record(STOP, h, 0, 0.0f, 0);
        Channel& c = settle(h);
        if (!c.bStopped) finish(c, now());
        return true;
    }
    bool setAttribute(HCHANNEL h, uint32_t attrib, float value) override
    {
        record(SET, h, attrib, value, 0);
        Channel& c = settle(h);
        c.attributes[attrib] = value;
        c.slides.erase(attrib);
        return true;
    }
    bool slideAttribute(HCHANNEL h, uint32_t attrib, float value, uint32_t ms) override
    {
        record(SLIDE, h, attrib, value, ms);
        Channel& c = settle(h);
        c.slides[attrib] = Slide{value, now() + ms / 1000.0};
        return true;
    }

    // The channel as the library holds it now: slides that have ended are applied.
    const Channel& state(HCHANNEL h) { return settle(h); }
    // Channels started and not yet stopped.
    int audibleChannels()
    {
        int n = 0;
        for (auto& [h, c] : channels)
            n += settle(h).bPlaying && !c.bStopped;
        return n;
    }
    std::vector<Call> callsOf(HCHANNEL h) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.channel == h) out.push_back(c);
        return out;
    }

    std::vector<Call> calls;
    std::map<HCHANNEL, Channel> channels;

private:
    static double now() { return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0; }

    void record(Kind kind, HCHANNEL h, uint32_t attrib, float value, uint32_t ms)
    {
        calls.push_back(Call{now(), kind, h, attrib, value, ms});
    }
    static void finish(Channel& c, double at)
    {
        c.bStopped = true;
        c.bPlaying = false;
        c.stopTime = at;
        c.slides.clear();
    }
    Channel& settle(HCHANNEL h)
    {
        Channel& c = channels[h];
        double t = now();
        for (auto it = c.slides.begin(); it != c.slides.end();) {
            if (it->second.end > t) {
                ++it;
                continue;
            }
            c.attributes[it->first] = it->second.target;
            bool bSilenced = it->first == BASS_ATTRIB_VOL && it->second.target < 0.0f;
            double end = it->second.end;
            it = c.slides.erase(it);
            if (bSilenced && !c.bStopped) {
                finish(c, end);
                break;
            }
        }
        return c;
    }

    ZeqAudio* pAudio;
    HCHANNEL nextHandle = 1;
};

} // namespace audiotest
