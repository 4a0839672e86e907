// The crab's body: its calls, the cracking pieces, the stage drops and effects, and the death.
#include "game/enemies/bosses/crab/BossCrab5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/pickups/CollectibleGift.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace crabbodycalls
{

// The call carries no data beyond its target. execute() casts that target without a check, so the
// type named in serializeTarget and the type in the cast have to stay the same.
class RPCBossCrab5Construct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossCrab5Construct(ZeqBase* boss = nullptr) : RPC(true, true, false, boss) {}
    void serialize(Packet& packet) override { serializeTarget<BossCrab5>(packet); }
    void execute() override { static_cast<BossCrab5*>(target)->local_construct(); }
};

// These two calls are reached through callClass(), which hands their class records out for a hit
// and for the kill.
KZ5_DECLARE_OVERRIDE_CALL(RPCBossCrab5OnHit, RPCEnemyOnHit, BossCrab5);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossCrab5OnKilled, RPCEnemyOnKilled, BossCrab5);

} // namespace crabbodycalls

using namespace crabbodycalls;

ZEQ_REGISTER_CLASS(BossCrab5, EnemyGroupDamageStage);
ZEQ_REGISTER_CLASS(RPCBossCrab5Construct, RPC);
ZEQ_REGISTER_CLASS(RPCBossCrab5OnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBossCrab5OnKilled, RPC);

namespace
{

constexpr float PI = creature::PI;
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_RANDOM_COIN = 7;
constexpr int32_t COINS = 40;
// Each piece's frame intact and broken, and the stage above which it is broken.
struct PartFrames {
    int32_t intact, broken, brokenAbove;
};
// The pieces break in the order 3, 2, 1, 4. Piece 1, {1, 5, 2}, shows frame 1 up to stage 2 and
// frame 5 from stage 3 on, since the limit itself still counts as intact. Piece 0 has the same
// frame on both sides, so its limit of 99 changes nothing. The rows have to agree with
// kBreakPoints, or the splinters fly from a piece that did not crack.
const PartFrames kParts[BossCrab5::BODY_PARTS] = {{0, 0, 99}, {1, 5, 2}, {2, 6, 1}, {3, 7, 0}, {4, 8, 3}};
// Where the piece of stages 1 to 4 breaks, from the boss's position.
const V3 kBreakPoints[4] = {V3(-90.0f, 65.0f, 0.0f), V3(70.0f, 80.0f, 0.0f), V3(-70.0f, 80.0f, 0.0f),
                            V3(90.0f, 65.0f, 0.0f)};
// A break: red spray and glass splinters, and a short shake of the view (amplitude, seconds).
constexpr int32_t SPRAY_COUNT = 20;
constexpr int32_t SPLINTER_COUNT = 20;
constexpr float BREAK_SHAKE = 0.025f;
constexpr float BREAK_SHAKE_TIME = 1.0f;
// The death: sparks, nuts and panels, streaks, the explosion and a long shake.
constexpr float DEATH_SHAKE = 0.12f;
constexpr float DEATH_SHAKE_TIME = 2.5f;
constexpr uint32_t DEBUG_DISPLAY = 0x100;
constexpr double ENGINE_FADE_OUT = 0.25;

} // namespace

BossCrab5::BossCrab5()
{
    bCountsInStatistics = true;
    bRemoveWhenEmpty = false;
    // Five stages number 0 to 4. Stage 0 is the intact crab and the other four each break one
    // piece, which is why kBreakPoints has four entries.
    classprop_numDamageStages = STAGES;
    points = POINTS;
    weakMask = WEAK_KINDS;
    resistMask = RESISTED_KINDS;
    dropChance[DROP_POWERUP] = 1.0f;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_RANDOM_COIN] = 1.0f;
    dropCount[DROP_RANDOM_COIN] = COINS;
    bodyParts[0].setSkin(findOptionalSkin(u"bossCrab5Body:0"));
    // With the debug display bit set, only the top byte of piece 0's colour changes: 0xFFFFFFFF
    // becomes 0x40FFFFFF, about a quarter opaque, so that what lies beneath shows through.
    if (zeq && (zeq->debugLevel & DEBUG_DISPLAY)) bodyParts[0].color = (bodyParts[0].color & 0x00FFFFFFu) | 0x40000000u;
}

BossCrab5::~BossCrab5()
{
    engineSound.stop(ENGINE_FADE_OUT);
}

void BossCrab5::construct()
{
    RPCBossCrab5Construct(this).call();
}

// Hits and the kill go out under this class's own calls. Everything else falls through to the
// parent, so a call added here needs its own case as well as its declaration and registration.
ClassRecord* BossCrab5::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCBossCrab5OnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBossCrab5OnKilled::staticClass();
    default:
        return EnemyGroupDamageStage::callClass(call);
    }
}

// ---- construction ----

void BossCrab5::local_construct()
{
    // This names Enemy's version directly, so a local_construct of the damage stage class in
    // between would not run here.
    Enemy::local_construct();
    auto* circle = new CollisionCircle;
    // The circle is registered first, then attached, and only then told that it is complete, so
    // its post-replicate step finds the owner and radius in place. Without a network role it is
    // still attached, just not registered.
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(0.0f, CIRCLE_Y, 0.0f), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void BossCrab5::netPostReplicate()
{
    // The circles, then the stage the health shows (a late joiner sees the cracks, without drops).
    EnemyGroupDamageStage::netPostReplicate();
    // The engine starts here and not in local_construct because a peer that joins late gets the
    // boss through its state and would otherwise hear nothing.
    if (ClientScope scope; scope.runs()) engineSound.play(creature::sound(u"engineCrab"), position, 1.0f, 0.0, 1.0f);
}

// ---- frame ----

void BossCrab5::tick(double time, double dt)
{
    // Children receive the boss's matrix as it stands before NavEnemy::tick runs, whereas the body
    // pieces receive it afterwards. Children that are not Renderable are skipped.
    for (ZeqBase* c = getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* member = dynamic_cast<Renderable*>(c)) member->setPostMatrix(xform);
    NavEnemy::tick(time, dt);
    if (ClientScope scope; scope.runs()) {
        for (Renderable& part : bodyParts)
            part.setPostMatrix(xform);
        engineSound.updatePan(position);
    }
}

void BossCrab5::render()
{
    Enemy::render();
    for (Renderable& part : bodyParts)
        part.render();
}

// ---- stages ----

int32_t BossCrab5::partFrame(int32_t part, int32_t stage)
{
    // A part outside 0 to 4 uses the nearest row. For example, part 2 at stage 2 gives 2 > 1,
    // hence broken frame 6, while at stage 1 it still gives frame 2.
    const PartFrames& p = kParts[std::clamp(part, 0, BODY_PARTS - 1)];
    return stage > p.brokenAbove ? p.broken : p.intact;
}

V3 BossCrab5::breakPoint(int32_t stage)
{
    // Stages are counted from 1 and the table from 0, so stage 3 reads entry 2, (-70, 80). Stage 0
    // is clamped to the point of stage 1.
    return kBreakPoints[std::clamp(stage, 1, 4) - 1];
}

void BossCrab5::updateDamageStageSkin()
{
    // Piece 0 is left out because it got its skin in the constructor and does not crack.
    for (int32_t i = 1; i < BODY_PARTS; ++i) {
        Skin* skin = findOptionalSkin(formatString(u"bossCrab5Body:%d", partFrame(i, damageStage)));
        // Only pieces whose picture differs are touched. Going from stage 0 to 1 changes piece 3
        // alone, from frame 3 to 7, while a jump over several stages catches up in one pass.
        if (skin == bodyParts[i].pSkin) continue;
        bodyParts[i].setSkin(skin);
        bodyParts[i].updateXform();
    }
}

void BossCrab5::onDamageStageChanged()
{
    const int32_t s = damageStage;
    // The pickup is made on the server side only and reaches the other peers through the layer it
    // is added to. Making it on each peer would multiply the drop.
    if (ServerScope scope; scope.runs()) {
        const bool bGift = s % 2 == 0;
        ZeqBase* pickup =
            makeWeaponPickup(bGift ? pickRandomWeaponType(false) : GameController::PICKUP_POWERUP, position, nullptr);
        if (pickup) {
            pickup->netCallPostReplicate();
            pickup->netCallPostReplicateTree();
            GameController* gc = controller();
            if (gc && gc->pickupLayer)
                gc->pickupLayer->netAddChild(pickup);
            else
                pickup->netDelete();
        }
    }
    if (ClientScope scope; scope.runs()) {
        // The lowest detail level loses the spray, the splinters and the glass sound, but the view
        // still shakes.
        if (gameDetailLevel() > 0) {
            ZEQ_ASSERT_TEXT(s <= 4, "damageStage<=4");
            const V3 o = breakPoint(s);
            // The offset is added without the boss's rotation. With the boss at (0, 200), stage 1
            // breaks at (-90, 265).
            const V3 at(position.x + o.x, position.y + o.y, position.z);
            addLocalEffect(new VentBurstEffect(SPRAY_COUNT, at, 50.0f, 100.0f, PI / 2.0f, PI, 0xFFFF0000u, 1.0));
            addLocalEffect(new DebrisEffect(DEBRIS_ANY_GLASS, SPLINTER_COUNT, at, PI / 2.0f, PI, 100.0f, 300.0f, 0.5f,
                                            1.0f, false, 1.0, 0.0));
            playPositionalSound(creature::sound(u"glassShatterHeavy"), at, -0.25f, 0.25f);
        }
        if (GameController* gc = controller()) gc->shakeCamera(BREAK_SHAKE, BREAK_SHAKE_TIME);
    }
}

// ---- hits and death ----

void BossCrab5::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyGroupDamageStage::local_onHit(attacker, at, killed);
    // A killing hit makes no ricochet, because local_onKilled plays the explosion sound instead.
    if (killed) return;
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"ricochets")), at, -0.25f, 0.25f);
}

void BossCrab5::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // This stands before the client check so that the shots are also removed where no client side
    // runs. It covers the launcher's beam too, which lives in the same layer.
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netDeleteChildren();
    // The scope object lasts until the method returns, so everything below belongs to the client
    // side.
    ClientScope scope;
    if (!scope.runs()) return;
    // Detail level 0 drops only the panels and metal debris. The streaks and the explosion depend
    // on their art being found, and the sound and the shake come regardless.
    if (gameDetailLevel() > 0) {
        addLocalEffect(new SparkTrailEffect(findOptionalTexture(u"debrisPanel"), 7, position, PI / 2.0f, 1.5f * PI,
                                            300.0f, 600.0f, 0.75f, 1.5f, 0x80800000u, 0u, 0xFFFF0000u, 0xFF800000u,
                                            0x8080FF00u, 0x80004000u, 0.5, 0.25));
        addLocalEffect(new DebrisEffect(DEBRIS_ANY_METAL, 20, position, PI / 2.0f, 1.5f * PI, 200.0f, 400.0f, 1.0f,
                                        1.25f, false, 0.5, 0.0));
    }
    if (Skin* streak = findOptionalSkin(u"sparkB:0"))
        addLocalEffect(
            new SparkStreakEffect(streak, 8, position, 0.0f, creature::TWO_PI, 400.0f, 800.0f, 1.0f, 1.0f, 1.0));
    if (Texture* explosion = findOptionalTexture(u"explosion"))
        addLocalEffect(new ParticleBurstEffect(10, position, 200.0f, 0.0f, creature::TWO_PI, 3.0f, 4.0f, 0xFFFFFFFFu,
                                               explosion, 1.0f / 0.6f, 1.0f / 0.3f, 20.0f));
    playPositionalSound(creature::sound(u"explosionGlass"), position, -0.1f, 0.1f);
    if (GameController* gc = controller()) gc->shakeCamera(DEATH_SHAKE, DEATH_SHAKE_TIME);
}
