// "Surfing the Wave": five fixed curves cross the view from beyond the left edge to beyond the
// right, from a flat line through the centre to a high arch. Four stages follow one another; in
// each, sixteen rows ride the curves 0.35 s apart, three grown creatures and two young by turns.
// The first and third stages ride left to right, the others back.
#pragma once

#include "game/waves/Wave.h"

class WaveSurfing : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveSurfing();

    void local_createWave() override;
};
