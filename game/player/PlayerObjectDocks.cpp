// The ship's satellite docks: the six it builds, which of them it offers to the nearest free
// satellite, the one it lights up and, on the server, the docking itself.
#include "engine/core/stream/ObjectPacket.h"
#include "engine/net/NetRole.h"
#include "game/enemies/Dock.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Satellite.h"

namespace
{

// Builds the ship's docks from a fixed table and matches them with free satellites. A table entry
// gives a dock's offset, the dock that must be filled before it and the unlockable that opens it.
// The update first sets the docks to idle, then picks the satellite closest to an open dock,
// lights the docks open to it and marks the nearest as target. Clients only show this, while the
// server also attaches the satellite. The docks are children of one container, and their order
// there is their index.
struct DockPlace {
    V3 offset;
    // Index of the dock that must hold a satellite first, or -1.
    int32_t prerequisite;
    // The unlockable that opens the dock, or -1 for a dock that is always open.
    int32_t unlockable;
};

// Two docks beside the ship, one further out behind each of them, and two at the rear.
const DockPlace kDockPlaces[PlayerObject::DOCK_COUNT] = {
    {V3(-20.0f, 50.0f, 0.0f), -1, -1}, {V3(-40.0f, 90.0f, 0.0f), 0, 8},   {V3(-20.0f, -50.0f, 0.0f), -1, -1},
    {V3(-40.0f, -90.0f, 0.0f), 2, 9},  {V3(-70.0f, 25.0f, 0.0f), -1, 10}, {V3(-70.0f, -25.0f, 0.0f), -1, 11},
};

constexpr int32_t SHIP_DOCK_KIND = 1;

float distanceSquared(const V3& a, const V3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Whether the dock could take a satellite of this kind now.
bool isOpenFor(const Dock& dock, int32_t kind)
{
    // The kind must match exactly, and a dock that is locked or already full is ruled out before
    // its prerequisite is looked at.
    if (dock.bLocked || dock.holdsObject() || dock.acceptedKind != kind) return false;
    const Dock* before = dock.getPrerequisite();
    // Dock 1 names dock 0 as its prerequisite, so it stays closed to satellites until dock 0 holds
    // one, however near they come.
    return !before || before->holdsObject();
}

} // namespace

Dock* PlayerObject::getDock(int32_t index) const
{
    if (!docks || index < 0) return nullptr;
    ZeqBase* child = docks->getFirstChild();
    // An index past the end runs out of children and gives null, as does a child that is not a
    // Dock.
    for (int32_t i = 0; child && i < index; ++i)
        child = static_cast<ZeqBase*>(child->next);
    return dynamic_cast<Dock*>(child);
}

void PlayerObject::createDocks(PlayerInfo* owner)
{
    auto* role = THEROLE;
    GameControllerView* gc = GameControllerView::current();
    Dock* made[DOCK_COUNT] = {};
    for (int32_t i = 0; i < DOCK_COUNT; ++i) {
        const DockPlace& place = kDockPlaces[i];
        auto* dock = new Dock;
        if (role) role->registerObject(dock, 0);
        // The prerequisite is looked up among the docks already made, so a table entry may only
        // name a lower index: dock 1 names 0 and dock 3 names 2. A higher index would still be
        // null here and the condition would be lost.
        dock->setup(SHIP_DOCK_KIND, owner, place.prerequisite >= 0 ? made[place.prerequisite] : nullptr, place.offset);
        dock->netCallPostReplicate();
        dock->netCallPostReplicateTree();
        if (docks) docks->netAddChild(dock);
        made[i] = dock;
        // Without a game controller nothing counts as unlocked, so docks that need an unlockable
        // start locked. Docks with -1 are left alone.
        if (place.unlockable >= 0 && !(gc && gc->hasUnlockable(place.unlockable))) dock->setLocked(true);
    }
}

// Returns null with a distance of 0 when no dock is open, so callers must test the pointer before
// they use the distance. On a tie the earlier dock wins.
Dock* PlayerObject::findNearestFreeDock(const Satellite* satellite, float& distanceSq) const
{
    distanceSq = 0.0f;
    if (!satellite || !docks) return nullptr;
    Dock* nearest = nullptr;
    for (ZeqBase* child = docks->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* dock = dynamic_cast<Dock*>(child);
        if (!dock || !isOpenFor(*dock, satellite->dockType())) continue;
        const float d = distanceSquared(dock->position, satellite->position);
        if (!nearest || d < distanceSq) {
            nearest = dock;
            distanceSq = d;
        }
    }
    return nearest;
}

void PlayerObject::updateDocks()
{
    if (!docks) return;
    // The reset comes before the state test, so a ship that is no longer active also loses the
    // lights of the previous update.
    for (ZeqBase* child = docks->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* dock = dynamic_cast<Dock*>(child)) dock->show(Dock::IDLE, nullptr);
    if (state != ACTIVE) return;

    GameControllerView* gc = GameControllerView::current();
    ZeqBase* freeSatellites = gc ? gc->satelliteLayer : nullptr;
    if (!freeSatellites) return;
    Satellite* candidate = nullptr;
    // Starting at the reach makes it the upper limit: a satellite exactly at that distance or
    // beyond is never chosen. Both sides of the comparison are squared, which saves the roots.
    float best = DOCK_REACH_SQ;
    for (ZeqBase* child = freeSatellites->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* satellite = dynamic_cast<Satellite*>(child);
        if (!satellite || satellite->bDead) continue;
        float d = 0.0f;
        if (findNearestFreeDock(satellite, d) && d < best) {
            candidate = satellite;
            best = d;
        }
    }
    if (!candidate) return;

    Dock* target = nullptr;
    float targetDistance = 0.0f;
    for (ZeqBase* child = docks->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next)) {
        auto* dock = dynamic_cast<Dock*>(child);
        if (!dock || !isOpenFor(*dock, candidate->dockType())) continue;
        // Each open dock is shown as offered first. The nearest one is switched to targeted after
        // the loop, once all distances are known.
        dock->show(Dock::OFFERED, dock->frame(0));
        const float d = distanceSquared(dock->position, candidate->position);
        if (!target || d < targetDistance) {
            target = dock;
            targetDistance = d;
        }
    }
    if (!target) return;
    target->show(Dock::TARGETED, target->frame(1));
    // Docking needs more than being in reach: the satellite's position must lie within the
    // target's collision bounds. At most one satellite docks per update.
    if (ServerScope scope; scope.runs())
        if (target->isPointInsideCollisionBounds(candidate->position)) target->setDockedObject(candidate);
}

void PlayerObject::serializeDocksSaveState(ObjectPacket& packet)
{
    if (!docks) return;
    // The docks are handled in child order with no index or count between them, so saving and
    // loading need the same docks in the same order.
    for (ZeqBase* child = docks->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
        if (auto* dock = dynamic_cast<Dock*>(child)) dock->serializeSaveState(packet);
}
