// The neutron weapon's volleys by level.
#include "game/player/weapons/NeutronWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletNeutron.h"

// Fires a volley of neutron shots chosen by power level. A table row gives the strength and
// offsets of each entry; firing expands it into one or two bullets, makes each through makeShot()
// and launches it along the unchanged heading. Interval and heat stay as the constructor sets
// them.
ZEQ_REGISTER_CLASS(NeutronWeapon, Weapon);
// Known by id only: shots travel as the base's call.
ZEQ_REGISTER_CLASS(RPCNeutronWeaponFire, RPC);

namespace
{

struct Shot {
    int32_t strength; // BulletNeutron, BulletNeutron1, BulletNeutron2
    float a;
    float b; // a pair (minus side first) when not 0
};

// Unused entries are zero and would fire as single weak shots, so count must match the entries
// written.
struct Volley {
    int32_t count;
    Shot shots[3];
};

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr Volley VOLLEYS[12] = {
    {1, {{0, 0.0f, 0.0f}}},
    {1, {{1, 0.0f, 0.0f}}},
    {1, {{0, -5.0f, 10.0f}}},
    {2, {{1, 0.0f, 0.0f}, {0, -5.0f, 14.0f}}},
    {2, {{0, 0.0f, 0.0f}, {1, -5.0f, 14.0f}}},
    {2, {{1, 0.0f, 0.0f}, {1, -5.0f, 14.0f}}},
    {2, {{2, 0.0f, 0.0f}, {1, -5.0f, 14.0f}}},
    {2, {{1, 0.0f, 0.0f}, {2, -5.0f, 14.0f}}},
    {3, {{2, 5.0f, 0.0f}, {1, -5.0f, 14.0f}, {0, -10.0f, 24.0f}}},
    {3, {{2, 5.0f, 0.0f}, {1, -5.0f, 14.0f}, {1, -10.0f, 24.0f}}},
    {3, {{2, 5.0f, 0.0f}, {2, -5.0f, 14.0f}, {1, -10.0f, 24.0f}}},
    {3, {{2, 5.0f, 0.0f}, {2, -5.0f, 14.0f}, {2, -10.0f, 26.0f}}},
};

// Any strength other than 1 or 2 gives the plain BulletNeutron.
BulletNeutron* makeShot(int32_t strength)
{
    if (strength == 2) return new BulletNeutron2;
    if (strength == 1) return new BulletNeutron1;
    return new BulletNeutron;
}

} // namespace

NeutronWeapon::NeutronWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.35;
    heatPerShot = 0.15f;
}

void NeutronWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        // Level 9 takes row 9, level 12 row 10 and level 25 row 11; the check above keeps negative
        // levels out of the index.
        const Volley& volley = VOLLEYS[p < 10 ? p : p < 20 ? 10 : 11];
        auto launch = [&](int32_t strength, float a, float b) {
            BulletNeutron* shot = makeShot(strength);
            registerShot(shot);
            shot->launch(owner, muzzlePoint(at, h, a, b), h);
            placeShot(shot);
        };
        for (int32_t i = 0; i < volley.count; ++i) {
            const Shot& shot = volley.shots[i];
            // Only b decides between one bullet and two: {2, 5.0f, 0.0f} is a single shot moved
            // forward, while level 2's one entry, with b = 10, launches a pair.
            if (shot.b == 0.0f) {
                launch(shot.strength, shot.a, 0.0f);
                continue;
            }
            launch(shot.strength, shot.a, -shot.b);
            launch(shot.strength, shot.a, shot.b);
        }
    }
    recoilShip(-16.0f, 4.0f);
    playFireSound(u"greenWeaponSound", at, soundPitchOffset(p));
}
