// The elite soldier boss: its calls, the script, and the ring, grenades, tremble and knives.
#include "game/enemies/bosses/elite/ForcesArmed.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace soldiercalls
{

// Runs the soldier boss as a loop of states on top of the walking puppet: ENTRY, then RING,
// GRENADES, WALK, TREMBLE, KNIVES, WALK_ON and back to RING. States with a path end when tick
// finds the navigator idle on the server; the attack states end after a fixed delay. Entering a
// state runs local_onStateChange, which queues the path or has the server send a fire call. That
// call carries the place and the attack number to local_fire, which creates the effect, the shots
// or the tremble.
class RPCSpecialForcesArmedConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSpecialForcesArmedConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<SpecialForcesArmed>(packet); }
    void execute() override { static_cast<SpecialForcesArmed*>(target)->local_construct(); }
};

class RPCSpecialForcesArmedFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSpecialForcesArmedFire(ZeqBase* b = nullptr, const V3& p = V3(), int32_t a = 0)
        : RPC(true, true, false, b), x(p.x), y(p.y), z(p.z), attack(a)
    {
    }
    void serialize(Packet& packet) override
    {
        // The same body writes and reads, so the order of the fields is the wire format.
        serializeTarget<SpecialForcesArmed>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(z);
        packet.doVarInt(attack);
    }
    void execute() override { static_cast<SpecialForcesArmed*>(target)->local_fire(V3(x, y, z), attack); }
    float x;
    float y;
    float z;
    int32_t attack;
};

// Pairs with callClass, which returns this class for a state change.
KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialForcesArmedOnStateChange, RPCGameObjectOnStateChange, SpecialForcesArmed);

} // namespace soldiercalls

using namespace soldiercalls;

ZEQ_REGISTER_CLASS(SpecialForcesArmed, SpecialForces);
ZEQ_REGISTER_CLASS(SpecialForcesArmedPaired, SpecialForcesArmed);
ZEQ_REGISTER_CLASS_ID(RPCSpecialForcesArmedConstruct, RPC, 0x8b596903u);
ZEQ_REGISTER_CLASS(RPCSpecialForcesArmedFire, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialForcesArmedOnStateChange, RPC);

namespace
{

using creature::PI;

constexpr float ENTRY_SPEED = 100.0f;
constexpr int32_t EASING = 6;
constexpr float ENTRY_TANGENT = -100.0f;
// The entry drops from 1.5 visible heights above the centre to a quarter of one.
constexpr float ENTRY_FROM = 1.5f;
// With a visible height of 600 the boss enters at y = 900 and stops at y = 150.
constexpr float ENTRY_TO = 0.25f;
// A walk: speed, absolute flag, the target rectangle (fractions of the half screen), tangent.
constexpr float WALK_SPEED = 100.0f;
constexpr float WALK_LEFT = -0.8f;
constexpr float WALK_TOP = 0.8f;
constexpr float WALK_RIGHT = 0.8f;
// Together the four bounds span the middle 80 percent of the width and lie between the centre line
// and 80 percent of the way to the top.
constexpr float WALK_BOTTOM = 0.0f;
constexpr float WALK_TANGENT = 100.0f;
constexpr double RING_TO_GRENADES = 0.7;
constexpr double GRENADES_TO_WALK = 0.1;
constexpr double TREMBLE_TO_KNIVES = 1.0;
constexpr double KNIVES_TO_WALK = 1.0;
// The tremble: size, cycles per second, fade rate, phase; it ends when it has faded.
constexpr float TREMBLE_SIZE = 5.0f;
constexpr float TREMBLE_RATE = 5.0f;
constexpr float TREMBLE_FADE = 1.0f;
// Equal to TREMBLE_TO_KNIVES, so the knives come as the tremble ends; change the two together.
constexpr double TREMBLE_TIME = 1.0;
constexpr uint32_t RING_COLOUR = 0xFF00C000u;
constexpr int RING_TILING = 3;
constexpr float RING_RADIUS = 500.0f;
constexpr double RING_INNER_START = 0.15;
constexpr double RING_RATE = 1.4;

GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

// Height in world units with y upwards, so a view from -300 to 300 gives 600. The same 600 stands
// in when there is no game controller.
float visibleHeight()
{
    GameController* gc = controllerNow();
    if (!gc) return 600.0f;
    const FloatRect area = gc->getVisibleArea();
    return area.top - area.bottom;
}

} // namespace

SpecialForcesArmed::SpecialForcesArmed()
{
    // Set in the constructor because the puppet's local_construct reads initialHealth when the
    // construct call runs.
    initialHealth = HEALTH;
    points = POINTS;
}

SpecialForcesArmedPaired::SpecialForcesArmedPaired()
{
    // The base constructor has already stored the unpaired values; these replace them before any
    // construct call.
    initialHealth = PAIRED_HEALTH;
    points = PAIRED_POINTS;
}

void SpecialForcesArmed::construct()
{
    RPCSpecialForcesArmedConstruct(this).call();
}

void SpecialForcesArmed::fire(const V3& at, int32_t attack)
{
    RPCSpecialForcesArmedFire(this, at, attack).call();
}

// Hit and kill calls still come from SpecialForces. The paired boss inherits this choice too.
ClassRecord* SpecialForcesArmed::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCSpecialForcesArmedOnStateChange::staticClass();
    return SpecialForces::callClass(call);
}

void SpecialForcesArmed::local_construct()
{
    SpecialForces::local_construct();
    // Comes after the base set-up, so health, walk phase and collision circles exist before the
    // script starts.
    netGotoState(ENTRY, 0.0);
}

void SpecialForcesArmed::tick(double time, double dt)
{
    // The base tick advances the navigator, so the idle test below already sees a path that ended
    // in this frame.
    SpecialForces::tick(time, dt);
    ServerScope scope;
    // Only the server moves the script on. An idle navigator counts as a finished path, so ENTRY,
    // WALK and WALK_ON must each queue a command on entry or they would be left at once.
    if (!scope.runs() || !boss::navigatorIdle(*this)) return;
    // A state that waits for its path moves on in the first frame after the path has ended.
    if (state == ENTRY || state == WALK_ON)
        netGotoState(RING, 0.0);
    else if (state == WALK)
        netGotoState(TREMBLE, 0.0);
}

// Serves both walks, which differ only in what follows: WALK leads to TREMBLE and WALK_ON to RING.
void SpecialForcesArmed::queueWalk()
{
    auto* walk = new NavCurveFollow;
    boss::registerNew(walk);
    walk->setup(WALK_SPEED, false, WALK_LEFT, WALK_TOP, WALK_RIGHT, WALK_BOTTOM, WALK_TANGENT);
    walk->setEasing(EASING);
    boss::queueCommand(*this, walk);
}

// Starts whatever the new state does. The attack states also schedule their successor here, while
// the path states leave that to tick.
void SpecialForcesArmed::local_onStateChange()
{
    logState();
    switch (state) {
    case ENTRY: {
        const float hv = visibleHeight();
        auto* entry = new NavBezier;
        boss::registerNew(entry);
        entry->setSpeed(ENTRY_SPEED, false);
        entry->setEasing(EASING);
        // Both vertices share x = 0 and a downward tangent, which makes the entry a straight drop.
        entry->addCurveVertex(V3(0.0f, ENTRY_FROM * hv, 0.0f), V3(0.0f, ENTRY_TANGENT, 0.0f));
        entry->addCurveVertex(V3(0.0f, ENTRY_TO * hv, 0.0f), V3(0.0f, ENTRY_TANGENT, 0.0f));
        boss::queueCommand(*this, entry);
        break;
    }
    case WALK:
    case WALK_ON:
        queueWalk();
        break;
    case RING:
        // Sending is left to the server; if each peer entering the state sent its own call, the
        // attack would be repeated.
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_RING);
        netGotoState(GRENADES, RING_TO_GRENADES);
        break;
    case GRENADES:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_GRENADES);
        netGotoState(WALK, GRENADES_TO_WALK);
        break;
    case TREMBLE:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_TREMBLE);
        netGotoState(KNIVES, TREMBLE_TO_KNIVES);
        break;
    case KNIVES:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_KNIVES);
        netGotoState(WALK_ON, KNIVES_TO_WALK);
        break;
    default:
        break;
    }
}

// Each attack chooses where it runs: the ring on peers that draw, the knives on the server, the
// grenades and the tremble wherever the call is executed. Shots start from the position sent with
// the call, not from the boss's current one.
void SpecialForcesArmed::local_fire(const V3& at, int32_t attack)
{
    const float s = puppetScale;
    switch (attack) {
    case ATTACK_RING:
        if (ClientScope scope; scope.runs()) {
            GameController* gc = controllerNow();
            if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringD:0")); ring && gc && gc->lowEffectLayer) {
                auto* effect =
                    new ExpandingRing(ring, RING_TILING, at, RING_COLOUR, RING_RADIUS * s, RING_INNER_START, RING_RATE);
                effect->bInward = true;
                effect->bEased = true;
                gc->lowEffectLayer->addChild(effect);
            }
            playPositionalSound(creature::sound(u"specialForcesGrunt1"), at, 0.0f, 0.0f);
        }
        break;
    case ATTACK_GRENADES:
        // Each grenade draws its own direction and speed from the shared generator.
        for (int32_t i = 0; i < GRENADES_PER_VOLLEY; ++i) {
            // No scope guards this loop, because peers sharing a generator must make the same
            // draws in the same order. Putting it under a client or server test would set them
            // apart.
            auto* grenade = new BulletGrenade;
            boss::registerNew(grenade);
            grenade->launch(at);
            boss::fileShot(grenade);
        }
        playPositionalSound(creature::sound(u"specialForcesGrunt3"), at, 0.0f, 0.0f);
        break;
    case ATTACK_TREMBLE: {
        auto* tremble = new NavLissajous;
        boss::registerNew(tremble);
        tremble->setup(TREMBLE_SIZE, TREMBLE_RATE, TREMBLE_FADE, 0.0f);
        // An unended tremble would hold the walk after the knives back for ever.
        tremble->setDuration(TREMBLE_TIME);
        boss::queueCommand(*this, tremble);
        playPositionalSound(creature::sound(u"specialForcesGrunt2"), at, 0.0f, 0.0f);
        break;
    }
    case ATTACK_KNIVES:
        // Target choice and aim are made once, on the server. The throw sound stands outside this
        // branch and plays even when no ship is found.
        if (ServerScope scope; scope.runs()) {
            MyRootObject* root = MyRootObject::current();
            PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
            // A dead player's ship is none: no knives then.
            auto* ship = player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
            if (ship) {
                const float a = std::atan2(ship->position.y - at.y, ship->position.x - at.x);
                // The line at right angles to the aim. For a ship straight below, a = -pi/2 and b
                // = 0, so the knives start KNIFE_SPACING to the left and right of the boss and
                // both fly straight down, parallel and on either side of the target line.
                const float b = a + PI / 2.0f;
                for (float c : {-1.0f, 1.0f}) {
                    auto* knife = new BulletRamboKnife;
                    boss::registerNew(knife);
                    knife->launch(
                        V3(at.x + KNIFE_SPACING * c * std::cos(b), at.y + KNIFE_SPACING * c * std::sin(b), at.z), a,
                        KNIFE_SPEED);
                    boss::fileShot(knife);
                }
            }
        }
        playPositionalSound(creature::sound(u"knifeThrow"), at, 0.0f, 0.0f);
        break;
    default:
        break;
    }
}

void SpecialForcesArmed::netSerializeState(Packet& packet)
{
    // The enemy's and puppet's state goes first; reading must take the fields in the order they
    // were written.
    SpecialForces::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    // The packet works on a float copy, so writing leaves the sender's own timer at full
    // precision; only reading stores the value back.
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
}
