// The base screen of the story scenes between planets: a blended context with a backdrop layer
// for the scene's objects, a caption layer with the caption at the bottom of the screen, and an
// optional soundtrack that starts when the scene becomes the top screen (unless it already plays).
// The concrete scenes fill the layers and set the soundtrack.
#pragma once

#include "engine/core/text/UString.h"
#include "engine/media/animation/ContextBlender.h"

class MessageText;
class SoundStream;

class CutsceneContext : public ContextBlender
{
public:
    CutsceneContext();

    void onActivate(bool bFirstTime) override;
    // Shows the text as the caption for `duration` seconds.
    void setCaption(const UString& text, double duration);

    SoundStream* soundtrack = nullptr;
    ZeqBase* backdrop = nullptr;
    Context* captionLayer = nullptr;
    // Null when the game has no font for it.
    MessageText* caption = nullptr;
};
