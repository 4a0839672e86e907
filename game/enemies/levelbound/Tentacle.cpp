// The tentacle: its calls, the circle chain, the motion by state, the flinch and the death.
#include "game/enemies/levelbound/Tentacle.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/UString.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/levelbound/TentacleSkin.h"
#include "game/level/CollisionCircle.h"
#include "game/level/model/EditorObject.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace tentaclecalls
{

// The constructor's defaults let the call be created without arguments. One serialize body serves
// writing and reading, so the order of its statements is the order on the wire. execute casts
// without a check and relies on the target being a Tentacle.
class RPCTentacleConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTentacleConstruct(ZeqBase* t = nullptr, int32_t id = 0) : RPC(true, true, false, t), uid(id) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Tentacle>(packet);
        packet.doVarInt(uid);
    }
    void execute() override { static_cast<Tentacle*>(target)->local_construct(uid); }
    int32_t uid;
};

class RPCTentacleMoveExtension : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCTentacleMoveExtension(ZeqBase* t = nullptr, float f = 0.0f, float e = 0.0f)
        : RPC(true, true, false, t), from(f), to(e)
    {
    }
    // Both ends travel as 16-bit floats, so a receiver may get slightly rounded distances.
    // Recovery in tick starts from these ends rather than from the peer's own tip.
    void serialize(Packet& packet) override
    {
        serializeTarget<Tentacle>(packet);
        packet.doFloat16(from);
        packet.doFloat16(to);
    }
    void execute() override { static_cast<Tentacle*>(target)->local_moveExtension(from, to); }
    float from;
    float to;
};

// callClass hands out these three in place of the enemy's general calls, so another override needs
// a declaration here, a registration below and a case there.
KZ5_DECLARE_OVERRIDE_CALL(RPCTentacleOnHit, RPCEnemyOnHit, Tentacle);
KZ5_DECLARE_OVERRIDE_CALL(RPCTentacleOnKilled, RPCEnemyOnKilled, Tentacle);
KZ5_DECLARE_OVERRIDE_CALL(RPCTentacleOnStateChange, RPCGameObjectOnStateChange, Tentacle);

} // namespace tentaclecalls

using namespace tentaclecalls;

ZEQ_REGISTER_CLASS(Tentacle, Enemy);
ZEQ_REGISTER_CLASS(RPCTentacleConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCTentacleMoveExtension, RPC);
ZEQ_REGISTER_CLASS(RPCTentacleOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCTentacleOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCTentacleOnStateChange, RPC);

namespace
{

// The mesh is laid along the curve without a limit on either end.
constexpr float LAYOUT_LIMIT = 999999.0f;
// The circle chain: the first circle's start from the tip (in units of the curve), the first
// previous radius, and a circle's radius from the previous one and the thickness.
constexpr float TIP_GAP = 20.0f;
constexpr float FIRST_PREVIOUS = 5.0f;
constexpr float RADIUS_GROWTH = 4.0f;
constexpr float RADIUS_MAX = 30.0f;
// The roar's and the death's shake.
constexpr float SHAKE_AMPLITUDE = 0.05f;
constexpr float SHAKE_TIME = 2.0f;
// The death: a puff every 75 units of the body.
constexpr float DEATH_PUFF_STEP = 75.0f;

// The comparison alone would let infinity through, and isfinite alone would let zero and negatives
// through; bind needs all of them refused, NaN included.
bool positiveFinite(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

// The body's length in skin units: the texture along the body.
float skinLength(const TentacleSettings& s)
{
    // A missing texture gives 0, which bind refuses; buildCircles would otherwise divide by it.
    if (!s.pRefQuad) return 0.0f;
    return s.bTexRotate90 ? s.pRefQuad->height : s.pRefQuad->width;
}

GameController* gameController()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

} // namespace

Tentacle::Tentacle()
{
    maxDamagePerHit = MAX_DAMAGE_PER_HIT;
    points = POINTS;
}

// Solves the motion in closed form from the time alone instead of adding up steps, so peers with
// different step lengths get the same distance for the same time.
float Tentacle::approachDistance(double t, bool& arrived, float d, float v, float a)
{
    arrived = false;
    // Written as a negated test so that a NaN distance also counts as arrived instead of running
    // through the formulas below.
    if (!(d > 0.0f)) {
        arrived = true;
        return d;
    }
    // Braking from v takes v/a seconds and covers half of a times that squared; g is the cruise
    // before it. With d = 1000, v = 100 and a = 50, braking takes 2 s over 100 units, so the point
    // cruises 900 units in 9 s. At t = 10 it is 1 s into braking, at 900 + 100 - 25 = 975, and it
    // arrives at t = 11.
    const double tr = double(v) / double(a);
    const double brake = 0.5 * double(a) * tr * tr;
    const double g = double(d) - brake;
    if (g > 0.0) {
        if (double(v) * t <= g) return float(double(v) * t);
        double tb = t - g / double(v);
        arrived = tb >= tr;
        tb = std::min(tb, tr);
        return float(g + double(v) * tb - 0.5 * double(a) * tb * tb);
    }
    // Too short for a braking run from full speed: start slower and brake at a all the way. With d
    // = 25 and a = 50 this lasts 1 s, and at t = 0.5 the point stands at 0.75 * 25 = 18.75. When d
    // equals the braking distance, total equals v/a, so both branches agree at the border.
    const double total = std::sqrt(2.0 * double(d) / double(a));
    double h = t / total;
    arrived = h >= 1.0;
    h = std::clamp(h, 0.0, 1.0);
    return float((1.0 - (1.0 - h) * (1.0 - h)) * double(d));
}

void Tentacle::construct(int32_t uid)
{
    RPCTentacleConstruct(this, uid).call();
}

void Tentacle::moveExtension(float from, float to)
{
    RPCTentacleMoveExtension(this, from, to).call();
}

ClassRecord* Tentacle::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT:
        return RPCTentacleOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCTentacleOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCTentacleOnStateChange::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

TentaclePlacement* Tentacle::getPlacement() const
{
    return dynamic_cast<TentaclePlacement*>(placement.get());
}

MeshSkin* Tentacle::mesh() const
{
    return dynamic_cast<MeshSkin*>(pSkin);
}

float Tentacle::bodyLength() const
{
    TentaclePlacement* p = getPlacement();
    return p ? skinLength(p->tentacleSettings()) : 0.0f;
}

float Tentacle::railDistance() const
{
    GameController* gc = gameController();
    return gc ? gc->cameraRailDistanceTravelledTotal : 0.0f;
}

// Leaves the tentacle either fully bound, with placement and path both set, or refused, with
// getPlacement returning null and the path empty. The UID is kept even on refusal, as
// netSerializeState sends it.
TentaclePlacement* Tentacle::bind(int32_t uid)
{
    placementUid = uid;
    EditorObject* object = levelbound::findPlacement<TentaclePlacement>(levelbound::PlacementList::MISC, uid);
    auto* found = dynamic_cast<TentaclePlacement*>(object);
    placement.set(object);
    if (!found) return nullptr;
    // Values that would never end the circle chain, divide by zero in the motion, or make a mesh
    // beyond measure refuse the placement.
    const TentacleSettings s = found->tentacleSettings();
    // Emptied first so that points from an earlier curve can't mix with the ones the placement
    // fills in.
    path.clear();
    const bool bCurve = found->fillTentaclePath(path);
    UString reason;
    if (!bCurve)
        reason = u"it has no curve";
    else if (!positiveFinite(skinLength(s)))
        reason = u"its texture has no length";
    else if (!positiveFinite(path.totalLength) || path.totalLength > MAX_LENGTH)
        reason = formatString(u"its curve's length %g is not above 0 and at most %g", double(path.totalLength),
                              double(MAX_LENGTH));
    else if (!positiveFinite(s.overallScaling))
        reason = formatString(u"overallScaling %g is not above 0", double(s.overallScaling));
    else if (!std::isfinite(s.painPause))
        reason = u"painPause is no number";
    else if (!positiveFinite(s.movementSpeed) || !positiveFinite(s.movementAcceleration) ||
             !positiveFinite(s.recoverSpeedFraction))
        reason = formatString(u"movementSpeed %g, movementAcceleration %g and recoverSpeedFraction %g must be above 0",
                              double(s.movementSpeed), double(s.movementAcceleration), double(s.recoverSpeedFraction));
    // An empty reason means that every check passed; a new check must therefore set a text to have
    // any effect.
    if (reason.empty()) return found;
    levelbound::logLevelError(u"tentacle", uid, reason);
    path.clear();
    placement.set(nullptr);
    return nullptr;
}

// The order matters: bind fills the path whose length buildCircles divides by, and the state
// machine starts only once the body exists.
void Tentacle::local_construct(int32_t uid)
{
    Enemy::local_construct();
    TentaclePlacement* p = bind(uid);
    if (!p) {
        // Nothing to grow along: the server removes it, a client keeps its copy out of sight.
        bHidden = true;
        if (ServerScope scope; scope.runs()) bDead = true;
        return;
    }
    setHealth(HEALTH, -1);
    buildCircles(p->tentacleSettings());
    netGotoState(STATE_HIDDEN, 0.0);
}

// Walks from the tip to the tail, stepping k times the previous radius plus the new one between
// centres, so that neighbours touch. Radii are in curve units while s is in skin units, hence the
// factor k on each step.
void Tentacle::buildCircles(const TentacleSettings& settings)
{
    // In skin space the body runs from -W/2 (tail) to +W/2 (tip); k skin units per curve unit.
    const float w = skinLength(settings);
    const float k = w / path.totalLength;
    const float t = settings.overallScaling;
    float s = w / 2.0f - TIP_GAP * k;
    float previous = FIRST_PREVIOUS;
    bool bLast = false;
    for (int32_t n = 0; !bLast && n < MAX_CIRCLES; ++n) {
        s -= k * previous;
        // With w = 1000, a curve of 1000 and scale 1, k is 1 and s starts at 480. The first step
        // takes it to 475, r is min(4 + 5, 30) = 9 and along is 0.975, which gives a radius of
        // about 9 * 1.07 = 9.65. That radius feeds the next circle's growth, so the chain swells
        // quickly away from the tip.
        const float r = std::min(RADIUS_GROWTH * t + previous, RADIUS_MAX * t);
        const float along = std::clamp((s + w / 2.0f) / w, 0.0f, 1.0f);
        // The factor is 0.75 at the tail, 1 at the tip and 1.875 halfway, so a middle circle can
        // exceed RADIUS_MAX * t, which caps r before this bulge.
        const float radius = r * (std::sin(creature::PI * along) + 0.25f * along + 0.75f);
        s -= k * radius;
        // The circle that would pass the tail is put exactly on it and ends the chain, so the last
        // two may overlap.
        if (s < -w / 2.0f) {
            s = -w / 2.0f;
            bLast = true;
        }
        auto* circle = new CollisionCircle;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
        circle->attachTo(this, V3(s, 0.0f, 0.0f), radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
        previous = radius;
    }
}

// Builds the skin from the placement and the path, so both must be in place first; without them
// the old skin stays.
void Tentacle::netPostReplicate()
{
    Enemy::netPostReplicate();
    TentaclePlacement* p = getPlacement();
    if (!p || path.isEmpty()) return;
    const TentacleSettings s = p->tentacleSettings();
    auto* skin = new MeshSkin;
    initTentacleSkin(*skin, s.pRefQuad, path.totalLength, s.overallScaling, s.bTexFlipHorizontal, s.bTexFlipVertical,
                     s.bTexRotate90);
    skin->layoutAlongPathRange(0.0f, path.totalLength, levelbound::CurveOnMesh(path), -LAYOUT_LIMIT, LAYOUT_LIMIT);
    // A skin this object doesn't own must not be deleted. The new one has to be in pSkin before
    // layOutMesh, which finds its mesh through that pointer.
    if (bOwnsSkin) delete pSkin;
    pSkin = skin;
    bOwnsSkin = true;
    layOutMesh();
    placeAtTail();
}

// The body keeps its full length and slides: with a curve of 1000 and an extension of 300 it
// covers -700 to 300, the negative part lying before the curve's start.
void Tentacle::layOutMesh()
{
    MeshSkin* m = mesh();
    if (!m || path.isEmpty()) return;
    const float l = path.totalLength;
    m->layoutAlongPathRange(extension.value - l, extension.value, levelbound::CurveOnMesh(path), -LAYOUT_LIMIT,
                            LAYOUT_LIMIT);
    m->updateVertexBuffer();
    updateXform();
}

// Offsets the placement by the way from the curve's start to the tail. At full extension the tail
// is at distance 0, the offset vanishes and the tentacle stands at the placement itself.
void Tentacle::placeAtTail()
{
    auto* placed = dynamic_cast<Renderable*>(placement.get());
    if (!placed || path.isEmpty()) return;
    const V3 start = path.evaluate(0.0f, nullptr, true, true);
    const V3 tail = path.evaluate(extension.value - path.totalLength, nullptr, true, true);
    const V3 at = levelbound::inPlay(placed->position);
    position = V3(at.x + tail.x - start.x, at.y + tail.y - start.y, at.z + tail.z - start.z);
    updateXform();
}

// setValue comes first so that the move runs from the given end and not from wherever this peer's
// tip happened to be.
void Tentacle::local_moveExtension(float from, float to)
{
    extension.setValue(from);
    extension.moveTo(to, 0.0f);
}

// Moves the tip by state, then lays out the mesh, then places the tail, as both of these read
// extension.value. Enemy::tick comes last; a tentacle without placement or path skips it and runs
// the GameObject step alone.
void Tentacle::tick(double time, double dt)
{
    TentaclePlacement* p = getPlacement();
    if (!p || path.isEmpty()) {
        // Its placement went with the level, or never was: nothing moves; the server removes it.
        bHidden = true;
        if (ServerScope scope; scope.runs()) bDead = true;
        GameObject::tick(time, dt);
        return;
    }
    const TentacleSettings s = p->tentacleSettings();
    const float l = path.totalLength;
    bool bArrived = false;
    switch (state) {
    case STATE_HIDDEN:
        if (ServerScope scope; scope.runs())
            if (s.appearRail.passedBy(railDistance())) netGotoState(STATE_EXTENDING, 0.0);
        break;
    case STATE_EXTENDING:
        // Writes the value straight from timeInState; the interpolation set up by moveExtension
        // isn't ticked in this state, but its target is read later.
        extension.value = approachDistance(timeInState, bArrived, l, s.movementSpeed, s.movementAcceleration);
        if (ServerScope scope; scope.runs())
            if (bArrived) netGotoState(STATE_EXTENDED, 0.0);
        break;
    // The flinch is the one motion that uses the interpolation itself, and its progress reaching 1
    // starts the pause.
    case STATE_PAIN:
        extension.tick(time, dt);
        if (ServerScope scope; scope.runs())
            if (extension.progress >= 1.0f) netGotoState(STATE_PAIN_PAUSE, 0.0);
        break;
    case STATE_RECOVERING: {
        // The ends come from the move sent on entering this state. Speed and braking are both
        // scaled, so braking takes as long as before over a shorter way: 100 and 50 at a fraction
        // of 0.5 become 50 and 25, still 2 s, but over 50 units instead of 100.
        const float start = extension.from, target = extension.to;
        extension.value =
            start + approachDistance(timeInState, bArrived, target - start, s.movementSpeed * s.recoverSpeedFraction,
                                     s.movementAcceleration * s.recoverSpeedFraction);
        if (ServerScope scope; scope.runs())
            if (bArrived) netGotoState(STATE_EXTENDED, 0.0);
        break;
    }
    default:
        break;
    }
    // In these two states the tip rests, so the mesh can stay as it is. The position is still
    // refreshed below in every state.
    if (state != STATE_HIDDEN && state != STATE_EXTENDED) layOutMesh();
    placeAtTail();
    // Leaving is tested in these two states alone, so a tentacle still sliding out, flinching or
    // pausing stays even when off screen. An activationLength of 0 switches the disappear mark
    // off.
    if (ServerScope scope; scope.runs()) {
        if ((state == STATE_EXTENDED || state == STATE_RECOVERING) &&
            (!isOnScreen() || (s.disappearRail.activationLength > 0.0f && s.disappearRail.passedBy(railDistance()))))
            bDead = true;
    }
    Enemy::tick(time, dt);
}

// Runs on entering a state. The server sends the ends of the tip's next move, which also brings
// the peers' extensions back together, and clients add sound and shake.
void Tentacle::local_onStateChange()
{
    TentaclePlacement* p = getPlacement();
    if (!p) return;
    const TentacleSettings s = p->tentacleSettings();
    const float l = path.totalLength;
    GameController* gc = gameController();
    switch (state) {
    case STATE_EXTENDING:
        if (ServerScope scope; scope.runs()) moveExtension(0.0f, l);
        if (ClientScope scope; scope.runs()) {
            playPositionalSound(creature::sound(u"tentacleRoar"), position, 0.0f, 0.0f);
            if (gc) gc->local_shakeCamera(SHAKE_AMPLITUDE, SHAKE_TIME);
        }
        break;
    // Both moves that lead here end at the curve's length, so extension.to is that length; equal
    // ends pin the tip there.
    case STATE_EXTENDED:
        if (ServerScope scope; scope.runs()) moveExtension(extension.to, extension.to);
        break;
    // With the tip at 800, a retraction of 300 and a minimum of 600, the target is 600, not 500.
    // Starting from the present value avoids a jump when recovery is interrupted.
    case STATE_PAIN:
        if (ServerScope scope; scope.runs())
            moveExtension(extension.value, std::max(extension.value - s.painRetraction, s.minimumExtension));
        if (ClientScope scope; scope.runs())
            playPositionalSound(creature::sound(u"tentaclePain"), position, 0.0f, 0.0f);
        break;
    // Holds the tip at the flinch's end; painPause is the delay before recovery.
    case STATE_PAIN_PAUSE:
        if (ServerScope scope; scope.runs()) moveExtension(extension.to, extension.to);
        netGotoState(STATE_RECOVERING, s.painPause);
        break;
    case STATE_RECOVERING:
        if (ServerScope scope; scope.runs()) moveExtension(extension.value, l);
        break;
    default:
        break;
    }
}

// A hit during the flinch doesn't restart it, and one while hidden or sliding out causes none. A
// hit in the pause or in recovery flinches again from the shorter extension.
void Tentacle::local_onHit(GameObject*, const V3&, bool killed)
{
    if (killed) return;
    if (ServerScope scope; scope.runs())
        if (state == STATE_EXTENDED || state == STATE_PAIN_PAUSE || state == STATE_RECOVERING)
            netGotoState(STATE_PAIN, 0.0);
}

void Tentacle::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    ClientScope scope;
    if (!scope.runs() || path.isEmpty()) return;
    GameController* gc = gameController();
    const float l = path.totalLength;
    // position is where the tail stands, so adding a curve point minus this tail point turns the
    // curve point into a place in the level.
    const V3 tail = path.evaluate(extension.value - l, nullptr, true, true);
    // A puff of smoke and bubbles every 75 units from the tip back to the curve's start.
    const bool bSmoke = findOptionalResource(u"smoke") && findOptionalResource(u"explosion");
    // A tip beyond any curve's length (damaged data) puffs from the longest.
    const float tip = extension.value <= MAX_LENGTH ? extension.value : MAX_LENGTH;
    // A tip at 200 puffs at 200, 125 and 50. The cap above also catches NaN and infinity; an
    // infinite d would never count down to 0.
    for (float d = tip; d > 0.0f; d -= DEATH_PUFF_STEP) {
        const V3 on = path.evaluate(d, nullptr, true, true);
        const V3 at(position.x + on.x - tail.x, position.y + on.y - tail.y, position.z + on.z - tail.z);
        if (bSmoke && gc && gc->playerFlashLayer)
            gc->playerFlashLayer->addChild(new SmokeExplosionEffect(5, at, 25.0f, 100.0f, 0.0f, creature::TWO_PI, 1.0f,
                                                                    2.0f, 0xff000000u, 0xff242046u, 0xffff0000u,
                                                                    nullptr, nullptr, nullptr, 0.25, 1.0));
        addLocalEffect(
            new BubbleBurstEffect(5, at, 10.0f, 100.0f, 0.0f, creature::TWO_PI, 4.0f, 6.0f, 0xffffffffu, 0.5, 2.0));
    }
    playPositionalSound(creature::sound(u"tentaclePain"), position, -0.5f, -0.5f);
    playPositionalSound(creature::sound(u"tentacleRoar"), position, -0.5f, -0.5f);
    if (gc) gc->local_shakeCamera(SHAKE_AMPLITUDE, SHAKE_TIME);
}

// Statement order is the wire format. Time, UID and value pass through locals and are stored only
// after a read without error; the other fields are read in place.
void Tentacle::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    int32_t uid = placementUid;
    packet.doVarInt(uid);
    path.netSerializeState(packet);
    extension.netSerializeState(packet);
    float value = extension.value;
    packet.doFloat16(value);
    if (!packet.isReading() || packet.hasReadError()) return;
    timeInState = t;
    // Set after extension's own state has been read, so that the separately sent tip distance
    // wins.
    extension.value = value;
    placementUid = uid;
    EditorObject* object = levelbound::findPlacement<TentaclePlacement>(levelbound::PlacementList::MISC, uid);
    placement.set(object);
    if (!object) bHidden = true;
}
