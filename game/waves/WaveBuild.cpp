// The building blocks of wave formations.
#include "game/waves/WaveBuild.h"

#include "game/enemies/NavEnemy.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/session/GameController.h"

namespace wavebuild
{

namespace
{

// Supplies the shared steps of formation code: making leaders and kill commands, placing objects
// in layers, and reading layers and visible size. The controller is looked up afresh on each use
// and asserted to exist, so layers and sizes can be asked for only while there is a current one.
GameController& controller()
{
    GameController* gc = GameController::current();
    ZEQ_ASSERT_TEXT(gc != nullptr, "GameController::current()!=NULL");
    return *gc;
}

} // namespace

NavEnemy* spawnGroupLeader()
{
    return spawnEnemy<NavEnemy>();
}

NavKill* queueKill(Navigator* navigator)
{
    auto* command = new NavKill;
    registerWaveObject(command);
    navigator->addCommand(command);
    return command;
}

void placeInLayer(ZeqBase* object, ZeqBase* layer)
{
    // Catches a null layer before the call through it.
    ZEQ_ASSERT_TEXT(layer != nullptr, "layer!=NULL");
    layer->netAddChild(object);
}

ZeqBase* enemyLayer()
{
    return controller().layer(GameController::ENEMY_LAYER);
}

ZeqBase* enemyBackLayer()
{
    return controller().layer(GameController::ENEMY_BACK_LAYER);
}

float halfVisibleWidth()
{
    return controller().halfVisibleWidth();
}

float halfVisibleHeight()
{
    return controller().halfVisibleHeight();
}

} // namespace wavebuild
