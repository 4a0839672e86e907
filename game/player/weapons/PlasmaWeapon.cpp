// The plasma weapon's emitter by level.
#include "game/player/weapons/PlasmaWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/weapons/emitters/OutletContinuous.h"

ZEQ_REGISTER_CLASS(PlasmaWeapon, ContinuousWeapon);
// Known by id only: levels travel as the base's call.
ZEQ_REGISTER_CLASS(RPCPlasmaWeaponSetPowerLevel, RPC);

namespace
{

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr int32_t DAMAGE[12] = {200, 400, 550, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1600};
constexpr float INTENSITY[12] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.25f};

} // namespace

PlasmaWeapon::PlasmaWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.2;
    heatPerShot = 0.13f;
}

void PlasmaWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    setSingleOutlet(
        level, [] { return new PlasmaOutlet; }, DAMAGE, INTENSITY);
}
