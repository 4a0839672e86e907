// The elite puppets: their calls, parts, walk cycle, limbs, head, overlay, hits and death.
#include "game/enemies/bosses/elite/ElitePuppets.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace elitecalls
{

// Assembles a boss from skinned parts and drives it from one walk phase per puppet. The
// constructor picks skins and settings from a constant look table, so the two puppets share all
// motion and death code and differ only in that table and in their calls. A construct call leads
// to local_construct, which sets health, phase and collision circles. From then on tick moves the
// navigator, derives position, rotation and scale from it, and poses the parts on peers that draw.
// A hit only sets hurt to 1; tick turns that into wobble, shake and a held head frame while it
// fades.
class RPCSpecialForcesConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSpecialForcesConstruct(ZeqBase* p = nullptr) : RPC(true, true, false, p) {}
    // The target alone travels. Health comes from the receiving object's own constructor and the
    // walk phase from the shared draw in local_construct.
    void serialize(Packet& packet) override { serializeTarget<SpecialForces>(packet); }
    void execute() override { static_cast<SpecialForces*>(target)->local_construct(); }
};

class RPCSpecialNeedsConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSpecialNeedsConstruct(ZeqBase* p = nullptr) : RPC(true, true, false, p) {}
    void serialize(Packet& packet) override { serializeTarget<SpecialNeeds>(packet); }
    void execute() override { static_cast<SpecialNeeds*>(target)->local_construct(); }
};

// Each puppet has its own hit and kill call classes, and its callClass must return them; a new
// puppet needs both halves.
KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialForcesOnHit, RPCEnemyOnHit, SpecialForces);
KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialForcesOnKilled, RPCEnemyOnKilled, SpecialForces);
KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialNeedsOnHit, RPCEnemyOnHit, SpecialNeeds);
KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialNeedsOnKilled, RPCEnemyOnKilled, SpecialNeeds);

} // namespace elitecalls

using namespace elitecalls;

// The registered parent is Enemy, not ElitePuppet, because ElitePuppet does not declare itself to
// the class registry.
ZEQ_REGISTER_CLASS(SpecialForces, Enemy);
ZEQ_REGISTER_CLASS(RPCSpecialForcesConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialForcesOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialForcesOnKilled, RPC);
ZEQ_REGISTER_CLASS(SpecialNeeds, Enemy);
ZEQ_REGISTER_CLASS(RPCSpecialNeedsConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialNeedsOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialNeedsOnKilled, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// Walk cycles per second, the bob in units and the squash of the bob.
constexpr float WALK_RATE = 0.5f;
constexpr float WALK_BOB = 16.0f;
// At the ends of the bob the width factor is 1 + 1/32 = 1.03125 or 1 - 1/32 = 0.96875.
constexpr float WALK_SQUASH = 1.0f / 32.0f;
// The wobble of a hurt puppet, and the limbs' shake.
constexpr float HURT_WOBBLE = 0.05f;
constexpr float HURT_SHAKE = 0.25f;
constexpr float HURT_SHAKE_RATE = 64.0f;
// A full hit of 1 fades in 1 / 2 = 0.5 seconds.
constexpr float HURT_FALL = 2.0f;
// The swing runs from -pi/4 to about 0.3125 pi over a walk cycle.
constexpr float SWING_SPAN = 1.7671459f;
constexpr float SWING_LOW = 0.7853982f;
constexpr int32_t LIMB_SEGMENTS = 16;
constexpr int32_t LIMB_SEGMENTS_LOW = 8;
constexpr int LIMB_ANCHOR = 4;
// Walk phases at which a foot lands. With WALK_RATE 0.5 a cycle takes 2 seconds, so the steps
// sound 0.2 and 1.2 seconds into it.
constexpr float STEP_MARKS[2] = {0.1f, 0.6f};
// The overlay's grid and its wave.
constexpr int32_t OVERLAY_KNOTS = 8;
constexpr float OVERLAY_AMPLITUDE = 5.0f;

struct Circle {
    V3 offset;
    float radius;
};
const Circle CIRCLES[] = {
    {V3(0.0f, -32.0f, 0.0f), 56.0f}, {V3(64.0f, 0.0f, 0.0f), 32.0f}, {V3(-64.0f, 0.0f, 0.0f), 32.0f}};

// Drop kind and count, each certain: a weapon gift, the three best foods, five random and ten plain.
const int32_t DROPS[][2] = {{1, 1}, {8, 1}, {9, 1}, {10, 1}, {15, 5}, {16, 10}};

constexpr int32_t DEATH_FEATHERS = 20;
constexpr float DEATH_RING_RADIUS = 500.0f;
constexpr float DEATH_SHAKE = 0.05f;
constexpr float DEATH_SHAKE_TIME = 2.0f;

// The values are positional and must follow the field order of ElitePuppetLook. One burst of five
// sparks is enough here, since the tail colours are fixed.
const ElitePuppetLook SPECIAL_FORCES_LOOK = {
    u"SpecialForces",
    u"specialForcesBody:0",
    nullptr,
    u"specialForcesLimbs:2",
    {u"specialForcesLimbs:0", u"specialForcesLimbs:1"},
    u"specialForcesHead",
    Bullet::DAMAGE_LIGHTNING,
    Bullet::DAMAGE_POSITRON,
    true,
    false,
    {u"specialForces1", u"specialForces2"},
    {-0.25f, -0.1f},
    1,
    5,
    {0x80008000u, 0x80008000u, 0xFF00FF00u, 0xFF00FF00u, 0xFF80FF00u, 0x0080FF00u},
    false,
    u"ringD:0",
    3,
    0xFF80FF00u,
    {0xFF008000u, 0xFF80FF00u},
    u"quoblingBossDie",
    {-0.5f, -0.5f},
};

// Five bursts of one spark give the same five sparks as the other puppet, but each burst draws its
// own tail colour. The two zero tail colours are therefore replaced before use.
const ElitePuppetLook SPECIAL_NEEDS_LOOK = {
    u"SpecialNeeds",
    u"specialNeedsBody:0",
    u"specialNeedsBody:1",
    u"specialNeedsLimbs:2",
    {u"specialNeedsLimbs:0", u"specialNeedsLimbs:1"},
    u"specialNeedsHead",
    Bullet::DAMAGE_CORN,
    Bullet::DAMAGE_ENERGY,
    false,
    true,
    {nullptr, nullptr},
    {0.0f, 0.75f},
    5,
    1,
    {0x80404040u, 0x80404040u, 0xFFFFFFFFu, 0x80FFFFFFu, 0u, 0u},
    true,
    u"ringC:0",
    6,
    0xFFFF8080u,
    {0xFFFF0000u, 0xFFFFFFFFu},
    u"specialNeedsDie",
    {0.0f, 0.0f},
};

// A bend of magnitude below 0.001 is exactly straight (the strip is rebuilt only on a change).
float straightened(float angle)
{
    return std::fabs(angle) < 0.001f ? 0.0f : angle;
}

GameController* controllerNow()
{
    // Null when no view is current or when it is not a GameController, so callers test the result.
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

// ---- parts ----

ElitePuppet::ElitePuppet(const ElitePuppetLook& l) : look(l), headFrames(findOptionalTexture(l.head))
{
    weakMask = look.weakKinds;
    resistMask = look.resistedKinds;
    for (const auto& d : DROPS) {
        dropChance[d[0]] = 1.0f;
        dropCount[d[0]] = d[1];
    }
    body.pSkin = findOptionalSkin(look.body);
    // The detail level is read once, here; a later change does not rebuild the limbs of a living
    // puppet.
    const int32_t segments = gameDetailLevel() > 0 ? LIMB_SEGMENTS : LIMB_SEGMENTS_LOW;
    for (Renderable& limb : bentLimbs) {
        // Each limb gets a strip of its own, owned by its renderable, because animateParts may
        // give the two different bends in the same frame.
        limb.pSkin = boss::bendQuadFrom(look.bentLimb, segments, LIMB_ANCHOR);
        limb.bOwnsSkin = true;
    }
    // The second limb is the first mirrored in x, so an equal bend on both looks symmetrical.
    bentLimbs[1].scale = V3(-1.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < 2; ++i)
        swingLimbs[i].pSkin = findOptionalSkin(look.swingLimbs[i]);
    head.pSkin = creature::frameOf(headFrames, 0);
    if (look.overlay) buildOverlay();
    // The puppet's own updateXform only hands the world matrix to the parts. Whoever changes a
    // part's scale, position or rotation must update that part itself, as is done here once after
    // the set-up.
    for (Renderable* part : {&body, &bodyOverlay, &bentLimbs[0], &bentLimbs[1], &swingLimbs[0], &swingLimbs[1], &head})
        part->updateXform();
}

// Builds the mesh that tick later waves. A missing frame still leaves a mesh in place, without a
// source quad and without the offset.
void ElitePuppet::buildOverlay()
{
    auto* mesh = new MeshSkin;
    mesh->init(OVERLAY_KNOTS, OVERLAY_KNOTS);
    auto* frame = dynamic_cast<Quad*>(findOptionalSkin(look.overlay));
    if (frame) mesh->setSourceQuad(frame, false, false, false);
    mesh->layoutStraight(-1.0f, -1.0f);
    mesh->freezeGrid();
    mesh->updateVertexBuffer();
    // Ownership of the new mesh passes to bodyOverlay, which is why the flag below is set.
    bodyOverlay.pSkin = mesh;
    bodyOverlay.bOwnsSkin = true;
    // The mesh is centred on its origin; the frame's own origin offset puts it over the frame.
    if (frame) bodyOverlay.position = V3(frame->center.x - frame->origin.x, frame->center.y - frame->origin.y, 0.0f);
}

BendQuad* ElitePuppet::bentSkin(int32_t i) const
{
    // Null for an index other than 0 or 1, and also when the limb has no bend strip, so callers
    // check before bending.
    return i >= 0 && i < 2 ? dynamic_cast<BendQuad*>(bentLimbs[i].pSkin) : nullptr;
}

MeshSkin* ElitePuppet::overlaySkin() const
{
    return look.overlay ? dynamic_cast<MeshSkin*>(bodyOverlay.pSkin) : nullptr;
}

// Runs up and back down within one phase cycle. With 4 frames, phase 0.25 gives 4 x 2 x 0.25 =
// frame 2, phase 0.5 gives 4 and is held to 3, and phase 0.75 gives frame 2 again. No frames gives
// 0.
int32_t ElitePuppet::headFrame(int32_t n, float phase)
{
    if (n <= 0) return 0;
    const float p = std::clamp(phase, 0.0f, 1.0f);
    const auto i = static_cast<int32_t>(static_cast<float>(n) * 2.0f * std::min(p, 1.0f - p));
    return std::clamp(i, 0, n - 1);
}

void ElitePuppet::logState() const
{
    boss::logState(*this, state, age);
}

// ---- construction and the walk ----

void ElitePuppet::local_construct()
{
    Enemy::local_construct();
    // initialHealth must already hold its final value; subclasses set it in their constructors.
    setHealth(initialHealth, -1);
    if (look.bTiltOrientation)
        if (Navigator* nav = getNavigator()) nav->setOrientation(Navigator::ORIENT_TILT_QUARTER);
    // Every peer walks in step.
    walkPhase = creature::sharedRandomF(1.0f);
    for (const Circle& c : CIRCLES) {
        auto* circle = new CollisionCircle;
        boss::registerNew(circle);
        // The circle is attached before the replicate callbacks, so they already find it bound to
        // the puppet.
        circle->attachTo(this, c.offset, c.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void ElitePuppet::tick(double time, double dt)
{
    age += dt;
    Navigator* nav = getNavigator();
    // The navigator steps first, so the pose below uses this frame's path position instead of the
    // last one.
    if (nav) nav->tick(time, dt);
    const float before = walkPhase;
    // The remainder carries over at the wrap: 0.99 plus a 0.04 second frame gives 1.01 and becomes
    // 0.01.
    walkPhase = std::fmod(walkPhase + WALK_RATE * static_cast<float>(dt), 1.0f);
    const float c = std::cos(TWO_PI * walkPhase);
    const V3 from = nav ? nav->position : position;
    // Bobs around the path, not along it: 16 units below at phase 0 and 16 above at phase 0.5.
    // With a navigator, position is overwritten here each frame, so a lasting move has to go
    // through the navigator.
    position = V3(from.x, from.y - WALK_BOB * c, from.z);
    float h = nav ? nav->heading : rotation.z;
    // The quarter turn comes off a fresh navigator heading only. Taken off rotation.z, it would
    // add up and spin the figure frame after frame.
    if (!look.bTiltOrientation && nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= PI / 2.0f;
    rotation = V3(0.0f, 0.0f, h);
    // Width is multiplied by k and height divided by it, which keeps the area constant: at the
    // lowest point 1.031 wide and 0.970 high. The hurt term is zero at hurt 1 and at 0, with two
    // full swings between, so the wobble starts and ends without a jump.
    const float k = 1.0f + c * WALK_SQUASH + HURT_WOBBLE * hurt * std::sin(2.0f * TWO_PI * hurt);
    scale = V3(puppetScale * k, puppetScale / k, 1.0f);
    updateXform();

    if (ClientScope scope; scope.runs()) {
        animateParts(time, dt, c);
        // A mark sounds in the one frame that crosses it, such as 0.095 to 0.103 for the mark 0.1.
        // A wrapping step from 0.99 to 0.01 matches no mark, so marks must stay clear of the
        // cycle's ends.
        for (int32_t i = 0; i < 2; ++i)
            if (look.stepSounds[i] && before <= STEP_MARKS[i] && STEP_MARKS[i] < walkPhase)
                playPositionalSound(creature::sound(look.stepSounds[i]), position, 0.0f, 0.0f);
        // While hurt, phase 0.5 holds the last head frame; afterwards the head runs back from
        // there towards the first.
        headPhase = hurt != 0.0f ? 0.5f : std::fmod(headPhase + static_cast<float>(dt), 1.0f);
        // A missing frame keeps the current skin, and an unchanged one skips the update.
        if (Skin* frame = creature::frameOf(headFrames, headFrame(creature::frameCount(headFrames), headPhase));
            frame && frame != head.pSkin) {
            head.pSkin = frame;
            head.updateXform();
        }
        // The clamp ends the fade at exactly 0, which the test for a hurt head above relies on.
        // Fading after the parts are posed shows a new hit at full strength for one frame.
        hurt = std::max(0.0f, hurt - HURT_FALL * static_cast<float>(dt));
        if (MeshSkin* mesh = overlaySkin()) {
            mesh->unfreezeGrid();
            // The first argument is taken from time itself and grows by two full turns a second,
            // so a varying frame time adds no drift.
            mesh->applyWave(2.0f * TWO_PI * static_cast<float>(time), OVERLAY_AMPLITUDE, 2.0f * TWO_PI, PI, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f);
            mesh->updateVertexBuffer();
        }
    }
    // The base tick comes last and so sees this frame's position and scale.
    Enemy::tick(time, dt);
}

void ElitePuppet::animateParts(double time, double, float c)
{
    // Maps the cosine to the swing range: c = 1 gives 1.767 - 0.785 = 0.982, c = 0 gives 0.098 and
    // c = -1 gives -0.785 radians.
    const float base = (0.5f * c + 0.5f) * SWING_SPAN - SWING_LOW;
    // The cosine is computed in double, since a large time in float would make the shake coarse.
    // It runs at 64 radians a second, about ten shakes, and reaches 0.25 radians at hurt 1.
    const float shake = static_cast<float>(std::cos(HURT_SHAKE_RATE * time)) * HURT_SHAKE * hurt;
    const float swing = base + shake;
    BendQuad* first = bentSkin(0);
    BendQuad* second = bentSkin(1);
    if (first) first->setBend(straightened(swing));
    // Mirrored motion negates the walk part only; the shake keeps its sign on both limbs.
    if (second) second->setBend(straightened(look.bMirroredMotion ? shake - base : swing));
    // SpecialForces swings its limbs against each other; SpecialNeeds sways them together.
    swingLimbs[0].rotation = V3(0.0f, 0.0f, look.bMirroredMotion ? -swing / 8.0f : swing / 8.0f);
    swingLimbs[1].rotation = V3(0.0f, 0.0f, -swing / 8.0f);
    for (Renderable& limb : swingLimbs)
        limb.updateXform();
}

void ElitePuppet::updateXform()
{
    // Must come first: the parts are given the xform it leaves behind.
    Enemy::updateXform();
    for (Renderable* part : {&body, &bodyOverlay, &bentLimbs[0], &bentLimbs[1], &swingLimbs[0], &swingLimbs[1], &head})
        part->setPostMatrix(xform);
}

void ElitePuppet::render()
{
    for (Renderable* part : {&bentLimbs[0], &bentLimbs[1], &swingLimbs[0], &swingLimbs[1], &body})
        part->render();
    if (look.overlay) bodyOverlay.render();
    head.render();
    Enemy::render();
}

void ElitePuppet::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // The check after it is written as a negated range test so that a NaN, which fails every
    // comparison, is reset to 0 as well.
    packet.doFloat16(walkPhase);
    // Damaged data must not push the phase out of its cycle.
    if (packet.isReading() && !(walkPhase >= 0.0f && walkPhase < 1.0f)) walkPhase = 0.0f;
}

// ---- hits and death ----

void ElitePuppet::local_onHit(GameObject*, const V3& at, bool killed)
{
    ClientScope scope;
    if (!scope.runs()) return;
    hurt = 1.0f;
    const float a = std::atan2(at.y - position.y, at.x - position.x);
    // The direction passed is a quarter turn from the line between the puppet's centre and the
    // hit: a hit straight to the right has a = 0 and passes pi/2.
    boss::featherBurst(lastFeatherTime, at, a + PI / 2.0f);
    // A killing hit stays silent here, because local_onKilled plays the death sounds.
    if (!killed)
        playPositionalSound(creature::pick(creature::soundGroup(u"quoblinPlucks")), at, look.pluckPitch[0],
                            look.pluckPitch[1]);
}

void ElitePuppet::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // Every enemy shot in flight goes with the puppet, other enemies' too.
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netDeleteChildren();
    // The shots are cleared above this test on purpose of order: a peer that draws nothing must
    // still get that far.
    ClientScope scope;
    if (!scope.runs()) return;
    const float s = puppetScale;
    // Detail level 0 drops sparks and feathers only; ring, flares, sounds and camera shake remain.
    if (gameDetailLevel() >= 1) {
        for (int32_t i = 0; i < look.sparkBursts; ++i) {
            UColor tail[2] = {look.sparkColours[4], look.sparkColours[5]};
            if (look.bRandomTail) tail[0] = tail[1] = randomColor();
            addLocalEffect(new SparkTrailEffect(nullptr, look.sparksEach, position, PI / 2.0f, TWO_PI, 200.0f * s,
                                                600.0f * s, 0.4f * s, 0.8f * s, look.sparkColours[0],
                                                look.sparkColours[1], look.sparkColours[2], look.sparkColours[3],
                                                tail[0], tail[1], 0.5, 0.25));
        }
        for (int32_t i = 0; i < DEATH_FEATHERS; ++i) {
            const float speed = (100.0f + 100.0f * gameRandom.getF()) * s;
            addLocalEffect(new FallingFeather(0, position, speed, TWO_PI * gameRandom.getF()));
        }
    }
    GameController* gc = controllerNow();
    // A missing ring skin, controller or layer leaves out just the ring, and the rest of the burst
    // goes on.
    if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(look.ring)); ring && gc && gc->lowEffectLayer) {
        auto* effect =
            new ExpandingRing(ring, look.ringTiling, position, look.ringColour, DEATH_RING_RADIUS * s, 0.25, 0.5);
        effect->rotation = V3(0.0f, 0.0f, TWO_PI * gameRandom.getF());
        effect->updateXform();
        gc->lowEffectLayer->addChild(effect);
    }
    if (Skin* flare = findOptionalSkin(u"flareBig:0")) {
        addLocalEffect(new FlareFlash(flare, position, look.flareColours[0], 8.0f * s, 4.0));
        addLocalEffect(new FlareFlash(flare, position, look.flareColours[1], 6.0f * s, 4.0));
    }
    playPositionalSound(creature::sound(u"explosionFeathers"), position, 0.0f, 0.0f);
    playPositionalSound(creature::sound(look.deathSound), position, look.deathPitch[0], look.deathPitch[1]);
    if (gc) gc->local_shakeCamera(DEATH_SHAKE, DEATH_SHAKE_TIME);
}

// ---- the two puppets ----

SpecialForces::SpecialForces() : ElitePuppet(SPECIAL_FORCES_LOOK) {}

void SpecialForces::construct()
{
    RPCSpecialForcesConstruct(this).call();
}

// Kinds of call this class does not replace fall through to the enemy's own classes.
ClassRecord* SpecialForces::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCSpecialForcesOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCSpecialForcesOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

SpecialNeeds::SpecialNeeds() : ElitePuppet(SPECIAL_NEEDS_LOOK) {}

void SpecialNeeds::construct()
{
    RPCSpecialNeedsConstruct(this).call();
}

ClassRecord* SpecialNeeds::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCSpecialNeedsOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCSpecialNeedsOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}
