/*
 * Keeps the one active editing view, a borrowed pointer that starts null.
 */
#include "game/level/model/LevelEditing.h"

namespace
{
LevelEditing* activeEditing = nullptr;
}

LevelEditing* LevelEditing::active()
{
    return activeEditing;
}

void LevelEditing::setActive(LevelEditing* editing)
{
    activeEditing = editing;
}
