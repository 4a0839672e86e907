// Straight flights, grid seats and Lissajous figures, with their parameter sets.
#include "game/enemies/navigation/NavMoveCommands.h"

#include "engine/core/stream/RPC.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"

#include <cmath>

namespace movecalls
{

// Three ways of moving share one pattern: setup() sends a call object whose execute() stores the
// parameters through local_setup(), and onTick() then produces the position. The straight flight
// adds a step to its last position, the grid seat asks its grid for the knot afresh, and the
// Lissajous figure is computed from a phase and a fading radius. Parameters should be in place
// before begin, since the flight's heading and the figure's start are derived from them there.
// Removing an owner is left to the server.
class RPCNavVelocitySetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavVelocitySetup(ZeqBase* t = nullptr, const V3& v = V3(), bool b = false)
        : RPC(true, true, false, t), velocity(v), bKill(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavVelocity>(packet);
        nav::doPoint(packet, velocity);
        packet.doBool(bKill);
    }
    void execute() override { static_cast<NavVelocity*>(target)->local_setup(velocity, bKill); }
    V3 velocity;
    bool bKill;
};

class RPCNavGlueToGridSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavGlueToGridSetup(ZeqBase* t = nullptr, ZeqBase* g = nullptr, int32_t c = 0, int32_t r = 0, bool b = false)
        : RPC(true, true, false, t), grid(g), column(c), row(r), bLocal(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavGlueToGrid>(packet);
        packet.doPointer2(grid);
        packet.doVarInt(column);
        packet.doVarInt(row);
        packet.doBool(bLocal);
    }
    void execute() override { static_cast<NavGlueToGrid*>(target)->local_setup(grid, column, row, bLocal); }
    ZeqBase* grid;
    int32_t column;
    int32_t row;
    bool bLocal;
};

class RPCNavLissajousSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavLissajousSetup(ZeqBase* t = nullptr, float s = 0.0f, float p = 0.0f, float f = 0.0f, float start = 0.0f)
        : RPC(true, true, false, t), size(s), phaseRate(p), fadeRate(f), startPhase(start)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavLissajous>(packet);
        packet.doFloat16(size);
        packet.doFloat16(phaseRate);
        packet.doFloat16(fadeRate);
        packet.doFloat16(startPhase);
    }
    void execute() override { static_cast<NavLissajous*>(target)->local_setup(size, phaseRate, fadeRate, startPhase); }
    float size;
    float phaseRate;
    float fadeRate;
    float startPhase;
};

ZEQ_REGISTER_CLASS(RPCNavVelocitySetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavGlueToGridSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavLissajousSetup, RPC);

} // namespace movecalls

using namespace movecalls;

ZEQ_REGISTER_CLASS(NavVelocity, NavCommand);
ZEQ_REGISTER_CLASS(NavGlueToGrid, NavCommand);
ZEQ_REGISTER_CLASS(NavLissajous, NavCommand);

// ---------------------------------------------------------------------------------------------
// NavVelocity

void NavVelocity::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    nav::doPoint(packet, velocity);
    packet.doBool(bKillOffscreen);
}

void NavVelocity::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    position = startPosition;
    // The heading comes from the velocity, and the navigator's angle is ignored. A velocity of (0,
    // -2) gives -π/2, and a zero velocity gives 0. A setup after this point changes the flight but
    // not the angle.
    angle = std::atan2(velocity.y, velocity.x);
}

void NavVelocity::onTick(double time, double dt)
{
    position = nav::add(position, nav::scaled(velocity, static_cast<float>(dt)));
    if (ServerScope scope; scope.runs() && bKillOffscreen) removeOwnerOffscreen();
}

// Marks the owner dead only if it is out of view and is also not coming back, so an object that
// starts outside the screen and flies in survives.
void NavVelocity::removeOwnerOffscreen()
{
    GameObject* owner = getOwner();
    GameControllerView* gc = GameControllerView::current();
    if (!owner || !gc) return;
    const int32_t frame = gameFrameNumber();
    // The frame stamp lets the visibility be worked out at most once per frame, whoever asks
    // first. A hidden owner skips the calculation and keeps the flag it has.
    if (!owner->bHidden && owner->visibilityFrame != frame) {
        owner->calcVisibility();
        owner->visibilityFrame = frame;
    }
    if (owner->bVisible) return;
    const FloatRect& area = gc->visibleArea;
    const V3& at = owner->position;
    // One edge is enough. With the right edge at 10 and the owner at x 12, a velocity x of 1 or 0
    // counts as leaving, while -1 does not. The zero case catches an owner flying parallel to the
    // edge, which would never come back in.
    const bool bMovingAway = (at.x > area.right && velocity.x >= 0.0f) || (at.x < area.left && velocity.x <= 0.0f) ||
                             (at.y > area.top && velocity.y >= 0.0f) || (at.y < area.bottom && velocity.y <= 0.0f);
    if (bMovingAway) owner->bDead = true;
}

void NavVelocity::setup(const V3& value, bool bKill)
{
    RPCNavVelocitySetup(this, value, bKill).call();
}

void NavVelocity::local_setup(const V3& value, bool bKill)
{
    velocity = value;
    bKillOffscreen = bKill;
}

// ---------------------------------------------------------------------------------------------
// NavGlueToGrid

void NavGlueToGrid::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    ZeqBase* gridObject = grid.get();
    packet.doPointer2(gridObject);
    packet.doVarInt(column);
    packet.doVarInt(row);
    packet.doBool(bUseLocalCoordinates);
    // The reference is replaced only after a clean read; on damaged data the old grid stays.
    if (packet.isReading() && !packet.hasReadError()) grid.set(gridObject);
}

void NavGlueToGrid::onTick(double time, double dt)
{
    // An unset grid covers both one that is gone and one that was never given. Clients do not act
    // on it: they keep the last position until the server's removal reaches them.
    if (ServerScope scope; scope.runs() && !grid.isSet()) {
        if (GameObject* owner = getOwner()) owner->bDead = true;
    }
    // NavKnotGrid does not derive from ZeqBase, so the cast has to be a dynamic one. An object
    // that is no knot grid, or none at all, leaves position and angle alone.
    if (auto* knots = dynamic_cast<NavKnotGrid*>(grid.get()))
        position = knots->getKnotPosition(column, row, &angle, bUseLocalCoordinates);
}

void NavGlueToGrid::setup(ZeqBase* gridObject, int32_t knotColumn, int32_t knotRow, bool bLocal)
{
    RPCNavGlueToGridSetup(this, gridObject, knotColumn, knotRow, bLocal).call();
}

void NavGlueToGrid::local_setup(ZeqBase* gridObject, int32_t knotColumn, int32_t knotRow, bool bLocal)
{
    grid.set(gridObject);
    column = knotColumn;
    row = knotRow;
    bUseLocalCoordinates = bLocal;
}

// ---------------------------------------------------------------------------------------------
// NavLissajous

NavLissajous::NavLissajous()
{
    // The fade must stop at its target of 0: a value below it would turn the radius negative and
    // let the figure grow again, mirrored.
    fade.bClamp = true;
}

void NavLissajous::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    // Centre, fade and phase are sent besides the parameters, so a receiver can pick up the figure
    // in the middle.
    nav::doPoint(packet, centre);
    packet.doFloat16(size);
    packet.doFloat16(phaseRate);
    fade.netSerializeState(packet);
    packet.doFloat16(startPhase);
    packet.doFloat16(phase);
}

void NavLissajous::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    centre = startPosition;
    angle = startAngle;
    phase = startPhase;
    fade.setValue(1.0f);
    // The value is put at full size first and then sent towards 0 at the rate stored by
    // local_setup(), so a repeated begin starts a full figure again.
    fade.moveTo(0.0f, fade.rate);
}

void NavLissajous::onTick(double time, double dt)
{
    fade.tick(time, dt);
    float next = static_cast<float>(static_cast<double>(phase) + static_cast<double>(phaseRate) * dt);
    // Keeps the fraction only: 1.3 becomes 0.3, and -0.2 becomes 0.8, so a negative rate runs the
    // figure backwards.
    phase = next - std::floor(next);
    if (phase < 0.0f) phase += 1.0f;
    // The quarter-cycle shift makes phase 0 fall on the centre: u is -0.25, where both the cosine
    // of -1.5π and the sine of -π are 0. A start phase of 0 therefore leaves the navigator's point
    // without a jump.
    const float u = phase - 0.25f;
    const float r = fade.value * size;
    // One cycle of the phase is three swings across and two up and down, after which the figure
    // closes. At phase 0.25 the offset is (r, 0).
    position = nav::add(centre, V3(r * std::cos(6.0f * PI_FLOAT * u), r * std::sin(4.0f * PI_FLOAT * u), 0.0f));
}

void NavLissajous::setup(float figureSize, float cyclesPerSecond, float fadeRate, float firstPhase)
{
    RPCNavLissajousSetup(this, figureSize, cyclesPerSecond, fadeRate, firstPhase).call();
}

void NavLissajous::local_setup(float figureSize, float cyclesPerSecond, float fadeRate, float firstPhase)
{
    size = figureSize;
    phaseRate = cyclesPerSecond;
    fade.rate = fadeRate;
    startPhase = firstPhase;
    // The duration matches the fade from 1 to 0: a rate of 0.5 gives 2 seconds. A rate of 0 would
    // divide by zero, so no duration is set and the figure keeps its size.
    if (fadeRate != 0.0f) setDuration(1.0 / static_cast<double>(fadeRate));
}
