// The pilots: their calls, values, attacks and escapes.
#include "game/enemies/saucers/UfoPilots.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ScrollingBeam.h"
#include "game/effects/ScrollingQuad.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletBolt.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <type_traits>

namespace pilotcalls
{

// Builds the three kinds of piloted saucer over the network and runs their attacks and the pilots'
// escapes. A pilot's construct() sends a call that carries its target and nothing else, and the
// call's execute() enters local_construct(), which sets health from the planet number. Later
// events pass through callClass(), which names the call that leads to that pilot's own
// local_fire() or local_onKilled(). Those bodies choose the peer with ServerScope or ClientScope
// where the work belongs to one side. New networked objects are registered with the net role
// before they are set up, and replicated before they join a layer or the world.
template <class Pilot> class RPCPilotConstruct : public RPC
{
public:
    explicit RPCPilotConstruct(ZeqBase* p) : RPC(true, true, false, p) {}
    void serialize(Packet& packet) override { serializeTarget<Pilot>(packet); }
    // The cast is unchecked, so the target must really be a Pilot or a class derived from it.
    // local_construct() is virtual, so a derived target runs its own override.
    void execute() override { static_cast<Pilot*>(target)->local_construct(); }
};

class RPCUfoPilotConstruct : public RPCPilotConstruct<UfoPilot>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCUfoPilotConstruct(ZeqBase* p = nullptr) : RPCPilotConstruct(p) {}
};

class RPCUfoPilotZapperConstruct : public RPCPilotConstruct<UfoPilotZapper>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCUfoPilotZapperConstruct(ZeqBase* p = nullptr) : RPCPilotConstruct(p) {}
};

class RPCUfoPilotBomberConstruct : public RPCPilotConstruct<UfoPilotBomber>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCUfoPilotBomberConstruct(ZeqBase* p = nullptr) : RPCPilotConstruct(p) {}
};

// One call for each event that a pilot answers with its own body; callClass() hands out their
// records. UfoPilot has none for the kill because it keeps the saucer's local_onKilled().
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoPilotFire, RPCEnemyFire, UfoPilot);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoPilotZapperOnKilled, RPCEnemyOnKilled, UfoPilotZapper);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoPilotZapperFire, RPCEnemyFire, UfoPilotZapper);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoPilotBomberOnKilled, RPCEnemyOnKilled, UfoPilotBomber);
KZ5_DECLARE_OVERRIDE_CALL(RPCUfoPilotBomberFire, RPCEnemyFire, UfoPilotBomber);

} // namespace pilotcalls

using namespace pilotcalls;

// The pilots' records name the plain enemy as their parent, not the saucer.
ZEQ_REGISTER_CLASS_ID(UfoPilot, Enemy, 0x52967096);
ZEQ_REGISTER_CLASS_ID(UfoPilotZapper, Enemy, 0x52b86fcf);
// The B zapper has no construct call of its own. It inherits construct(), and the cast to
// UfoPilotZapper in that call holds for a B as well.
ZEQ_REGISTER_CLASS(UfoPilotZapperB, UfoPilotZapper);
ZEQ_REGISTER_CLASS_ID(UfoPilotBomber, Enemy, 0xe293ad02);
ZEQ_REGISTER_CLASS(RPCUfoPilotConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCUfoPilotFire, RPC);
ZEQ_REGISTER_CLASS_ID(RPCUfoPilotZapperConstruct, RPC, 0x650252f7);
ZEQ_REGISTER_CLASS(RPCUfoPilotZapperOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCUfoPilotZapperFire, RPC);
ZEQ_REGISTER_CLASS(RPCUfoPilotBomberConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCUfoPilotBomberOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCUfoPilotBomberFire, RPC);

namespace
{

// These are indexes into dropChance and dropCount, not amounts.
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
constexpr int32_t DROP_COIN_2 = 6;
constexpr int32_t DROP_FOOD_9 = 8;
constexpr int32_t DROP_FOOD_8 = 9;
constexpr int32_t DROP_FOOD_7 = 10;
constexpr int32_t DROP_FOOD_3_TO_6 = 15;

constexpr int32_t PILOT_POINTS = 9999;
constexpr int32_t ZAPPER_POINTS = 2500;
constexpr int32_t BOMBER_POINTS = 5000;
constexpr double TIMED_FIRE_MIN = 5.0;
constexpr double TIMED_FIRE_MAX = 20.0;

// The warning beam: texture widths per second, the anchor at the middle of its left edge, the
// seconds it shows and its colour.
constexpr float WARNING_SCROLL = -0.25f;
constexpr int WARNING_ANCHOR = 4;
constexpr double WARNING_LIFETIME = 1.0;
constexpr UColor WARNING_COLOUR = 0xff0080ffu;
// The cone beam: its aperture, progress per second (0.5 s of life) and ramp.
constexpr float BEAM_APERTURE = creature::PI / 16.0f;
constexpr double BEAM_RATE = 2.0;
constexpr double BEAM_RAMP = 0.25;

// The zapper's bolts: each pi/16 off the line down the screen, speed per unit of zoom, colours.
constexpr float BOLT_HALF_SPREAD = creature::PI / 16.0f;
constexpr float BOLT_SPEED = 150.0f;
constexpr UColor BOLT_COLOUR = 0x80008000u;
constexpr UColor BOLT_FRONT_COLOUR = 0xff80ff00u;

// The escaping creature: the cockpit point it starts from and the curve it flies.
constexpr float ESCAPE_Y = 10.0f;
constexpr int32_t ESCAPE_ORIENTATION = 1;
constexpr int32_t ESCAPE_LOOP_MODE = 2;
constexpr float ESCAPE_SPEED = 100.0f;
constexpr int32_t BODY_FRAMES = 48;
constexpr int32_t LOOK_AT_PLAYER = 2;

// The skins come from optional lookups, so an entry can be null. pSkin starts on the intact entry,
// which is also what updateDamageStageSkin() picks for stage 0, so nothing changes there until the
// cockpit cracks.
void setCommonPilotValues(UfoSaucer& pilot, const char16_t* intact, const char16_t* damaged, int32_t points)
{
    pilot.stageSkins[0] = findOptionalSkin(intact);
    pilot.stageSkins[1] = findOptionalSkin(damaged);
    pilot.pSkin = pilot.stageSkins[0];
    pilot.points = points;
    pilot.resistMask = Bullet::DAMAGE_CORN;
}

// The zapper's and bomber's shared drop table.
void setArmedPilotDrops(UfoSaucer& pilot)
{
    const struct {
        int32_t kind;
        float chance;
    } drops[] = {{DROP_POWERUP, 0.02f}, {DROP_GIFT, 0.02f},          {DROP_FOOD_9, 0.02f},
                 {DROP_FOOD_8, 0.025f}, {DROP_FOOD_7, 1.0f / 30.0f}, {DROP_FOOD_3_TO_6, 0.05f}};
    // Writes just the kinds listed in the table; the other entries keep what the constructors
    // before it gave them.
    for (const auto& d : drops) {
        pilot.dropChance[d.kind] = d.chance;
        pilot.dropCount[d.kind] = 1;
    }
}

// Gives null both when there is no current controller and when the current view is of another
// class, so callers must test the result.
GameController* gameController()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

// Last step for a networked shot, called once it is launched. Without a controller or an enemy
// shot layer the shot is replicated but joins no layer.
void fileShot(ZeqBase* shot)
{
    shot->netCallPostReplicate();
    shot->netCallPostReplicateTree();
    if (GameControllerView* gc = GameControllerView::current(); gc && gc->enemyShotLayer)
        gc->enemyShotLayer->netAddChild(shot);
}

// Server side: the pilot's creature leaves the dead saucer from its cockpit: created with its own
// construct call, queued into the world and sent off along a curve.
template <class Creature> void releasePilot(UfoSaucer& saucer)
{
    // The caller must already be inside a running ServerScope, as nothing here tests for it;
    // otherwise each peer that handles the kill would make a creature of its own.
    NetRoleBase* role = NetRoleBase::current();
    auto* creature = new Creature;
    if (role) role->registerObject(creature, 0);
    creature->construct();
    creature->netCallPostReplicate();
    creature->netCallPostReplicateTree();
    if (GameController* gc = gameController()) gc->queueObject(creature);
    // The test is made at compile time, so the branch is dropped for Quobling, which therefore
    // needs neither of these two methods.
    if constexpr (std::is_same_v<Creature, Quoblin>) {
        // The remainder keeps the frame number below 48.
        creature->setBodySkin(0, static_cast<int32_t>(gameRandom.next() % BODY_FRAMES));
        creature->setLookMode(LOOK_AT_PLAYER);
    }
    Navigator* nav = creature->getNavigator();
    // Without a navigator the creature is already in the world but gets no start point and no
    // curve.
    if (!nav) return;
    nav->setOrientation(ESCAPE_ORIENTATION);
    nav->setLoopMode(ESCAPE_LOOP_MODE);
    // local2world() applies the saucer's tilt, so the creature starts at the cockpit even when the
    // saucer is turned. With no turn or scale, a saucer at (100, 200) releases it at (100, 210).
    nav->gotoPoint(saucer.local2world(V3(0.0f, ESCAPE_Y, 0.0f)), 0.0f, nullptr);
    auto* curve = new NavCurveFollow;
    if (role) role->registerObject(curve, 0);
    curve->setup(ESCAPE_SPEED, false, -0.8f, 0.8f, 0.8f, -0.5f, 100.0f);
    curve->netCallPostReplicate();
    curve->netCallPostReplicateTree();
    // The curve is handed over last, once it is registered, set up and replicated, and after the
    // start point has been given.
    nav->addCommand(curve);
}

} // namespace

// ---- UfoPilot ----

UfoPilot::UfoPilot()
{
    setCommonPilotValues(*this, u"ufoPilot:0", u"ufoPilot:1", PILOT_POINTS);
    weakMask = Bullet::DAMAGE_LIGHTNING;
    // The coin's chance is 1.0, against at most 0.05 for an entry in the armed pilots' table.
    dropChance[DROP_COIN_2] = 1.0f;
    dropCount[DROP_COIN_2] = 1;
}

void UfoPilot::construct()
{
    RPCUfoPilotConstruct(this).call();
}

ClassRecord* UfoPilot::callClass(EnemyCall call) const
{
    if (call == EnemyCall::FIRE) return RPCUfoPilotFire::staticClass();
    return UfoSaucer::callClass(call);
}

void UfoPilot::local_construct()
{
    // The health does not travel in the call: each peer works it out from its own planet number,
    // so the peers must agree on that number. Planet 4 gives 250 * 4 + 1500 = 2500.
    constructWithHealth(fullHealth(creature::planet()));
}

// The parameter picks the attack: -1 shows the warning, 0 fires the beam, and other values do
// nothing. The warning is a local picture added with addChild(), while the beam is a registered
// shot that goes through fileShot().
void UfoPilot::local_fire(const V3& at, int32_t parameter)
{
    if (parameter == ATTACK_WARNING) {
        ClientScope scope;
        // Leaving here keeps the warning off peers that do not draw.
        if (!scope.runs()) return;
        GameController* gc = gameController();
        auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"warningBeam:0"));
        if (!gc || !gc->lowEffectLayer || !source) return;
        auto* beam = new ScrollingBeam(WARNING_SCROLL, source);
        beam->follow(this);
        beam->quad()->setLength(static_cast<float>(gameScreenHeight()));
        beam->quad()->setOriginAnchor(WARNING_ANCHOR);
        beam->position = at;
        // A quarter turn clockwise points the beam's length down the screen. With the anchor at
        // the middle of its left edge, it hangs from the firing point instead of being centred on
        // it.
        beam->rotation = V3(0.0f, 0.0f, -creature::PI / 2.0f);
        beam->setScaleXY(gc->zoom);
        beam->lifetime = WARNING_LIFETIME;
        beam->color = WARNING_COLOUR;
        // Comes after position, rotation and scale are set, so the transform is built from the
        // final values.
        beam->updateXform();
        gc->lowEffectLayer->addChild(beam);
    } else if (parameter == ATTACK_BEAM) {
        auto* beam = new BulletTaperBlue;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(beam, 0);
        // Uses the same point and the same downward angle as the warning, so the cone follows the
        // line the warning showed if the saucer has not moved.
        beam->launch(this, at, -creature::PI / 2.0f, BEAM_APERTURE, BEAM_RATE, BEAM_RAMP);
        fileShot(beam);
    }
}

// ---- UfoPilotZapper ----

UfoPilotZapper::UfoPilotZapper()
{
    setCommonPilotValues(*this, u"ufoPilot:2", u"ufoPilot:3", ZAPPER_POINTS);
    weakMask = Bullet::DAMAGE_ENERGY;
    fireIntervalMin = TIMED_FIRE_MIN;
    fireIntervalMax = TIMED_FIRE_MAX;
    setArmedPilotDrops(*this);
}

void UfoPilotZapper::construct()
{
    RPCUfoPilotZapperConstruct(this).call();
}

// Fire and kill lead to the zapper's own bodies. Other events, hits among them, fall through to
// the saucer's choice.
ClassRecord* UfoPilotZapper::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCUfoPilotZapperFire::staticClass();
    case EnemyCall::KILLED:
        return RPCUfoPilotZapperOnKilled::staticClass();
    default:
        return UfoSaucer::callClass(call);
    }
}

void UfoPilotZapper::local_construct()
{
    // Planet 4 gives 200 * 4 + 500 = 1300.
    constructWithHealth(fullHealth(creature::planet()));
}

void UfoPilotZapper::local_onKilled(GameObject* killer)
{
    UfoSaucer::local_onKilled(killer);
    // The saucer's body runs first, so the wreck is queued before the pilot. The scope object
    // lives until the end of the if statement and so covers the whole release.
    if (ServerScope scope; scope.runs()) releasePilot<Quobling>(*this);
}

void UfoPilotZapper::local_fire(const V3& at, int32_t parameter)
{
    if (parameter != 0) return;
    GameController* gc = gameController();
    // Half a turn from the controller's heading. With the fallback heading of pi/2, which is up, c
    // is 3 pi/2, straight down.
    const float c = (gc ? gc->heading.value : creature::PI / 2.0f) + creature::PI;
    const float speed = BOLT_SPEED * (gc ? gc->zoom : 1.0f);
    for (int32_t i = 0; i < 2; ++i) {
        auto* bolt = new BulletBolt1;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(bolt, 0);
        // The first bolt gets c - pi/16 and the second c + pi/16. For c at 270 degrees that is
        // 258.75 and 281.25 degrees.
        const float angle = c - BOLT_HALF_SPREAD + static_cast<float>(i) * 2.0f * BOLT_HALF_SPREAD;
        bolt->launchLayered(at, angle, speed, 1.0f, BOLT_COLOUR, BOLT_FRONT_COLOUR);
        fileShot(bolt);
    }
    // Outside the loop, so the pair of bolts makes one sound.
    playPositionalSound(creature::sound(u"zap4"), at, 0.0f, 0.0f);
}

// The zapper's constructor has already run, so this overwrites the minimum of 5.0 set there.
// Skins, points, drops and calls stay the zapper's.
UfoPilotZapperB::UfoPilotZapperB()
{
    // Only the maximum is kept: without a minimum the timer never fires.
    fireIntervalMin = 0.0;
    fireIntervalMax = TIMED_FIRE_MAX;
}

// ---- UfoPilotBomber ----

UfoPilotBomber::UfoPilotBomber()
{
    setCommonPilotValues(*this, u"ufoPilot:4", u"ufoPilot:5", BOMBER_POINTS);
    weakMask = Bullet::DAMAGE_ENERGY;
    fireIntervalMin = TIMED_FIRE_MIN;
    fireIntervalMax = TIMED_FIRE_MAX;
    setArmedPilotDrops(*this);
    bomberSprite.pSkin = findOptionalSkin(u"ufoPilot:6");
}

void UfoPilotBomber::construct()
{
    RPCUfoPilotBomberConstruct(this).call();
}

ClassRecord* UfoPilotBomber::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::FIRE:
        return RPCUfoPilotBomberFire::staticClass();
    case EnemyCall::KILLED:
        return RPCUfoPilotBomberOnKilled::staticClass();
    default:
        return UfoSaucer::callClass(call);
    }
}

void UfoPilotBomber::local_construct()
{
    // Planet 4 gives 200 * 4 + 1000 = 1800.
    constructWithHealth(fullHealth(creature::planet()));
}

void UfoPilotBomber::tick(double time, double dt)
{
    // The saucer moves first, so the sprite copies this tick's position and rotation; copied
    // earlier, it would trail the body by one tick.
    UfoSaucer::tick(time, dt);
    if (ClientScope scope; scope.runs()) {
        bomberSprite.position = position;
        bomberSprite.rotation = rotation;
        bomberSprite.updateXform();
    }
}

void UfoPilotBomber::render()
{
    UfoSaucer::render();
    bomberSprite.render();
}

void UfoPilotBomber::local_onKilled(GameObject* killer)
{
    UfoSaucer::local_onKilled(killer);
    if (ServerScope scope; scope.runs()) releasePilot<Quoblin>(*this);
}

// The parameter is ignored, so any fire command drops an egg. The server alone picks the player
// and makes the egg, which keeps the random choices in one place.
void UfoPilotBomber::local_fire(const V3& at, int32_t)
{
    if (ServerScope scope; scope.runs()) {
        MyRootObject* root = MyRootObject::current();
        PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
        // A player whose ship is gone (between lives, or after the last) is no target.
        const GameObject* ship = player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
        if (ship) {
            const float angle = std::atan2(ship->position.y - at.y, ship->position.x - at.x);
            // Maps a draw from 0 to 1 onto -30 to 30 units: 0.75 gives 2 * 30 * 0.75 - 30 = 15.
            const float offset = 2.0f * EGG_SPREAD * gameRandom.getF() - EGG_SPREAD;
            const float side = angle + creature::PI / 2.0f;
            // Shifts the start at right angles to the line of fire while the angle stays the same,
            // so the egg flies parallel to that line. With the ship straight below, side is 0 and
            // an offset of 15 moves the start 15 units to the right.
            const V3 start(at.x + offset * std::cos(side), at.y + offset * std::sin(side), at.z);
            Egg5::drop(start, angle, EGG_SPEED, 1.0f, false);
        }
    }
    // Outside the server block, so peers that drop nothing still play it.
    playPositionalSound(creature::sound(u"eggDrop"), at, -0.25f, 0.25f);
}
