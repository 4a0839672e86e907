// "Three Sixty": thirty creatures, young ones and bomber pilots by turns, are let out one at a
// time; each enters just beyond the view's edge at a shared random point and flies straight across,
// near the centre, to the opposite edge, where it is removed. The directions spread over three
// quarters of a turn.
#pragma once

#include "game/waves/Wave.h"

class Wave360Crossing : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave360Crossing();

    void local_createWave() override;
};
