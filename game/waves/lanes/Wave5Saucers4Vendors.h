// "Divide and Conquer": five pilot saucers drop in along the top of the screen and then take turns
// between a warning and a beam straight down for as long as they live; between them four vertical
// tracks feed groups of three down from the top edge, three groups a track at a time, each member
// dancing a small figure about its place in the group.
#pragma once

#include "game/waves/Wave.h"

#include <cstdint>

class Wave5Saucers4Vendors : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t SAUCER_COUNT = 5;
    static constexpr int32_t TRACK_COUNT = 4;
    static constexpr int32_t GROUPS_PER_TRACK = 12;
    static constexpr int32_t GROUP_PLACES = 3;

    // What stands at a place of a vendor group.
    enum class Member { NONE, YOUNG, GROWN, HEAVY, BARRIER };
    static Member memberAt(int32_t group, int32_t place);

    Wave5Saucers4Vendors();

    void local_createWave() override;
};
