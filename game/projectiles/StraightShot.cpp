// The straight shots' shared launch, flight and sphere test.
#include "game/projectiles/StraightShot.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Skin.h"
#include "game/level/CollisionCircle.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace straightshot
{

// Steps shared by straight-flying shots, each working on the shot passed in and keeping no state
// of its own. A launch places the shot, move then advances it along its travel direction, and the
// hit test reads the position that move left behind.
void launchBody(Bullet& shot, PlayerInfo* owner, const V3& at, float angle)
{
    shot.placeAt(owner, at, angle);
}

void move(Bullet& shot, float speed, double dt)
{
    const float step = static_cast<float>(speed * dt);
    shot.position.x += shot.travelDirection.x * step;
    shot.position.y += shot.travelDirection.y * step;
    shot.position.z += shot.travelDirection.z * step;
    shot.updateXform();
}

// Squared distances are compared, so no root is needed. With a hit radius of 8 and a circle of 12
// the reach is 20, and a distance of exactly 20 is a miss.
bool hitFirstTouched(Bullet& shot, float hitRadius)
{
    const V3 p = shot.position;
    CollisionCircle* circle = shot.firstTouchedCircle(true, [&](const CollisionCircle& c) {
        const float dx = p.x - c.position.x;
        const float dy = p.y - c.position.y;
        const float dz = p.z - c.position.z;
        const float reach = hitRadius + c.radius;
        return dx * dx + dy * dy + dz * dz < reach * reach;
    });
    if (!circle) return false;
    shot.hitTarget(circle);
    return true;
}

void setSkin(Bullet& shot, const UString& name)
{
    Skin* skin = findOptionalSkin(name);
    // An absent skin keeps the current picture instead of clearing it.
    if (!skin || skin == shot.pSkin) return;
    shot.pSkin = skin;
    shot.updateXform();
}

} // namespace straightshot
