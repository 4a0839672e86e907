// The program's local random generator; the engine seeds it when it starts.
#include "engine/core/text/GameRandom.h"

GameRandom gameRandom;
