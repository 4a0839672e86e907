// The navigator-following anchor.
#include "game/enemies/formations/NavFollower.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"

// The id was fixed under another name: never recompute it from this one.
ZEQ_REGISTER_CLASS_ID(NavFollower, Enemy, 0x051088ccu);

NavFollower::NavFollower()
{
    bCountsInStatistics = false;
    bRequired = false;
    // Only the debug display gives an enemy a skin (the group marker).
    if (zeq && (zeq->debugLevel & 0x100)) color = 0xFFFF00FFu;
}

void NavFollower::tick(double time, double dt)
{
    if (Navigator* nav = getNavigator()) {
        nav->tick(time, dt);
        position = nav->position;
        updateXform();
        if (nav->orientationMode != Navigator::ORIENT_DIRECTION_UNUSED) {
            rotation.z = nav->heading;
            updateXform();
        }
    }
    Enemy::tick(time, dt);
}
