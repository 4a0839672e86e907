// The program's local random generator; the engine seeds it when it starts.
#include "engine/core/GameRandom.h"

GameRandom gameRandom;
