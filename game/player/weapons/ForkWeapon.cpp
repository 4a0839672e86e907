// The fork weapon's fan by level.
#include "game/player/weapons/ForkWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletFork.h"

// Builds each volley from a table row chosen by the power level and a spread chosen by the shot
// counter. A row lists places, and local_fire() turns the centre into one shot and a pair into two
// mirrored ones. Each shot is registered, launched and then placed, in that order. Recoil,
// counting and sound follow once per volley.
ZEQ_REGISTER_CLASS(ForkWeapon, Weapon);
// Known by id only: shots travel as the base's call.
ZEQ_REGISTER_CLASS(RPCForkWeaponFire, RPC);

namespace
{

enum Place { CENTRE, NEAR_PAIR, FIRST_PAIR, SECOND_PAIR, THIRD_PAIR };

constexpr float PI_64 = 0.049087385f; // pi / 64
constexpr float PI_32 = 0.09817477f;  // pi / 32
constexpr float PI_16 = 0.19634955f;  // pi / 16
// The third pair's spread is formed in double precision.
constexpr double THREE_PI_32 = 0.29452431946992874;

struct Shot {
    bool bStrong; // BulletFork1, else BulletFork
    Place place;
};

// count must match the entries written in a row: unused entries are zero, which reads as a weak
// centre shot. It counts places, not shots, so the last row's 4 entries launch 1 + 2 + 2 + 2 = 7.
struct Volley {
    int32_t count;
    Shot shots[4];
};

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr Volley VOLLEYS[12] = {
    {1, {{false, CENTRE}}},
    {1, {{false, NEAR_PAIR}}},
    {2, {{false, CENTRE}, {false, FIRST_PAIR}}},
    {2, {{false, CENTRE}, {false, FIRST_PAIR}}},
    {2, {{true, CENTRE}, {false, FIRST_PAIR}}},
    {3, {{false, CENTRE}, {false, FIRST_PAIR}, {false, SECOND_PAIR}}},
    {3, {{true, CENTRE}, {false, FIRST_PAIR}, {false, SECOND_PAIR}}},
    {3, {{false, CENTRE}, {true, FIRST_PAIR}, {false, SECOND_PAIR}}},
    {3, {{true, CENTRE}, {true, FIRST_PAIR}, {false, SECOND_PAIR}}},
    {3, {{false, CENTRE}, {true, FIRST_PAIR}, {true, SECOND_PAIR}}},
    {3, {{true, CENTRE}, {true, FIRST_PAIR}, {true, SECOND_PAIR}}},
    {4, {{true, CENTRE}, {true, FIRST_PAIR}, {true, SECOND_PAIR}, {false, THIRD_PAIR}}},
};

} // namespace

ForkWeapon::ForkWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.3;
    heatPerShot = 0.125f;
    bHasShotCounter = true;
    shotCounter = 0;
}

void ForkWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    const int32_t n = shotCounter;
    // The fan's rhythm: parallel, open, wide open, open.
    constexpr int32_t STEP[4] = {-1, 0, 1, 0};
    // The double remainder keeps the index in 0 to 3 even for a negative counter: -1 becomes 3.
    const int32_t t = STEP[(n % 4 + 4) % 4];
    // Runs 0, 1, 2, 1 over four volleys and multiplies each pair's angle; at 0 the pairs fly
    // parallel.
    const float spread = static_cast<float>(1 + t);
    // A negative level launches nothing and must not reach the table, yet recoil, counting and
    // sound below still run.
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        const Volley& volley = VOLLEYS[p < 10 ? p : p < 20 ? 10 : 11];
        auto launch = [&](bool bStrong, float f, float s, float angle) {
            BulletFork* shot = bStrong ? new BulletFork1 : new BulletFork;
            registerShot(shot);
            shot->launch(owner, muzzlePoint(at, h, f, s), angle);
            placeShot(shot);
        };
        auto pair = [&](bool bStrong, float f, float s, float a) {
            // Offset and turn change sign together, so the pair stays symmetric about the heading.
            // With a = pi/32 and spread 2, the shots leave at pi/16 to either side.
            launch(bStrong, f, -s, h - a * spread);
            launch(bStrong, f, s, h + a * spread);
        };
        for (int32_t i = 0; i < volley.count; ++i) {
            const Shot& shot = volley.shots[i];
            switch (shot.place) {
            case CENTRE:
                // Level 0 has no pair to open, so its single shot swings instead: -pi/64, 0,
                // +pi/64, 0.
                launch(shot.bStrong, 0.0f, 0.0f, p == 0 ? h + static_cast<float>(t) * PI_64 : h);
                break;
            case NEAR_PAIR:
                pair(shot.bStrong, 0.0f, 7.0f, PI_64);
                break;
            case FIRST_PAIR:
                // Level 2 shares its table row contents with level 3; this narrower angle is what
                // sets their volleys apart.
                pair(shot.bStrong, -5.0f, 10.0f, p == 2 ? PI_64 : PI_32);
                break;
            case SECOND_PAIR:
                pair(shot.bStrong, -10.0f, 20.0f, PI_16);
                break;
            case THIRD_PAIR: {
                // Spread 2 turns each shot by 3 pi/16; the sum with the heading is rounded to
                // float only at the end.
                const double turn = THREE_PI_32 * static_cast<double>(spread);
                launch(shot.bStrong, -15.0f, -30.0f, static_cast<float>(static_cast<double>(h) - turn));
                launch(shot.bStrong, -15.0f, 30.0f, static_cast<float>(static_cast<double>(h) + turn));
                break;
            }
            }
        }
    }
    recoilShip(-16.0f, 4.0f);
    countVolley();
    playFireSound(u"forkWeaponSound", at, soundPitchOffset(p));
}
