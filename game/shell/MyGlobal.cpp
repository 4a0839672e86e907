// The game's concrete global object.
#include "game/shell/MyGlobal.h"

#include "game/shell/ContextManager.h"

MyGlobal::MyGlobal() = default;

MyGlobal::~MyGlobal() = default;

void MyGlobal::createFirstScreens()
{
    // An empty screen until the game's own screens exist: Escape closes it, and with it the
    // program.
    contextManager->addChildContext(new Context());
}
