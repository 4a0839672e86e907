// The saucer's wreck: its calls, the fall, spin and smoke, the removal out of view and the
// green explosion.
#include "game/enemies/saucers/UfoWreck.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/saucers/UfoSaucer.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace wreckcalls
{

// Drops a dead saucer's body as an enemy that can still be shot, trailing smoke until it leaves
// the view or explodes. The construct call carries the start position, angle and flight, and
// local_construct() turns them into motion, health and two collision circles. From then on each
// peer works out the fall for itself in tick(), and netSerializeState() carries the velocity to
// keep them together. The server alone decides that the wreck has left the view, while smoke,
// sparks, explosion and sounds belong to drawing peers.
class RPCUfoWreckConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCUfoWreckConstruct(ZeqBase* w = nullptr, const V3& at = V3(), float a = 0.0f, const V3& v = V3())
        : RPC(true, true, false, w), x(at.x), y(at.y), angle(a), vx(v.x), vy(v.y)
    {
    }
    // The order of the fields is the packet's format, so both ends must keep it. The z parts are
    // not sent; execute() fills in 0 for them.
    void serialize(Packet& packet) override
    {
        serializeTarget<UfoWreck>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override
    {
        static_cast<UfoWreck*>(target)->local_construct(V3(x, y, 0.0f), angle, V3(vx, vy, 0.0f));
    }
    // Filled by the constructor on the sending side and by serialize() on the receiving side, then
    // read by execute().
    float x;
    float y;
    float angle;
    float vx;
    float vy;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCUfoWreckOnHit, RPCEnemyOnHit, UfoWreck);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoWreckOnKilled, RPCEnemyOnKilled, UfoWreck);

} // namespace wreckcalls

using namespace wreckcalls;

ZEQ_REGISTER_CLASS(UfoWreck, Enemy);
ZEQ_REGISTER_CLASS(RPCUfoWreckConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCUfoWreckOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCUfoWreckOnKilled, RPC);

namespace
{

constexpr UColor SMOKE_COLOUR = 0x80404040u;
constexpr float SMOKE_DRIFT = 10.0f;
constexpr int32_t SPARKS = 5;
constexpr int32_t PUFFS = 8;
constexpr UColor GREEN_DARK = 0xff008000u;
constexpr UColor GREEN_LIGHT = 0xff00ff00u;

} // namespace

UfoWreck::UfoWreck() : saucerFrames(findOptionalTexture(u"ufoSaucer")), saucerPhase(gameRandom.getF())
{
    points = POINTS;
    // Shown at once, so that its bounds are right from the first visibility test.
    if (Skin* first = creature::frameOf(saucerFrames, 0)) pSkin = first;
}

void UfoWreck::construct(const V3& at, float angle, const V3& flight)
{
    RPCUfoWreckConstruct(this, at, angle, flight).call();
}

// Hits and kills lead to the wreck's own bodies; other events use the plain enemy's calls.
ClassRecord* UfoWreck::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCUfoWreckOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCUfoWreckOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

void UfoWreck::local_construct(const V3& at, float angle, const V3& flight)
{
    Enemy::local_construct();
    position = at;
    travelAngle = angle;
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    // Only the turn in the screen plane is replaced; x and y keep their values.
    rotation = V3(rotation.x, rotation.y, angle);
    velocity = flight;
    setHealth(HEALTH, -1);
    // Two circles, one on each side of the centre, cover the wide body better than one would. They
    // are attached at offsets in the wreck's own frame.
    for (float side : {-1.0f, 1.0f}) {
        auto* circle = new CollisionCircle;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
        circle->attachTo(this, V3(side * CIRCLE_OFFSET, 0.0f, 0.0f), CIRCLE_RADIUS);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
    // Rebuilds the transform once position and rotation have their starting values.
    updateXform();
}

void UfoWreck::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    // Gravity changes the speed first and the new speed then moves the wreck. y points up, so a
    // wreck thrown upwards slows, turns and falls.
    velocity.y -= GRAVITY * step;
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
    // The sign of the angle picks the direction of spin, and the spin then drives the angle
    // further from zero, so the direction holds. A wreck that starts at 0.02 keeps turning one
    // way, and one at exactly 0 turns the other.
    rotation.z += (rotation.z > 0.0f ? SPIN : -SPIN) * step;
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // Tested after updateXform(), so it sees this tick's place. Peers other than the server do
        // not decide this themselves.
        if (!isOnScreen()) {
            // Sets the flag directly without going through local_onKilled(), so a wreck that drops
            // out of view makes no explosion here. The return also skips the smoke and the base
            // tick.
            bDead = true;
            return;
        }
    }
    if (ClientScope scope; scope.runs()) {
        // Uses the saucer's rate and helpers, so the body animates at the same speed as before the
        // kill.
        saucerPhase = saucer::advancePhase(saucerPhase, UfoSaucer::BODY_RATE, dt);
        const int32_t n = creature::frameCount(saucerFrames);
        Skin* frame = creature::frameOf(saucerFrames, saucer::loopFrame(n, saucerPhase));
        // The transform is rebuilt only when the frame really changes; a missing frame leaves the
        // old skin.
        if (frame && frame != pSkin) {
            pSkin = frame;
            updateXform();
        }
        if (gameDetailLevel() > 0) {
            smokeTimer += dt;
            Texture* smoke = findOptionalTexture(u"smoke");
            GameControllerView* gc = GameControllerView::current();
            if (smokeTimer >= smokeInterval) {
                // Reset to zero and not reduced by the interval, so a slow tick gives one puff and
                // no burst of late ones. With an interval of 0.05 and ticks of 0.03, a puff comes
                // on every second tick. The reset also happens when the sheet or layer is missing.
                smokeTimer = 0.0;
                if (smoke && gc && gc->lowEffectLayer)
                    gc->lowEffectLayer->addChild(new ParticleBurstEffect(1, position, SMOKE_DRIFT, 0.0f,
                                                                         creature::TWO_PI, 1.0f, 2.0f, SMOKE_COLOUR,
                                                                         smoke, 1.0f, 2.0f, 0.0f));
            }
        }
    }
    Enemy::tick(time, dt);
}

// The base state goes first, and both ends must keep that order. Velocity is included because each
// peer applies gravity to its own copy; z is not sent and is set to 0.
void UfoWreck::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    velocity.z = 0.0f;
}

void UfoWreck::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    // The killing hit is left to local_onKilled(), which plays the explosion.
    if (killed) return;
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"ricochets")), at, -0.25f, 0.25f);
}

void UfoWreck::local_onKilled(GameObject* killer)
{
    // Runs before the scope test, so the base handling of the kill also happens on peers that do
    // not draw.
    Enemy::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs()) return;
    // Speeds and sizes follow the wreck's scale, while the numbers of sparks and puffs stay fixed.
    // At a scale of 0.5 the sparks fly at 25 to 150 instead of 50 to 300.
    const float s = scale.x;
    // The lowest detail level drops the sparks but keeps the green explosion.
    if (gameDetailLevel() > 0)
        if (Skin* spark = findOptionalSkin(u"sparkB:2"))
            addLocalEffect(new SparkStreakEffect(spark, SPARKS, position, 0.0f, creature::TWO_PI, 50.0f * s, 300.0f * s,
                                                 0.5f, 1.0f, 4.0));
    // The puffs take their sheets without a fallback.
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
        addLocalEffect(new SmokeExplosionEffect(PUFFS, position, 10.0f * s, 75.0f * s, 0.0f, creature::TWO_PI,
                                                0.75f * s, 1.5f * s, 0u, GREEN_DARK, GREEN_LIGHT, nullptr, nullptr,
                                                nullptr, 1.5, 2.0));
    // Depends on neither the detail level nor the sheets, so the explosion is heard even when
    // nothing is drawn.
    playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
}
