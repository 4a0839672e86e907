// The fighting cave boss: its calls, the script of moves and attacks, and the four attacks.
#include "game/enemies/bosses/cave/BossCaveSpitter.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ScrollingBeam.h"
#include "game/effects/ScrollingQuad.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/crystals/CrystalThrown.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/BulletPollen.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

namespace cavespittercalls
{

// Runs the boss's fight as a chain of states. local_construct parks the boss and asks for ENTRY;
// local_onStateChange starts the movement or attack of each state and, except in MOVE, asks for
// the next one after a fixed time. MOVE ends when the server's tick finds the navigator idle and
// picks the next attack, so the round is WARNING with CRYSTAL, then BURST, then POLLEN, with a
// MOVE after each. The server alone calls fire, and local_fire carries the attack out. Peers stay
// alike only if they make the same shared random draws and registrations in the same order.
class RPCBossCaveSpitterConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossCaveSpitterConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossCaveSpitter>(packet); }
    void execute() override { static_cast<BossCaveSpitter*>(target)->local_construct(); }
};

// The enemy's fire call's wire form: x, y, then the attack.
KZ5_DECLARE_OVERRIDE_CALL(RPCBossCaveSpitterFire, RPCEnemyFire, BossCaveSpitter);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossCaveSpitterOnStateChange, RPCGameObjectOnStateChange, BossCaveSpitter);

} // namespace cavespittercalls

using namespace cavespittercalls;

ZEQ_REGISTER_CLASS_ID(BossCaveSpitter, BossCave, 0x1e3e9897u);
ZEQ_REGISTER_CLASS_ID(RPCBossCaveSpitterConstruct, RPC, 0x4dd1473fu);
ZEQ_REGISTER_CLASS(RPCBossCaveSpitterFire, RPC);
ZEQ_REGISTER_CLASS(RPCBossCaveSpitterOnStateChange, RPC);

namespace
{

using creature::PI;

// Far below the screen until the entry.
constexpr float WAITING_DEPTH = -4096.0f;
constexpr double ENTRY_DELAY = 4.0;
// Seconds from each state to the next one the script asks for.
constexpr double ENTRY_TIME = 5.0;
constexpr double POLLEN_TIME = 3.0;
constexpr double WARNING_TIME = 1.0;
constexpr double CRYSTAL_TIME = 5.0;
constexpr double BURST_TIME = 6.0;

// The arc: from 1.5 half-widths left of the centre to as far right, bowed upwards.
constexpr float PATH_REACH = 1.5f;
constexpr float PATH_TANGENT = 300.0f;
constexpr float PATH_SPEED = 100.0f;
constexpr int32_t ENTRY_EASING = 4;
constexpr int32_t MOVE_EASING = 6;
// A move ends a quarter to three quarters along the arc.
constexpr float MOVE_LOW = 0.25f;
constexpr float MOVE_RANGE = 0.5f;

// Loud while moving; while attacking nearly silent but never 0, which would stop the loop.
constexpr float ENGINE_LOUD = 1.0f;
constexpr float ENGINE_QUIET = 0.001f;

constexpr float POLLEN_SPEED_MIN = 100.0f;
constexpr float POLLEN_SPEED_RANGE = 200.0f;
constexpr float WARNING_SCROLL = -0.25f;
constexpr int WARNING_ANCHOR = 4;
constexpr double WARNING_LIFETIME = 1.0;
constexpr uint32_t WARNING_COLOUR = 0xffff0000u;

// The crystal from the top edge, pointing down.
constexpr float TOP_CRYSTAL_SCALE = 1.3f;
constexpr double TOP_CRYSTAL_THRUST = 1.0;
constexpr double TOP_CRYSTAL_HOLD = 1.0;
constexpr double TOP_CRYSTAL_RETRACT = 4.0;
constexpr float TOP_SHAKE = 0.1f;
constexpr float TOP_SHAKE_TIME = 1.0f;
// The burst: five crystals fanned over three eighths of a turn behind the heading.
constexpr float BURST_TURN = 9.0f * PI / 8.0f;
constexpr float BURST_FAN = 3.0f * PI / 4.0f;
constexpr float BURST_SCALE_MIN = 0.5f;
constexpr float BURST_SCALE_RANGE = 0.4f;
constexpr float BURST_DELAY_RANGE = 0.5f;
constexpr double BURST_THRUST = 0.5;
constexpr double BURST_HOLD = 10.0;
constexpr double BURST_RETRACT = 2.0;
constexpr float BURST_PITCH = 0.5f;

GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

float halfWidth()
{
    GameController* gc = controllerNow();
    return gc ? gc->halfVisibleWidth() : 400.0f;
}

float halfHeight()
{
    GameController* gc = controllerNow();
    return gc ? gc->halfVisibleHeight() : 300.0f;
}

} // namespace

void BossCaveSpitter::construct()
{
    RPCBossCaveSpitterConstruct(this).call();
}

ClassRecord* BossCaveSpitter::callClass(EnemyCall call) const
{
    // Only firing and state changes are replaced here; hits and kills still get BossCave's calls
    // through the default.
    switch (call) {
    case EnemyCall::FIRE:
        return RPCBossCaveSpitterFire::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCBossCaveSpitterOnStateChange::staticClass();
    default:
        return BossCave::callClass(call);
    }
}

void BossCaveSpitter::local_construct()
{
    BossCave::local_construct();
    // Set before setHealth, which fills the boss up to this value.
    maxHealth = MAX_HEALTH;
    setHealth(maxHealth, -1);
    if (Navigator* nav = getNavigator()) nav->gotoPoint(V3(0.0f, WAITING_DEPTH, 0.0f), 0.0f, nullptr);
    // The opening runs on fixed times: ENTRY 4 s after construction, POLLEN 5 s later at 9 s, and
    // the first MOVE 3 s after that at 12 s.
    netGotoState(ENTRY, ENTRY_DELAY);
}

void BossCaveSpitter::tick(double time, double dt)
{
    // Counted before the base tick, so a state entered during that tick is logged with the time
    // already brought up to date.
    age += dt;
    BossCave::tick(time, dt);
    ServerScope scope;
    // MOVE has no timed end, so this check is its only way out. Its path must be queued on
    // entering the state, or the idle navigator would pass for an arrival at once.
    if (!scope.runs() || state != MOVE || !boss::navigatorIdle(*this)) return;
    // Arrived: the next attack of the round.
    switch (attackCounter) {
    // attackCounter names the attack that comes next and moves on only here, on the server.
    // CRYSTAL has no case because WARNING leads to it by itself.
    case 0:
        netGotoState(WARNING, 0.0);
        attackCounter = 1;
        break;
    case 1:
        netGotoState(BURST, 0.0);
        attackCounter = 2;
        break;
    default:
        netGotoState(POLLEN, 0.0);
        attackCounter = 0;
        break;
    }
}

// Every call builds the same full arc and travels only the part between the two fractions, so a
// path joins the last one as long as `from` is the fraction where that one ended.
void BossCaveSpitter::addPath(float from, float to, int32_t easing)
{
    const float reach = PATH_REACH * halfWidth();
    auto* path = new NavBezier;
    boss::registerNew(path);
    path->setSpeed(PATH_SPEED, false);
    path->netCallPostReplicate();
    path->netCallPostReplicateTree();
    path->setEasing(easing);
    path->setRange(from, to);
    // With a half-width of 400 the reach is 600: the arc starts at x -600 heading up and right,
    // and ends at x 600 heading down and right.
    path->addCurveVertex(V3(-reach, 0.0f, 0.0f), V3(PATH_TANGENT, PATH_TANGENT, 0.0f));
    path->addCurveVertex(V3(reach, 0.0f, 0.0f), V3(PATH_TANGENT, -PATH_TANGENT, 0.0f));
    if (Navigator* nav = getNavigator()) nav->addCommand(path);
}

void BossCaveSpitter::local_onStateChange()
{
    boss::logState(*this, state, age);
    switch (state) {
    case ENTRY:
        slideEngineVolume(ENGINE_LOUD);
        // Remembered as the place where the next MOVE starts. The entry covers the first half of
        // the arc, from fraction 0 to the middle.
        pathFraction = 0.5f;
        addPath(0.0f, pathFraction, ENTRY_EASING);
        netGotoState(POLLEN, ENTRY_TIME);
        break;
    case MOVE: {
        // The old end must be saved before the draw below replaces it, both as the start of the
        // new path and to tell the direction.
        const float old = pathFraction;
        // Drawn from the shared generator so that all peers head for the same place, between 0.25
        // and 0.75.
        pathFraction = MOVE_LOW + creature::sharedRandomF(MOVE_RANGE);
        addPath(old, pathFraction, MOVE_EASING);
        // Already at the interval, so the next client tick with a positive dt passes it and a
        // bulge starts along with the move.
        pulseTimer = 1.0;
        // A move to a lower fraction goes left, for example from 0.6 to 0.4, and its bulges run
        // the other way along the body.
        bPulseReverse = pathFraction < old;
        slideEngineVolume(ENGINE_LOUD);
        break;
    }
    case POLLEN:
        slideEngineVolume(ENGINE_QUIET);
        // Only the server fires, so its position is the one the attack uses; the call hands that
        // point to local_fire.
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_POLLEN);
        netGotoState(MOVE, POLLEN_TIME);
        break;
    case WARNING:
        slideEngineVolume(ENGINE_QUIET);
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_WARNING);
        netGotoState(CRYSTAL, WARNING_TIME);
        break;
    // No volume change here: WARNING, which leads to this state, has already turned the engine
    // down.
    case CRYSTAL:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_CRYSTAL);
        netGotoState(MOVE, CRYSTAL_TIME);
        break;
    case BURST:
        slideEngineVolume(ENGINE_QUIET);
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_BURST);
        netGotoState(MOVE, BURST_TIME);
        break;
    default:
        break;
    }
}

void BossCaveSpitter::local_fire(const V3& point, int32_t attack)
{
    // Where the others fire from: the point as the call carries it.
    const V3 at(Packet::halfToFloat(Packet::floatToHalf(point.x)), Packet::halfToFloat(Packet::floatToHalf(point.y)),
                0.0f);
    switch (attack) {
    case ATTACK_POLLEN:
        // Every peer spits the same pollen (the launch draws the sway from the shared generator too).
        for (int32_t i = 0; i < POLLEN_SHOTS; ++i) {
            // Angles from pi to 2 pi cover the lower half circle, and speeds run from 100 to 300.
            // Angle and speed are drawn in separate statements because C++ does not fix the order
            // of evaluation within one argument list, and peers must draw in the same order.
            const float angle = PI + creature::sharedRandomF(PI);
            const float speed = POLLEN_SPEED_MIN + creature::sharedRandomF(POLLEN_SPEED_RANGE);
            auto* pollen = new BulletPollen;
            boss::registerNew(pollen);
            pollen->launch(at, angle, speed);
            // Filed only after the launch, so the shot enters the list with its course set.
            boss::fileShot(pollen);
        }
        if (ClientScope scope; scope.runs()) playPositionalSound(creature::sound(u"pollenSpit"), at, 0.0f, 0.0f);
        break;
    case ATTACK_WARNING: {
        ClientScope scope;
        GameController* gc = controllerNow();
        auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"warningBeam:0"));
        // The beam is only a picture: it is not registered, and if the layer or the frame is
        // missing it is left out while the script still goes on to CRYSTAL.
        if (!scope.runs() || !gc || !gc->lowEffectLayer || !source) break;
        auto* beam = new ScrollingBeam(WARNING_SCROLL, source);
        beam->follow(this);
        beam->quad()->setLength(static_cast<float>(gameScreenHeight()));
        beam->quad()->setOriginAnchor(WARNING_ANCHOR);
        beam->position = at;
        // A quarter turn clockwise points the beam straight down, and its length of a full screen
        // height lets it cross the screen.
        beam->rotation = V3(0.0f, 0.0f, -PI / 2.0f);
        beam->setScaleXY(gc->zoom);
        // As long as WARNING_TIME, so the beam is due to end when the crystal comes.
        beam->lifetime = WARNING_LIFETIME;
        beam->color = WARNING_COLOUR;
        // Called once position, rotation and scale are set, so that the transform takes them in
        // before the beam is first drawn.
        beam->updateXform();
        gc->lowEffectLayer->addChild(beam);
        break;
    }
    case ATTACK_CRYSTAL: {
        auto* crystal = new CrystalThrown;
        boss::registerNew(crystal);
        // The x is the boss's at the moment of firing and the y is the top edge of the view, so
        // the crystal comes down in line with the boss rather than out of it.
        crystal->construct(V3(at.x, halfHeight(), 0.0f), -PI / 2.0f, TOP_CRYSTAL_SCALE, randomColor(), 0.0,
                           TOP_CRYSTAL_THRUST, TOP_CRYSTAL_HOLD, TOP_CRYSTAL_RETRACT);
        crystal->netCallPostReplicate();
        crystal->netCallPostReplicateTree();
        // The crystal becomes the boss's own child and does not go into the enemy shot list that
        // the pollen uses.
        netAddChild(crystal);
        if (ClientScope scope; scope.runs()) {
            playPositionalSound(creature::sound(u"crystalThrust"), at, 0.0f, 0.0f);
            if (GameController* gc = controllerNow()) gc->local_shakeCamera(TOP_SHAKE, TOP_SHAKE_TIME);
        }
        break;
    }
    case ATTACK_BURST: {
        Navigator* nav = getNavigator();
        // Without a navigator the boss's own rotation gives the direction instead.
        const float heading = nav ? nav->heading : rotation.z;
        // Each crystal takes its draws in a fixed order: angle, size, colour, delay. An extra
        // shared draw on one peer alone would shift all that peer's later ones and change its
        // crystals.
        for (int32_t i = 0; i < BURST_CRYSTALS; ++i) {
            // The turn is 202.5 degrees and the fan adds up to 135 more. With a heading of 0 the
            // crystals point between 202.5 and 337.5 degrees, centred on straight down.
            const float angle = heading + BURST_TURN + creature::sharedRandomF(BURST_FAN);
            const float size = BURST_SCALE_MIN + creature::sharedRandomF(BURST_SCALE_RANGE);
            const uint32_t colour = randomColor();
            // Up to 0.5 for each crystal, so the five do not all shoot out together.
            const double delay = creature::sharedRandomF(BURST_DELAY_RANGE);
            auto* crystal = new CrystalThrown;
            boss::registerNew(crystal);
            crystal->construct(at, angle, size, colour, delay, BURST_THRUST, BURST_HOLD, BURST_RETRACT);
            crystal->netCallPostReplicate();
            crystal->netCallPostReplicateTree();
            netAddChild(crystal);
        }
        if (ClientScope scope; scope.runs())
            playPositionalSound(creature::sound(u"crystalThrust"), at, BURST_PITCH, BURST_PITCH);
        break;
    }
    default:
        break;
    }
}

void BossCaveSpitter::netSerializeState(Packet& packet)
{
    // The same calls serve reading and writing, so their order is the wire format, and the base's
    // fields must stay first on both sides.
    BossCave::netSerializeState(packet);
    packet.doVarInt(state);
    // The pending state and the time already spent travel with the current one, so a receiver also
    // learns which change is still to come. attackCounter is left out because only the server's
    // tick uses it.
    packet.doVarInt(stateGoto);
    packet.doHalfDouble(timeInState);
    packet.doFloat16(pathFraction);
    // Damaged data must not put the boss off its arc.
    if (packet.isReading() && !(pathFraction >= 0.0f && pathFraction <= 1.0f)) pathFraction = 0.5f;
}
