// The fence: its calls, construction, the on and off cycle with its warning and hum, the beam's
// hits on ships, and its end when an endpoint goes.
#include "game/enemies/hazards/Fence.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ElectricityArcSkin.h"
#include "game/effects/LoopingSound.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace fencecalls
{

// Carries the arguments of the construct sender to local_construct. The times arrive as doubles
// and are narrowed to float here, because the packet holds them as 16-bit floats anyway.
class RPCFenceConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFenceConstruct(ZeqBase* fence = nullptr, GameObject* pa = nullptr, GameObject* pb = nullptr, float i = 0.0f,
                      float s = 0.0f, double on = 0.0, double off = 0.0, double d = 0.0)
        : RPC(true, true, false, fence), a(pa), b(pb), inset(i), size(s), onTime(static_cast<float>(on)),
          offTime(static_cast<float>(off)), delay(static_cast<float>(d))
    {
    }
    // Serves both writing and reading, so the order of these lines is the wire format. The scale
    // goes last here although the constructor takes it before the times.
    void serialize(Packet& packet) override
    {
        serializeTarget<Fence>(packet);
        packet.doPointer(a);
        packet.doPointer(b);
        packet.doFloat16(inset);
        packet.doFloat16(onTime);
        packet.doFloat16(offTime);
        packet.doFloat16(delay);
        packet.doFloat16(size);
    }
    void execute() override { static_cast<Fence*>(target)->local_construct(a, b, inset, size, onTime, offTime, delay); }
    GameObject* a;
    GameObject* b;
    float inset, size, onTime, offTime, delay;
};

// Carries one beam hit. Only x and y of the place travel; execute rebuilds the point with z 0.
class RPCFenceHitPlayer : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFenceHitPlayer(ZeqBase* fence = nullptr, CollisionCircle* c = nullptr, const V3& at = V3())
        : RPC(true, true, false, fence), circle(c), x(at.x), y(at.y)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Fence>(packet);
        packet.doPointer(circle);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<Fence*>(target)->local_hitPlayer(circle, V3(x, y, 0.0f)); }
    CollisionCircle* circle;
    float x, y;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCFenceOnKilled, RPCEnemyOnKilled, Fence);
KZ5_DECLARE_OVERRIDE_CALL(RPCFenceOnStateChange, RPCGameObjectOnStateChange, Fence);

} // namespace fencecalls

using namespace fencecalls;

ZEQ_REGISTER_CLASS(Fence, Enemy);
ZEQ_REGISTER_CLASS(RPCFenceConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCFenceHitPlayer, RPC);
ZEQ_REGISTER_CLASS(RPCFenceOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCFenceOnStateChange, RPC);

namespace
{

// The arc's knots at full detail and without it.
constexpr int32_t ARC_KNOTS = 16;
constexpr int32_t ARC_KNOTS_LOW_DETAIL = 8;
// How thin the arc grows towards its ends (0 even, 1 to nothing).
constexpr float ARC_TAPER = 0.25f;
// The arc's writhing, relative to its length.
constexpr float ARC_AMPLITUDE = 1.0f;
// Texture widths a second the arc and the warning scroll.
constexpr double ARC_SCROLL_RATE = 2.0;
constexpr float WARNING_SCROLL = -0.25f;
constexpr UColor WARNING_COLOUR = 0xFF80FF00u;
// The anchor that puts a quad's origin at the middle of its left edge: the beam's start.
constexpr int LEFT_MIDDLE = 4;

// Gives null for a missing skin, a skin that is not a Quad and a Quad without a texture, so a
// caller needs just one null check before using the picture.
Quad* quadSkin(const char16_t* name)
{
    auto* quad = dynamic_cast<Quad*>(findOptionalSkin(name));
    return quad && quad->texture ? quad : nullptr;
}

GameObject* asObject(const ObjectRef& ref)
{
    return dynamic_cast<GameObject*>(ref.get());
}

} // namespace

Fence::Fence()
{
    bCountsInStatistics = false;
    Quad* source = quadSkin(u"electroBeam1:0");
    // The detail level is read once, here: a later change of the setting leaves the knots of an
    // existing fence as they are.
    auto* arc = new ElectricityArcSkin(ARC_ROTATING, gameDetailLevel() != 0 ? ARC_KNOTS : ARC_KNOTS_LOW_DETAIL);
    // Without a picture the arc stays in place with no source, which arcSkin() reports as null,
    // and tick then leaves it alone.
    if (source) arc->setSourceSkin(source);
    arc->taper = ARC_TAPER;
    bOwnsSkin = true;
    pSkin = arc;
    Skin* endpoint = findOptionalSkin(u"fenceEndpoint:0");
    endpointSpriteA.setSkin(endpoint);
    endpointSpriteB.setSkin(endpoint);
    if (Quad* warning = quadSkin(u"warningBeam:0")) {
        warningBeam = std::make_unique<ScrollingBeam>(WARNING_SCROLL, warning);
        warningBeam->color = WARNING_COLOUR;
    }
}

Fence::~Fence() = default;

// ---- senders ----

void Fence::construct(GameObject* a, GameObject* b, float inset, float size, double on, double off, double startDelay)
{
    RPCFenceConstruct(this, a, b, inset, size, on, off, startDelay).call();
}

void Fence::hitPlayer(CollisionCircle* circle, const V3& at)
{
    RPCFenceHitPlayer(this, circle, at).call();
}

// Kills and state changes go out as the fence's own call classes; every other event keeps the
// class Enemy chooses.
ClassRecord* Fence::callClass(EnemyCall call) const
{
    if (call == EnemyCall::KILLED) return RPCFenceOnKilled::staticClass();
    if (call == EnemyCall::STATE_CHANGE) return RPCFenceOnStateChange::staticClass();
    return Enemy::callClass(call);
}

// ---- construction and the cycle ----

void Fence::local_construct(GameObject* a, GameObject* b, float inset, float size, double on, double off,
                            double startDelay)
{
    Enemy::local_construct();
    endpointA.set(a);
    endpointB.set(b);
    endpointInset = inset;
    onTime = on;
    offTime = off;
    setScaleXY(size);
    // Off until the start delay has passed.
    netGotoState(ON, startDelay);
    // The warning fills the last warnTime seconds of the wait. A start delay of 3 s with a
    // warnTime of 1 s gives 2 s of countdown; a delay of 0.5 s gives -0.5, so the warning shows
    // from the first tick.
    warnCountdown = startDelay - warnTime;
}

// Keeps the cycle going: entering each state books the change to the other one. With 2 s on and 3
// s off the beam comes on every 5 s. Leaving out either netGotoState would stop the fence in that
// state.
void Fence::local_onStateChange()
{
    if (state == ON) {
        if (ClientScope scope; scope.runs()) {
            humSound = std::make_unique<LoopingSound>();
            humSound->play(creature::sound(u"plasmaMiss"), position, 1.0f, 0.25, 1.0f);
        }
        netGotoState(OFF, onTime);
    } else if (state == OFF) {
        humSound.reset();
        // Rearmed at each switch-off, since tick has run the countdown below 0 by the end of the
        // last off phase. An off time of 3 s gives 2 dark seconds, then 1 s of warning.
        warnCountdown = offTime - warnTime;
        netGotoState(ON, offTime);
    }
}

// The static_cast relies on the constructor having put an ElectricityArcSkin into pSkin; a
// different skin there would make it invalid.
ElectricityArcSkin* Fence::arcSkin() const
{
    auto* arc = static_cast<ElectricityArcSkin*>(pSkin);
    return arc && arc->source ? arc : nullptr;
}

// Works from position, rotation and beamLength as the last tick left them, so within tick it may
// be called only after all three are updated.
V3 Fence::beamEnd() const
{
    return V3(position.x + beamLength * std::cos(rotation.z), position.y + beamLength * std::sin(rotation.z),
              position.z);
}

bool Fence::isHumming() const
{
    return humSound && humSound->isPlaying();
}

// Lays the beam anew between the endpoints each tick, since they may move, then lets the server
// deal the hits and check whether an endpoint has gone. With an endpoint missing the beam keeps
// its last place.
void Fence::tick(double time, double dt)
{
    GameObject* a = asObject(endpointA);
    GameObject* b = asObject(endpointB);
    if (a && b) {
        const V3 d(b->position.x - a->position.x, b->position.y - a->position.y, b->position.z - a->position.z);
        const float angle = std::atan2(d.y, d.x);
        const float dirX = std::cos(angle), dirY = std::sin(angle);
        // The inset is taken off at both ends: endpoints 500 units apart with an inset of 20 leave
        // a beam of 460.
        beamLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - 2.0f * endpointInset;
        if (ClientScope scope; scope.runs()) {
            if (ElectricityArcSkin* arc = arcSkin(); arc && state == ON) {
                // Only the fraction matters for a repeating texture, and taking it in double keeps
                // the scroll smooth when time has grown large. At time 10.3 the product is 20.6,
                // giving -0.6.
                arc->uScroll = -static_cast<float>(std::fmod(ARC_SCROLL_RATE * time, 1.0));
                // The fence's own scale is applied again when the arc is drawn, so the length is
                // divided by it first: a beam of 460 at scale 2 needs an arc of 230. A scale of 0
                // skips the division.
                arc->setLength(scale.x != 0.0f ? beamLength / scale.x : beamLength, ARC_AMPLITUDE, 0.0f);
                arc->tick(time, dt);
                arc->setOriginAnchor(LEFT_MIDDLE);
            }
        }
        // The beam starts one inset from A towards B. With A at x 100, B straight to its right and
        // an inset of 20, it starts at x 120.
        position = V3(a->position.x + endpointInset * dirX, a->position.y + endpointInset * dirY, a->position.z);
        rotation = V3(0.0f, 0.0f, angle);
        updateXform();
        if (ClientScope scope; scope.runs()) {
            if (state == OFF) {
                // The countdown runs on clients alone, as it decides nothing but whether the
                // warning is drawn.
                warnCountdown -= dt;
                if (warnCountdown <= 0.0 && warningBeam) {
                    // The warning is an object of its own that is not given the fence's scale
                    // here, so it takes the beam's length undivided.
                    warningBeam->quad()->setLength(beamLength);
                    warningBeam->quad()->setOriginAnchor(LEFT_MIDDLE);
                    warningBeam->quad()->tick(time, dt);
                    warningBeam->position = position;
                    warningBeam->rotation = rotation;
                    warningBeam->updateXform();
                }
            }
            endpointSpriteA.position = position;
            endpointSpriteA.rotation = rotation;
            endpointSpriteA.scale = scale;
            endpointSpriteA.updateXform();
            endpointSpriteB.position = beamEnd();
            // Half a turn more than the first sprite, so that the two endpoint pictures face each
            // other along the beam.
            endpointSpriteB.rotation = V3(0.0f, 0.0f, angle + creature::PI);
            endpointSpriteB.scale = scale;
            endpointSpriteB.updateXform();
            if (humSound)
                humSound->updatePan(
                    V3((a->position.x + b->position.x) * 0.5f, (a->position.y + b->position.y) * 0.5f, 0.0f));
        }
        // Comes after the new position, rotation and length are set, because the ray is cast from
        // them.
        if (ServerScope scope; scope.runs() && state == ON) {
            ZEQ_ASSERT(THEROLE->isServer());
            hitShipsInBeam();
        }
    }
    // One missing endpoint is enough. The bDead test keeps a fence that is already dead from being
    // killed again on later ticks.
    if (ServerScope scope; scope.runs() && (!a || !b) && !bDead) {
        // The ship of a random player gets the credit; no one while that player's ship is gone.
        MyRootObject* root = MyRootObject::current();
        PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
        onKilled(player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr);
    }
    Enemy::tick(time, dt);
}

// Casts the beam as a ray against the circles listed in the game controller and sends one hit call
// for each circle crossed. Disabled circles, those out of view, obstacles and those whose owner is
// missing or intangible are passed over.
void Fence::hitShipsInBeam()
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    for (ZeqBase* node = gc->playerCircles.getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        auto* ref = dynamic_cast<ObjectRefNode*>(node);
        auto* circle = ref ? dynamic_cast<CollisionCircle*>(ref->ref.get()) : nullptr;
        if (!circle || !circle->bEnabled || !circle->bInView || circle->bObstacle) continue;
        if (!circle->owner || circle->owner->bIntangible) continue;
        float distance = 0.0f;
        // The ray reports how far along the beam it met the circle, and the hit's place follows
        // from that: from (100, 0) at angle 0, a distance of 50 gives (150, 0).
        if (circle->hitByRay(position, rotation.z, beamLength, 0.0f, true, &distance, nullptr))
            hitPlayer(circle, V3(position.x + distance * std::cos(rotation.z),
                                 position.y + distance * std::sin(rotation.z), 0.0f));
    }
}

// Runs as the body of the hit call, where the circle reference may have come out of a packet, so
// both it and its owner are tested before any damage is dealt.
void Fence::local_hitPlayer(CollisionCircle* circle, const V3& at)
{
    if (circle && circle->owner) circle->owner->takeDamage(this, BEAM_DAMAGE, BEAM_DAMAGE_KIND, at, circle);
}

// The arc, drawn by Enemy::render, and the warning exclude each other by state; the endpoint
// sprites are drawn throughout the cycle.
void Fence::render()
{
    if (state == ON) Enemy::render();
    if (state == OFF && warnCountdown <= 0.0 && warningBeam) warningBeam->render();
    endpointSpriteA.render();
    endpointSpriteB.render();
}

void Fence::local_onKilled(GameObject* killer)
{
    // Read before the base handler runs, so that nothing it does to the state can affect whether
    // the spark is heard.
    const bool bWasOn = state == ON;
    Enemy::local_onKilled(killer);
    humSound.reset();
    if (ClientScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        // Uses gc without a check, so it may be called only after gc is known to be non-null; the
        // condition below tests gc first for that reason. The left and top edges count as inside,
        // the right and bottom ones do not.
        auto inView = [&](const V3& p) {
            const FloatRect& r = gc->visibleArea;
            return p.x >= r.left && p.x < r.right && p.y > r.bottom && p.y <= r.top;
        };
        const V3 end = beamEnd();
        if (bWasOn && gc && inView(position) && inView(end))
            playPositionalSound(creature::sound(u"electricSpark1"),
                                V3((position.x + end.x) * 0.5f, (position.y + end.y) * 0.5f, 0.0f), -0.1f, 0.1f);
    }
}

// Writes and reads through the same lines, so their order is the format. The beam's length is not
// sent, as tick works it out from the endpoints.
void Fence::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    // Copied back on reading only: on the writing side the field keeps its full double precision
    // instead of the narrowed value.
    if (packet.isReading()) timeInState = inState;
    for (ObjectRef* ref : {&endpointA, &endpointB}) {
        ZeqBase* object = ref->get();
        packet.doPointer2(object);
        // When writing, the reference stays untouched; the rest of the loop is for the value just
        // read.
        if (!packet.isReading()) continue;
        // An endpoint is a world object; anything else is damaged data.
        if (object && !dynamic_cast<GameObject*>(object)) {
            // Marks the packet as bad and stores an empty reference, so that no object of a wrong
            // type is kept as an endpoint.
            packet.setReadError();
            object = nullptr;
        }
        ref->set(object);
    }
    packet.doFloat16(endpointInset);
    auto on = static_cast<float>(onTime), off = static_cast<float>(offTime);
    packet.doFloat16(on);
    packet.doFloat16(off);
    if (packet.isReading()) {
        onTime = on;
        offTime = off;
    }
}
