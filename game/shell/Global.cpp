// The game's global object and its start-up step before the loader.
#include "game/shell/Global.h"

Global* global = nullptr;

Global::Global() = default;

Global::~Global() = default;

void Global::initPreLoader()
{
    createFirstScreens();
}
