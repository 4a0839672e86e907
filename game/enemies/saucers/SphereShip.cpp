// The sphere ship: its calls, flight and exhausts, the volley, the clang and the wreckage.
#include "game/enemies/saucers/SphereShip.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletBolt.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace spherecalls
{

class RPCSphereShipConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSphereShipConstruct(ZeqBase* s = nullptr) : RPC(true, true, false, s) {}
    void serialize(Packet& packet) override { serializeTarget<SphereShip>(packet); }
    void execute() override { static_cast<SphereShip*>(target)->local_construct(); }
};

// Each of these needs its case in callClass below, which is how Enemy's calls reach them.
KZ5_DECLARE_OVERRIDE_CALL(RPCSphereShipOnHit, RPCEnemyOnHit, SphereShip);
KZ5_DECLARE_OVERRIDE_CALL(RPCSphereShipOnKilled, RPCEnemyOnKilled, SphereShip);
KZ5_DECLARE_OVERRIDE_CALL(RPCSphereShipFire, RPCEnemyFire, SphereShip);

} // namespace spherecalls

using namespace spherecalls;

ZEQ_REGISTER_CLASS_ID(SphereShip, Enemy, 0xc35603b0);
ZEQ_REGISTER_CLASS_ID(RPCSphereShipConstruct, RPC, 0x0e3c2e98);
ZEQ_REGISTER_CLASS(RPCSphereShipOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCSphereShipOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCSphereShipFire, RPC);

namespace
{

constexpr double FIRE_MIN = 3.0;
constexpr double FIRE_MAX = 5.0;
constexpr float CORONA_SIZE = 250.0f;
// Indices into dropChance and dropCount.
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr float DROP_CHANCE = 0.2f;
constexpr UColor BOLT_COLOUR = 0xff80ffffu;

// The exhausts: emitter width and colour; side and centre puff speed and size.
constexpr float EXHAUST_WIDTH = 12.0f;
constexpr UColor EXHAUST_COLOUR = 0xff80ffffu;
constexpr float SIDE_SPEED = 64.0f;
constexpr float SIDE_SIZE = 0.6f;
constexpr float CENTRE_SPEED = 128.0f;
constexpr float CENTRE_SIZE = 0.75f;

// Where each exhaust sits on the ship and which way it blows, relative to the heading.
struct ExhaustMount {
    // In the ship's own frame; tick takes it through local2world.
    V3 at;
    // Added to the ship's rotation, in radians.
    float turn;
};
// The sides blow 45 degrees to either side of the centre exhaust: 5 pi/4 is the same direction as
// -3 pi/4, the mirror of -pi/4 about -pi/2. The order counts, as the constructor gives the first
// two the side values and render draws the third apart.
const ExhaustMount MOUNTS[3] = {
    {V3(27.0f, -34.0f, 0.0f), -creature::PI / 4.0f},
    {V3(-27.0f, -34.0f, 0.0f), 5.0f * creature::PI / 4.0f},
    {V3(0.0f, -32.0f, 0.0f), -creature::PI / 2.0f},
};

} // namespace

SphereShip::SphereShip()
{
    pSkin = findOptionalSkin(u"sphereship5:0");
    fireIntervalMin = FIRE_MIN;
    fireIntervalMax = FIRE_MAX;
    maxDamagePerHit = MAX_DAMAGE_PER_HIT;
    points = POINTS;
    bMayCarryKey = true;
    coronaSize = CORONA_SIZE;
    dropChance[DROP_POWERUP] = DROP_CHANCE;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = DROP_CHANCE;
    dropCount[DROP_GIFT] = 1;
    for (int32_t i = 0; i < 3; ++i) {
        ExhaustParticles& e = exhausts[i];
        e.spreadWidth = EXHAUST_WIDTH;
        e.colour = EXHAUST_COLOUR;
        e.speed = i < 2 ? SIDE_SPEED : CENTRE_SPEED;
        e.particleScale = i < 2 ? SIDE_SIZE : CENTRE_SIZE;
    }
}

void SphereShip::construct()
{
    RPCSphereShipConstruct(this).call();
}

ClassRecord* SphereShip::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCSphereShipFire::staticClass();
    case EnemyCall::HIT:
        return RPCSphereShipOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCSphereShipOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

void SphereShip::local_construct()
{
    Enemy::local_construct();
    setHealth(fullHealth(creature::planet()), -1);
    // The same steps as obstacle::attachCircle, written out here; a change to one belongs in the
    // other too.
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void SphereShip::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    // Without a navigator the ship faces 0 and its position is left alone.
    float h = nav ? nav->heading : 0.0f;
    // In this mode the picture is turned a quarter back from the heading. At heading pi/2 the
    // rotation is 0, and the centre exhaust blows at 0 - pi/2 = -pi/2, straight opposite to the
    // heading. Other modes use the heading unchanged.
    if (nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= creature::PI / 2.0f;
    if (nav) position = nav->position;
    rotation = V3(0.0f, 0.0f, h);
    // Must come before the exhausts are placed: local2world works from the transform, and a stale
    // one would leave them a step behind the ship.
    updateXform();
    if (ClientScope scope; scope.runs()) {
        for (int32_t i = 0; i < 3; ++i) {
            const V3 at = local2world(MOUNTS[i].at);
            exhausts[i].emitterX = at.x;
            exhausts[i].emitterY = at.y;
            exhausts[i].emitterZ = at.z;
            exhausts[i].direction = h + MOUNTS[i].turn;
            exhausts[i].tick(time, dt);
        }
    }
    Enemy::tick(time, dt);
}

void SphereShip::render()
{
    // The order is the layering: the side exhausts first, the ship next, the centre exhaust last.
    exhausts[0].render();
    exhausts[1].render();
    Enemy::render();
    exhausts[2].render();
}

void SphereShip::local_fire(const V3& at, int32_t)
{
    // One draw from the shared sequence sets the whole volley, so each peer that runs this body
    // gives its own bolts the same angles.
    float angle = creature::sharedRandomF(creature::TWO_PI);
    for (int32_t i = 0; i < BOLTS; ++i) {
        auto* bolt = new BulletBolt5;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(bolt, 0);
        bolt->launch(at, angle, BOLT_SPEED, 1.0f, BOLT_COLOUR);
        bolt->netCallPostReplicate();
        bolt->netCallPostReplicateTree();
        if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
            gc->enemyShotLayer->netAddChild(bolt);
        // A third of a turn whatever BOLTS is: from a first angle of 0 the bolts go at 0, 120 and
        // 240 degrees. Another count needs another step to stay evenly spread, as a fourth bolt
        // would fly along the first.
        angle += creature::TWO_PI / 3.0f;
    }
    playPositionalSound(creature::sound(u"zap8"), at, 0.0f, 0.0f);
}

// Replaces Enemy's body without calling it, and ignores the killed flag, so the clang sounds on
// the last hit as well, next to the explosion.
void SphereShip::local_onHit(GameObject*, const V3& at, bool)
{
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactIrons")), at, -0.4f, 0.0f);
}

void SphereShip::local_onKilled(GameObject* killer)
{
    // Enemy's part runs before the scope test, so it is not limited to clients as everything below
    // is.
    Enemy::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs()) return;
    // The trail puffs smoke: content without its sheets shows none.
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
        addLocalEffect(new SparkTrailEffect(findOptionalTexture(u"debrisPanel"), 2, position, creature::PI / 2.0f,
                                            3.0f * creature::PI / 2.0f, 50.0f, 100.0f, 0.35f, 0.75f, 0xff00ffffu,
                                            0x0000ffffu, 0x80000080u, 0x00000080u, 0u, 0u, 1.5, 0.25));
    // The streaks need both the detail level and their picture; the wreckage above depends on its
    // sheets alone.
    if (gameDetailLevel() > 0)
        if (Skin* spark = findOptionalSkin(u"sparkB:3"))
            addLocalEffect(
                new SparkStreakEffect(spark, 10, position, 0.0f, creature::TWO_PI, 50.0f, 300.0f, 0.5f, 1.0f, 4.0));
    // Asked for whatever the pictures and the detail level.
    playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
}
