/*
 * Registers the two test waves as kinds of Wave.
 */
#include "support/TestWaves.h"

ZEQ_REGISTER_CLASS(TestWaveEndsAtOnce, Wave);
ZEQ_REGISTER_CLASS(TestWaveHolds, Wave);
