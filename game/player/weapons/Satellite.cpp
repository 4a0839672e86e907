// Satellites: floating and bouncing, docking and detaching, expiry.
#include "game/player/weapons/Satellite.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/Dock.h"
#include "game/level/CoronaGlow.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace satellitecalls
{

// Runs a satellite's life, either drifting freely or attached to a dock. Public methods such as
// spawn() and installOnDock() pack their arguments into a call object, whose execute() runs the
// matching local_ method on the target; those methods hold the actual state changes. Each tick
// branches on the dock: afloat, the satellite moves by its velocity while the server decides on
// bounces and expiry; docked, it glides to the dock and follows it. The same dock reference
// decides whether the glow is drawn.
class RPCSatelliteSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSatelliteSpawn(ZeqBase* s = nullptr, float px = 0.0f, float py = 0.0f) : RPC(true, true, false, s), x(px), y(py)
    {
    }
    void serialize(Packet& packet) override
    {
        // The target goes first, then the arguments. This order is the packet's layout, so sender
        // and receiver must agree on it.
        serializeTarget<Satellite>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    void execute() override { static_cast<Satellite*>(target)->local_spawn(x, y); }
    float x;
    float y;
};

// A null dock is a meaningful argument: local_installOnDock() takes it as the order to detach.
class RPCSatelliteInstallOnDock : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSatelliteInstallOnDock(ZeqBase* s = nullptr, Renderable* d = nullptr) : RPC(true, true, false, s), dock(d) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Satellite>(packet);
        packet.doPointer(dock);
    }
    void execute() override { static_cast<Satellite*>(target)->local_installOnDock(dock); }
    Renderable* dock;
};

class RPCSatelliteSetOffset : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSatelliteSetOffset(ZeqBase* s = nullptr, float v = 0.0f, float p = 0.0f)
        : RPC(true, true, false, s), value(v), parameter(p)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Satellite>(packet);
        packet.doFloat16(value);
        packet.doFloat16(parameter);
    }
    void execute() override { static_cast<Satellite*>(target)->local_setOffset(value, parameter); }
    float value;
    float parameter;
};

// Only x and y are carried; local_setMotion() sets both z components to 0.
class RPCSatelliteSetMotion : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSatelliteSetMotion(ZeqBase* s = nullptr, const V3& p = V3(), const V3& v = V3())
        : RPC(true, true, false, s), x(p.x), y(p.y), vx(v.x), vy(v.y)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Satellite>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override { static_cast<Satellite*>(target)->local_setMotion(x, y, vx, vy); }
    float x, y, vx, vy;
};

class RPCSatelliteExpire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSatelliteExpire(ZeqBase* s = nullptr) : RPC(true, true, false, s) {}
    void serialize(Packet& packet) override { serializeTarget<Satellite>(packet); }
    void execute() override { static_cast<Satellite*>(target)->local_expire(); }
};

ZEQ_REGISTER_CLASS(RPCSatelliteSpawn, RPC);
ZEQ_REGISTER_CLASS(RPCSatelliteInstallOnDock, RPC);
ZEQ_REGISTER_CLASS(RPCSatelliteSetOffset, RPC);
ZEQ_REGISTER_CLASS(RPCSatelliteSetMotion, RPC);
ZEQ_REGISTER_CLASS(RPCSatelliteExpire, RPC);

// Indexed by satellite type, so the order must match the type numbers. A new type needs its name
// here, or its entry would be null.
const char16_t* const kSatelliteClasses[Satellite::TYPE_COUNT] = {
    u"SatelliteMicrogun",
    u"SatelliteFlamethrower",
    u"SatelliteFluGun",
    u"SatelliteRocket",
};

constexpr float PI = std::numbers::pi_v<float>;

// The player whose ship carries a dock: a ship's dock knows it, a world object docking it is owned.
PlayerInfo* dockOwner(Renderable* dock)
{
    if (auto* shipDock = dynamic_cast<Dock*>(dock)) return shipDock->getOwner();
    auto* object = dynamic_cast<GameObject*>(dock);
    return object ? object->playerOwner.as<PlayerInfo>() : nullptr;
}

// Where the game's camera is heading; up without a game controller.
float cameraHeading()
{
    auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
    return gc ? gc->heading.value : PI / 2.0f;
}

} // namespace satellitecalls

using namespace satellitecalls;

ZEQ_REGISTER_CLASS(Satellite, GameObject);

Satellite::Satellite() : glow(CoronaGlow::makeGlowSprite(u"godcorona1:0", 2.0))
{
    glow->color = 0xFFFF4000u;
    glow->scale = V3(0.4f, 0.4f, 1.0f);
}

Satellite::~Satellite()
{
    // The glow is a raw pointer held by this object, which ticks, places and draws it by hand.
    delete glow;
}

// Looks the class up by the id of its name. The result is null when the class is not registered or
// has no factory, so the caller has to check it.
Satellite* Satellite::createByType(int32_t type)
{
    if (type < 0 || type >= TYPE_COUNT) ZEQ_ERROR(u"Unknown Satellite type.");
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(kSatelliteClasses[type]));
    return record && record->hasFactory() ? record->tryCreate<Satellite>() : nullptr;
}

void Satellite::spawn(float x, float y)
{
    RPCSatelliteSpawn(this, x, y).call();
}

void Satellite::installOnDock(Renderable* newDock)
{
    RPCSatelliteInstallOnDock(this, newDock).call();
}

void Satellite::setOffset(float value, float parameter)
{
    RPCSatelliteSetOffset(this, value, parameter).call();
}

void Satellite::setMotion(const V3& at, const V3& newVelocity)
{
    RPCSatelliteSetMotion(this, at, newVelocity).call();
}

void Satellite::expire()
{
    RPCSatelliteExpire(this).call();
}

void Satellite::local_spawn(float x, float y)
{
    position = V3(x, y, 0.0f);
    updateXform();
    auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
    // The call carries only the position, so machines agree on the velocity only if their
    // netRandom gives the same numbers. Angle is drawn before speed, and that order matters for
    // the same reason. Without a NetRole the satellite drifts along +x at 100.
    const float a = role ? role->netRandom.getF(2.0f * PI) : 0.0f;
    const float speed = 100.0f + (role ? role->netRandom.getF(100.0f) : 0.0f);
    velocity = V3(std::cos(a) * speed, std::sin(a) * speed, 0.0f);
}

void Satellite::local_setMotion(float x, float y, float vx, float vy)
{
    position = V3(x, y, 0.0f);
    velocity = V3(vx, vy, 0.0f);
    updateXform();
}

// Null when there is no owning player or the player has no ship that is a GameObject.
GameObject* Satellite::ownerShip() const
{
    auto* player = playerOwner.as<PlayerInfo>();
    return player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
}

void Satellite::local_installOnDock(Renderable* newDock)
{
    dock.set(newDock);
    if (newDock) {
        netSetPlayerOwner(dockOwner(newDock));
        // The glide starts where the satellite is now. The target set below is just a first value,
        // since tick() renews it as the dock moves.
        dockPosition.from = dockPosition.value = position;
        dockPosition.to = newDock->position;
        dockPosition.progress = 0.0f;
        playPositionalSound(static_cast<Sound*>(findOptionalResource(u"satelliteInstall")), position, 0.0f, 0.0f);
        return;
    }
    // Only the server draws these random numbers; setMotion() then passes on the finished
    // velocity, so gameRandom need not match between machines.
    if (ServerScope scope; scope.runs()) {
        const GameObject* ship = ownerShip();
        const V3 from = ship ? ship->position : position;
        const float r = gameRandom.getF();
        const float r2 = gameRandom.getF();
        // Pushes the satellite away from the ship, give or take pi / 16: r = 0.5 is straight away
        // and r = 0 is pi / 16 less. With r2 = 0.5 the speed is 150. Without a ship both
        // differences are 0 and the base angle is 0.
        const float a = std::atan2(position.y - from.y, position.x - from.x) + (r * PI / 8.0f - PI / 16.0f);
        const float speed = r2 * 100.0f + 100.0f;
        setMotion(position, V3(std::cos(a) * speed, std::sin(a) * speed, 0.0f));
    }
    // Each detachment starts a full new spell afloat; the countdown is in tick().
    lifetime = AFLOAT_TIME;
    // The owner is cleared last because ownerShip() above still needs it to find the ship.
    netSetPlayerOwner(nullptr);
}

void Satellite::local_setOffset(float value, float parameter)
{
    offsetParameter = parameter;
    if (bWrapAngle) {
        // fmod keeps the sign of its argument, hence the correction: -pi / 2 stays -pi / 2 and
        // then becomes 3 pi / 2. The result lies within one turn from 0.
        value = std::fmod(value, 2.0f * PI);
        if (value < 0.0f) value += 2.0f * PI;
    }
    forwardOffset = value;
    dockBlend.setValue(0.0f);
    dockBlend.moveTo(1.0f, 0.0f);
}

// Only shows the expiry. The end itself is marked by tick(), which sets bDead on the server.
void Satellite::local_expire()
{
    ClientScope scope;
    if (!scope.runs()) return;
    GameControllerView* gc = GameControllerView::current();
    // The detail setting switches off the ring and the flash, but the beep below plays regardless.
    if (gc && gc->effectsLayer && global && global->configuration.detail > 0) {
        if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringC:0")); ring && ring->texture)
            gc->effectsLayer->addChild(new ExpandingRing(ring, 6, position, 0xFFFF4000u, 100.0f, 0.5, 2.0));
        gc->effectsLayer->addChild(FlareFlash::createBySize(position, 0xFFFF4000u, 2.0f, 1.0));
    }
    playPositionalSound(static_cast<Sound*>(findOptionalResource(u"negativeBeep")), position, 0.0f, 0.0f);
}

// Reverses a velocity component only while it points outwards, and leaves the position alone. With
// right = 400, x = 405 and a velocity of 50, it becomes -50; on the next tick x may still be
// beyond 400, but the satellite is heading back and is not reversed again. Without the velocity
// test it could flip on every tick and stick at the edge. The top has the larger y.
bool Satellite::bounceInside(const FloatRect& area)
{
    bool bounced = false;
    if ((position.x < area.left && velocity.x < 0.0f) || (position.x > area.right && velocity.x > 0.0f)) {
        velocity.x = -velocity.x;
        bounced = true;
    }
    if ((position.y > area.top && velocity.y > 0.0f) || (position.y < area.bottom && velocity.y < 0.0f)) {
        velocity.y = -velocity.y;
        bounced = true;
    }
    return bounced;
}

void Satellite::tick(double time, double dt)
{
    GameObject::tick(time, dt);
    // The satellite faces the camera's heading both afloat and docked, whatever its own velocity.
    travelAngle = cameraHeading();
    travelDirection = V3(std::cos(travelAngle), std::sin(travelAngle), 0.0f);
    rotation.z = travelAngle;
    updateXform();
    Renderable* docked = getDock();
    if (!docked) {
        const float step = static_cast<float>(dt);
        // This step is not limited to the server, so motion continues between the updates that
        // setMotion() sends.
        position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
        updateXform();
        if (ServerScope scope; scope.runs()) {
            GameControllerView* gc = GameControllerView::current();
            // Motion is sent only when a bounce changed it, not on every tick.
            if (gc && bounceInside(gc->visibleArea)) setMotion(position, velocity);
            lifetime -= dt;
            // The bDead test keeps expire() from being called again if the object is ticked once
            // more after its end.
            if (lifetime < 0.0 && !bDead) {
                expire();
                bDead = true;
            }
        }
        glow->tick(time, dt);
        return;
    }
    dockBlend.tick(time, dt);
    // The dock moves with its carrier, so the target is renewed before the glide advances;
    // otherwise the satellite would head for where the dock was at installation.
    dockPosition.to = docked->position;
    dockPosition.tick(time, dt);
    const GameObject* ship = ownerShip();
    const V3 ahead = ship ? ship->travelDirection : V3();
    // The offset is laid along the ship's travel direction: with direction (0, 1) and an offset of
    // 20, the satellite sits 20 units further in y than the glide's value.
    position = V3(dockPosition.value.x + ahead.x * forwardOffset, dockPosition.value.y + ahead.y * forwardOffset,
                  dockPosition.value.z);
    updateXform();
}

void Satellite::render()
{
    if (!dock.isSet()) {
        // The glow is positioned by hand just before drawing, and drawn before the satellite
        // itself.
        glow->position = position;
        glow->updateXform();
        glow->render();
    }
    GameObject::render();
}

// Writes or reads depending on the packet, so the order of the fields is the format for both
// directions. lifetime is not included here; tick() counts it down only on the server.
void Satellite::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    // timeInState travels through a float and is copied back only when reading, so writing does
    // not round the local value.
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
    ZeqBase* docked = dock.get();
    packet.doPointer2(docked);
    // An object that is not a Renderable becomes null here, which leaves the satellite afloat.
    if (packet.isReading()) dock.set(dynamic_cast<Renderable*>(docked));
    dockPosition.netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // The z component is not sent, so the reader sets it to 0.
    if (packet.isReading()) velocity.z = 0.0f;
}
