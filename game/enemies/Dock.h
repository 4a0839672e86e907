// A docking point on a player's ship for a satellite. It follows the ship at a fixed offset turned
// by the camera heading, shows itself while the ship offers it to a nearby free satellite, and
// holds, ticks and draws the satellite that docked in it until it is released back to the world.
// The dock decides nothing: the ship sets it up, locks it, picks the dock that lights up and the
// one that takes a satellite.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/graphics/Renderable.h"

class ObjectPacket;
class PlayerInfo;
class Satellite;
class Skin;

class Dock : public Renderable
{
    ZEQ_DECLARE_CLASS();

public:
    enum DisplayState : int32_t { IDLE = 1, OFFERED = 2, TARGETED = 3 };
    // The dock's spin while it is the one that will take the satellite, radians per second.
    static constexpr float TARGET_SPIN = 2.0f;

    // Hidden until the ship offers it.
    Dock();
    // The held satellite goes with the dock.
    ~Dock() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    // Numbers the dock as an object both sides hold, then the held satellite as a reference.
    virtual void serializeSaveState(ObjectPacket& packet);
    virtual void local_setup(int32_t kind, PlayerInfo* player, Dock* prerequisite, const V3& at);

    // Senders; each body runs on every peer.
    void setup(int32_t kind, PlayerInfo* player, Dock* prerequisite, const V3& at);
    void setDockedObject(Satellite* satellite);
    void setLocked(bool locked);

    // The previous satellite goes back to the controller's free satellites, the new one (if any)
    // leaves them, is installed here and earns the owner its bonus.
    void local_setDockedObject(Satellite* satellite);
    void local_setLocked(bool locked) { bLocked = locked; }

    Satellite* getDockedObject() const;
    PlayerInfo* getOwner() const;
    Dock* getPrerequisite() const;
    bool holdsObject() const { return dockedObject.isSet(); }
    // Frame 0 the offered look, frame 1 the targeted look; null when the content lacks it.
    Skin* frame(int32_t index) const { return index >= 0 && index < 2 ? dockSkins[index] : nullptr; }
    // Display state, visibility and look in one step; the skin is replaced only when it differs.
    void show(int32_t newState, Skin* look);

    Skin* dockSkins[2] = {};
    int32_t acceptedKind = 0;
    ObjectRef owner{this};
    ObjectRef prerequisiteDock{this};
    V3 offset;
    ObjectRef dockedObject{this};
    int32_t displayState = IDLE;
    bool bLocked = false;
};
