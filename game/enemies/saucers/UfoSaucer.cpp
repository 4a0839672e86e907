// The saucer: its calls, construction, flight and engine, the cracked cockpit and the wreck.
#include "game/enemies/saucers/UfoSaucer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/DebrisEffect.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/saucers/UfoWreck.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace saucercalls
{

// Gives a saucer its collision circle and health, flies it after its navigator, and turns damage
// and death into cracks, sounds and a wreck. Construction arrives through the call below, though
// the pilot classes enter by constructWithHealth() from their own calls. In each tick the
// navigator moves first, then the saucer takes its position and heading, and then drawing peers
// bring the body sprite and engine sound into line. damageStage links the parts: it sets the size
// of the wobble and the cockpit skin. The engine sound is shared by tick(), which starts and pans
// it, and onDamageStageChanged(), which switches it to the damaged engine.
class RPCUfoSaucerConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCUfoSaucerConstruct(ZeqBase* s = nullptr) : RPC(true, true, false, s) {}
    void serialize(Packet& packet) override { serializeTarget<UfoSaucer>(packet); }
    void execute() override { static_cast<UfoSaucer*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCUfoSaucerOnHit, RPCEnemyOnHit, UfoSaucer);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoSaucerOnKilled, RPCEnemyOnKilled, UfoSaucer);

} // namespace saucercalls

using namespace saucercalls;

ZEQ_REGISTER_CLASS(UfoSaucer, EnemyDamageStage);
ZEQ_REGISTER_CLASS(RPCUfoSaucerConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCUfoSaucerOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCUfoSaucerOnKilled, RPC);

namespace
{

constexpr int32_t STAGES = 2;
constexpr float CORONA_SIZE = 250.0f;
constexpr int32_t GLASS_PIECES = 6;
constexpr float GLASS_SPEED_MIN = 100.0f;
constexpr float GLASS_SPEED_MAX = 300.0f;
constexpr double ENGINE_FADE_IN = 1.0;
constexpr double ENGINE_FADE_OUT = 0.25;

// The role's no-sound flag (the second local client of a two-player game stays silent).
bool peerPlaysSounds()
{
    NetRole* role = THEROLE;
    return !(role && role->bSecondaryClient);
}

} // namespace

namespace saucer
{

// Out-of-range phases are clamped and an empty animation gives 0, so callers need not test first.
// With 8 frames, phase 0.5 gives frame 4, and phase 1.0 gives 8, which is capped to 7.
int32_t loopFrame(int32_t count, float phase)
{
    if (count <= 0) return 0;
    const int32_t i = static_cast<int32_t>(static_cast<float>(count) * std::clamp(phase, 0.0f, 1.0f));
    return std::min(i, count - 1);
}

float advancePhase(float phase, float rate, double dt)
{
    // fmod drops whole cycles, so a long tick is no problem: 0.75 + 8 * 0.1 = 1.55 becomes 0.55.
    float p = std::fmod(phase + rate * static_cast<float>(dt), 1.0f);
    // fmod keeps the sign of its input, so a negative rate can leave p below zero: 0.1 - 0.3 =
    // -0.2 becomes 0.8.
    if (p < 0.0f) p += 1.0f;
    return p;
}

} // namespace saucer

// The random starting phase keeps saucers that appear together from animating in step.
UfoSaucer::UfoSaucer() : saucerFrames(findOptionalTexture(u"ufoSaucer")), saucerPhase(gameRandom.getF())
{
    classprop_numDamageStages = STAGES;
    bMayCarryKey = true;
    coronaSize = CORONA_SIZE;
}

UfoSaucer::~UfoSaucer()
{
    engineSound.stop(ENGINE_FADE_OUT);
}

void UfoSaucer::construct()
{
    RPCUfoSaucerConstruct(this).call();
}

// The pilots' callClass() falls back to this one, so a hit on any of them uses the call named
// here, as does a plain pilot's death.
ClassRecord* UfoSaucer::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCUfoSaucerOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCUfoSaucerOnKilled::staticClass();
    default:
        return EnemyDamageStage::callClass(call);
    }
}

void UfoSaucer::local_construct()
{
    Enemy::local_construct();
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    // Centred on the saucer's origin. The circle is registered before it is attached and
    // replicated afterwards, when its owner and radius are set.
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void UfoSaucer::constructWithHealth(int32_t fullHealth)
{
    // The qualified name matters: a plain local_construct() would be a virtual call back into the
    // pilot's override, which calls this method, and would never end.
    UfoSaucer::local_construct();
    // The maximum is replaced before the health is set, so setHealth() does not work against the
    // old one.
    maxHealth = fullHealth;
    setHealth(fullHealth, -1);
}

void UfoSaucer::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    // Without a navigator the saucer stays where it is and wobbles about an angle of 0.
    float h = nav ? nav->heading : 0.0f;
    // In this mode the heading is a direction of travel, with 0 to the right, while the saucer's
    // own top points up. Flying straight up, pi/2, therefore gives a rotation of 0.
    if (nav && nav->orientationMode == Navigator::ORIENT_DIRECTION) h -= creature::PI / 2.0f;
    const float amplitude = damageStage == 0 ? WOBBLE_INTACT : WOBBLE_DAMAGED;
    // The wobble is worked out from the absolute time and not added up, so it cannot drift away
    // from the heading. At 32 radians per second it swings about five times a second, by roughly
    // 1.1 degrees intact and 4.6 damaged.
    rotation = V3(0.0f, 0.0f, h + amplitude * std::cos(WOBBLE_RATE * static_cast<float>(time)));
    if (nav) position = nav->position;
    updateXform();
    if (ClientScope scope; scope.runs()) {
        saucerPhase = saucer::advancePhase(saucerPhase, BODY_RATE, dt);
        const int32_t n = creature::frameCount(saucerFrames);
        // When no frame is found the sprite keeps the skin it had.
        if (Skin* frame = creature::frameOf(saucerFrames, saucer::loopFrame(n, saucerPhase)))
            saucerSprite.pSkin = frame;
        saucerSprite.position = position;
        saucerSprite.rotation = rotation;
        saucerSprite.updateXform();
        // An intangible saucer neither starts its engine nor pans it.
        if (!bIntangible && peerPlaysSounds()) {
            // While a sound is playing it is just panned, so the damaged engine begun by
            // onDamageStageChanged() is not replaced by the ordinary hum.
            if (engineSound.isPlaying())
                engineSound.updatePan(position);
            else
                engineSound.play(creature::sound(u"engineUfo"), position, 1.0f, ENGINE_FADE_IN,
                                 0.5f + 0.5f * gameRandom.getF());
        }
    }
    // Comes last, so the base tick sees the position and rotation set above.
    Enemy::tick(time, dt);
}

void UfoSaucer::render()
{
    Enemy::render();
    saucerSprite.render();
}

void UfoSaucer::updateDamageStageSkin()
{
    // The clamp keeps the index inside the two skins whatever the stage.
    Skin* skin = stageSkins[std::clamp(damageStage, 0, 1)];
    // An unchanged skin returns early and saves rebuilding the transform.
    if (skin == pSkin) return;
    pSkin = skin;
    updateXform();
}

void UfoSaucer::onDamageStageChanged()
{
    ClientScope scope;
    if (!scope.runs()) return;
    // The glass needs its sheets: content without them shows no burst.
    if (findOptionalResource(u"debrisGlass") && findOptionalResource(u"debrisGlass2"))
        addLocalEffect(new DebrisEffect(DEBRIS_ANY_GLASS, GLASS_PIECES, local2world(V3(0.0f, GLASS_Y, 0.0f)),
                                        creature::PI / 2.0f, creature::PI, GLASS_SPEED_MIN, GLASS_SPEED_MAX, 1.0f, 1.0f,
                                        true, 1.0, 0.0));
    // Not tied to the glass sheets, so the break is heard even when no burst can be shown.
    playPositionalSound(creature::sound(u"glassShatterLight"), position, -0.25f, -0.25f);
    engineSound.play(creature::sound(u"engineUfoDamaged"), position, 1.0f, ENGINE_FADE_IN,
                     0.5f + 0.5f * gameRandom.getF());
}

void UfoSaucer::local_onHit(GameObject* attacker, const V3& at, bool killed)
{
    EnemyDamageStage::local_onHit(attacker, at, killed);
    // A killing hit makes no ricochet; local_onKilled() plays the sounds of the death.
    if (killed) return;
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"ricochets")), at, -0.25f, 0.25f);
}

void UfoSaucer::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (ServerScope scope; scope.runs()) {
        // The saucer's own up direction, wobble included. The wreck is thrown that way at 100
        // units per second: a rotation of 0 gives a flight of (0, 100).
        const float a = rotation.z + creature::PI / 2.0f;
        auto* wreck = new UfoWreck;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(wreck, 0);
        wreck->construct(position, rotation.z, V3(WRECK_SPEED * std::cos(a), WRECK_SPEED * std::sin(a), 0.0f));
        wreck->netCallPostReplicate();
        wreck->netCallPostReplicateTree();
        if (GameController* gc = controller()) gc->queueObject(wreck);
    }
    // A second test and not an else, so a peer that holds both roles makes the wreck and plays the
    // sounds.
    if (ClientScope scope; scope.runs()) {
        playPositionalSound(creature::pick(creature::soundGroup(u"impactMetal2s")), position, 0.0f, 0.2f);
        playPositionalSound(creature::sound(u"engineSputter"), position, -0.25f, 0.25f);
    }
}
