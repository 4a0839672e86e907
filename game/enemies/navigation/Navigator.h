// The navigator moves one world object, its owner, through a queue of navigation commands: each
// frame it blends from the command that ran last to the command now running and turns the result
// into a heading by its orientation mode. Only the server decides when a command ends and which
// one follows, and sends each decision as a remote call; every peer runs the commands alike.
//
// An owner ticks the navigator itself (it is no child of the owner) and then reads `position`,
// and `heading` unless the orientation mode is 6. Objects that own a navigator, and objects that
// commands are tied to as their parent, implement NavigatedObject.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "engine/media/animation/InterpolatedAngle.h"
#include "game/level/GameObject.h"

#include <cstdint>

class NavCommand;
class Navigator;

// What navigation asks of a navigated object, whether it is a navigator's owner or the parent
// frame of a command: the navigator that moves it (its heading turns commands tied to it) and,
// on the server, its attack (the attack command fires it). An enemy with a navigator implements it.
class NavigatedObject
{
public:
    virtual ~NavigatedObject() = default;
    // Null when the object has none.
    virtual Navigator* getNavigator() const = 0;
    // Sends the object's fire call at a point with an attack parameter. Nothing by default.
    virtual void fire(const V3& position, int32_t parameter) {}
};

// The navigator of an object, or null when it is not navigated.
Navigator* navigatorOf(ZeqBase* object);

class Navigator : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // How `heading` follows `direction` (`orientationMode`).
    enum Orientation : int32_t {
        ORIENT_NONE = 0,
        ORIENT_TILT_HALF = 1,
        ORIENT_TILT_QUARTER = 2,
        ORIENT_TILT_EIGHTH = 3,
        ORIENT_TILT_SIXTEENTH = 4,
        ORIENT_DIRECTION = 5,
        ORIENT_DIRECTION_UNUSED = 6, // as 5, but the owner keeps its own rotation
    };

    Navigator();
    // The previous command goes before the queue.
    ~Navigator() override;

    // The frame step; the owner calls it. Queued commands are not ticked as children: only the
    // previous and the active command run.
    void tick(double time, double dt) override;
    // Lets the active command draw its debug view.
    void render() override;
    // After the queue (the child list): owner, blend angle, previous and active command, loop mode,
    // orientation mode.
    void netSerializeState(Packet& packet) override;

    // Remote calls that run on every peer; none may be made from a client.
    void setOwner(GameObject* object);
    void addCommand(NavCommand* command);
    void setLoopMode(int32_t mode);
    void setOrientation(int32_t mode);
    // Clears the queue and holds the owner at the point (in the parent's frame when given).
    void gotoPoint(const V3& position, float angle, GameObject* parentObject);
    void clearCommands();
    // Sent by the server's tick.
    void setActiveCommand(NavCommand* command);
    void setPreviousCommand(NavCommand* command);

    // The bodies.
    void local_setOwner(GameObject* object);
    void local_addCommand(NavCommand* command);
    void local_gotoPoint(const V3& position, float angle, GameObject* parentObject);
    void local_clearCommands();
    void local_setActiveCommand(NavCommand* command);
    void local_setPreviousCommand(NavCommand* command);

    GameObject* getOwner() const { return owner.as<GameObject>(); }
    NavCommand* getPreviousCommand() const;
    NavCommand* getActiveCommand() const;

    V3 position;
    float heading = 0.0f;
    float direction = 0.0f;
    // References clear themselves when their object dies, so a command deleted by other means
    // (a received delete) never leaves the navigator pointing at freed memory.
    ObjectRef previousCommand{this};
    ObjectRef activeCommand{this};
    int32_t orientationMode = ORIENT_DIRECTION;
    ObjectRef owner{this};
    int32_t loopMode = 0;
    InterpolatedAngle blendAngle;
    bool bRealignAngles = true;
    // Holds the previous command, which is no longer queued: it dies with the navigator and is not
    // an orphan of the object tree.
    ZeqBase retired;

private:
    void keepAsPrevious(NavCommand* command);
    void applyOrientation();
};
