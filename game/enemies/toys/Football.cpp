// The football: its calls, the hold, the kick, the roll and the vanish.
#include "game/enemies/toys/Football.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/NetRole.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace footballcalls
{

class RPCFootballConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFootballConstruct(ZeqBase* ball = nullptr, GameObject* k = nullptr, float d = 0.0f, float ox = 0.0f,
                         float oy = 0.0f)
        : RPC(true, true, false, ball), kicker(k), delay(d), x(ox), y(oy)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Football>(packet);
        packet.doPointer(kicker);
        packet.doFloat16(delay);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<Football*>(target)->local_construct(kicker, delay, x, y, 0.0f); }
    GameObject* kicker;
    float delay;
    float x;
    float y;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCFootballVanish, RPCEnemyVanish, Football);
KZ5_DECLARE_OVERRIDE_CALL(RPCFootballOnStateChange, RPCGameObjectOnStateChange, Football);

} // namespace footballcalls

using namespace footballcalls;

ZEQ_REGISTER_CLASS(Football, Enemy);
ZEQ_REGISTER_CLASS(RPCFootballConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCFootballVanish, RPC);
ZEQ_REGISTER_CLASS(RPCFootballOnStateChange, RPC);

namespace
{

constexpr float CIRCLE_RADIUS = 15.0f;
// The kick point is held this long before the roll begins.
constexpr double KICK_HOLD = 0.001;
// The roll ends this far below the centre, in half view heights: just below the bottom edge.
constexpr float TARGET_DEPTH = 1.1f;
// Radians per second of spin for a kick straight across.
constexpr float KICK_SPIN = 8.0f;

} // namespace

Football::Football()
{
    setSkin(findOptionalSkin(u"football:0"));
}

void Football::construct(GameObject* newKicker, double delay, float offsetX, float offsetY, float depth)
{
    (void)depth; // not sent: the ball is held at depth 0 on every peer
    RPCFootballConstruct(this, newKicker, static_cast<float>(delay), offsetX, offsetY).call();
}

ClassRecord* Football::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::VANISH:
        return RPCFootballVanish::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCFootballOnStateChange::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

GameObject* Football::getKicker() const
{
    return dynamic_cast<GameObject*>(kicker.get());
}

void Football::local_construct(GameObject* newKicker, double delay, float offsetX, float offsetY, float depth)
{
    Enemy::local_construct();
    // The hit rules leave an enemy without health untouched: one point lets any damaging hit
    // destroy the ball. It adds nothing to the wave's destruction meter.
    setHealth(1, 0);
    kicker.set(newKicker);
    kickOffset = V3(offsetX, offsetY, depth);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    netGotoState(STATE_HELD, 0.0);
    netGotoState(STATE_KICKED, delay);
}

void Football::tick(double time, double dt)
{
    if (Navigator* nav = getNavigator()) {
        nav->tick(time, dt);
        position = nav->position;
    }
    rotation = V3(rotation.x, rotation.y, rotation.z + spin * static_cast<float>(dt));
    updateXform();
    if (ServerScope scope; scope.runs()) {
        if (state == STATE_HELD && !kicker.isSet() && !bDead) {
            vanish();
            bDead = true;
        }
    }
    if (bDead) return;
    Enemy::tick(time, dt);
}

void Football::local_onStateChange()
{
    if (state == STATE_KICKED) kick();
}

void Football::kick()
{
    Navigator* nav = getNavigator();
    if (!nav) return;
    // A kicker gone at this very moment leaves the ball to roll from where it is.
    GameObject* k = getKicker();
    const V3 from = k ? k->local2world(kickOffset) : position;
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    const float w = gc ? 2.0f * gc->halfVisibleWidth() : 0.0f;
    const float h = gc ? 2.0f * gc->halfVisibleHeight() : 0.0f;
    const V3 to(creature::sharedRandomF(w) - w / 2.0f, -TARGET_DEPTH * h / 2.0f, 0.0f);

    NetRoleBase* role = NetRoleBase::current();
    auto* point = new NavFixedPoint;
    if (role) role->registerObject(point, 0);
    point->setup(from, 0.0f);
    point->setDuration(KICK_HOLD);
    point->netCallPostReplicate();
    point->netCallPostReplicateTree();
    nav->addCommand(point);
    auto* roll = new NavGoto;
    if (role) role->registerObject(roll, 0);
    roll->setup(ROLL_SPEED, false, to);
    roll->netCallPostReplicate();
    roll->netCallPostReplicateTree();
    nav->addCommand(roll);
    auto* end = new NavKill;
    if (role) role->registerObject(end, 0);
    nav->addCommand(end);

    if (ClientScope scope; scope.runs()) {
        // A kick to the right spins clockwise, to the left anticlockwise, straight down not at all.
        spin = -KICK_SPIN * std::cos(std::atan2(to.y - from.y, to.x - from.x));
        playPositionalSound(creature::sound(u"footballKick"), position, 0.0f, 0.25f);
    }
}

void Football::local_vanish()
{
    if (ClientScope scope; scope.runs()) {
        const float r = boundsRadius;
        if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
            addLocalEffect(new SmokeExplosionEffect(5, position, 0.5f * r, 1.5f * r, 0.0f, creature::TWO_PI, 0.25f,
                                                    0.5f, 0u, 0xFF808080u, 0xFFFFFFFFu, nullptr, nullptr, nullptr, 2.0,
                                                    4.0));
        playSoundWithVolume(creature::sound(u"pop"), 1.0f);
    }
}

void Football::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    ZeqBase* held = kicker.get();
    packet.doPointer2(held);
    packet.doFloat16(kickOffset.x);
    packet.doFloat16(kickOffset.y);
    if (packet.isReading()) {
        timeInState = inState;
        // Only a world object kicks.
        if (held && !dynamic_cast<GameObject*>(held)) {
            packet.setReadError();
            held = nullptr;
        }
        kicker.set(held);
        kickOffset.z = 0.0f;
    }
}
