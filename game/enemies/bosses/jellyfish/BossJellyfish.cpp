// The jellyfish boss's body: its calls, the bell's pulse, the engine hum, the weak spot, and the
// death that clears the shots, frees a satellite and bursts into bubbles.
#include "game/enemies/bosses/jellyfish/BossJellyfish.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/player/weapons/Satellite.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace bossjellyfishcalls
{

class RPCBossJellyfishConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossJellyfishConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossJellyfish>(packet); }
    void execute() override { static_cast<BossJellyfish*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossJellyfishOnHit, RPCEnemyOnHit, BossJellyfish);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossJellyfishOnKilled, RPCEnemyOnKilled, BossJellyfish);

} // namespace bossjellyfishcalls

using namespace bossjellyfishcalls;

ZEQ_REGISTER_CLASS(BossJellyfish, NavEnemy);
ZEQ_REGISTER_CLASS(RPCBossJellyfishConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossJellyfishOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBossJellyfishOnKilled, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// These two are indices into dropChance and dropCount, not amounts. Both chances are set to 1.
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_COINS = 7;
constexpr int32_t COINS = 10;
// Out of 255, so about a quarter opaque.
constexpr uint32_t DEBUG_ALPHA = 64;
// A frame the content lacks still gives a bell of this size (units).
constexpr float FALLBACK_WIDTH = 240.0f;
constexpr float FALLBACK_HEIGHT = 200.0f;

// The circles in the boss's frame: the bell, and the weak spot at its front.
const V3 BELL_OFFSET(-10.0f, 0.0f, 0.0f);
constexpr float BELL_RADIUS = 90.0f;
// Measured along x, the bell reaches from -100 to 80 and the weak spot from 78 to 118. The two
// circles just overlap, and most of the weak spot sticks out in front.
const V3 WEAK_SPOT_OFFSET(98.0f, 8.0f, 0.0f);
constexpr float WEAK_SPOT_RADIUS = 20.0f;

// The bell's bulges: up to a tenth wider, columns pulled back by up to a twentieth, fading over the
// front half.
constexpr float BULGE_WIDTH = 1.0f;
constexpr float BULGE_SWELL = 0.1f;
constexpr float BULGE_PULL = -0.05f;
constexpr float FADE_OUT_FROM = 0.5f;
constexpr float FADE_OUT_TO = 0.75f;
constexpr int BELL_ANCHOR = 5;

constexpr double ENGINE_FADE_IN = 1.0;

// The death.
constexpr float SHAKE_AMPLITUDE = 0.12f;
constexpr float SHAKE_TIME = 2.5f;
constexpr int SPARKS = 4;
constexpr int BUBBLES = 100;
constexpr float BUBBLE_SPEED_MIN = 10.0f;
constexpr float BUBBLE_SPEED_MAX = 500.0f;
constexpr float BUBBLE_SIZE_MIN = 4.0f;
constexpr float BUBBLE_SIZE_MAX = 20.0f;
// Each bubble lives 3 to 10 s, rising long after the burst: the burst takes rates, the inverse.
constexpr double BUBBLE_LIFE_MIN = 3.0;
constexpr double BUBBLE_LIFE_MAX = 10.0;

// Brings x into the range from 0 up to but not including 1. fmod keeps the sign, so -0.25 stays
// -0.25 and becomes 0.75 by the added 1.
float wrapUnit(float x)
{
    float r = std::fmod(x, 1.0f);
    if (r < 0.0f) r += 1.0f;
    // Adding 1 to a tiny negative remainder can round to exactly 1, which has to become 0 to stay
    // in range. A NaN fails the comparison too and also gives 0.
    return r < 1.0f ? r : 0.0f;
}

GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

BossJellyfish::BossJellyfish()
{
    points = POINTS;
    weakMask = WEAK_KINDS;
    resistMask = 0;
    bCountsInStatistics = true;
    bRequired = true;
    bRemoveWhenEmpty = false;
    dropChance[DROP_POWERUP] = 1.0f;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_COINS] = 1.0f;
    dropCount[DROP_COINS] = COINS;

    // The mesh needs its knot counts and its size before it can be laid out, and its layout before
    // the vertices are written. The body takes it over afterwards and owns it, so nothing else may
    // delete it.
    auto* bell = new MeshSkin;
    bell->init(BELL_KNOTS_X, BELL_KNOTS_Y);
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(u"bossJellyfish:0")))
        bell->setSourceQuad(frame, false, false, false);
    else
        bell->setPlainSize(FALLBACK_WIDTH, FALLBACK_HEIGHT);
    bell->layoutStraight(-1.0f, -1.0f);
    bell->updateVertexBuffer();
    body.pSkin = bell;
    body.bOwnsSkin = true;
    // This debug bit replaces only the alpha byte, which makes the bell see-through and keeps its
    // colour.
    if (zeq && (zeq->debugLevel & 0x100)) body.color = (body.color & 0x00FFFFFFu) | (DEBUG_ALPHA << 24);
    body.updateXform();
}

void BossJellyfish::construct()
{
    RPCBossJellyfishConstruct(this).call();
}

// Hits and kills go out under this class's own calls; the rest is left to NavEnemy.
ClassRecord* BossJellyfish::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCBossJellyfishOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBossJellyfishOnKilled::staticClass();
    default:
        return NavEnemy::callClass(call);
    }
}

// Null when the body has no skin or one of another type; updateBell then leaves the body as it is.
MeshSkin* BossJellyfish::bellMesh() const
{
    return dynamic_cast<MeshSkin*>(body.pSkin);
}

void BossJellyfish::local_construct()
{
    Enemy::local_construct();
    auto* container = new ZeqBase;
    boss::registerNew(container);
    // Must be set before this method returns: BossJellyfishScripted calls it first and then hangs
    // its tentacles in the container.
    tentacleContainer.set(container);
    netAddChild(container);
    const struct {
        V3 offset;
        float radius;
        float factor;
    } circles[] = {{BELL_OFFSET, BELL_RADIUS, 1.0f}, {WEAK_SPOT_OFFSET, WEAK_SPOT_RADIUS, WEAK_SPOT_FACTOR}};
    for (const auto& c : circles) {
        auto* circle = new CollisionCircle;
        boss::registerNew(circle);
        circle->attachTo(this, c.offset, c.radius);
        // Only the weak spot gets here. Its factor of 1.25 turns a hit of 100 into 125, while the
        // bell keeps the circle's own default.
        if (c.factor != 1.0f) circle->setDamageFactor(c.factor);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void BossJellyfish::netPostReplicate()
{
    NavEnemy::netPostReplicate();
    engineSound.play(creature::sound(u"engineJellyfish"), position, 1.0f, ENGINE_FADE_IN, 1.0f);
}

void BossJellyfish::netSerializeState(Packet& packet)
{
    NavEnemy::netSerializeState(packet);
    // The local pointer serves both directions: it is sent when writing, and when reading it is
    // filled in and then stored in the reference.
    ZeqBase* container = tentacleContainer.get();
    packet.doPointer2(container);
    if (packet.isReading()) tentacleContainer.set(container);
}

// Going through the cycle, c = 0.25 gives 1, 0.5 gives 0.5 and 0.75 gives 0, so a bulge runs from
// front to rear. Both ends of the run lie half a length off the bell, which keeps the jump from
// -0.5 back to 1.5 away from the visible part.
float BossJellyfish::bulgeCentre(float c)
{
    return (1.0f - c) * 2.0f - 0.5f;
}

void BossJellyfish::tick(double time, double dt)
{
    age += dt;
    // The tentacles stand in the boss's frame as it was before this tick's move.
    if (ZeqBase* container = tentacleContainer.get())
        for (ZeqBase* c = container->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* part = dynamic_cast<Renderable*>(c)) part->setPostMatrix(xform);
    // The boss moves inside this call, so the order around it matters: the tentacles took the old
    // matrix above, and the bell takes the new one below.
    NavEnemy::tick(time, dt);
    if (ClientScope scope; scope.runs()) {
        body.setPostMatrix(xform);
        // A rate of 0.25 gives a cycle of 4 s; a tick of 0.02 s adds 0.005. The phase only shapes
        // the picture, so it advances on clients alone and is not part of the network state.
        pulsePhase = wrapUnit(pulsePhase + PULSE_RATE * static_cast<float>(dt));
        updateBell();
        engineSound.updatePan(position);
    }
}

void BossJellyfish::updateBell()
{
    MeshSkin* bell = bellMesh();
    if (!bell) return;
    // The same counts keep the knots and reset every column to thickness 1 and offset 0.
    bell->init(BELL_KNOTS_X, BELL_KNOTS_Y);
    // Two bulges run half a cycle apart, so one enters every 2 s. At phase 0.25 the second is at
    // wrapUnit(-0.25) = 0.75, and the centres are 1 and 0.
    for (float c : {wrapUnit(pulsePhase), wrapUnit(pulsePhase - 0.5f)}) {
        const float centre = bulgeCentre(c);
        bell->addThicknessBulge(centre, BULGE_WIDTH, BULGE_SWELL, 0.0f, 0.0f, FADE_OUT_FROM, FADE_OUT_TO);
        bell->addOffsetBulge(centre, BULGE_WIDTH, BULGE_PULL, 0.0f, 0.0f, FADE_OUT_FROM, FADE_OUT_TO);
    }
    // The layout reads the thickness and offsets of the columns, so it follows the bulges, and the
    // vertex buffer is written after the layout and the anchor.
    bell->layoutStraight(-1.0f, -1.0f);
    bell->setOriginAnchor(BELL_ANCHOR);
    bell->updateVertexBuffer();
    body.updateXform();
}

void BossJellyfish::render()
{
    NavEnemy::render();
    body.render();
}

void BossJellyfish::local_onHit(GameObject*, const V3& at, bool killed)
{
    // A killing hit makes no squish; local_onKilled plays the explosion for it.
    if (killed) return;
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactSquishes")), at, -0.5f, -0.25f);
}

void BossJellyfish::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    GameController* gc = controllerNow();
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->netDeleteChildren();
    if (ServerScope scope; scope.runs() && gc && gc->satelliteLayer) {
        // Keeping the two lowest bits gives a type from 0 to 3. The draw and the satellite are
        // made on the server only, so there is a single one.
        const auto type = static_cast<int32_t>(gameRandom.next() & 3u);
        if (Satellite* satellite = Satellite::createByType(type)) {
            boss::registerNew(satellite);
            satellite->spawn(position.x, position.y);
            satellite->netCallPostReplicate();
            satellite->netCallPostReplicateTree();
            // Joins the layer last, when it is registered, placed and through its post-replicate
            // calls.
            gc->satelliteLayer->netAddChild(satellite);
        }
    }
    ClientScope scope;
    // From here on there is only picture and sound.
    if (!scope.runs()) return;
    if (gameDetailLevel() >= 1) {
        // The trail puffs take their sheets without a fallback: content without them shows none.
        if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
            addLocalEffect(new SparkTrailEffect(nullptr, SPARKS, position, PI / 2.0f, 3.0f * PI / 2.0f, 300.0f, 600.0f,
                                                0.75f, 1.5f, 0u, 0u, 0xFF8000FFu, 0xFF8000FFu, 0xFFC66498u, 0xFFC66498u,
                                                0.5, 0.25));
        // Lives turn into rates, so the limits change places: the longest life of 10 s gives the
        // lowest rate, 0.1, and the shortest of 3 s the highest, about 0.33.
        addLocalEffect(new BubbleBurstEffect(BUBBLES, position, BUBBLE_SPEED_MIN, BUBBLE_SPEED_MAX, 0.0f, TWO_PI,
                                             BUBBLE_SIZE_MIN, BUBBLE_SIZE_MAX, 0xFFFFFFFFu, 1.0 / BUBBLE_LIFE_MAX,
                                             1.0 / BUBBLE_LIFE_MIN));
    }
    // The bang and the shake stand outside the detail test, so they come even when the sparks and
    // bubbles are left out.
    playPositionalSound(creature::sound(u"explosionUnderwaterLarge"), position, 0.0f, 0.0f);
    if (gc) gc->local_shakeCamera(SHAKE_AMPLITUDE, SHAKE_TIME);
}
