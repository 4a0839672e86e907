// The overlord: its calls, parts, breathing, apron, hits and death.
#include "game/enemies/bosses/overlord/BossOverlord.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace overlordcalls
{

// Animates a large boss from a single breath phase and plays its hit and death effects. construct
// sends the call that runs local_construct, which sets the health, picks the starting phase and
// attaches the collision circles. Each tick moves the navigator, advances the phase and derives
// the body's rise, squash, leg bend, limb swing and breath sounds from it. updateXform then hands
// the body's matrix to the sprite parts, which render draws in a fixed order. Sounds, sparks and
// part animation run only in a client scope, while movement and the clearing of shots do not
// depend on it.
class RPCBossOverlordConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossOverlordConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossOverlord>(packet); }
    void execute() override { static_cast<BossOverlord*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossOverlordOnHit, RPCEnemyOnHit, BossOverlord);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossOverlordOnKilled, RPCEnemyOnKilled, BossOverlord);

} // namespace overlordcalls

using namespace overlordcalls;

ZEQ_REGISTER_CLASS(BossOverlord, Enemy);
ZEQ_REGISTER_CLASS(RPCBossOverlordConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossOverlordOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCBossOverlordOnKilled, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// The apron shows its own cloth and trim: a dark tint would leave only a dark box under the body.
constexpr uint32_t APRON_COLOUR = 0xffffffffu;
// Units the body rises and falls with a breath, and how much it squashes.
constexpr float BREATH_RISE = 16.0f;
constexpr float BREATH_SQUASH = 0.03125f;
// The legs' bend runs from -pi/4 to 0.3125 pi over a breath.
constexpr float LEG_SPAN = 1.7671459f;
constexpr float LEG_LOW = 0.7853982f;
constexpr int32_t LEG_SEGMENTS = 16;
constexpr int32_t LEG_SEGMENTS_LOW = 8;
constexpr int LEG_ANCHOR = 4;
// The breath sounds play as the phase passes these marks.
constexpr float BREATHE_IN_MARK = 0.1f;
// At BREATH_RATE a breath lasts 2 s, so the two sounds come 0.2 s and 1.2 s into it, one second
// apart.
constexpr float BREATHE_OUT_MARK = 0.6f;

struct Circle {
    V3 offset;
    float radius;
};
// The side circles cover x from 29 to 99 on either side and overlap the central one, so there is
// no gap between them for a shot to slip through.
const Circle CIRCLES[] = {
    {V3(0.0f, -32.0f, 0.0f), 60.0f}, {V3(64.0f, 0.0f, 0.0f), 35.0f}, {V3(-64.0f, 0.0f, 0.0f), 35.0f}};

// Drop kind and count, each certain: a power-up, the three best foods, five random and ten plain.
const int32_t DROPS[][2] = {{0, 1}, {8, 1}, {9, 1}, {10, 1}, {15, 5}, {16, 10}};

constexpr int32_t DEATH_SPARKS = 5;
constexpr float DEATH_RING_RADIUS = 500.0f;
constexpr uint32_t DEATH_COLOUR = 0xffff0000u;
constexpr float DEATH_SHAKE = 0.05f;
constexpr float DEATH_SHAKE_TIME = 2.0f;

// The test is half-open, so a phase that lands exactly on the mark counts in one tick and not in
// two. When the phase wraps, after is smaller than before and the result is false.
bool passed(float before, float after, float mark)
{
    return before <= mark && mark < after;
}

} // namespace

BossOverlord::BossOverlord() : apronSkins(findOptionalTexture(u"ironchefApron"))
{
    points = POINTS;
    weakMask = Bullet::DAMAGE_BURN;
    resistMask = Bullet::DAMAGE_CORN;
    // Kinds that are not in the table keep the values the parent gave them.
    for (const auto& d : DROPS) {
        dropChance[d[0]] = 1.0f;
        dropCount[d[0]] = d[1];
    }
    bodyPart.pSkin = findOptionalSkin(u"overlordBody:0");
    const int32_t segments = gameDetailLevel() > 0 ? LEG_SEGMENTS : LEG_SEGMENTS_LOW;
    for (Renderable& leg : legParts) {
        // Each leg gets a bend quad of its own, and bOwnsSkin marks it as the leg's, unlike the
        // looked-up skins of the other parts. The lowest detail level halves the segments.
        leg.pSkin = boss::bendQuadFrom(u"overlordLimbs:2", segments, LEG_ANCHOR);
        leg.bOwnsSkin = true;
    }
    // Mirrored in x, so the same bend value moves both legs symmetrically.
    legParts[1].scale = V3(-1.0f, 1.0f, 1.0f);
    limbParts[0].pSkin = findOptionalSkin(u"overlordLimbs:0");
    limbParts[1].pSkin = findOptionalSkin(u"overlordLimbs:1");
    apronPart.pSkin = creature::frameOf(apronSkins, 0);
    apronPart.position = V3(0.0f, 50.0f, 0.0f);
    apronPart.scale = V3(0.9f, 1.15f, 1.0f);
    apronPart.color = APRON_COLOUR;
    // Builds each part's own transform once. tick later refreshes only the limbs and, on a frame
    // change, the apron, so the body and legs rely on this pass.
    for (Renderable* part : {&apronPart, &legParts[0], &legParts[1], &limbParts[0], &limbParts[1], &bodyPart})
        part->updateXform();
}

// Gives null for an index other than 0 or 1 and for a skin that is missing or not a BendQuad, so
// callers must test the result.
BendQuad* BossOverlord::legSkin(int32_t i) const
{
    return i >= 0 && i < 2 ? dynamic_cast<BendQuad*>(legParts[i].pSkin) : nullptr;
}

int32_t BossOverlord::apronFrame() const
{
    const int32_t n = creature::frameCount(apronSkins);
    // Besides covering a missing texture, this keeps std::clamp from getting an upper bound below
    // its lower one, which is undefined.
    if (n <= 0) return 0;
    // With 6 frames a phase of 0.5 gives frame 3. The clamp matters when the phase is at, or
    // rounds up to, 1, where the product would give frame 6.
    return std::clamp(static_cast<int32_t>(std::floor(static_cast<float>(n) * apronPhase)), 0, n - 1);
}

// ---- senders ----

void BossOverlord::construct()
{
    RPCBossOverlordConstruct(this).call();
}

ClassRecord* BossOverlord::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCBossOverlordOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCBossOverlordOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// ---- construction, breathing and the apron ----

void BossOverlord::local_construct()
{
    Enemy::local_construct();
    // Reads the field and not MAX_HEALTH, so a maxHealth set before this call takes effect.
    setHealth(maxHealth, -1);
    if (Navigator* nav = getNavigator()) nav->setOrientation(Navigator::ORIENT_TILT_QUARTER);
    // Every peer breathes in step.
    breathPhase = creature::sharedRandomF(1.0f);
    for (const Circle& c : CIRCLES) {
        auto* circle = new CollisionCircle;
        boss::registerNew(circle);
        // Attached before the replication callbacks, which are called by hand here, so that they
        // find the circle with its owner, offset and radius in place.
        circle->attachTo(this, c.offset, c.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void BossOverlord::tick(double time, double dt)
{
    age += dt;
    Navigator* nav = getNavigator();
    // Must come before the navigator's position and heading are read below, or the body would
    // trail it by a tick.
    if (nav) nav->tick(time, dt);
    // Kept so that the sound marks can be tested against the span this tick covers.
    const float before = breathPhase;
    breathPhase = std::fmod(breathPhase + BREATH_RATE * static_cast<float>(dt), 1.0f);
    const float c = std::cos(TWO_PI * breathPhase);
    const V3 from = nav ? nav->position : position;
    // With a navigator the offset is applied to the navigator's position and not to the boss's
    // last one, so it does not add up over ticks. The body swings between y - 16 at phase 0 and y
    // + 16 at phase 0.5.
    position = V3(from.x, from.y - BREATH_RISE * c, from.z);
    rotation = V3(0.0f, 0.0f, nav ? nav->heading : rotation.z);
    const float q = 1.0f + BREATH_SQUASH * c;
    // Width is multiplied and height divided by the same q, so the drawn area stays constant. At
    // phase 0, q is 1.03125, which makes the body about 3% wider and 3% flatter.
    scale = V3(baseScale * q, baseScale / q, 1.0f);
    updateXform();

    if (ClientScope scope; scope.runs()) {
        // Maps the cosine from [-1, 1] to [0, 1] and then to the bend range: phase 0 gives about
        // 0.98 rad, phase 0.25 about 0.10 and phase 0.5 about -0.79.
        float a = (0.5f * c + 0.5f) * LEG_SPAN - LEG_LOW;
        if (std::fabs(a) < 0.001f) a = 0.0f;
        for (int32_t i = 0; i < 2; ++i)
            if (BendQuad* leg = legSkin(i)) leg->setBend(a);
        // The limbs turn in opposite directions by an eighth of the leg bend, at most about 7
        // degrees.
        limbParts[0].rotation = V3(0.0f, 0.0f, a / 8.0f);
        limbParts[1].rotation = V3(0.0f, 0.0f, -a / 8.0f);
        for (Renderable& limb : limbParts)
            limb.updateXform();
        if (passed(before, breathPhase, BREATHE_IN_MARK))
            playPositionalSound(creature::sound(u"overlordBreathe2"), position, 0.0f, 0.0f);
        if (passed(before, breathPhase, BREATHE_OUT_MARK))
            playPositionalSound(creature::sound(u"overlordBreathe1"), position, 0.0f, 0.0f);
        apronPhase = std::fmod(apronPhase + APRON_RATE * static_cast<float>(dt), 1.0f);
        // fmod keeps the sign of its argument, so a negative phase is brought back into the cycle
        // here.
        if (apronPhase < 0.0f) apronPhase += 1.0f;
        // A missing frame leaves the current skin in place, and an unchanged one skips the
        // transform update.
        if (Skin* frame = creature::frameOf(apronSkins, apronFrame()); frame && frame != apronPart.pSkin) {
            apronPart.pSkin = frame;
            apronPart.updateXform();
        }
    }
    Enemy::tick(time, dt);
}

void BossOverlord::updateXform()
{
    // The parent's update comes first because the parts are given the xform it leaves behind.
    Enemy::updateXform();
    for (Renderable* part : {&apronPart, &legParts[0], &legParts[1], &limbParts[0], &limbParts[1], &bodyPart})
        part->setPostMatrix(xform);
}

void BossOverlord::render()
{
    // The list order is the drawing order. A new part has to be added here, in updateXform and in
    // the constructor's loop.
    for (Renderable* part : {&apronPart, &legParts[0], &legParts[1], &limbParts[0], &limbParts[1], &bodyPart})
        part->render();
    Enemy::render();
}

void BossOverlord::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    // The range check that follows is written as a negation so that it also catches NaN, for which
    // both comparisons are false.
    packet.doFloat16(breathPhase);
    // Damaged data must not push the phase out of its cycle.
    if (packet.isReading() && !(breathPhase >= 0.0f && breathPhase < 1.0f)) breathPhase = 0.0f;
}

// ---- hits and death ----

void BossOverlord::local_onHit(GameObject*, const V3& at, bool killed)
{
    ClientScope scope;
    if (!scope.runs()) return;
    // Direction from the boss's centre to the hit point; a hit level with the centre on the +x
    // side gives 0, and the burst is then passed a quarter turn.
    const float h = std::atan2(at.y - position.y, at.x - position.x);
    boss::featherBurst(lastFeatherTime, at, h + PI / 2.0f);
    // A killing hit stays silent here because local_onKilled plays the death sounds.
    if (!killed) playPositionalSound(creature::pick(creature::soundGroup(u"ricochets")), at, 0.0f, 0.0f);
}

void BossOverlord::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // Every shot on screen goes with the boss.
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netDeleteChildren();
    // The shots are cleared above this check, so that happens outside a client scope too; what
    // follows is only effects.
    ClientScope scope;
    if (!scope.runs()) return;
    // Sizes, speeds and radii below are multiplied by this, so a boss of another scale dies in
    // proportion.
    const float s = baseScale;
    if (gameDetailLevel() > 0)
        addLocalEffect(new SparkTrailEffect(nullptr, DEATH_SPARKS, position, PI / 2.0f, TWO_PI, 200.0f * s, 600.0f * s,
                                            0.4f * s, 0.8f * s, 0x80800000u, 0x80800000u, 0xffff0000u, 0xffff0000u,
                                            0x80000000u, 0x00000000u, 0.5, 0.25));
    // The ring's layer and the shake need the concrete controller; with another kind of view this
    // is null and both are skipped.
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")); ring && gc && gc->lowEffectLayer) {
        auto* effect = new ExpandingRing(ring, 6, position, DEATH_COLOUR, DEATH_RING_RADIUS * s, 0.75, 0.5);
        effect->rotation = V3(0.0f, 0.0f, TWO_PI * gameRandom.getF());
        effect->updateXform();
        gc->lowEffectLayer->addChild(effect);
    }
    if (Skin* flare = findOptionalSkin(u"flareBig:0"))
        addLocalEffect(new FlareFlash(flare, position, DEATH_COLOUR, 8.0f * s, 4.0));
    playPositionalSound(creature::sound(u"explosionFeathers"), position, 0.0f, 0.0f);
    playPositionalSound(creature::sound(u"overlordBreathe1"), position, -0.5f, -0.5f);
    if (gc) gc->local_shakeCamera(DEATH_SHAKE, DEATH_SHAKE_TIME);
}
