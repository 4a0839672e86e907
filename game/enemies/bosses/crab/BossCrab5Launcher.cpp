// The fielded crab boss: its calls, the arms it grows, its flight and the beam-and-volley script.
#include "game/enemies/bosses/crab/BossCrab5Launcher.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossStateLog.h"
#include "game/enemies/bosses/crab/CrabTentacle5Launch.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletForceField.h"
#include "game/session/GameController.h"

#include <cmath>

namespace crablaunchercalls
{

// Only the target travels. The arms, their places and the script's timings come from constants in
// local_construct, so a change to those constants has to reach every peer alike.
class RPCBossCrab5LauncherConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossCrab5LauncherConstruct(ZeqBase* boss = nullptr) : RPC(true, true, false, boss) {}
    void serialize(Packet& packet) override { serializeTarget<BossCrab5Launcher>(packet); }
    void execute() override { static_cast<BossCrab5Launcher*>(target)->local_construct(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossCrab5LauncherOnStateChange, RPCGameObjectOnStateChange, BossCrab5Launcher);

} // namespace crablaunchercalls

using namespace crablaunchercalls;

ZEQ_REGISTER_CLASS(BossCrab5Launcher, BossCrab5);
// The boss waves construct the boss by this id.
ZEQ_REGISTER_CLASS_ID(RPCBossCrab5LauncherConstruct, RPC, 0x0c3dc6ad);
ZEQ_REGISTER_CLASS(RPCBossCrab5LauncherOnStateChange, RPC);

namespace
{

constexpr float PI = creature::PI;

enum class ArmKind { A, B };
// A row's position in kArms is the arm's number. It decides which link holds the arm and how long
// it waits in a volley, so reordering rows also changes the firing order.
struct ArmPlace {
    ArmKind kind;
    V3 at;
    float angle;
};
// The arms in the boss's frame: the upper pair of kind B, the lower pair of kind A.
const ArmPlace kArms[BossCrab5Launcher::ARMS] = {
    {ArmKind::B, V3(90.0f, 30.0f, 0.0f), 0.0f},
    {ArmKind::B, V3(-90.0f, 30.0f, 0.0f), PI},
    {ArmKind::A, V3(75.0f, -50.0f, 0.0f), 0.0f},
    {ArmKind::A, V3(-75.0f, -50.0f, 0.0f), PI},
};

// The flight: from above the top edge to a quarter of the visible height, then a sway loop.
constexpr int32_t LOOP_MODE = 3;
constexpr int32_t ORIENTATION = 4;
constexpr int32_t RAMP_CURVE = 6;
constexpr float RAMP_RATE = 0.5f;
constexpr double ENTRY_SECONDS = 2.0;
// One loop of the sway in 8 s (progress a second), its half width and its control arms.
constexpr float SWAY_RATE = 0.125f;
constexpr float SWAY_HALF_WIDTH = 50.0f;
constexpr float SWAY_CONTROL = -50.0f;
// The beam: radius, growth rate and fade.
constexpr float BEAM_RADIUS = 300.0f;
constexpr double BEAM_RATE = 0.2;
constexpr double BEAM_FADE = 0.35;

} // namespace

BossCrab5Launcher::BossCrab5Launcher() = default;

BossCrab5Launcher::~BossCrab5Launcher() = default;

void BossCrab5Launcher::construct()
{
    RPCBossCrab5LauncherConstruct(this).call();
}

ClassRecord* BossCrab5Launcher::callClass(EnemyCall call) const
{
    // Only the state change is answered here. Hits and the kill go on to BossCrab5, whose calls
    // serve the launcher as well.
    if (call == EnemyCall::STATE_CHANGE) return RPCBossCrab5LauncherOnStateChange::staticClass();
    return BossCrab5::callClass(call);
}

CrabTentacle5Launch* BossCrab5Launcher::arm(int32_t i) const
{
    const ObjectRef* links[ARMS] = {&armLink0, &armLink1, &armLink2, &armLink3};
    // The result is null for an index outside 0 to 3 and for a link that holds no arm, so callers
    // have to test it, as the volley loop does.
    return i >= 0 && i < ARMS ? links[i]->as<CrabTentacle5Launch>() : nullptr;
}

// ---- construction ----

void BossCrab5Launcher::local_construct()
{
    BossCrab5::local_construct();
    // The health is set after the base construction so that the launcher's own value is the one
    // that remains.
    maxHealth = FULL_HEALTH;
    setHealth(FULL_HEALTH, -1);

    // Four arms, two segments and a claw each.
    NetRoleBase* role = NetRoleBase::current();
    ObjectRef* links[ARMS] = {&armLink0, &armLink1, &armLink2, &armLink3};
    // Each arm is registered before it is constructed and announced as complete only after that.
    // addMember puts it into the boss's group, while the link is what arm() and the state packet
    // use to find it again.
    for (int32_t i = 0; i < ARMS; ++i) {
        const ArmPlace& place = kArms[i];
        CrabTentacle5Launch* limb = place.kind == ArmKind::A
                                        ? static_cast<CrabTentacle5Launch*>(new CrabTentacle5LaunchA)
                                        : new CrabTentacle5LaunchB;
        if (role) role->registerObject(limb, 0);
        limb->construct(place.at, place.angle, ARM_SEGMENTS);
        limb->netCallPostReplicate();
        limb->netCallPostReplicateTree();
        addMember(limb);
        links[i]->set(limb);
    }

    // In from above the top edge, then the sway.
    GameController* gc = controller();
    // This is the full visible height. With a half height of 300 it is 600, so the boss starts at
    // y = 600, 300 above the top edge, and glides down to 150. Without a controller it is 0, and
    // the start, the entry point and the sway all fall on height 0.
    const float h = gc ? 2.0f * gc->halfVisibleHeight() : 0.0f;
    Navigator* nav = getNavigator();
    if (nav) {
        nav->setLoopMode(LOOP_MODE);
        nav->setOrientation(ORIENTATION);
        // The start has to be set before the commands are added, as the entry glides from wherever
        // the boss stands. The angle of -PI / 2 faces down the screen.
        nav->gotoPoint(V3(0.0f, h, 0.0f), -PI / 2.0f, nullptr);
        auto* entry = new NavFixedPoint;
        if (role) role->registerObject(entry, 0);
        entry->netCallPostReplicate();
        entry->netCallPostReplicateTree();
        entry->setup(V3(0.0f, h / 4.0f, 0.0f), -PI / 2.0f);
        entry->setRamp(RAMP_CURVE, RAMP_RATE);
        entry->setDuration(ENTRY_SECONDS);
        nav->addCommand(entry);
        auto* sway = new NavBezier;
        if (role) role->registerObject(sway, 0);
        sway->setSpeed(SWAY_RATE, true);
        sway->netCallPostReplicate();
        sway->netCallPostReplicateTree();
        // Both vertices lie at the height where the entry ends, 50 to either side of it, so the
        // sway stays around the point the glide reached. Changing h / 4 in one place only would
        // make the boss jump or drift to another height.
        sway->addCurveVertex(V3(SWAY_HALF_WIDTH, h / 4.0f, 0.0f), V3(0.0f, SWAY_CONTROL, 0.0f));
        sway->addCurveVertex(V3(-SWAY_HALF_WIDTH, h / 4.0f, 0.0f), V3(0.0f, SWAY_CONTROL, 0.0f));
        sway->closeCurve();
        sway->setRamp(RAMP_CURVE, RAMP_RATE);
        nav->addCommand(sway);
    }
    // This starts the script. Afterwards each of the two attack states schedules the other on
    // entry, so nothing else has to drive it.
    netGotoState(BEAM, FIRST_BEAM_DELAY);
}

// ---- the script ----

void BossCrab5Launcher::tick(double time, double dt)
{
    // The age grows before the base tick, so a state entered during that tick is logged with this
    // frame's time included.
    age += dt;
    BossCrab5::tick(time, dt);
}

// The states take turns: the first beam comes at 2 s, the first volleys at 6 s, the next beam at
// 22 s, and so on every 20 s. A case that did not call netGotoState would stop the cycle there.
void BossCrab5Launcher::local_onStateChange()
{
    bosslog::stateEntered(*this, state, age);
    switch (state) {
    case VOLLEYS:
        // The channel may be null, for instance where no engine sound was started, so the pitch
        // slide is optional.
        if (engineSound.pChannel) engineSound.pChannel->setFrequency(ENGINE_PITCH_VOLLEYS, ENGINE_SLIDE);
        // Arm i waits i seconds, giving starts at 0, 1, 2 and 3 s. A missing arm is skipped
        // without moving the others up: with arm 1 gone, arm 2 still starts at 2 s.
        for (int32_t i = 0; i < ARMS; ++i)
            if (CrabTentacle5Launch* limb = arm(i))
                limb->attack(VOLLEY_SWING_RATE, VOLLEY_ATTACKS, VOLLEY_CARGO, VOLLEY_ARM_DELAY * static_cast<float>(i));
        netGotoState(BEAM, VOLLEY_TIME);
        break;
    case BEAM:
        if (engineSound.pChannel) engineSound.pChannel->setFrequency(ENGINE_PITCH_BEAM, ENGINE_SLIDE);
        // The server side alone makes the beam. It is launched before it is announced and added to
        // the layer, so the other peers receive it with its radius and rates already set.
        if (ServerScope scope; scope.runs()) {
            auto* beam = new BulletForceFieldGold;
            if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(beam, 0);
            beam->launch(this, position, BEAM_RADIUS, BEAM_RATE, BEAM_FADE);
            beam->netCallPostReplicate();
            beam->netCallPostReplicateTree();
            GameControllerView* gc = GameControllerView::current();
            if (gc && gc->enemyShotLayer)
                gc->enemyShotLayer->netAddChild(beam);
            else
                beam->netDelete();
        }
        netGotoState(VOLLEYS, BEAM_TIME);
        break;
    // WAITING and unknown values schedule nothing, so the boss then stays in that state until
    // another change arrives.
    default:
        break;
    }
}

void BossCrab5Launcher::netSerializeState(Packet& packet)
{
    // The staged leader's state ends with the full health.
    BossCrab5::netSerializeState(packet);
    // The same statements write and read, so their order is the wire format and has to stay alike
    // on all peers.
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    // Writing leaves the precise double untouched. Only a reader takes over the shortened value,
    // with 0 in place of one that is not finite.
    if (packet.isReading()) timeInState = std::isfinite(inState) ? inState : 0.0;
    ObjectRef* links[ARMS] = {&armLink0, &armLink1, &armLink2, &armLink3};
    for (ObjectRef* link : links) {
        ZeqBase* object = link->get();
        packet.doPointer2(object);
        // A sender is done once the reference is written; the check and the assignment below are
        // for readers. A null reference is accepted and simply leaves that arm empty.
        if (!packet.isReading()) continue;
        // Only an arm is linked; anything else is damaged data.
        if (object && !dynamic_cast<CrabTentacle5Launch*>(object)) {
            packet.setReadError();
            object = nullptr;
        }
        link->set(object);
    }
}
