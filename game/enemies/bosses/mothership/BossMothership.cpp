// The space-ship boss's base: its calls, the back part, the circle, the engine's pitch, hits, the
// stage explosion and the kill that clears the shot list.
#include "game/enemies/bosses/mothership/BossMothership.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace mothershipcalls
{

// Nothing but the target travels: each peer builds the back part and the collision circle itself
// in local_construct.
class RPCBossMothershipConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossMothershipConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossMothership>(packet); }
    void execute() override { static_cast<BossMothership*>(target)->local_construct(); }
};

// Unlike the plain enemy's fire call it carries the depth.
class RPCBossMothershipFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossMothershipFire(ZeqBase* b = nullptr, const V3& p = V3(), int32_t k = 0)
        : RPC(true, true, false, b), x(p.x), y(p.y), z(p.z), kind(k)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BossMothership>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(z);
        packet.doVarInt(kind);
    }
    void execute() override { static_cast<BossMothership*>(target)->local_fire(V3(x, y, z), kind); }
    float x;
    float y;
    float z;
    int32_t kind;
};

// These stand in for the plain enemy's hit and killed calls with the boss as target type. They
// take effect through callClass, which hands them out.
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipOnHit, RPCEnemyOnHit, BossMothership);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipOnKilled, RPCEnemyOnKilled, BossMothership);

} // namespace mothershipcalls

using namespace mothershipcalls;

ZEQ_REGISTER_CLASS(MothershipBackPart, Renderable);
ZEQ_REGISTER_CLASS(BossMothership, EnemyGroupDamageStage);
ZEQ_REGISTER_CLASS(RPCBossMothershipConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipFire, RPC);

namespace
{

constexpr double ENGINE_SLIDE = 1.0;
constexpr float ENGINE_LOUD = 1.0f;
// Despite the neighbouring name these two are pitch factors for setFrequency: 1.0 while moving and
// 0.75 while standing.
constexpr float ENGINE_STANDING = 0.75f;
constexpr double ENGINE_FADE_OUT = 0.25;
constexpr uint8_t DEBUG_ALPHA = 64;

// The hit's burst: one explosion particle, still, red.
constexpr float HIT_BURST_SPEED = 20.0f;
constexpr UColor HIT_BURST_COLOUR = 0xffc00000u;

// The stage explosion: six blasts along the lower arc, narrower on a side edge.
constexpr int32_t STAGE_BLASTS = 6;
// Fractions of a quarter turn to either side of the arc's middle: 0.2 is 18 degrees and 0.35 is
// 31.5 degrees.
constexpr float SPREAD_SIDE = 0.2f;
constexpr float SPREAD_TOP = 0.35f;
constexpr float STAGE_SHAKE = 0.05f;
constexpr float STAGE_SHAKE_TIME = 1.0f;

// Null also gives false, so a caller that accepts a missing back part must test for null first.
bool isBackPart(ZeqBase* object)
{
    return dynamic_cast<MothershipBackPart*>(object) != nullptr;
}

} // namespace

MothershipBackPart::MothershipBackPart()
{
    pSkin = findOptionalSkin(u"bossMothershipBack:0");
    scale = V3(SCALE, SCALE, 1.0f);
    // Waits far away from the origin until the boss's first tick gives it the boss's pose.
    position = V3(0.0f, -4096.0f, 0.0f);
    updateXform();
}

BossMothership::BossMothership()
{
    pSkin = findOptionalSkin(u"bossMothershipFront:0");
    bCountsInStatistics = true;
    bRequired = true;
    // Creatures it launches are its children; the boss stays when they are gone.
    bRemoveWhenEmpty = false;
    bChainBonus = false;
    classprop_numDamageStages = 1;
    // Bit 0x100 of the debug level makes the boss see-through: only the alpha byte is replaced, so
    // 0xffffffff becomes 0x40ffffff.
    if (zeq && (zeq->debugLevel & 0x100)) color = (color & 0x00FFFFFFu) | (static_cast<UColor>(DEBUG_ALPHA) << 24);
}

// The back part sits on the controller's layer and not under the boss, so it has to be marked dead
// here, by the server. This must happen before the link is cleared, since backPart() depends on
// the link.
BossMothership::~BossMothership()
{
    if (ServerScope scope; scope.runs()) {
        if (MothershipBackPart* back = backPart()) back->bDead = true;
    }
    backPartLink.set(nullptr);
    engineSound.stop(ENGINE_FADE_OUT);
}

// Gives null when no controller is current or when it is of another type; the callers supply their
// own fallback.
GameController* BossMothership::gameController()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

float BossMothership::halfWidth()
{
    GameController* gc = gameController();
    return gc ? gc->halfVisibleWidth() : 400.0f;
}

float BossMothership::halfHeight()
{
    GameController* gc = gameController();
    return gc ? gc->halfVisibleHeight() : 300.0f;
}

void BossMothership::construct()
{
    RPCBossMothershipConstruct(this).call();
}

void BossMothership::fire(const V3& at, int32_t kind)
{
    RPCBossMothershipFire(this, at, kind).call();
}

// Swaps in the boss's own calls for hits and kills and leaves every other kind to the base class.
ClassRecord* BossMothership::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCBossMothershipOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBossMothershipOnKilled::staticClass();
    default:
        return EnemyGroupDamageStage::callClass(call);
    }
}

// Turns a screen side into a heading. With y = 0, x = 1 gives -pi/2 and x = -1 gives pi/2.
// Otherwise x is ignored: y = 1 gives 0 and y = -1 gives pi.
float BossMothership::headingForSide(int32_t x, int32_t y)
{
    if (y == 0) return -static_cast<float>(x) * HALF_PI;
    return static_cast<float>(1 - y) * HALF_PI;
}

// Wraps any counter into a valid index, negative ones too. With four tubes a side, 5 gives 1, and
// -1 gives 3, where a single remainder would stay at -1 and index outside the tables.
int32_t BossMothership::tubePair(int32_t n)
{
    return ((n % TUBES_PER_SIDE) + TUBES_PER_SIDE) % TUBES_PER_SIDE;
}

// Side 0 mirrors the table to negative x. For example, side 0 with i = 5 wraps to entry 1 and
// gives (-214, -193).
V3 BossMothership::tubeOffset(int32_t side, int32_t i)
{
    static constexpr float X[TUBES_PER_SIDE] = {165.0f, 214.0f, 263.0f, 312.0f};
    static constexpr float Y[TUBES_PER_SIDE] = {-210.0f, -193.0f, -176.0f, -160.0f};
    const int32_t k = tubePair(i);
    return V3(side == 0 ? -X[k] : X[k], Y[k], 0.0f);
}

// The coordinates count from the skin's origin, or from zero without a skin. The result follows
// the boss's matrix as of its last update.
V3 BossMothership::bossPoint(float x, float y)
{
    const V3 origin = pSkin ? pSkin->origin : V3();
    return local2world(V3(origin.x + x, origin.y + y, origin.z));
}

// Builds the parts that the construct call does not carry. Without a controller the back part is
// still linked but joins no layer, and the scale falls back to 1.
void BossMothership::local_construct()
{
    Enemy::local_construct();
    NetRoleBase* role = NetRoleBase::current();
    GameController* gc = gameController();
    auto* back = new MothershipBackPart;
    if (role) role->registerObject(back, 0);
    if (gc && gc->lowEffectLayer) gc->lowEffectLayer->netAddChild(back);
    backPartLink.set(back);
    setScaleXY(gc ? gc->zoom : 1.0f);
    if (Navigator* nav = getNavigator()) nav->setOrientation(Navigator::ORIENT_NONE);
    auto* circle = new CollisionCircle;
    if (role) role->registerObject(circle, 0);
    // The stage explosion places its blasts on this same circle, so a change of radius or centre
    // moves them as well.
    circle->attachTo(this, V3(0.0f, CIRCLE_Y, 0.0f), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void BossMothership::netPostReplicate()
{
    EnemyGroupDamageStage::netPostReplicate();
    engineSound.play(creature::sound(u"engineMothership"), position, 1.0f, 0.0, ENGINE_LOUD);
}

// The base tick runs first because it moves the boss; the back part then copies the new pose and
// does not trail by a tick. The engine sound is handled on clients only.
void BossMothership::tick(double time, double dt)
{
    age += dt;
    NavEnemy::tick(time, dt);
    if (MothershipBackPart* back = backPart()) {
        back->position = position;
        back->rotation = V3(0.0f, 0.0f, rotation.z);
        back->updateXform();
    }
    if (ClientScope scope; scope.runs()) {
        Navigator* nav = getNavigator();
        // The boss counts as moving while its navigator has a child.
        const bool bMoving = nav && nav->getFirstChild() != nullptr;
        // The pitch is set only when the state flips; setting it every tick would keep restarting
        // the one-second slide.
        if (bMoving != engineLoud) {
            engineLoud = bMoving;
            if (engineSound.pChannel)
                engineSound.pChannel->setFrequency(bMoving ? ENGINE_LOUD : ENGINE_STANDING, ENGINE_SLIDE);
        }
        if (engineSound.isPlaying()) engineSound.updatePan(position);
    }
}

// Reads the link, heading, sides and aim offsets into locals first and stores them only after the
// check, so damaged data does not reach those fields. The volley counter is read straight into its
// member.
void BossMothership::netSerializeState(Packet& packet)
{
    EnemyGroupDamageStage::netSerializeState(packet);
    ZeqBase* back = backPartLink.get();
    packet.doPointer2(back);
    double heading = headingOffset;
    packet.doFloat32(heading);
    packet.doVarInt(volleyCounter);
    int32_t x = sideX;
    int32_t y = sideY;
    packet.doVarInt(x);
    packet.doVarInt(y);
    double aims[AIM_OFFSETS];
    for (int32_t i = 0; i < AIM_OFFSETS; ++i) {
        aims[i] = aimOffsets[i];
        packet.doFloat32(aims[i]);
    }
    // A writer is finished here; the rest checks and stores what was read.
    if (!packet.isReading()) return;
    // A side is -1, 0 or 1, and the part behind must be a back part: anything else is damaged data.
    if ((back && !isBackPart(back)) || x < -1 || x > 1 || y < -1 || y > 1) {
        packet.setReadError();
        return;
    }
    backPartLink.set(back);
    headingOffset = static_cast<float>(heading);
    sideX = x;
    sideY = y;
    for (int32_t i = 0; i < AIM_OFFSETS; ++i)
        aimOffsets[i] = static_cast<float>(aims[i]);
}

// The burst is skipped at detail level 0, but the sound is not. A killing hit leaves out the small
// explosion sound.
void BossMothership::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyGroupDamageStage::local_onHit(attacker, at, killed);
    ClientScope scope;
    if (!scope.runs()) return;
    if (gameDetailLevel() > 0)
        addLocalEffect(new ParticleBurstEffect(1, at, HIT_BURST_SPEED, 0.0f, creature::TWO_PI, 0.5f, 1.0f,
                                               HIT_BURST_COLOUR, findOptionalTexture(u"explosion"), 1.0f, 2.0f, 0.0f));
    if (!killed) playPositionalSound(creature::sound(u"explosionSmall"), at, -0.4f, 0.0f);
}

// Emptying the enemy shot layer makes the shots on it vanish together with the boss.
void BossMothership::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netDeleteChildren();
}

// b sets the size: 0 gives 5 particles and 1 gives 10, while 0.5 gives 7 because the fraction is
// cut off. The rear flag chooses the lower layer. Without a controller or that layer nothing is
// drawn.
void BossMothership::blast(const V3& at, float b, float c, float a, bool bRear, bool bStageColours)
{
    GameController* gc = gameController();
    if (!gc) return;
    ZeqBase* list = bRear ? gc->lowEffectLayer : gc->effectsLayer;
    if (!list) return;
    const int32_t count = static_cast<int32_t>(5.0f * b + 5.0f);
    // The puffs take their sheets without a fallback.
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion")) {
        // Stage blasts are blue and use fixed times; the others are red to yellow, and c scales
        // the last two numbers of their smoke.
        if (bStageColours)
            list->addChild(new SmokeExplosionEffect(count, at, 10.0f, 300.0f * b + 200.0f, a, creature::PI / 4.0f, 1.0f,
                                                    4.0f * b + 4.0f, 0x80000080u, 0xff0000ffu, 0x8000ffffu, nullptr,
                                                    nullptr, nullptr, 0.75, 1.5));
        else
            list->addChild(new SmokeExplosionEffect(count, at, 10.0f, 300.0f * b + 200.0f, a, creature::PI / 4.0f, 1.0f,
                                                    4.0f * b + 4.0f, 0x80800000u, 0xffff0000u, 0x80ffff00u, nullptr,
                                                    nullptr, nullptr, 0.75 * c, 1.5 * c));
    }
    list->addChild(new SparkExplosion(count, at, 400.0f * b + 400.0f, a, creature::PI,
                                      bStageColours ? 0xff0080ffu : 0xffff4000u, 4.0f, bStageColours ? 2.0f : 2.0f * c,
                                      100.0f));
    if (bStageColours)
        list->addChild(new DebrisEffect(DEBRIS_ANY_METAL, 4, at, a, creature::PI / 2.0f, 300.0f, 600.0f, 1.0f, 2.0f,
                                        true, 0.5, 0.0));
}

// Spreads the blasts evenly around 270 degrees on the collision circle. On a side edge they run
// from 252 to 288 degrees in steps of 7.2, otherwise from 238.5 to 301.5 in steps of 12.6.
void BossMothership::onDamageStageChanged()
{
    ClientScope scope;
    if (!scope.runs()) return;
    const float s = (sideX != 0 ? SPREAD_SIDE : SPREAD_TOP) * HALF_PI;
    for (int32_t i = 0; i < STAGE_BLASTS; ++i) {
        // The divisor 5 is the number of gaps between six blasts, so it has to change together
        // with STAGE_BLASTS.
        const float f = 3.0f * HALF_PI - s + 2.0f * s * static_cast<float>(i) / 5.0f;
        const bool bRear = (gameRandom.next() & 1u) != 0;
        const float r = gameRandom.getF();
        // The matrix turns this point along with the boss, but the blast takes a bare angle, so
        // the heading offset is added to it separately.
        const V3 at = local2world(V3(CIRCLE_RADIUS * std::cos(f), CIRCLE_RADIUS * std::sin(f) + CIRCLE_Y, 0.0f));
        blast(at, r, 1.0f, headingOffset + f, bRear, true);
    }
    playPositionalSound(creature::sound(u"explosionBoss"), position, -0.5f, -0.5f);
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    // A secondary client skips the suspense stream; with no net role at all it does play.
    if (!(role && role->bSecondaryClient))
        playStreamFromStart(dynamic_cast<SoundStream*>(findOptionalResource(u"soundSuspense")));
    if (GameController* gc = gameController()) gc->local_shakeCamera(STAGE_SHAKE, STAGE_SHAKE_TIME);
}
