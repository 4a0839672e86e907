// The game's concrete global object.
#include "game/shell/MyGlobal.h"

#include "game/shell/ContextManager.h"

MyGlobal::MyGlobal() = default;

MyGlobal::~MyGlobal() = default;

void MyGlobal::createFirstScreens()
{
    // An empty screen until the game's own screens exist: Escape closes it, and with it the
    // program.
    auto* screen = new Context();
    screen->bDeleteWhenDone = true;
    contextManager->addChildContext(screen);
}
