// The astronaut: its calls, parts, breathing and arms, damage stages, hits, death and bolts.
#include "game/enemies/astronaut/Astronaut5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/BulletBolt.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace astronautcalls
{

// Starts an astronaut on its target. Nothing but the target is sent, because local_construct works
// out health, breathing phase and hit circles itself. Afterwards tick moves and animates the
// parts, and the hit, kill and fire records returned by callClass lead to the local_ methods
// further down.
class RPCAstronaut5Construct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCAstronaut5Construct(ZeqBase* a = nullptr) : RPC(true, true, false, a) {}
    void serialize(Packet& packet) override { serializeTarget<Astronaut5>(packet); }
    void execute() override { static_cast<Astronaut5*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCAstronaut5OnHit, RPCEnemyOnHit, Astronaut5);
KZ5_DECLARE_OVERRIDE_CALL(RPCAstronaut5OnKilled, RPCEnemyOnKilled, Astronaut5);
KZ5_DECLARE_OVERRIDE_CALL(RPCAstronaut5Fire, RPCEnemyFire, Astronaut5);

} // namespace astronautcalls

using namespace astronautcalls;

ZEQ_REGISTER_CLASS(Astronaut5, EnemyDamageStage);
ZEQ_REGISTER_CLASS(RPCAstronaut5Construct, RPC);
ZEQ_REGISTER_CLASS(RPCAstronaut5OnHit, RPC);
ZEQ_REGISTER_CLASS(RPCAstronaut5OnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCAstronaut5Fire, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// Health per planet index plus eight.
constexpr int32_t HEALTH_PER_PLANET = 250;
constexpr int32_t HEALTH_PLANET_BASE = 8;
constexpr int32_t POINTS = 20000;
constexpr int32_t MAX_DAMAGE_PER_HIT = 1000;
constexpr float CORONA_SIZE = 300.0f;
// Bursts of three, 0.25 s apart, every 1 to 5 s.
constexpr double FIRE_MIN = 1.0;
constexpr double FIRE_MAX = 5.0;
constexpr int32_t BURST = 3;
constexpr double BURST_INTERVAL = 0.25;
constexpr float BOLT_SPEED = 256.0f;
constexpr uint32_t BOLT_COLOUR = 0xFF00FF00u;
// Units the body sways across its heading as it breathes.
constexpr float BREATH_SWAY = 4.0f;
// Arm segments at full and at the lowest detail.
constexpr int32_t LIMB_SEGMENTS = 8;
constexpr int32_t LIMB_SEGMENTS_LOW = 4;
// Keypad anchor of the arm's bend: the middle of its left edge, the shoulder.
constexpr int LIMB_ANCHOR = 4;

struct Circle {
    V3 offset;
    float radius;
};
// The offsets are relative to the enemy, to which local_construct attaches one collision circle
// per entry.
const Circle CIRCLES[] = {{V3(0.0f, -10.0f, 0.0f), 25.0f}, {V3(0.0f, 28.0f, 0.0f), 16.0f}};

struct Drop {
    int32_t kind;
    float chance;
    int32_t count;
};
// The kinds index the enemy's drop tables. Kinds 0 and 1 exclude each other, so the gift is rolled
// only after the power-up fails: 0.9 x 0.1, or about 9% in all. Kind 16 asks for five items at a
// chance of 1.
const Drop DROPS[] = {{0, 0.1f, 1},   {1, 0.1f, 1},  {8, 0.025f, 1}, {9, 0.0333333f, 1},
                      {10, 0.05f, 1}, {15, 0.1f, 1}, {16, 1.0f, 5}};

// What a new stage throws off: debris of a kind from a point of the suit, and the sound.
struct StageDebris {
    int32_t kind;
    int count;
    V3 at;
    float direction, spread;
    float minSize, maxSize;
    const char16_t* sound; // or null for one of "explosionMetals"
    float pitchMin, pitchMax;
};
// The damage stage is the index. Row 0 is a placeholder, since onDamageStageChanged returns before
// reading it.
const StageDebris STAGE_DEBRIS[Astronaut5::STAGES] = {
    {0, 0, V3(), 0.0f, 0.0f, 0.0f, 0.0f, nullptr, 0.0f, 0.0f},
    {DEBRIS_ANY_GLASS, 8, V3(0.0f, 20.0f, 0.0f), PI / 2.0f, PI, 0.5f, 1.0f, u"glassShatterLight", -0.1f, 0.1f},
    {DEBRIS_ANY_METAL, 5, V3(-20.0f, -40.0f, 0.0f), 5.0f * PI / 4.0f, PI, 0.35f, 0.75f, nullptr, -0.1f, 0.1f},
    {DEBRIS_ANY_METAL, 5, V3(20.0f, -40.0f, 0.0f), -PI / 4.0f, PI, 0.35f, 0.75f, nullptr, -0.1f, 0.1f},
    {DEBRIS_ANY_METAL, 10, V3(), 0.0f, TWO_PI, 0.5f, 1.0f, nullptr, -0.1f, -0.1f},
};
constexpr float DEBRIS_MIN_SPEED = 100.0f;
constexpr float DEBRIS_MAX_SPEED = 300.0f;

// Whether the sheets of a debris kind are there (the debris takes them without a fallback).
bool hasDebrisArt(int32_t kind)
{
    if (kind == DEBRIS_ANY_GLASS) return findOptionalResource(u"debrisGlass") && findOptionalResource(u"debrisGlass2");
    return findOptionalResource(u"debrisNut") && findOptionalResource(u"debrisScrew") &&
           findOptionalResource(u"debrisPanel");
}

void setPartSkin(Renderable& part, const char16_t* name)
{
    // A missing skin leaves the part as it is, and an unchanged one costs no update.
    Skin* skin = findOptionalSkin(name);
    if (skin && skin != part.pSkin) {
        part.pSkin = skin;
        part.updateXform();
    }
}

} // namespace

// This phase is only a start value; local_construct replaces it with one shared by the peers.
Astronaut5::Astronaut5() : breathPhase(gameRandom.getF())
{
    bMayCarryKey = true;
    coronaSize = CORONA_SIZE;
    classprop_numDamageStages = STAGES;
    maxDamagePerHit = MAX_DAMAGE_PER_HIT;
    fireIntervalMin = FIRE_MIN;
    fireIntervalMax = FIRE_MAX;
    shotsPerBurst = BURST;
    burstShotInterval = BURST_INTERVAL;
    points = POINTS;
    resistMask = Bullet::DAMAGE_CORN;
    weakMask = 0;
    // Only the listed kinds are set; the others keep what the base class gave them.
    for (const Drop& d : DROPS) {
        dropChance[d.kind] = d.chance;
        dropCount[d.kind] = d.count;
    }

    bodyPart.pSkin = findOptionalSkin(u"astronaut5:0");
    sideParts[0].pSkin = findOptionalSkin(u"astronaut5:3");
    sideParts[1].pSkin = findOptionalSkin(u"astronaut5:4");
    auto* sleeve = dynamic_cast<Quad*>(findOptionalSkin(u"astronaut5:8"));
    for (Renderable& limb : limbParts) {
        // Each arm gets a bend of its own and owns it, unlike the other parts, whose skins are
        // looked up and not owned.
        auto* bend = new BendQuad;
        // Without the sleeve skin the arms are still built, only with no texture set.
        if (sleeve) {
            bend->texture = sleeve->texture;
            bend->uv = sleeve->uv;
        }
        bend->segments = gameDetailLevel() > 0 ? LIMB_SEGMENTS : LIMB_SEGMENTS_LOW;
        // The strip is reset after the segment count is chosen, so that it matches the new count.
        bend->resetStrip();
        bend->setOriginAnchor(LIMB_ANCHOR);
        limb.pSkin = bend;
        limb.bOwnsSkin = true;
    }
    // Mirroring the first arm lets both take the same bend value and still move symmetrically.
    limbParts[0].scale = V3(-1.0f, 1.0f, 1.0f);
    for (Renderable* part : {&bodyPart, &limbParts[0], &limbParts[1], &sideParts[0], &sideParts[1]})
        part->updateXform();
}

BendQuad* Astronaut5::limbSkin(int32_t i) const
{
    // An index outside 0 and 1, or a skin of another type, gives null, so callers must test the
    // result.
    return i >= 0 && i < 2 ? dynamic_cast<BendQuad*>(limbParts[i].pSkin) : nullptr;
}

// ---- senders ----

void Astronaut5::construct()
{
    RPCAstronaut5Construct(this).call();
}

ClassRecord* Astronaut5::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        // This replaces the record of EnemyDamageStage, so that a hit also brings the recoil and
        // shake of local_onHit below.
        return RPCAstronaut5OnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCAstronaut5OnKilled::staticClass();
    case EnemyCall::FIRE:
        return RPCAstronaut5Fire::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

// ---- construction and flight ----

void Astronaut5::local_construct()
{
    Enemy::local_construct();
    // Planet 0 gives 250 x 8 = 2000 health and planet 2 gives 2500. maxHealth has to be set before
    // any stage is worked out, as the steps are fractions of it.
    maxHealth = HEALTH_PER_PLANET * (creature::planet() + HEALTH_PLANET_BASE);
    setHealth(maxHealth, -1);
    // Every peer breathes in step.
    breathPhase = creature::sharedRandomF(1.0f);
    NetRoleBase* role = NetRoleBase::current();
    for (const Circle& c : CIRCLES) {
        auto* circle = new CollisionCircle;
        // Each circle is registered before it is attached and replicated.
        if (role) role->registerObject(circle, 0);
        circle->attachTo(this, c.offset, c.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
}

void Astronaut5::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    // The navigator goes first, so the body follows this tick's path point.
    if (nav) nav->tick(time, dt);
    // One breath lasts a second, and the remainder keeps the phase below 1.
    breathPhase = std::fmod(breathPhase + static_cast<float>(dt), 1.0f);
    // This one wave drives the sway, the stretch and the arms, which keeps them in step.
    const float c = std::cos(TWO_PI * breathPhase);
    float h = nav ? nav->heading : rotation.z;
    // In this mode a heading of PI / 2 gives a rotation of 0, so the art is drawn upright for that
    // direction.
    if (nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= PI / 2.0f;
    const V3 from = nav ? nav->position : position;
    const float side = h + PI / 2.0f;
    const V3& push = knockbackOffset.value;
    // With a navigator the place is built anew from its path point, so push and sway do not pile
    // up from tick to tick. At h 0 the sway runs along y, from 4 units below the path point at c =
    // 1 to 4 above it at c = -1.
    position = V3(from.x + push.x - BREATH_SWAY * c * std::cos(side),
                  from.y + push.y - BREATH_SWAY * c * std::sin(side), from.z + push.z);
    rotation = V3(0.0f, 0.0f, h);
    // The width varies between 31/32 and 33/32 while the height takes the inverse, so the body's
    // area stays the same.
    const float s = 1.0f + c / 32.0f;
    scale = V3(s, 1.0f / s, 1.0f);
    updateXform();

    if (ClientScope scope; scope.runs()) {
        // Breathing swings the bend from -PI / 4 at c = -1 to 5 PI / 16 at c = 1. A fresh hit adds
        // a quick tremble of up to a quarter radian, scaled by hitShake.
        float a = (c * 0.5f + 0.5f) * 9.0f * PI / 16.0f - PI / 4.0f +
                  static_cast<float>(std::cos(64.0 * time)) * hitShake * 0.25f;
        if (std::fabs(a) < 0.001f) a = 0.0f;
        for (int32_t i = 0; i < 2; ++i)
            if (BendQuad* limb = limbSkin(i)) limb->setBend(a);
        // The side parts turn against each other by an eighth of the arms' bend.
        sideParts[0].rotation = V3(0.0f, 0.0f, -a / 8.0f);
        sideParts[1].rotation = V3(0.0f, 0.0f, a / 8.0f);
        for (Renderable& part : sideParts)
            part.updateXform();
        // A full shake of 1 fades out in half a second.
        hitShake = std::max(0.0f, hitShake - 2.0f * static_cast<float>(dt));
    }
    // The push is advanced after it was used, so a new recoil shows at its starting value first.
    knockbackOffset.tick(time, dt);
    EnemyDamageStage::tick(time, dt);
}

void Astronaut5::updateXform()
{
    // The base must update xform first, because the parts take it as their post matrix. Any move
    // that skips this method leaves the parts behind.
    EnemyDamageStage::updateXform();
    for (Renderable* part : {&bodyPart, &limbParts[0], &limbParts[1], &sideParts[0], &sideParts[1]})
        part->setPostMatrix(xform);
}

void Astronaut5::render()
{
    // The body over the arms and the tanks.
    for (Renderable* part : {&limbParts[0], &limbParts[1], &sideParts[0], &sideParts[1], &bodyPart})
        part->render();
    EnemyDamageStage::render();
}

// ---- damage stages ----

void Astronaut5::updateDamageStageSkin()
{
    // The looks add up instead of replacing each other: stage 3 shows the first body damage and
    // both damaged sides. An enemy that skips a stage, or is received late, therefore still looks
    // right.
    const char16_t* body = u"astronaut5:0";
    const char16_t* side0 = u"astronaut5:3";
    const char16_t* side1 = u"astronaut5:4";
    if (damageStage >= 1) body = u"astronaut5:1";
    if (damageStage >= 2) side0 = u"astronaut5:5";
    if (damageStage >= 3) side1 = u"astronaut5:6";
    if (damageStage >= 4) body = u"astronaut5:2";
    setPartSkin(bodyPart, body);
    setPartSkin(sideParts[0], side0);
    setPartSkin(sideParts[1], side1);
}

void Astronaut5::onDamageStageChanged()
{
    // Keeps the index inside the table and leaves the intact stage without an effect.
    if (damageStage < 1 || damageStage >= STAGES) return;
    ClientScope scope;
    if (!scope.runs()) return;
    // Only the stage reached is played. With five stages and 2000 health the stages begin at 1600,
    // 1200, 800 and 400, so a single hit down to 1000 throws the debris of stage 2 and skips the
    // glass of stage 1.
    const StageDebris& d = STAGE_DEBRIS[damageStage];
    // Low detail or missing art drops only the debris; the sound below still plays.
    if (gameDetailLevel() > 0 && hasDebrisArt(d.kind)) {
        // The table gives points on the unrotated suit, so they are turned and scaled with the
        // body, while the depth stays that of the enemy.
        const V3 p = local2world(d.at);
        addLocalEffect(new DebrisEffect(d.kind, d.count, V3(p.x, p.y, position.z), d.direction, d.spread,
                                        DEBRIS_MIN_SPEED, DEBRIS_MAX_SPEED, d.minSize, d.maxSize, true, 1.0, 0.0));
    }
    Sound* sound = d.sound ? creature::sound(d.sound) : creature::pick(creature::soundGroup(u"explosionMetals"));
    playPositionalSound(sound, position, d.pitchMin, d.pitchMax);
}

// ---- hits, death and bolts ----

void Astronaut5::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    // The base goes first, so the stage, its points and its debris are settled before the recoil
    // is set.
    EnemyDamageStage::local_onHit(attacker, at, killed);
    if (!killed) creature::recoil(knockbackOffset, position, attacker, at, RECOIL);
    if (ClientScope scope; scope.runs()) {
        // The shake restarts at full strength with each hit instead of adding up.
        hitShake = 1.0f;
        if (!killed) playPositionalSound(creature::pick(creature::soundGroup(u"quoblinPlucks")), at, -0.25f, -0.1f);
    }
}

void Astronaut5::local_onKilled(GameObject* killer)
{
    // The base part of the death runs on every peer, the effects below only where there is a
    // client.
    EnemyDamageStage::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs()) return;
    if (findOptionalResource(u"smoke") && findOptionalResource(u"explosion"))
        addLocalEffect(new SparkTrailEffect(findOptionalTexture(u"debrisPanel"), 3, position, PI / 2.0f,
                                            3.0f * PI / 2.0f, 100.0f, 300.0f, 0.35f, 0.75f, 0u, 0u, 0xFF808080u,
                                            0xFF808080u, 0x80FFFFFFu, 0x00FFFFFFu, 1.5, 0.25));
    if (gameDetailLevel() > 0) {
        for (int i = 0; i < 5; ++i) {
            // Speeds lie between 50 and 100 in any direction. The local generator is enough, as
            // these feathers exist on this peer alone and need not match the others.
            const float speed = 50.0f + 50.0f * gameRandom.getF();
            const float direction = TWO_PI * gameRandom.getF();
            addLocalEffect(new FallingFeather(3, position, speed, direction));
        }
    }
    playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
    // From here it shakes this peer's cameras only.
    if (auto* gc = dynamic_cast<GameController*>(GameControllerView::current())) gc->local_shakeCamera(0.05f, 1.0f);
}

void Astronaut5::local_fire(const V3& at, int32_t)
{
    auto* bolt = new BulletBolt3;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(bolt, 0);
    // The bolt flies in a random direction and is not aimed at a player. The direction comes from
    // the shared generator, as the breathing phase does, so that the peers agree on it.
    bolt->launch(at, creature::sharedRandomF(TWO_PI), BOLT_SPEED, 1.0f, BOLT_COLOUR);
    bolt->netCallPostReplicate();
    bolt->netCallPostReplicateTree();
    GameControllerView* gc = GameControllerView::current();
    if (gc && gc->enemyShotLayer) gc->enemyShotLayer->netAddChild(bolt);
    playPositionalSound(creature::sound(u"zap8"), at, 0.0f, 0.0f);
}
