// The young creature: its calls, construction, animation, hits, death and droppings.
#include "game/enemies/creatures/Quobling.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletDroppings.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace quoblingcalls
{

// A small enemy that flies where its navigator steers it, with its recoil offset added on top. A
// construct call runs local_construct on its target, which sets health and attaches one collision
// circle. netPostReplicate then works out points and drop chances from the planet and the campaign
// progress. Hits and deaths come in through the call classes that callClass picks, as does firing,
// which launches a dropping. The two variants reuse all of this and change the score or the skin
// sheet.
class RPCQuoblingConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCQuoblingConstruct(ZeqBase* q = nullptr) : RPC(true, true, false, q) {}
    void serialize(Packet& packet) override { serializeTarget<Quobling>(packet); }
    void execute() override { static_cast<Quobling*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblingOnHit, RPCEnemyOnHit, Quobling);
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblingOnKilled, RPCEnemyOnKilled, Quobling);
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblingFire, RPCEnemyFire, Quobling);

} // namespace quoblingcalls

using namespace quoblingcalls;

ZEQ_REGISTER_CLASS_ID(Quobling, Enemy, 0x04f73d02);
ZEQ_REGISTER_CLASS(QuoblingExtra, Quobling);
ZEQ_REGISTER_CLASS(QuoblingScuba, Quobling);
ZEQ_REGISTER_CLASS_ID(RPCQuoblingConstruct, RPC, 0x30115b6a);
ZEQ_REGISTER_CLASS(RPCQuoblingOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCQuoblingOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCQuoblingFire, RPC);

namespace
{

constexpr float CIRCLE_RADIUS = 14.0f;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr int32_t DROP_FOOD_2 = 5;
// Units a hit pushes the creature.
constexpr float RECOIL = 10.0f;
// One death in this many drops a feather (with detail on).
constexpr uint32_t FEATHER_ODDS = 5;
constexpr int32_t FEATHER_SMALL_GOLDEN = 6;

} // namespace

// The starting phase is random, so creatures made together do not animate in step.
Quobling::Quobling() : animSkins(findOptionalTexture(u"quobling")), animPhase(gameRandom.getF())
{
    weakMask = Bullet::DAMAGE_CORN;
    resistMask = 0;
    bMayCarryKey = true;
    coronaSize = 150.0f;
    fireIntervalMin = 5.0;
    fireIntervalMax = 50.0;
}

void Quobling::construct()
{
    RPCQuoblingConstruct(this).call();
}

// Calls without a class of their own here fall through to the one Enemy picks.
ClassRecord* Quobling::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCQuoblingFire::staticClass();
    case EnemyCall::HIT:
        return RPCQuoblingOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCQuoblingOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

void Quobling::local_construct()
{
    Enemy::local_construct();
    // Planet 0 gives 50 health and planet 2 gives 150.
    setHealth(50 * (creature::planet() + 1), -1);
    auto* circle = new CollisionCircle;
    // The circle is made inside the construct body and not by a call of its own, so it is
    // registered, attached and given its post-replicate calls by hand, in that order.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void Quobling::netPostReplicate()
{
    Enemy::netPostReplicate();
    // Planet 0 gives 500 points and planet 3 gives 650.
    points = 50 * creature::planet() + 500;
    const float p = creature::campaignProgress();
    // At progress 0 the chance is 1 in 60, at 0.5 it is 1 in 45 and at 1 it is 1 in 30. The food
    // chance below stays at 1 in 30 throughout.
    dropChance[DROP_POWERUP] = 1.0f / (60.0f - 30.0f * p);
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = 1.0f / (60.0f - 30.0f * p);
    dropCount[DROP_GIFT] = 1;
    dropChance[DROP_FOOD_2] = 1.0f / 30.0f;
    dropCount[DROP_FOOD_2] = 1;
}

void Quobling::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    // The remainder keeps the phase below 1. With the default rate of 3, a phase of 0.9 and a dt
    // of 0.1 give 1.2, which wraps to 0.2.
    animPhase = std::fmod(animRate * static_cast<float>(dt) + animPhase, 1.0f);
    const int32_t frame = creature::forthAndBackFrame(creature::frameCount(animSkins), animPhase);
    // A sheet without such a frame leaves the previous skin in place.
    if (Skin* skin = creature::frameOf(animSkins, frame)) pSkin = skin;
    // The factor swings between 31/32 and 33/32. Width is multiplied by it and height divided by
    // it, so the sprite squashes and stretches while its area stays the same.
    const float s = 1.0f + std::cos(creature::TWO_PI * animPhase) / 32.0f;
    scale = V3(baseScale * s, baseScale / s, 1.0f);
    float h = nav ? nav->heading : 0.0f;
    if (nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= creature::PI / 2.0f;
    // The offset is added to the navigator's own position, so the recoil shifts the sprite without
    // bending the flight path.
    const V3 from = nav ? nav->position : position;
    position = V3(from.x + knockbackOffset.value.x, from.y + knockbackOffset.value.y, from.z + knockbackOffset.value.z);
    rotation = V3(0.0f, 0.0f, h);
    updateXform();
    // The offset advances after it was used, so this tick drew the value the last one left.
    knockbackOffset.tick(time, dt);
    Enemy::tick(time, dt);
}

void Quobling::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    if (killed) return;
    creature::recoil(knockbackOffset, position, attacker, at, RECOIL);
}

void Quobling::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (ClientScope scope; scope.runs()) {
        creature::addDeathSmoke(position, 5.0f, 25.0f, 0xFF806D36u, 0xFFFFDB6Au, 2.0, 3.0);
        // The detail test comes first, so no random number is drawn when detail is off.
        if (gameDetailLevel() >= 1 && gameRandom.next() % FEATHER_ODDS == 0)
            creature::addFeather(FEATHER_SMALL_GOLDEN, position);
        playPositionalSound(creature::pick(creature::soundGroup(u"quoblingDies")), position, 0.0f, 0.2f);
    }
}

void Quobling::local_fire(const V3& at, int32_t)
{
    const float a = creature::downTheScreen();
    auto* shot = new BulletDroppings;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(shot, 0);
    // At progress 0.5 the fixed part is 137.5. The variation comes from sharedRandomF, while the
    // cosmetic choices in this class draw from gameRandom.
    const float speed = 75.0f + 125.0f * creature::campaignProgress() + creature::sharedRandomF(10.0f);
    shot->launch(at, a, speed, 1.0f);
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netAddChild(shot);
    playPositionalSound(creature::sound(u"droppingsSound"), at, 0.0f, 0.25f);
}

QuoblingExtra::QuoblingExtra()
{
    bCountsInStatistics = false;
}

void QuoblingExtra::netPostReplicate()
{
    Quobling::netPostReplicate();
    // The parent's method has just written its planet score into points, so this must come after
    // it; a value set in the constructor would be overwritten.
    points = 1;
}

QuoblingScuba::QuoblingScuba()
{
    // Replaces the sheet that the parent's constructor looked up.
    animSkins = findOptionalTexture(u"quoblingScuba");
}
