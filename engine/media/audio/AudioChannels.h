// The audio library's channel calls that sound playback makes (take a channel of a sample, start
// and stop it, set or slide an attribute), behind one small interface so that a test can record
// them instead. The audio service holds the one in use; without a service the library is called.
#pragma once

#include "platform/AudioLibrary.h"

class AudioChannels
{
public:
    virtual ~AudioChannels() = default;

    virtual HCHANNEL getChannel(HSAMPLE sample) { return BASS_SampleGetChannel(sample, false); }
    virtual bool play(HCHANNEL channel) { return BASS_ChannelPlay(channel, false); }
    virtual bool stop(HCHANNEL channel) { return BASS_ChannelStop(channel); }
    virtual bool setAttribute(HCHANNEL channel, uint32_t attrib, float value)
    {
        return BASS_ChannelSetAttribute(channel, attrib, value);
    }
    // A volume slide to a negative value stops the channel when the slide ends, even when no
    // object of ours holds the channel any more.
    virtual bool slideAttribute(HCHANNEL channel, uint32_t attrib, float value, uint32_t milliseconds)
    {
        return BASS_ChannelSlideAttribute(channel, attrib, value, milliseconds);
    }

    // The audio service's calls, or the library's own where no service runs.
    static AudioChannels& current();
    static AudioChannels& library();
};
