// The scene that stands where the opening and the ending movies belong: a starfield with the theme
// music and a caption saying that the cutscene is not there. It closes the ring wipe at 5.1 s and
// asks to close at 7.1 s.
#pragma once

#include "game/effects/CutsceneContext.h"

class CutscenePlaceholderContext : public CutsceneContext
{
public:
    static constexpr double CAPTION_TIME = 0.1;
    static constexpr double WIPE_TIME = 5.1;
    static constexpr double CLOSE_TIME = 7.1;

    CutscenePlaceholderContext();

    void tickContents(double time, double dt) override;
};
