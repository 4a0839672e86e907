// The armored, extra armored and heavy creatures: their values, the bolt and the egg pair.
#include "game/enemies/creatures/QuoblinVariants.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletBolt.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"

#include <algorithm>
#include <cmath>

namespace quoblinvariantcalls
{

// Each variant with its own local_fire() also has its own fire call, which its callClass()
// returns.
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblinArmoredFire, RPCEnemyFire, QuoblinArmored);
KZ5_DECLARE_OVERRIDE_CALL(RPCQuoblinHeavyFire, RPCEnemyFire, QuoblinHeavy);

} // namespace quoblinvariantcalls

using namespace quoblinvariantcalls;

ZEQ_REGISTER_CLASS_ID(QuoblinArmored, Quoblin, 0xd6506f88);
ZEQ_REGISTER_CLASS(QuoblinArmoredExtra, QuoblinArmored);
ZEQ_REGISTER_CLASS_ID(QuoblinHeavy, Quoblin, 0xd688ca5d);
ZEQ_REGISTER_CLASS(RPCQuoblinArmoredFire, RPC);
ZEQ_REGISTER_CLASS(RPCQuoblinHeavyFire, RPC);

namespace
{

// The bolt: units from the creature towards the ship where it starts, its speed (units a second),
// scale and colour, and how far off straight down it may fly.
constexpr float BOLT_OFFSET = 10.0f;
constexpr float BOLT_SPEED = 128.0f;
constexpr float BOLT_SCALE = 0.75f;
constexpr uint32_t BOLT_COLOUR = 0xFFFF00FFu;
constexpr float BOLT_REACH = creature::PI / 8.0f;
// Units from the middle to each of the heavy creature's eggs, across the screen.
constexpr float EGG_SPREAD = 10.0f;
// Units ahead of the creature, down the screen, where its eggs start. Like the spread, it grows
// with baseScale.
constexpr float EGG_OFFSET = 10.0f;

} // namespace

// Runs after the main creature's constructor and replaces its values. On planet 2 the health comes
// to 150 * 2 + 150 = 450 and the points to 200 * 2 + 2000 = 2400. The body and face are left
// alone.
QuoblinArmored::QuoblinArmored()
{
    healthBase = healthPerPlanet = 150;
    pointsBase = 2000;
    pointsPerPlanet = 200;
    flapRate = 2.0f;
    hitSounds = creature::soundGroup(u"ricochets");
    pitchOffset = -0.4f;
    fireIntervalMin = 5.0;
    fireIntervalMax = 50.0;
}

ClassRecord* QuoblinArmored::callClass(EnemyCall call) const
{
    // Without this case the shot would go out as the main creature's fire call.
    if (call == EnemyCall::FIRE) return RPCQuoblinArmoredFire::staticClass();
    return Quoblin::callClass(call);
}

// Limits the turn away from down, not the angle itself. A ship 10 degrees off is aimed at exactly;
// one 60 degrees off gets a bolt 22.5 degrees off, on the ship's side.
float QuoblinArmored::aimWithinReach(const V3& from, const V3& target, float down)
{
    const float towards = std::atan2(target.y - from.y, target.x - from.x);
    const float off = std::clamp(angleDifference(down, towards), -BOLT_REACH, BOLT_REACH);
    return down + off;
}

void QuoblinArmored::local_fire(const V3& at, int32_t)
{
    // The bolt is the server's: it reaches the clients through its registration and launch.
    if (ServerScope scope; scope.runs()) {
        MyRootObject* root = MyRootObject::current();
        PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
        // A player without a ship (after its last life) is no target.
        if (auto* ship = player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr) {
            const V3& s = ship->position;
            const float angle = aimWithinReach(at, s, creature::downTheScreen());
            V3 d(s.x - at.x, s.y - at.y, s.z - at.z);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // A ship exactly at the firing point has no direction. The zero vector then starts the
            // bolt at that point and avoids a division by 0.
            d = length > 0.0f ? V3(d.x / length, d.y / length, d.z / length) : V3();
            // The offset follows the true direction to the ship, even when the flight angle has
            // been limited. A ship at (30, -40, 0) from here gives d = (0.6, -0.8, 0) and a start
            // 6 units across and 8 down.
            const V3 start(at.x + BOLT_OFFSET * d.x, at.y + BOLT_OFFSET * d.y, at.z + BOLT_OFFSET * d.z);
            auto* bolt = new BulletBolt4;
            // Registered before the launch, as the eggs are, so that the launch has a known
            // target.
            THEROLE->registerObject(bolt, 0);
            bolt->launch(start, angle, BOLT_SPEED, BOLT_SCALE, BOLT_COLOUR);
            bolt->netCallPostReplicate();
            bolt->netCallPostReplicateTree();
            if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
                gc->enemyShotLayer->netAddChild(bolt);
        }
    }
    // Outside the server's block, so each peer that runs this body plays it, even when no ship was
    // found to shoot at.
    playPositionalSound(creature::sound(u"zap3"), at, 0.0f, 0.0f);
}

QuoblinArmoredExtra::QuoblinArmoredExtra()
{
    bCountsInStatistics = false;
}

void QuoblinArmoredExtra::netPostReplicate()
{
    Quoblin::netPostReplicate();
    // Must follow the base call, which works out the points from the planet and would overwrite
    // the 1.
    points = 1;
}

// Keeps the main creature's flap rate and hit sounds, only pitched lower. On planet 2 the health
// is 125 * 2 + 125 = 375.
QuoblinHeavy::QuoblinHeavy()
{
    healthBase = healthPerPlanet = 125;
    pointsBase = 1500;
    pointsPerPlanet = 150;
    pitchOffset = -0.2f;
    fireIntervalMin = 5.0;
    fireIntervalMax = 50.0;
}

ClassRecord* QuoblinHeavy::callClass(EnemyCall call) const
{
    if (call == EnemyCall::FIRE) return RPCQuoblinHeavyFire::staticClass();
    return Quoblin::callClass(call);
}

void QuoblinHeavy::local_fire(const V3& at, int32_t)
{
    const float a = creature::downTheScreen();
    const float c = creature::acrossTheScreen();
    // Drawn once, ahead of the loop, so the two eggs fall level with each other.
    const float speed = 50.0f + creature::sharedRandomF(200.0f * creature::campaignProgress() + 50.0f);
    const float ahead = EGG_OFFSET * baseScale;
    // The sign puts one egg on each side of the middle. At baseScale 1 they start 20 units apart,
    // at 1.5 they start 30 apart.
    for (float i : {-1.0f, 1.0f}) {
        const float aside = i * EGG_SPREAD * baseScale;
        const V3 start(at.x + ahead * std::cos(a) + aside * std::cos(c),
                       at.y + ahead * std::sin(a) + aside * std::sin(c), at.z);
        Egg5::drop(start, a, speed, 1.0f, true);
    }
    playPositionalSound(creature::sound(u"eggDrop"), at, 0.0f, 0.5f);
}
