// The channel calls in use.
#include "engine/media/audio/AudioChannels.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/ZeqAudio.h"

// Chooses the object that channel calls go through: the audio service's own when it has one,
// otherwise one shared default.
AudioChannels& AudioChannels::library()
{
    static AudioChannels calls;
    return calls;
}

AudioChannels& AudioChannels::current()
{
    if (zeq && zeq->pZeqAudio && zeq->pZeqAudio->pChannels) return *zeq->pZeqAudio->pChannels;
    return library();
}
