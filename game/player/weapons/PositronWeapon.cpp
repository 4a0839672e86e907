// The positron weapon's emitter by level.
#include "game/player/weapons/PositronWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/weapons/emitters/OutletContinuous.h"

ZEQ_REGISTER_CLASS(PositronWeapon, ContinuousWeapon);
// Known by id only: levels travel as the base's call.
ZEQ_REGISTER_CLASS(RPCPositronWeaponSetPowerLevel, RPC);

namespace
{

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr int32_t DAMAGE[12] = {200, 240, 280, 320, 360, 400, 440, 480, 520, 560, 600, 650};
constexpr float INTENSITY[12] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.1f};

} // namespace

PositronWeapon::PositronWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.1;
    heatPerShot = 0.055f;
}

void PositronWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    setSingleOutlet(
        level, [] { return new CrazyBeamOutlet; }, DAMAGE, INTENSITY);
}
