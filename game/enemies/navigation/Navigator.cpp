// The navigator: the server's decisions, every peer's blend of the previous and active command,
// the orientation modes, the loop modes and the remote calls.
#include "game/enemies/navigation/Navigator.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/animation/Easing.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/level/GameObject.h"

#include <cmath>

namespace navigatorcalls
{

// Steers a navigator with two references: the previous command, parked under `retired`, and the
// active one, which stays in the queue as its first child until it is done. On each tick the
// server retires a finished command, makes the new head active and begins it; then every peer
// ticks the previous command before the active one and blends the second over the first. Changes
// travel through the call classes, whose execute() runs the matching local_ body or writes a
// field. The tick reads the references back right after such a call, so it relies on the call
// taking effect locally at once.
class RPCNavigatorSetOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorSetOwner(ZeqBase* t = nullptr, GameObject* o = nullptr) : RPC(true, true, false, t), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doPointer(object);
    }
    void execute() override { static_cast<Navigator*>(target)->local_setOwner(object); }
    GameObject* object;
};

class RPCNavigatorAddCommand : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorAddCommand(ZeqBase* t = nullptr, NavCommand* c = nullptr) : RPC(true, true, false, t), command(c) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doPointer(command);
        // A null command fails the read because there would be nothing to queue. The calls for the
        // active and previous command have no such check, as null is how those references are
        // emptied.
        if (packet.isReading() && !command) packet.setReadError();
    }
    void execute() override { static_cast<Navigator*>(target)->local_addCommand(command); }
    NavCommand* command;
};

class RPCNavigatorSetLoopMode : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorSetLoopMode(ZeqBase* t = nullptr, int32_t v = 0) : RPC(true, true, false, t), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doVarInt(value);
    }
    // Written straight to the field; the mode is next consulted when a command finishes or the
    // previous one is replaced.
    void execute() override { static_cast<Navigator*>(target)->loopMode = value; }
    int32_t value;
};

class RPCNavigatorSetOrientation : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorSetOrientation(ZeqBase* t = nullptr, int32_t v = 0) : RPC(true, true, false, t), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doVarInt(value);
    }
    void execute() override { static_cast<Navigator*>(target)->orientationMode = value; }
    int32_t value;
};

class RPCNavigatorGotoPoint : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorGotoPoint(ZeqBase* t = nullptr, const V3& p = V3(), float a = 0.0f, GameObject* o = nullptr)
        : RPC(true, true, false, t), position(p), angle(a), parent(o)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        nav::doPoint(packet, position);
        packet.doFloat16(angle);
        packet.doPointer(parent);
    }
    void execute() override { static_cast<Navigator*>(target)->local_gotoPoint(position, angle, parent); }
    V3 position;
    float angle;
    GameObject* parent;
};

class RPCNavigatorClearCommands : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCNavigatorClearCommands(ZeqBase* t = nullptr) : RPC(true, true, false, t) {}
    void serialize(Packet& packet) override { serializeTarget<Navigator>(packet); }
    void execute() override { static_cast<Navigator*>(target)->local_clearCommands(); }
};

class RPCNavigatorSetActiveCommand : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorSetActiveCommand(ZeqBase* t = nullptr, NavCommand* c = nullptr) : RPC(true, true, false, t), command(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doPointer(command);
    }
    void execute() override { static_cast<Navigator*>(target)->local_setActiveCommand(command); }
    NavCommand* command;
};

class RPCNavigatorSetPreviousCommand : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavigatorSetPreviousCommand(ZeqBase* t = nullptr, NavCommand* c = nullptr)
        : RPC(true, true, false, t), command(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Navigator>(packet);
        packet.doPointer(command);
    }
    void execute() override { static_cast<Navigator*>(target)->local_setPreviousCommand(command); }
    NavCommand* command;
};

ZEQ_REGISTER_CLASS(RPCNavigatorSetOwner, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorAddCommand, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorSetLoopMode, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorSetOrientation, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorGotoPoint, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorClearCommands, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorSetActiveCommand, RPC);
ZEQ_REGISTER_CLASS(RPCNavigatorSetPreviousCommand, RPC);

} // namespace navigatorcalls

using namespace navigatorcalls;

ZEQ_REGISTER_CLASS(Navigator, ZeqBase);

// NavigatedObject does not derive from ZeqBase, so the cast goes sideways and has to be dynamic. A
// null object and one without the interface both give null.
Navigator* navigatorOf(ZeqBase* object)
{
    auto* navigated = dynamic_cast<NavigatedObject*>(object);
    return navigated ? navigated->getNavigator() : nullptr;
}

NavCommand* Navigator::getPreviousCommand() const
{
    return previousCommand.as<NavCommand>();
}

NavCommand* Navigator::getActiveCommand() const
{
    return activeCommand.as<NavCommand>();
}

Navigator::Navigator()
{
    blendAngle.bClamp = true;
}

Navigator::~Navigator()
{
    // Both references are dropped before anything they may point at is deleted. Deleting the
    // retired command in this body puts it ahead of the queue, which belongs to the base class and
    // is torn down later.
    previousCommand.set(nullptr);
    activeCommand.set(nullptr);
    retired.deleteChildren();
}

void Navigator::tick(double time, double dt)
{
    if (ServerScope scope; scope.runs()) {
        NavCommand* active = getActiveCommand();
        if (active && active->bDone) {
            // Leaves the queue before it becomes the previous command, so the next child is
            // already the head when it is looked up below and the switch costs no idle frame.
            netRemoveChild(active);
            setPreviousCommand(active);
            // Lets a queue of one command loop. With mode 1 and only A queued, A has just become
            // the previous command and the queue is empty; replacing it with null sends A back
            // into the queue, where it is found as the head again.
            if (!firstChild && loopMode != 0) setPreviousCommand(nullptr);
        }
        // An empty queue gives a null head, which clears the active command and leaves the
        // previous one alone to place the owner. The comparison keeps the call from being sent
        // every frame.
        auto* head = dynamic_cast<NavCommand*>(getFirstChild());
        if (head != getActiveCommand()) setActiveCommand(head);
        active = getActiveCommand();
        if (active && active->bBeginPending) {
            // The new command starts from the previous one's position, angle and parent as they
            // are stored, not from world values, so it can carry on in the same frame of
            // reference. Without a previous command it starts from the navigator's last result,
            // with no parent.
            if (NavCommand* previous = getPreviousCommand())
                active->begin(previous->position, previous->angle, previous->getParentObject());
            else
                active->begin(position, direction, nullptr);
            active->bBeginPending = false;
        }
    }

    // Has to run before the active command: it fills `position` and `direction`, which the blend
    // below takes as its starting values. With no active command these values stand, so the owner
    // keeps following the previous one.
    if (NavCommand* previous = getPreviousCommand()) {
        previous->tick(time, dt);
        position = previous->getWorldPosition();
        direction = previous->getWorldAngle();
    }
    if (NavCommand* active = getActiveCommand()) {
        active->tick(time, dt);
        // Blending needs both an easing type other than 0 and a previous command; otherwise the
        // active command decides alone. With a linear easing, an influence of 0.25, the previous
        // command at x 0 and the active one at x 100, the owner is at x 25.
        if (active->influenceInterpolation != 0 && getPreviousCommand()) {
            position = easeInterpolate(position, active->getWorldPosition(), active->influence,
                                       active->influenceInterpolation);
            blendAngle.type = active->influenceInterpolation;
            blendAngle.setAngles(direction, active->getWorldAngle(), bRealignAngles);
            direction = blendAngle.getAngle(active->influence);
        } else {
            position = active->getWorldPosition();
            direction = active->getWorldAngle();
        }
        // Realignment is requested only for the first frame with an active command after the
        // previous one changed, even if that frame did not blend. Later frames pass false.
        bRealignAngles = false;
    }
    applyOrientation();
}

// Directions are radians. The tilt modes turn the horizontal part of the direction into a small
// heading: the half tilt gives -0.5 at direction 0, 0 at a quarter turn and 0.5 at a half turn. An
// unlisted mode leaves the last heading in place.
void Navigator::applyOrientation()
{
    switch (orientationMode) {
    case ORIENT_NONE:
        heading = 0.0f;
        break;
    case ORIENT_TILT_HALF:
        heading = -0.5f * std::cos(direction);
        break;
    case ORIENT_TILT_QUARTER:
        heading = -0.25f * std::cos(direction);
        break;
    case ORIENT_TILT_EIGHTH:
        heading = -0.125f * std::cos(direction);
        break;
    case ORIENT_TILT_SIXTEENTH:
        heading = -0.0625f * std::cos(direction);
        break;
    case ORIENT_DIRECTION:
    case ORIENT_DIRECTION_UNUSED:
        heading = direction;
        break;
    default:
        break;
    }
}

void Navigator::render()
{
    if (NavCommand* active = getActiveCommand()) active->render();
}

// Reading and writing share this one sequence, so its order is the format. The three pointers pass
// through locals and are applied only after a read without error; the blend angle and both modes
// are read in place.
void Navigator::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    GameObject* ownerObject = getOwner();
    packet.doPointer(ownerObject);
    blendAngle.netSerializeState(packet);
    NavCommand* previous = getPreviousCommand();
    packet.doPointer(previous);
    NavCommand* active = getActiveCommand();
    packet.doPointer(active);
    packet.doVarInt(loopMode);
    packet.doVarInt(orientationMode);
    if (packet.isReading() && !packet.hasReadError()) {
        owner.set(ownerObject);
        // Goes through keepAsPrevious() rather than setting the reference alone, so that a
        // received command is also moved under `retired`.
        if (previous != getPreviousCommand()) keepAsPrevious(previous);
        activeCommand.set(active);
    }
}

void Navigator::keepAsPrevious(NavCommand* command)
{
    previousCommand.set(command);
    if (!command || command->parent == &retired) return;
    // Received data may name any command: one that cannot hang here (it holds this navigator)
    // stays where it is and is only referred to.
    if (!retired.mayAdopt(command)) return;
    // Detached first, so that the command is never in two child lists at once.
    if (command->parent) command->parent->removeChild(command);
    retired.addChild(command);
}

// ---------------------------------------------------------------------------------------------
// Remote calls

void Navigator::setOwner(GameObject* object)
{
    RPCNavigatorSetOwner(this, object).call();
}

void Navigator::addCommand(NavCommand* command)
{
    RPCNavigatorAddCommand(this, command).call();
}

void Navigator::setLoopMode(int32_t mode)
{
    RPCNavigatorSetLoopMode(this, mode).call();
}

void Navigator::setOrientation(int32_t mode)
{
    RPCNavigatorSetOrientation(this, mode).call();
}

void Navigator::gotoPoint(const V3& at, float angle, GameObject* parentObject)
{
    RPCNavigatorGotoPoint(this, at, angle, parentObject).call();
}

void Navigator::clearCommands()
{
    RPCNavigatorClearCommands(this).call();
}

void Navigator::setActiveCommand(NavCommand* command)
{
    RPCNavigatorSetActiveCommand(this, command).call();
}

void Navigator::setPreviousCommand(NavCommand* command)
{
    RPCNavigatorSetPreviousCommand(this, command).call();
}

// ---------------------------------------------------------------------------------------------
// Bodies

void Navigator::local_setOwner(GameObject* object)
{
    owner.set(object);
}

void Navigator::local_addCommand(NavCommand* command)
{
    if (!command) return;
    // A looping command arrives here while it is still the previous one. Dropping the reference
    // keeps it from being ticked twice a frame, as previous and as active.
    if (getPreviousCommand() == command) previousCommand.set(nullptr);
    netAddChild(command);
    command->setNavigator(this);
    command->reset();
}

// Changes the reference only: the command stays in the queue, and the server's tick begins it
// afterwards if its begin is pending.
void Navigator::local_setActiveCommand(NavCommand* command)
{
    activeCommand.set(command);
}

// Decides what becomes of the command being replaced. Mode 0 deletes it and mode 1 queues it
// again. A higher mode deletes it and counts down: from 3, the next two replaced commands are
// deleted (3 to 2 to 1) and later ones loop, which lets an opening sequence run once.
void Navigator::local_setPreviousCommand(NavCommand* command)
{
    if (NavCommand* old = getPreviousCommand()) {
        if (loopMode == 1) {
            addCommand(old);
        } else {
            previousCommand.set(nullptr);
            old->netDelete();
            if (loopMode != 0) --loopMode;
        }
    }
    bRealignAngles = true;
    keepAsPrevious(command);
}

void Navigator::local_gotoPoint(const V3& at, float angle, GameObject* parentObject)
{
    // Clearing first also empties the previous reference. Otherwise the old previous command would
    // be looped back into the queue, or counted against the loop mode, when the point replaces it
    // below.
    clearCommands();
    auto* point = new NavFixedPoint;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(point, 0);
    point->setup(at, angle);
    point->netCallPostReplicate();
    point->netCallPostReplicateTree();
    point->setParent(parentObject);
    // As the previous command the point is ticked without ever being tested for being done, so it
    // holds the owner until another command is added, which then starts from it.
    setPreviousCommand(point);
}

// The active command is a child of the queue and goes with it; the previous one hangs under
// `retired` and needs its own delete. The loop mode is kept.
void Navigator::local_clearCommands()
{
    netDeleteChildren();
    if (NavCommand* previous = getPreviousCommand()) {
        previousCommand.set(nullptr);
        previous->netDelete();
    }
    activeCommand.set(nullptr);
}
