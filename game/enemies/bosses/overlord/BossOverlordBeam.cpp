// The fighting overlord: its calls, the rise, the cycle of attacks and the loss of control.
#include "game/enemies/bosses/overlord/BossOverlordBeam.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/EnergyPullFlare.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletTaper.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace overlordbeamcalls
{

class RPCBossOverlordBeamConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossOverlordBeamConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossOverlordBeam>(packet); }
    void execute() override { static_cast<BossOverlordBeam*>(target)->local_construct(); }
};

class RPCBossOverlordBeamFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBossOverlordBeamFire(ZeqBase* b = nullptr, const V3& p = V3(), int32_t a = 0)
        : RPC(true, true, false, b), x(p.x), y(p.y), z(p.z), attack(a)
    {
    }
    // One body both writes and reads, so the order of these fields is the wire format. The angle
    // of the star is not among them: local_fire takes it from beamTurn on the peer that runs it.
    void serialize(Packet& packet) override
    {
        serializeTarget<BossOverlordBeam>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(z);
        packet.doVarInt(attack);
    }
    void execute() override { static_cast<BossOverlordBeam*>(target)->local_fire(V3(x, y, z), attack); }
    float x;
    float y;
    float z;
    int32_t attack;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCBossOverlordBeamOnStateChange, RPCGameObjectOnStateChange, BossOverlordBeam);

} // namespace overlordbeamcalls

using namespace overlordbeamcalls;

ZEQ_REGISTER_CLASS(BossOverlordBeam, BossOverlord);
ZEQ_REGISTER_CLASS_ID(RPCBossOverlordBeamConstruct, RPC, 0x625857a3u);
ZEQ_REGISTER_CLASS(RPCBossOverlordBeamFire, RPC);
ZEQ_REGISTER_CLASS(RPCBossOverlordBeamOnStateChange, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// The time the boss spends below the screen after construction, before RISE is entered.
constexpr double FIRST_RISE_DELAY = 4.0;
constexpr float RISE_SPEED = 100.0f;
constexpr int32_t RISE_EASING = 6;
constexpr float RISE_TANGENT = 200.0f;
constexpr double RISE_WAIT = 1.0;
// Seconds from each step of the cycle to the next.
constexpr double FORCE_FIELD_TIME = 6.0;
constexpr double WARNING_TIME = 2.0;
constexpr double TAPERS_TIME = 2.0;
constexpr double LOSS_OF_CONTROL_TIME = 4.0;

constexpr float FIELD_RADIUS = 250.0f;
constexpr double FIELD_RATE = 0.2;
constexpr double FIELD_FADE = 0.25;
constexpr float WARNING_SCROLL = -0.25f;
constexpr int WARNING_ANCHOR = 4;
// Equal to WARNING_TIME, so the beams run out about when the tapers are fired along the same
// lines; change the two together.
constexpr double WARNING_LIFETIME = 2.0;
constexpr uint32_t WARNING_COLOUR = 0xffff0000u;
constexpr float TAPER_APERTURE = PI / 16.0f;
constexpr double TAPER_RATE = 0.5;
constexpr double TAPER_FADE = 0.25;
// The star's turn is drawn in [0, pi/2): five beams repeat every 2 pi / 5 anyway.
constexpr float TURN_RANGE = PI / 2.0f;
constexpr double SPEECH_TIME = 3.0;
constexpr float CAMERA_TURN_RATE = 0.25f;

// Null when there is no current controller or it is of another class, so callers have to test the
// result.
GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

// The fallback of 300 keeps the positions computable without a controller: the start point is then
// y = -600.
float halfHeight()
{
    GameController* gc = controllerNow();
    return gc ? gc->halfVisibleHeight() : 300.0f;
}

} // namespace

void BossOverlordBeam::construct()
{
    RPCBossOverlordBeamConstruct(this).call();
}

void BossOverlordBeam::fire(const V3& at, int32_t attack)
{
    RPCBossOverlordBeamFire(this, at, attack).call();
}

// Only the state change has a call class of its own here; the other events keep the overlord's.
ClassRecord* BossOverlordBeam::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCBossOverlordBeamOnStateChange::staticClass();
    return BossOverlord::callClass(call);
}

void BossOverlordBeam::local_construct()
{
    BossOverlord::local_construct();
    // The point is the first vertex of the curve that RISE builds, so the rise starts where the
    // boss already is. With a half height of 300 it lies at y = -600, 300 units beyond the edge at
    // -300.
    if (Navigator* nav = getNavigator()) nav->gotoPoint(V3(0.0f, -2.0f * halfHeight(), 0.0f), 0.0f, nullptr);
    netGotoState(RISE, FIRST_RISE_DELAY);
}

// RISE is the one state that ends when the navigator runs dry and not after a set time. Only the
// server checks for that; the other states name their successor as they are entered.
void BossOverlordBeam::tick(double time, double dt)
{
    BossOverlord::tick(time, dt);
    if (ServerScope scope; scope.runs())
        if (state == RISE && boss::navigatorIdle(*this)) netGotoState(FORCE_FIELD, 0.0);
}

// Runs once a state has been entered, does that state's work and schedules the next one. Server
// and clients both come through here, so shared random draws must stay outside the scopes and the
// tests for a controller: a peer that skipped one would get different numbers from then on.
void BossOverlordBeam::local_onStateChange()
{
    boss::logState(*this, state, age);
    switch (state) {
    case RISE: {
        const float hh = halfHeight();
        auto* rise = new NavBezier;
        boss::registerNew(rise);
        rise->setSpeed(RISE_SPEED, false);
        rise->netCallPostReplicate();
        rise->setEasing(RISE_EASING);
        // Both vertices and both tangents have x and z at 0, so the curve is a straight vertical
        // line that ends in the middle of the screen.
        rise->addCurveVertex(V3(0.0f, -2.0f * hh, 0.0f), V3(0.0f, RISE_TANGENT, 0.0f));
        rise->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(0.0f, RISE_TANGENT, 0.0f));
        rise->netCallPostReplicateTree();
        if (Navigator* nav = getNavigator()) nav->addCommand(rise);
        // Queued behind the curve, the wait keeps the navigator busy for another second, and with
        // it holds back the force field that tick starts on an idle navigator.
        auto* wait = new NavWait;
        boss::registerNew(wait);
        wait->setup(RISE_WAIT);
        boss::queueCommand(*this, wait);
        break;
    }
    case FORCE_FIELD:
        // fire sends a call, so only the server makes it; if each peer did, the attack would be
        // launched several times over.
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_FORCE_FIELD);
        netGotoState(WARNING, FORCE_FIELD_TIME);
        break;
    case WARNING:
        // Kept in a member because TAPERS needs the same angle two seconds later and must not draw
        // again. It has to be set before fire, since local_fire reads it.
        beamTurn = creature::sharedRandomF(TURN_RANGE);
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_WARNING);
        netGotoState(TAPERS, WARNING_TIME);
        break;
    case TAPERS:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_TAPERS);
        netGotoState(LOSS_OF_CONTROL, TAPERS_TIME);
        break;
    case LOSS_OF_CONTROL: {
        GameController* gc = controllerNow();
        // Gives 1125, 1126 or 1127. The draw happens even without a controller to speak the line,
        // as does the one for the heading below.
        speechId = FIRST_SPEECH_ID + static_cast<int32_t>(creature::sharedRandomI(SPEECHES));
        if (gc) gc->soloPlayerSay(speechId, UString(), SPEECH_TIME);
        const float heading = creature::sharedRandomF(TWO_PI);
        if (gc) gc->setCameraHeading(heading, CAMERA_TURN_RATE);
        // The flare and the sound are for show only, so a peer without a client part leaves them
        // out.
        if (ClientScope scope; scope.runs()) {
            if (gc && gc->lowEffectLayer)
                gc->lowEffectLayer->addChild(
                    new EnergyPullFlare(position, 0xc0ff0000u, 0xc0ff4000u, 6.0, 1.0, 4.0, 2.0f));
            playPositionalSound(creature::sound(u"chargeWarning1"), position, 0.0f, 0.0f);
        }
        // Closes the loop without another rise: 6 + 2 + 2 + 4 = 14 s lie between one force field
        // and the next.
        netGotoState(FORCE_FIELD, LOSS_OF_CONTROL_TIME);
        break;
    }
    default:
        break;
    }
}

// The body of the fire call. Both star attacks add beamTurn to their angles, so they rely on the
// WARNING state change, or a replicated state, having set it on this peer.
void BossOverlordBeam::local_fire(const V3& at, int32_t attack)
{
    switch (attack) {
    case ATTACK_FORCE_FIELD: {
        auto* field = new BulletForceFieldElectro;
        boss::registerNew(field);
        field->launch(this, at, FIELD_RADIUS, FIELD_RATE, FIELD_FADE);
        boss::fileShot(field);
        break;
    }
    case ATTACK_WARNING: {
        GameController* gc = controllerNow();
        auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"warningBeam:0"));
        // The warning is only a picture: without a controller, layer or skin it is dropped, and
        // the tapers still follow.
        if (!gc || !gc->lowEffectLayer || !source) break;
        for (int32_t i = 0; i < BEAMS; ++i) {
            auto* beam = new ScrollingBeam(WARNING_SCROLL, source);
            beam->follow(this);
            beam->quad()->setLength(static_cast<float>(gameScreenWidth()));
            beam->quad()->setOriginAnchor(WARNING_ANCHOR);
            beam->position = at;
            // The beams stand 72 degrees apart. With beamTurn at 0.5, beam 2 points along 2 * 2 pi
            // / 5 + 0.5, about 3.01 radians.
            beam->rotation = V3(0.0f, 0.0f, static_cast<float>(i) * TWO_PI / BEAMS + beamTurn);
            beam->setScaleXY(gc->zoom);
            beam->lifetime = WARNING_LIFETIME;
            beam->color = WARNING_COLOUR;
            beam->updateXform();
            gc->lowEffectLayer->addChild(beam);
        }
        break;
    }
    case ATTACK_TAPERS:
        for (int32_t i = 0; i < BEAMS; ++i) {
            auto* taper = new BulletTaperElectro;
            boss::registerNew(taper);
            // This angle must stay the same expression as the warning beams', or the tapers would
            // strike beside the lines that announced them.
            taper->launch(this, at, static_cast<float>(i) * TWO_PI / BEAMS + beamTurn, TAPER_APERTURE, TAPER_RATE,
                          TAPER_FADE);
            boss::fileShot(taper);
        }
        break;
    default:
        break;
    }
}

// Extends the overlord's state, whose fields come first in the packet. Values that pass through a
// local of another width are stored back only when reading, so sending does not round the sender's
// own time.
void BossOverlordBeam::netSerializeState(Packet& packet)
{
    BossOverlord::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
    packet.doVarInt(beamCounter);
    // In full: a joiner's tapers must lie on the lines the others' do.
    double turn = beamTurn;
    packet.doFloat32(turn);
    if (packet.isReading()) beamTurn = static_cast<float>(turn);
}
