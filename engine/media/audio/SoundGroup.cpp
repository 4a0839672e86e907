// Variants of one sound, picked at random without immediate repeats.
#include "engine/media/audio/SoundGroup.h"

#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/audio/Sound.h"

SoundGroup::SoundGroup(double interval) : minInterval(interval) {}

void SoundGroup::addSound(Sound* sound)
{
    sounds.addChild(new ZeqBasePointer(sound));
    sound->minInterval = minInterval;
}

Sound* SoundGroup::pick()
{
    ZEQ_ASSERT_TEXT(sounds.firstChild != nullptr, "!sounds.isEmpty()");
    auto* entry = static_cast<ZeqBasePointer*>(sounds.getRandomChild());
    // With one or two variants a repeat is allowed; with more the next one is taken instead.
    if (sounds.countChildren() > 2 && entry == pLastPicked)
        entry = static_cast<ZeqBasePointer*>(entry->next ? entry->next : sounds.firstChild);
    pLastPicked = entry;
    auto* sound = static_cast<Sound*>(entry->pObject);

    double now = Sound::runningTime();
    if (now >= lastPlayTime + minInterval)
        lastPlayTime = Sound::runningTime();
    else
        // The member shares the group's interval, so its next play is refused until the group's
        // interval has passed.
        sound->lastPlayTime = lastPlayTime;
    return sound;
}
