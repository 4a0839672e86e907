// The cave boss's body: its calls, circles, mesh and bulges, hits, stage gifts and death.
#include "game/enemies/bosses/cave/BossCave.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace cavecalls
{

// Gives the cave boss its body and its reactions, driven by calls whose execute runs the matching
// local_ method. The constructor makes the mesh; on clients, tick then advances the bulges and the
// ripple phase, and updateMesh rebuilds the whole shape from them, so no deformation carries over
// between frames. Picture and sound run only under a ClientScope, while the circles are made
// wherever local_construct runs and must be registered in the same order there. Death clears the
// enemy shots before the server leaves a satellite.
class RPCBossCaveConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossCaveConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossCave>(packet); }
    void execute() override { static_cast<BossCave*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossCaveOnHit, RPCEnemyOnHit, BossCave);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossCaveOnKilled, RPCEnemyOnKilled, BossCave);

} // namespace cavecalls

using namespace cavecalls;

ZEQ_REGISTER_CLASS(BossCave, EnemyGroupDamageStage);
ZEQ_REGISTER_CLASS(RPCBossCaveConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossCaveOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBossCaveOnKilled, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

struct Circle {
    V3 offset;
    float radius;
};
// The round body and the smaller lobe above its back.
const Circle CIRCLES[] = {{V3(35.0f, 0.0f, 0.0f), 80.0f}, {V3(-65.0f, 40.0f, 0.0f), 50.0f}};

constexpr int32_t WEAK_KINDS = 16;
constexpr int32_t COIN_OF_ANY_TYPE = 7;
constexpr int32_t COINS = 20;

// A new bulge each second of movement; each runs from a quarter body length before one end to a
// quarter beyond the other, swelling the body by a tenth and pushing the surface along.
constexpr double PULSE_INTERVAL = 1.0;
constexpr float BULGE_WIDTH = 0.5f;
constexpr float BULGE_SPAN = 1.5f;
constexpr float BULGE_START = -0.25f;
constexpr float BULGE_PUSH = 0.1f;
constexpr float PULSE_PITCH = -0.5f;
// The surface ripples outwards from the middle of the picture's top edge.
constexpr float RIPPLE_AMPLITUDE = 6.0f;
constexpr float RIPPLE_WAVELENGTH = 50.0f;
// The mesh hangs centred on the boss, over its circles.
constexpr int MESH_ANCHOR = 5;
constexpr float HIT_PITCH = 0.25f;

constexpr int DEATH_SPARKS = 4;
constexpr float DEATH_SHAKE = 0.12f;
constexpr float DEATH_SHAKE_TIME = 2.5f;

GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

BossCave::BossCave() : sourceQuad(dynamic_cast<Quad*>(findOptionalSkin(u"bossCave:0")))
{
    bCountsInStatistics = true;
    bRequired = true;
    bRemoveWhenEmpty = false;
    classprop_numDamageStages = STAGES;
    points = POINTS;
    weakMask = WEAK_KINDS;
    resistMask = 0;
    dropChance[COIN_OF_ANY_TYPE] = 1.0f;
    dropCount[COIN_OF_ANY_TYPE] = COINS;
    // A bulge lasts about a second and a new one starts about once a second, so four places are
    // enough without the vector growing in mid-fight.
    pulses.reserve(4);
    auto* skin = new MeshSkin;
    skin->init(KNOTS, KNOTS);
    // Without the picture the mesh becomes a plain 1 by 1 patch, so mesh() still has an object to
    // return and updateMesh needs no null check.
    if (sourceQuad)
        skin->setSourceQuad(sourceQuad, false, false, false);
    else
        skin->setPlainSize(1.0f, 1.0f);
    pSkin = skin;
    bOwnsSkin = true;
    updateMesh();
}

BossCave::~BossCave() = default;

MeshSkin* BossCave::mesh() const
{
    // Unchecked: it holds because the constructor puts a MeshSkin into pSkin. Giving the boss
    // another kind of skin would make this cast invalid.
    return static_cast<MeshSkin*>(pSkin);
}

void BossCave::construct()
{
    RPCBossCaveConstruct(this).call();
}

ClassRecord* BossCave::callClass(EnemyCall call) const
{
    // Hits and kills travel under this class's own calls; other kinds go to the base class's
    // choice.
    switch (call) {
    case EnemyCall::HIT:
        return RPCBossCaveOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBossCaveOnKilled::staticClass();
    default:
        return EnemyGroupDamageStage::callClass(call);
    }
}

void BossCave::local_construct()
{
    // Enemy's version is named directly, which passes over any version in the classes between.
    Enemy::local_construct();
    for (const Circle& c : CIRCLES) {
        auto* circle = new CollisionCircle;
        // Registered in the order of CIRCLES on every peer that runs this, so that the same circle
        // gets the same id on each. In x the two reach from -45 to 115 and from -115 to -15,
        // overlapping in the middle.
        boss::registerNew(circle);
        circle->attachTo(this, c.offset, c.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void BossCave::netPostReplicate()
{
    EnemyGroupDamageStage::netPostReplicate();
    engineSound.play(creature::sound(u"engineJellyfish"), position, 1.0f, 0.0, 1.0f);
}

void BossCave::slideEngineVolume(float volume)
{
    // While the noise has no channel the request is dropped, not kept for a later start.
    if (engineSound.pChannel) engineSound.pChannel->setVolume(volume, 0.25);
}

// ---- the body ----

void BossCave::tick(double time, double dt)
{
    EnemyGroupDamageStage::tick(time, dt);
    ClientScope scope;
    // What follows is only picture and sound, so without the client role pulses and ripplePhase
    // stay untouched.
    if (!scope.runs()) return;
    // Standing still stops new bulges and holds pulseTimer where it is, but bulges already under
    // way run on to their end below.
    if (!boss::navigatorIdle(*this)) {
        pulseTimer += dt;
        if (pulseTimer > PULSE_INTERVAL) {
            // The remainder is dropped, so a long frame starts one bulge at most. With steps of
            // 0.3 the timer passes 1.0 at 1.2, and the next count begins at 0.
            pulseTimer = 0.0;
            Bulge bulge;
            bulge.bReverse = bPulseReverse;
            pulses.push_back(bulge);
            playPositionalSound(creature::sound(u"vasePolypSpawn"), position, PULSE_PITCH, PULSE_PITCH);
        }
    }
    for (Bulge& b : pulses)
        b.progress += static_cast<float>(b.rate * dt);
    // Removed before updateMesh, so a bulge past its end is not laid out once more.
    std::erase_if(pulses, [](const Bulge& b) { return b.progress > 1.0f; });
    ripplePhase = std::fmod(ripplePhase + static_cast<float>(dt), 1.0f);
    // fmod keeps the sign of its input, so a negative dt could leave the phase below 0: -0.15
    // becomes 0.85, the same point of the cycle.
    if (ripplePhase < 0.0f) ripplePhase += 1.0f;
    updateMesh();
    engineSound.updatePan(position);
}

// The order is fixed: init clears the columns, the bulges change their thickness and offsets,
// layoutStraight makes points of them, the ripple moves those points, and the vertex buffer is
// filled last. A bulge added after the layout would not show in this frame.
void BossCave::updateMesh()
{
    MeshSkin* m = mesh();
    // The same counts keep the knots and reset the columns' thickness and offsets.
    m->init(KNOTS, KNOTS);
    for (const Bulge& b : pulses) {
        // Progress 0 to 1 becomes a centre from -0.25 to 1.25 along the body. At progress 0.2 a
        // forward bulge sits at 0.2 * 1.5 - 0.25 = 0.05 and a reversed one at 0.8 * 1.5 - 0.25 =
        // 0.95.
        const float c = (b.bReverse ? 1.0f - b.progress : b.progress) * BULGE_SPAN + BULGE_START;
        m->addThicknessBulge(c, BULGE_WIDTH, b.strength, 0.0f, 0.0f, 1.0f, 1.0f);
        m->addOffsetBulge(c, BULGE_WIDTH, b.bReverse ? -BULGE_PUSH : BULGE_PUSH, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    m->layoutStraight(-1.0f, -1.0f);
    // Half the picture's height above the middle; without a picture the ripple starts from the
    // middle itself.
    const float top = sourceQuad ? sourceQuad->height / 2.0f : 0.0f;
    m->applyRipple(ripplePhase * TWO_PI, RIPPLE_AMPLITUDE, V3(0.0f, top, 0.0f), RIPPLE_WAVELENGTH, -1.0f, true);
    m->Skin::setOriginAnchor(MESH_ANCHOR);
    m->updateVertexBuffer();
}

// ---- hits, stages and death ----

void BossCave::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    // A killing blow is left wholly to local_onKilled: neither the base reaction nor the squish
    // runs for it.
    if (killed) return;
    EnemyGroupDamageStage::local_onHit(attacker, at, killed);
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactSquishes")), at, -HIT_PITCH, HIT_PITCH);
}

void BossCave::onDamageStageChanged()
{
    // Every peer draws the gift's weapon and place alike; the server makes it.
    if (GameController* gc = controllerNow()) gc->spawnGift(pickRandomWeaponType(true), true);
}

void BossCave::local_onKilled(GameObject* killer)
{
    EnemyGroupDamageStage::local_onKilled(killer);
    GameController* gc = controllerNow();
    // Shots filed through boss::fileShot hang on this layer, not on the boss, so they would
    // outlive it if they were not cleared here.
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->netDeleteChildren();
    // Only the server picks and makes the satellite, so this gameRandom draw need not agree with
    // any other peer's.
    if (ServerScope scope; scope.runs() && gc && gc->satelliteLayer) {
        // The remainder keeps the type within 0 to TYPE_COUNT - 1; a type that yields no object is
        // skipped.
        const auto type = static_cast<int32_t>(gameRandom.next() % Satellite::TYPE_COUNT);
        if (Satellite* satellite = Satellite::createByType(type)) {
            boss::registerNew(satellite);
            satellite->spawn(position.x, position.y);
            satellite->netCallPostReplicate();
            satellite->netCallPostReplicateTree();
            gc->satelliteLayer->netAddChild(satellite);
        }
    }
    ClientScope scope;
    if (!scope.runs()) return;
    // Detail level 0 saves only the sparks; the explosion sound and the camera shake come at every
    // level.
    if (gameDetailLevel() > 0)
        addLocalEffect(new SparkTrailEffect(nullptr, DEATH_SPARKS, position, PI / 2.0f, 3.0f * PI / 2.0f, 300.0f,
                                            600.0f, 0.75f, 1.5f, 0u, 0u, 0xff0000ffu, 0xff0000ffu, 0xffff8000u,
                                            0xffff8000u, 0.5, 0.25));
    playPositionalSound(creature::sound(u"explosionBoss"), position, 0.0f, 0.0f);
    if (gc) gc->local_shakeCamera(DEATH_SHAKE, DEATH_SHAKE_TIME);
}
