// Spots of the level held while the camera travels, with their parameter sets.
#include "game/enemies/navigation/NavLevelCommands.h"

#include "engine/core/stream/RPC.h"
#include "engine/media/animation/Camera.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/level/GameControllerView.h"

namespace levelcalls
{

// A spot of the level is held by a pair of values: an anchor point and the camera position noted
// with it. Each tick works the position out afresh from that pair instead of adding up steps, so
// no error builds up with the frame rate. NavOrient notes the pair at its begin, NavLevelPoint
// when its parameters are set. The setup calls do not carry the camera, but the state does.
class RPCNavOrientSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavOrientSetup(ZeqBase* t = nullptr, float a = 0.0f) : RPC(true, true, false, t), angle(a) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavOrient>(packet);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<NavOrient*>(target)->local_setup(angle); }
    float angle;
};

class RPCNavLevelPointSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavLevelPointSetup(ZeqBase* t = nullptr, const V3& p = V3(), float a = 0.0f)
        : RPC(true, true, false, t), position(p), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavLevelPoint>(packet);
        nav::doPoint(packet, position);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<NavLevelPoint*>(target)->local_setup(position, angle); }
    V3 position;
    float angle;
};

ZEQ_REGISTER_CLASS(RPCNavOrientSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavLevelPointSetup, RPC);

} // namespace levelcalls

using namespace levelcalls;

ZEQ_REGISTER_CLASS(NavOrient, NavCommand);
ZEQ_REGISTER_CLASS(NavLevelPoint, NavCommand);

V3 levelCameraPosition()
{
    GameControllerView* gc = GameControllerView::current();
    // With no level at either reading, both are the origin, the travel is 0 and the anchor stays
    // where it is.
    if (!gc || !gc->levelCamera) return V3();
    return V3(gc->levelCamera->eye.x, gc->levelCamera->eye.y, 0.0f);
}

namespace
{

// The anchor moved back by the camera's travel since it was noted: the same spot of the level.
V3 onLevel(const V3& anchor, const V3& cameraAtStart)
{
    // With the anchor at (3, 1), the camera noted at (10, 0) and now at (12, 0), the travel is (2,
    // 0) and the result (1, 1).
    return nav::sub(anchor, nav::sub(levelCameraPosition(), cameraAtStart));
}

} // namespace

void NavOrient::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    nav::doPoint(packet, anchor);
    // The noted camera must go with its anchor: a receiver pairing the anchor with a reading of
    // its own would be off by the travel since.
    nav::doPoint(packet, cameraAtStart);
}

void NavOrient::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    // The position is set as well as the anchor, so it is already right before the first tick.
    anchor = position = startPosition;
    angle = startAngle;
    cameraAtStart = levelCameraPosition();
}

void NavOrient::onTick(double time, double dt)
{
    position = onLevel(anchor, cameraAtStart);
}

void NavOrient::setup(float value)
{
    RPCNavOrientSetup(this, value).call();
}

void NavOrient::local_setup(float value)
{
    angle = value;
}

void NavLevelPoint::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    nav::doPoint(packet, anchor);
    nav::doPoint(packet, cameraAtStart);
}

void NavLevelPoint::onTick(double time, double dt)
{
    position = onLevel(anchor, cameraAtStart);
}

void NavLevelPoint::setup(const V3& at, float value)
{
    RPCNavLevelPointSetup(this, at, value).call();
}

void NavLevelPoint::local_setup(const V3& at, float value)
{
    position = anchor = at;
    angle = value;
    // The camera is noted here and not at a begin, so travel while the command waits its turn
    // counts. A point given at x 5 is at x 3 if the camera has moved 2 to the right by then.
    cameraAtStart = levelCameraPosition();
}
