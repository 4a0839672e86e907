// The ship's satellite docks: set-up, following the ship, holding and releasing a satellite.
#include "game/enemies/Dock.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/RPC.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Satellite.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <utility>

namespace dockcalls
{

// Keeps a dock at its place beside a ship and lets it hold one satellite. The setters for set-up,
// docked object and lock change nothing themselves: each sends a call object whose execute runs
// the matching local_ method. Once a satellite is docked, it leaves its former list and the dock
// ticks, draws and, in the end, deletes it. tick derives the position from the owner's ship, the
// stored offset and the current heading. The network and save methods carry the dock's state, with
// the held satellite as a pointer.
class RPCDockSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Every argument has a default, so an empty call can be built first and filled by serialize.
    // Only x and y of the place are kept; execute passes a z of 0.
    RPCDockSetup(ZeqBase* d = nullptr, int32_t k = 0, PlayerInfo* p = nullptr, Dock* pre = nullptr, const V3& at = V3())
        : RPC(true, true, false, d), kind(k), player(p), prerequisite(pre), x(at.x), y(at.y)
    {
    }
    // The same method writes and reads, so the order of the fields is the packet's format and has
    // to match at both ends.
    void serialize(Packet& packet) override
    {
        serializeTarget<Dock>(packet);
        packet.doVarInt(kind);
        packet.doPointer(player);
        packet.doPointer(prerequisite);
        packet.doFloat16(x);
        packet.doFloat16(y);
    }
    // The cast is unchecked and relies on the target being a Dock, the type serializeTarget is
    // given.
    void execute() override { static_cast<Dock*>(target)->local_setup(kind, player, prerequisite, V3(x, y, 0.0f)); }
    int32_t kind;
    PlayerInfo* player;
    Dock* prerequisite;
    float x;
    float y;
};

// Carries the satellite to hold, or null to release the current one.
class RPCDockSetDockedObject : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCDockSetDockedObject(ZeqBase* d = nullptr, Satellite* s = nullptr) : RPC(true, true, false, d), satellite(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Dock>(packet);
        packet.doPointer(satellite);
    }
    void execute() override { static_cast<Dock*>(target)->local_setDockedObject(satellite); }
    Satellite* satellite;
};

class RPCDockSetLocked : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCDockSetLocked(ZeqBase* d = nullptr, bool l = false) : RPC(true, true, false, d), locked(l) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Dock>(packet);
        packet.doBool(locked);
    }
    void execute() override { static_cast<Dock*>(target)->local_setLocked(locked); }
    bool locked;
};

ZEQ_REGISTER_CLASS(RPCDockSetup, RPC);
ZEQ_REGISTER_CLASS(RPCDockSetDockedObject, RPC);
ZEQ_REGISTER_CLASS(RPCDockSetLocked, RPC);

} // namespace dockcalls

using namespace dockcalls;

ZEQ_REGISTER_CLASS(Dock, Renderable);

Dock::Dock()
{
    dockSkins[0] = findOptionalSkin(u"dock:0");
    dockSkins[1] = findOptionalSkin(u"dock:1");
    // Stays hidden until show is given a state other than IDLE or a received state says otherwise.
    bHidden = true;
}

Dock::~Dock()
{
    // The reference is cleared before the delete, so the dock no longer names the satellite while
    // it is being removed.
    if (ZeqBase* held = dockedObject.get()) {
        dockedObject.set(nullptr);
        held->netDelete();
    }
}

Satellite* Dock::getDockedObject() const
{
    return dockedObject.as<Satellite>();
}

PlayerInfo* Dock::getOwner() const
{
    return owner.as<PlayerInfo>();
}

Dock* Dock::getPrerequisite() const
{
    return prerequisiteDock.as<Dock>();
}

// The fields change when the call executes local_setup, not necessarily by the time this returns.
void Dock::setup(int32_t kind, PlayerInfo* player, Dock* prerequisite, const V3& at)
{
    RPCDockSetup(this, kind, player, prerequisite, at).call();
}

void Dock::setDockedObject(Satellite* satellite)
{
    RPCDockSetDockedObject(this, satellite).call();
}

void Dock::setLocked(bool locked)
{
    RPCDockSetLocked(this, locked).call();
}

void Dock::local_setup(int32_t kind, PlayerInfo* player, Dock* prerequisite, const V3& at)
{
    acceptedKind = kind;
    owner.set(player);
    // A dock that waits for itself could never be offered.
    prerequisiteDock.set(prerequisite != this ? prerequisite : nullptr);
    // Stored relative to the ship and unturned; tick applies the heading each time.
    offset = at;
}

void Dock::local_setDockedObject(Satellite* satellite)
{
    GameControllerView* gc = GameControllerView::current();
    ZeqBase* freeSatellites = gc ? gc->satelliteLayer : nullptr;
    // The old satellite is let go before the new one is taken, since the dock has room for one.
    // Its reference is cleared first, so that the dock already counts as empty when
    // installOnDock(nullptr) runs.
    if (Satellite* previous = getDockedObject()) {
        dockedObject.set(nullptr);
        previous->installOnDock(nullptr);
        // With no world to float in, a released satellite has nowhere to go.
        if (freeSatellites)
            freeSatellites->netAddChild(previous);
        else
            previous->netDelete();
    }
    // Null means release only: the dock stays empty and no bonus is given.
    if (!satellite) return;
    dockedObject.set(satellite);
    // The dock ticks and draws what it holds, so it leaves whatever list held it.
    if (ZeqBase* list = satellite->getParent())
        list->netRemoveChild(satellite);
    else if (satellite->parent)
        satellite->parent->removeChild(satellite);
    // Done after the satellite has left its former list, so it is not in two places when it learns
    // of its dock.
    satellite->installOnDock(this);
    if (PlayerInfo* player = getOwner()) player->giveBonus(13, satellite->satelliteType);
}

void Dock::show(int32_t newState, Skin* look)
{
    displayState = newState;
    bHidden = newState == IDLE;
    // A null look keeps the current skin, and a look already in use is not set again.
    if (look && look != pSkin) setSkin(look);
}

void Dock::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    GameController* gc = GameController::current();
    // Without a game controller the heading is 0 and the offset is used unturned.
    const float heading = gc ? gc->heading.value : 0.0f;
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    // Turns the offset about z: an offset of (10, 0) at a heading of 90 degrees becomes (0, 10).
    const V3 turned(offset.x * c - offset.y * s, offset.x * s + offset.y * c, 0.0f);
    PlayerInfo* player = getOwner();
    // Follows the ship's wanted position. With no owner, or no PlayerObject as its ship, the dock
    // stays where it was last.
    if (auto* ship = player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr) {
        const V3& w = ship->wantedPosition;
        position = V3(w.x + turned.x, w.y + turned.y, w.z + turned.z);
    }
    updateXform();
    if (displayState == TARGETED) {
        // The transform was built above with the old angle, so it is updated again after the spin.
        rotation.z += TARGET_SPIN * static_cast<float>(dt);
        updateXform();
    }
    // The held satellite is in no other list, so its tick and its removal after death happen here.
    // The local pointer still names it once the dock's reference has been cleared.
    if (ZeqBase* held = dockedObject.get()) {
        held->tick(time, dt);
        if (held->bDead) {
            dockedObject.set(nullptr);
            held->netDelete();
        }
    }
}

void Dock::render()
{
    Renderable::render();
    // Drawn after the dock's own skin, so the satellite appears over it.
    if (ZeqBase* held = dockedObject.get()) held->render();
}

void Dock::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    // Locals carry the values both ways: when writing they hold the current state, when reading
    // they are overwritten and applied below. Fields passed directly, such as acceptedKind and
    // offset.x, change as they are read.
    float px = position.x, py = position.y, rz = rotation.z;
    packet.doFloat16(px);
    packet.doFloat16(py);
    packet.doFloat16(rz);
    packet.doBool(bHidden);
    packet.doVarInt(acceptedKind);
    PlayerInfo* player = getOwner();
    packet.doPointer(player);
    Dock* prerequisite = getPrerequisite();
    packet.doPointer(prerequisite);
    packet.doFloat16(offset.x);
    packet.doFloat16(offset.y);
    Satellite* held = getDockedObject();
    packet.doPointer(held);
    packet.doVarInt(displayState);
    packet.doBool(bLocked);
    // A writer stops here, because the assignments below are for received values.
    if (!packet.isReading()) return;
    // No z is sent, so it starts at 0 and takes the ship's depth once tick finds the ship.
    position = V3(px, py, 0.0f);
    rotation = V3(0.0f, 0.0f, rz);
    offset.z = 0.0f;
    owner.set(player);
    // Repeats local_setup's rule that a dock may not wait for itself.
    prerequisiteDock.set(prerequisite != this ? prerequisite : nullptr);
    // Sets the reference alone. installOnDock and giveBonus are not called, so receiving a state
    // does not award the bonus again.
    dockedObject.set(held);
    updateXform();
}

void Dock::serializeSaveState(ObjectPacket& packet)
{
    packet.doExternalReference(this);
    Satellite* held = getDockedObject();
    // A dock holds satellites alone: a saved game that names any other class there is damaged, and
    // is refused before an object of that class is made.
    auto mayCreate = packet.mayCreate;
    // Narrows the packet's own filter instead of replacing it: a class must be a kind of Satellite
    // and also pass the earlier filter, if there was one. The lambda refers to the local copy, so
    // it must not stay in the packet after this method ends.
    packet.mayCreate = [&mayCreate](const ClassRecord* record) {
        return record->isKindOf(Satellite::staticClass()) && (!mayCreate || mayCreate(record));
    };
    packet.doPointer(held);
    // Puts the earlier filter back, so the limit to satellites covers this one pointer and not the
    // objects that follow.
    packet.mayCreate = std::move(mayCreate);
    // When writing, held is already the docked object; when reading, it may be null and leaves the
    // dock empty.
    if (packet.isReading()) dockedObject.set(held);
}
