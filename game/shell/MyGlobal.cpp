// The game's concrete global object.
#include "game/shell/MyGlobal.h"

MyGlobal::MyGlobal() = default;

MyGlobal::~MyGlobal() = default;

void MyGlobal::createFirstScreens() {}
