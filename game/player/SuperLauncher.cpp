// The super-weapon launcher.
#include "game/player/SuperLauncher.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/player/SuperWeapons.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

namespace superlaunchercalls
{

// Turns a press of the super-weapon control into a launched missile or mine. The server's tick
// checks the press, the ship and the missile count, pays for the shot and sends the launch call
// with the ship's position. Executing that call runs the virtual launch, which creates the weapon,
// registers it and puts it in the player shot layer. The owner must have been set first, since
// without one tick does nothing.
class RPCSuperLauncherBaseSetPlayerOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSuperLauncherBaseSetPlayerOwner(ZeqBase* l = nullptr, PlayerInfo* o = nullptr)
        : RPC(true, true, false, l), owner(o)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<SuperLauncherBase>(packet);
        packet.doPointer(owner);
    }
    void execute() override { static_cast<SuperLauncherBase*>(target)->local_setPlayerOwner(owner); }
    PlayerInfo* owner;
};

class RPCSuperLauncherBaseLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSuperLauncherBaseLaunch(ZeqBase* l = nullptr, float px = 0.0f, float py = 0.0f, float h = 0.0f)
        : RPC(true, true, false, l), x(px), y(py), heading(h)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<SuperLauncherBase>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(heading);
    }
    // The target is held as the base class, but launch is virtual, so the derived launcher's
    // version runs.
    void execute() override { static_cast<SuperLauncherBase*>(target)->launch(V3(x, y, 0.0f), heading); }
    float x;
    float y;
    float heading;
};

// Registered for the override; launches travel as the base's call.
class RPCSuperLauncherLaunch : public RPCSuperLauncherBaseLaunch
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCSuperLauncherBaseLaunch::RPCSuperLauncherBaseLaunch;
};

} // namespace superlaunchercalls

using namespace superlaunchercalls;

// The base is registered as well as the derived launcher, since the calls name SuperLauncherBase
// as their target type.
ZEQ_REGISTER_CLASS(SuperLauncherBase, GameObject);
ZEQ_REGISTER_CLASS(RPCSuperLauncherBaseSetPlayerOwner, RPC);
ZEQ_REGISTER_CLASS(RPCSuperLauncherBaseLaunch, RPC);
ZEQ_REGISTER_CLASS(SuperLauncher, SuperLauncherBase);
ZEQ_REGISTER_CLASS(RPCSuperLauncherLaunch, RPC);

void SuperLauncherBase::setPlayerOwner(PlayerInfo* player)
{
    RPCSuperLauncherBaseSetPlayerOwner(this, player).call();
}

void SuperLauncherBase::sendLaunch(const V3& at, float heading)
{
    RPCSuperLauncherBaseLaunch(this, at.x, at.y, heading).call();
}

void SuperLauncherBase::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (ServerScope scope; scope.runs()) {
        // Ownership is looked up again on each tick. Without an owner the ship is null too, so the
        // test below returns before it reads the owner's fields.
        PlayerInfo* owner = playerOwner.as<PlayerInfo>();
        auto* ship = owner ? dynamic_cast<GameObject*>(owner->ship.get()) : nullptr;
        // The ship's active state.
        if (!ship || ship->state != 3 || !owner->bMissilePressed || owner->missiles.get() <= 0) return;
        // One press, one launch.
        owner->bMissilePressed = false;
        // The missile is paid for before the launch is sent. With one left, this press brings the
        // count to 0 and the next is stopped by the test above.
        owner->setMissiles(owner->missiles.get() - 1);
        // The position travels with the call, so the weapon starts where the server saw the ship
        // and not where a peer happens to draw it.
        sendLaunch(ship->position, ship->travelAngle);
    }
}

void SuperLauncher::launch(const V3& at, float)
{
    auto* role = THEROLE;
    GameController* gc = GameController::current();
    PlayerInfo* owner = playerOwner.as<PlayerInfo>();
    GameObject* launched = nullptr;
    // Without a game controller the choice falls to the missile.
    const bool bMine = gc && gc->hasUnlockable(5);
    if (bMine) {
        auto* mine = new SuperMine;
        // Registration comes before launch, because launch sends a call that names the new object
        // as its target.
        if (role) role->registerObject(mine, 0);
        mine->launch(owner, at);
        launched = mine;
    } else {
        auto* missile = new SuperMissile;
        if (role) role->registerObject(missile, 0);
        missile->launch(owner, at);
        launched = missile;
    }
    launched->netCallPostReplicate();
    launched->netCallPostReplicateTree();
    if (gc && gc->playerShotLayer)
        gc->playerShotLayer->netAddChild(launched);
    else
        launched->netDelete();
    // Only the missile's sound is played here. The mine plays its own in local_launch, and playing
    // one here too would double it.
    if (!bMine) playPositionalSound(dynamic_cast<Sound*>(findOptionalResource(u"missileLaunch")), at, 0.0f, 0.25f);
}
