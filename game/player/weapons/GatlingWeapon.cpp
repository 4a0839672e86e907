// The gatling's barrels and volleys by level.
#include "game/player/weapons/GatlingWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletStreaks.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

// Fires parallel streaks from barrels that sway from volley to volley. The level picks a table row
// of strengths and barrels, and the shot counter, read once at the start, sets the sway for the
// whole volley. Each entry becomes one bullet, which is registered, launched along the heading and
// then placed. Recoil and counting follow for any level, and the client part adds sound and a
// muzzle flash.
ZEQ_REGISTER_CLASS(GatlingWeapon, Weapon);
// Known by id only: shots travel as the base's call.
ZEQ_REGISTER_CLASS(RPCGatlingWeaponFire, RPC);

namespace
{

// Names a place, not a fixed offset: local_fire() works out the distance ahead and across from it
// and from the volley's sway.
enum Barrel { SINGLE, CENTRE, FRONT_PLUS, FRONT_MINUS, REAR_PLUS, REAR_MINUS };

struct Shot {
    int32_t strength; // BulletGatling, BulletGatling1, BulletGatling2
    Barrel barrel;
};

// Only the first count entries are real; the rest are zero and would read as weak SINGLE shots, so
// count has to follow any change to a row.
struct Volley {
    int32_t count;
    Shot shots[5];
};

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr Volley VOLLEYS[12] = {
    {1, {{0, SINGLE}}},
    {2, {{0, FRONT_PLUS}, {0, FRONT_MINUS}}},
    {3, {{0, CENTRE}, {0, FRONT_PLUS}, {0, FRONT_MINUS}}},
    {4, {{0, FRONT_PLUS}, {0, FRONT_MINUS}, {0, REAR_PLUS}, {0, REAR_MINUS}}},
    {4, {{1, FRONT_PLUS}, {0, FRONT_MINUS}, {0, REAR_PLUS}, {0, REAR_MINUS}}},
    {4, {{1, FRONT_PLUS}, {1, FRONT_MINUS}, {0, REAR_PLUS}, {0, REAR_MINUS}}},
    {4, {{1, FRONT_PLUS}, {1, FRONT_MINUS}, {1, REAR_PLUS}, {0, REAR_MINUS}}},
    {4, {{1, FRONT_PLUS}, {1, FRONT_MINUS}, {1, REAR_PLUS}, {1, REAR_MINUS}}},
    {4, {{2, FRONT_PLUS}, {1, FRONT_MINUS}, {1, REAR_PLUS}, {1, REAR_MINUS}}},
    {4, {{2, FRONT_PLUS}, {2, FRONT_MINUS}, {1, REAR_PLUS}, {1, REAR_MINUS}}},
    {4, {{2, FRONT_PLUS}, {2, FRONT_MINUS}, {2, REAR_PLUS}, {2, REAR_MINUS}}},
    {5, {{2, FRONT_PLUS}, {2, FRONT_MINUS}, {2, REAR_PLUS}, {2, REAR_MINUS}, {2, CENTRE}}},
};

// Strengths other than 1 and 2 fall back to the basic bullet. The caller gets a new object that
// still has to be registered, launched and placed.
BulletGatling* makeShot(int32_t strength)
{
    if (strength == 2) return new BulletGatling2;
    if (strength == 1) return new BulletGatling1;
    return new BulletGatling;
}

} // namespace

GatlingWeapon::GatlingWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.095;
    heatPerShot = 0.05f;
    bHasShotCounter = true;
    shotCounter = 0;
}

void GatlingWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    const int32_t n = shotCounter;
    // The side swaps every volley (+1 odd, -1 even); the centre steps -1, 0, +1, 0.
    const float s = static_cast<float>(2 * ((n % 2 + 2) % 2) - 1);
    constexpr float STEP[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
    // The index stays in 0 to 3 for a negative counter as well: -1 % 4 is -1, and adding 4 makes
    // it 3.
    const float t = STEP[(n % 4 + 4) % 4];
    // Guards the table index; below level 0 no bullet is made, though the recoil and the volley
    // count still apply.
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        const Volley& volley = VOLLEYS[p < 10 ? p : p < 20 ? 10 : 11];
        for (int32_t i = 0; i < volley.count; ++i) {
            const Shot& shot = volley.shots[i];
            float f = 10.0f;
            float across = 0.0f;
            switch (shot.barrel) {
            case SINGLE:
                // The lone barrel changes sides: 10 on an even count, -10 on an odd one.
                across = -10.0f * s;
                break;
            case CENTRE:
                across = -2.0f * t;
                break;
            case FRONT_PLUS:
                // The front pair breathes in step: s = 1 puts the barrels at 12 and -12, s = -1 at
                // 8 and -8, so the volley stays centred on the ship.
                across = 10.0f + 2.0f * s;
                break;
            case FRONT_MINUS:
                across = -10.0f - 2.0f * s;
                break;
            case REAR_PLUS:
                // The rear pair sits 25 units behind the front one and sways the same way, between
                // 16 and 20 to each side.
                f = -15.0f;
                across = 18.0f + 2.0f * s;
                break;
            case REAR_MINUS:
                f = -15.0f;
                across = -18.0f - 2.0f * s;
                break;
            }
            BulletGatling* bullet = makeShot(shot.strength);
            registerShot(bullet);
            // Each bullet gets the unchanged heading h, so the barrels differ in starting point
            // and never in direction.
            bullet->launch(owner, muzzlePoint(at, h, f, across), h, SHOT_SPEED);
            placeShot(bullet);
        }
    }
    recoilShip(-8.0f, 4.0f);
    countVolley();
    if (ClientScope scope; scope.runs()) {
        // The offset grows by 0.1 per level and stops at 0.5: level 2 gives 0.2, level 5 and above
        // 0.5, and a negative level 0.
        playFireSound(u"gatlingSound", at, 0.5f * std::clamp(static_cast<float>(p) / 5.0f, 0.0f, 1.0f));
        GameControllerView* gc = GameControllerView::current();
        // The flash is optional; without the layer or its texture the shot goes on with sound
        // alone.
        if (gc && gc->playerFlashLayer && findOptionalTexture(u"flareSmall"))
            gc->playerFlashLayer->addChild(FlareFlash::createBySize(at, 0xff0080ffu, 2.0f, 12.0));
    }
}
