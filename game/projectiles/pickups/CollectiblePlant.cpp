// Plants and popcorn: spawn, flight and collecting.
#include "game/projectiles/pickups/CollectiblePlant.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plantcalls
{

// Holds two pickups that move in different ways. A plant's spawn call fixes its start, end,
// duration and wobble, and each tick computes its place afresh from the elapsed time, so its
// network state is those parameters instead of a velocity. Popcorn is launched with a velocity and
// falls step by step until the server scope removes it. Both spawn through an RPC that runs
// local_spawn, where values that must agree between machines are drawn from the role's netRandom.
// Looks that may differ, such as a plant's rotation or popcorn's spin, come from gameRandom.
class RPCCollectiblePlantSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectiblePlantSpawn(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pz = 0.0f, float a = 0.0f,
                             float d = 0.0f, uint32_t c = 0)
        : RPC(true, true, false, item), x(px), y(py), z(pz), angle(a), distance(d), colour(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectiblePlant>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(distance);
        packet.doInt32(colour);
        // z is not sent, so the whole flight of a plant read from a packet lies at z 0.
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectiblePlant*>(target)->local_spawn(x, y, z, angle, distance, colour); }
    float x, y, z, angle, distance;
    uint32_t colour;
};

class RPCCollectiblePopcornSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectiblePopcornSpawn(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pz = 0.0f,
                               float s = 1.0f)
        : RPC(true, true, false, item), x(px), y(py), z(pz), scale(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectiblePopcorn>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(scale);
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectiblePopcorn*>(target)->local_spawn(x, y, z, scale); }
    float x, y, z, scale;
};

ZEQ_REGISTER_CLASS(RPCCollectiblePlantSpawn, RPC);
ZEQ_REGISTER_CLASS(RPCCollectiblePopcornSpawn, RPC);

constexpr float PI = std::numbers::pi_v<float>;

// A 16-bit float field of a double.
void serializeHalf(Packet& packet, double& value)
{
    // doFloat16 works on a float, so the double passes through a temporary.
    auto v = static_cast<float>(value);
    packet.doFloat16(v);
    // Written back only when reading; otherwise sending would round the sender's own value to
    // float.
    if (packet.isReading()) value = v;
}

} // namespace plantcalls

using namespace plantcalls;

ZEQ_REGISTER_CLASS(CollectiblePlant, Collectible);
ZEQ_REGISTER_CLASS(CollectiblePopcorn, Collectible);

CollectiblePlant::CollectiblePlant()
{
    points = 5000;
    collisionSensitivity = 0.25f;
    setSkin(findOptionalSkin(u"cavePlant:5"));
    rotation.z = gameRandom.getF() * 2.0f * PI;
}

void CollectiblePlant::spawn(float x, float y, float angle, float distance, uint32_t colour, float z)
{
    RPCCollectiblePlantSpawn(this, x, y, z, angle, distance, colour).call();
}

void CollectiblePlant::local_spawn(float x, float y, float z, float angle, float distance, uint32_t colour)
{
    startPoint = V3(x, y, z);
    // The end lies at distance along angle: from (10, 20) with angle 0 and distance 100 it is
    // (110, 20).
    endPoint = V3(x + distance * std::cos(angle), y + distance * std::sin(angle), z);
    color = colour;
    NetRole* role = THEROLE;
    // The three draws share one generator, so their order is part of the result: swapping them
    // would change every plant. Duration runs from 1 to below 3 and frequency from 2 to below 4;
    // without a role they are 1 and 2, with phase 0.
    duration = 1.0 + (role ? role->netRandom.getF(2.0f) : 0.0f);
    wobbleFrequency = 2.0 + (role ? role->netRandom.getF(2.0f) : 0.0f);
    wobblePhase = role ? role->netRandom.getF(2.0f * PI) : 0.0f;
}

void CollectiblePlant::tick(double time, double dt)
{
    elapsed += dt;
    if (ServerScope scope; scope.runs()) {
        // The end of life is decided in the server scope; elsewhere the clamps below hold a plant
        // past its duration at full shrink until it is removed.
        if (elapsed > duration) {
            bDead = true;
            return;
        }
    }
    // Eased over the first unit of time, whatever the duration, so a plant lasting 3 has reached
    // its end point after 1 and then just sways and sinks.
    const V3 q = easeInterpolate(startPoint, endPoint, static_cast<float>(std::clamp(elapsed, 0.0, 1.0)), 3);
    // Lets the sideways sway grow from nothing, so the plant starts exactly at its start point.
    // With a duration of 2, at 1 the factor is 0.5 and the sway reaches 8 at most.
    const double f = duration > 0.0 ? std::clamp(elapsed / duration, 0.0, 1.0) : 1.0;
    const double w = 16.0 * std::cos(wobbleFrequency * elapsed + wobblePhase);
    // Shrinks the plant over the last 15 percent of its life. With a duration of 2 that begins at
    // 1.7; at 1.85 g is 0.5 and so is the scale. The test on duration avoids dividing by zero.
    const double g = duration > 0.0 ? std::clamp((elapsed - 0.85 * duration) / (0.15 * duration), 0.0, 1.0) : 1.0;
    // The sink of 64 per unit of time comes on top of the eased path and does not stop at the end
    // point.
    position = V3(q.x + static_cast<float>(w * f), q.y - static_cast<float>(64.0 * elapsed), q.z);
    scale = V3(static_cast<float>(1.0 - g), static_cast<float>(1.0 - g), 1.0f);
    updateXform();
    Collectible::tick(time, dt);
}

void CollectiblePlant::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doFloat16(startPoint.x);
    packet.doFloat16(startPoint.y);
    packet.doFloat16(endPoint.x);
    packet.doFloat16(endPoint.y);
    if (packet.isReading()) startPoint.z = endPoint.z = 0.0f;
    serializeHalf(packet, duration);
    serializeHalf(packet, wobbleFrequency);
    serializeHalf(packet, wobblePhase);
    // Sending the elapsed time lets a receiving copy take up the flight at the sender's point
    // instead of at the start.
    serializeHalf(packet, elapsed);
    uint32_t colour = color;
    packet.doInt32(colour);
    if (packet.isReading()) color = colour;
}

void CollectiblePlant::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    playPositionalSound(static_cast<Sound*>(findOptionalResource(u"plantCollect")), position, 0.0f, 0.0f);
}

CollectiblePopcorn::CollectiblePopcorn() : frames(textureFrames(u"popcorn"))
{
    points = 1000;
    const float r = gameRandom.getF();
    // The first draw sets the speed and a second the direction: 0.5 gives 0.625, turned negative
    // when the second draw is below 0.5.
    spinRate = (0.25f + 0.75f * r) * (gameRandom.getF() < 0.5f ? -1.0f : 1.0f);
}

void CollectiblePopcorn::spawn(float x, float y, float newScale, float z)
{
    RPCCollectiblePopcornSpawn(this, x, y, z, newScale).call();
}

void CollectiblePopcorn::local_spawn(float x, float y, float z, float newScale)
{
    NetRole* role = THEROLE;
    const auto n = static_cast<uint32_t>(frames.size());
    // The frame is a shared draw so that the copies show the same piece. Without a role or frames
    // it falls back to 0.
    frameIndex = role && n > 0 ? static_cast<int32_t>(role->netRandom.getI(n)) : 0;
    position = V3(x, y, z);
    updateXform();
    setScaleXY(newScale);
    velocity = randomLaunchVelocity();
}

void CollectiblePopcorn::netPostReplicate()
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. With
    // no frames the skin is left alone.
    if (frameIndex >= 0 && static_cast<size_t>(frameIndex) < frames.size())
        setSkin(frames[static_cast<size_t>(frameIndex)]);
}

void CollectiblePopcorn::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    fall(velocity, acceleration, dt);
    updateXform();
    // Popcorn does not bounce, so no motion sync is needed; the server scope just checks whether
    // it has gone.
    if (ServerScope scope; scope.runs()) removeWhenGone(velocity, false);
    // Computed from the absolute time instead of being added up, so it does not depend on dt; a
    // rate of 0.5 at time 4 gives 2 radians.
    if (ClientScope scope; scope.runs()) rotation.z = spinRate * static_cast<float>(time);
}

void CollectiblePopcorn::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    // Carries the drawn frame, from which netPostReplicate sets the skin.
    packet.doVarInt(frameIndex);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectiblePopcorn::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    playPositionalSound(static_cast<Sound*>(findOptionalResource(u"eatSmall1")), position, -0.25f, 0.25f);
}
