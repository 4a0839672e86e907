// "Lethal Connections": three groups in turn, of three, four and five columns. Each column is a
// zapper saucer held above an invisible anchor and an armoured sphere held at a random depth below
// it, joined by an upright electric fence that switches on and off; the anchors wander left and
// right along the middle of the view, so the fences sweep sideways.
#pragma once

#include "game/waves/Wave.h"

class WaveVerticalFences : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // The groups' column counts, in the order they come.
    static constexpr int32_t FIRST_GROUP_COLUMNS = 3;
    static constexpr int32_t LAST_GROUP_COLUMNS = 5;

    WaveVerticalFences();

    void local_createWave() override;
};
