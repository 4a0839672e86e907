// Looks up resources that the game's content may not hold yet. A missing name is logged once
// (the same words as the resource manager's fatal report) and the caller draws or plays without
// it, so a screen whose images or sounds are not there still opens, runs and closes.
#pragma once

#include "engine/core/text/UString.h"

class Skin;
class Sound;
class Texture;
class ZeqBase;

ZeqBase* findOptionalResource(const UString& name);
Skin* findOptionalSkin(const UString& name);
Texture* findOptionalTexture(const UString& name);
// Plays the named sound at the given frequency factor (0: the sound's own random pitch).
void playOptionalSound(const UString& name, float frequencyFactor = 0.0f);
