// What the straight-flying player shots (fork, ion and neutron) share: one launch body, the move
// along the heading, and the server's sphere test against the enemies' circles. Each family
// registers its own launch call of the same layout:
//
//   target   object reference (the shot)
//   owner    object reference (the firing player's record)
//   x, y     16-bit floats
//   angle    16-bit float (radians)
//
// z does not travel: the call's serializer sets it to 0, so a transmitted launch flies at z = 0.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"

namespace straightshot
{

// Every peer: the owner (counting the shot as fired), the start point and the heading, which
// also turns the picture along the flight.
void launchBody(Bullet& shot, PlayerInfo* owner, const V3& at, float angle);
// One tick's flight: the step speed x dt is formed in double precision and rounded to float.
void move(Bullet& shot, float speed, double dt);
// Server only: the first usable enemy circle, in list order, strictly within hitRadius plus its
// own radius of the shot (over all three axes) is hit; no further circle is tested.
bool hitFirstTouched(Bullet& shot, float hitRadius);
// The picture of a class: set (and the transform updated) when the content holds it and it is
// not the current one.
void setSkin(Bullet& shot, const UString& name);

} // namespace straightshot

// Declares a family's launch call; its body is the family's local_launch.
#define KZ5_DECLARE_STRAIGHT_LAUNCH_CALL(Name, Shot)                                                                   \
    class Name : public RPC                                                                                            \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        Name(ZeqBase* shot = nullptr, PlayerInfo* who = nullptr, const V3& at = V3(), float a = 0.0f)                  \
            : RPC(true, true, false, shot), owner(who), x(at.x), y(at.y), z(at.z), angle(a)                            \
        {                                                                                                              \
        }                                                                                                              \
        void serialize(Packet& packet) override                                                                        \
        {                                                                                                              \
            serializeTarget<Shot>(packet);                                                                             \
            packet.doPointer(owner);                                                                                   \
            packet.doFloat16(x);                                                                                       \
            packet.doFloat16(y);                                                                                       \
            z = 0.0f;                                                                                                  \
            packet.doFloat16(angle);                                                                                   \
        }                                                                                                              \
        void execute() override { static_cast<Shot*>(target)->local_launch(owner, V3(x, y, z), angle); }               \
        PlayerInfo* owner;                                                                                             \
        float x;                                                                                                       \
        float y;                                                                                                       \
        float z;                                                                                                       \
        float angle;                                                                                                   \
    }
