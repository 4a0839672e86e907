// The portal: its calls, construction, growth and turn, and the sparks it leaves in.
#include "game/enemies/obstacles/Portal.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/effects/BurstEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/obstacles/ObstacleKit.h"
#include "game/projectiles/Bullet.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace portalcalls
{

class RPCPortalConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCPortalConstruct(ZeqBase* e = nullptr) : RPC(true, true, false, e) {}
    void serialize(Packet& packet) override { serializeTarget<Portal>(packet); }
    void execute() override { static_cast<Portal*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCPortalVanish, RPCEnemyVanish, Portal);

} // namespace portalcalls

using namespace portalcalls;

ZEQ_REGISTER_CLASS_ID(Portal, Enemy, 0xcd544c45);
ZEQ_REGISTER_CLASS(RPCPortalConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCPortalVanish, RPC);

namespace
{

constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr float CIRCLE_RADIUS = 20.0f;
// Seconds to grow from nothing to full size.
constexpr double GROWTH_TIME = 1.0;
// Radians per second (clockwise).
constexpr double TURN_RATE = -std::numbers::pi / 2.0;

} // namespace

Portal::Portal()
{
    bCountsInStatistics = false;
    setSkin(findOptionalSkin(u"portal:0"));
    color = BLUE;
}

void Portal::construct()
{
    RPCPortalConstruct(this).call();
}

ClassRecord* Portal::callClass(EnemyCall call) const
{
    if (call == EnemyCall::VANISH) return RPCPortalVanish::staticClass();
    return Enemy::callClass(call);
}

void Portal::local_construct()
{
    Enemy::local_construct();
    setOptional();
    obstacle::attachCircle(*this, V3(), CIRCLE_RADIUS);
}

void Portal::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) {
        nav->tick(time, dt);
        position = nav->position;
    }
    const float g = static_cast<float>(std::clamp(timeInState / GROWTH_TIME, 0.0, 1.0));
    // The context's time, so that every portal turns alike.
    rotation = V3(0.0f, 0.0f, static_cast<float>(std::fmod(TURN_RATE * time, 2.0 * std::numbers::pi)));
    scale = V3(g, g, 1.0f);
    updateXform();
    Enemy::tick(time, dt);
}

void Portal::local_vanish()
{
    if (ClientScope scope; scope.runs()) {
        // The flash and sparks are stock pictures, fatal when missing; content without them shows none.
        if (findOptionalResource(u"flareBig") && findOptionalResource(u"spark"))
            addLocalEffect(new SparkExplosion(20, position, 400.0f, 0.0f, creature::TWO_PI, BLUE, 1.5f, 2.0f, 100.0f));
    }
}
