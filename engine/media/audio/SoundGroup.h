// Several variants of one sound: each request picks one at random, never the same one twice in
// a row when there are more than two, and the group as a whole keeps one minimum interval.
#pragma once

#include "engine/core/object/ZeqBase.h"

class Sound;
class ZeqBasePointer;

class SoundGroup : public ZeqBase
{
public:
    explicit SoundGroup(double minInterval);

    // Appends the sound (not owned) and gives it the group's minimum interval.
    void addSound(Sound* sound);
    // One member for the caller to play; fatal on an empty group.
    Sound* pick();

    double minInterval;
    // Its children are pointers to the member sounds; destroying the group frees only them.
    ZeqBase sounds;
    ZeqBasePointer* pLastPicked = nullptr;
    double lastPlayTime = 0.0;
};
