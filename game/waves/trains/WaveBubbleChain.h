// "Chink in the Armor": twelve enemies (three bombing saucers, three heavy, three grown and three
// young creatures) enter one after the other from random points above the view and roam its
// upper part for ever, flying curve after curve to random targets; each is tied to the one before
// it by a bubble, so the twelve form one chain.
#pragma once

#include "game/waves/Wave.h"

class WaveBubbleChain : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBubbleChain();

    void local_createWave() override;
};
