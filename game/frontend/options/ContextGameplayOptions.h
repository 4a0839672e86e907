// The gameplay page: in-game help, the wingman and the satellites' auto-fire, each a check box
// that the game session reads when it needs it.
#pragma once

#include "game/frontend/options/ContextOptionsPage.h"

class ContextGameplayOptions : public ContextOptionsPage
{
public:
    ContextGameplayOptions();
    ~ContextGameplayOptions() override = default;
};
