// The sound page: the audio quality (used from the next start), the sound and music volumes and
// the mute switch (heard at once), and the in-game music. Closing the page applies the
// configuration once more.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextSoundOptions : public ContextOptionsPage
{
public:
    static constexpr float VALUE_X = 64.0f;
    static constexpr float BOX_X = -39.0f;
    static constexpr int VOLUME_MAX = 24;

    ContextSoundOptions();

    void onDeactivate(bool bClosing) override;
};
