// The ion weapon's volleys by level.
#include "game/player/weapons/IonWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletIon.h"

// Fires a volley of ion shots chosen by power level. Each table row lists centre shots and side
// pairs, and firing expands every entry into one or two bullets, placed by its offsets and turned
// away from the heading by turned(). Interval and heat are set once in the constructor, so a
// higher level changes only the volley and the pitch of the sound.
ZEQ_REGISTER_CLASS(IonWeapon, Weapon);
// Known by id only: shots travel as the base's call.
ZEQ_REGISTER_CLASS(RPCIonWeaponFire, RPC);

namespace
{

// How far a shot turns from the heading. The outermost pair's turn is added in double precision.
enum Turn { NONE, SMALL, WIDE, WIDEST };
constexpr float SMALL_TURN = 0.09817477f;           // pi / 32
constexpr float WIDE_TURN = 0.19634955f;            // pi / 16
constexpr double WIDEST_TURN = 0.29452431946992874; // 3 pi / 32

struct Shot {
    bool bStrong; // BulletIon1, else BulletIon
    float a;
    float b; // a pair (minus side first) when not 0
    Turn turn;
};

// Entries left out of a row are zero, and a zero entry would fire as a weak centre shot, so count
// must match the entries written.
struct Volley {
    int32_t count;
    Shot shots[4];
};

constexpr Shot centre(bool bStrong)
{
    return {bStrong, 0.0f, 0.0f, NONE};
}
// Level 2 passes NONE to keep its pair parallel to the heading; the other rows take the default
// small turn.
constexpr Shot inner(bool bStrong, Turn turn = SMALL)
{
    return {bStrong, -5.0f, 10.0f, turn};
}
constexpr Shot outer(bool bStrong)
{
    return {bStrong, -10.0f, 20.0f, WIDE};
}

// Levels 0 to 9, 10 to 19, then 20 and above.
constexpr Volley VOLLEYS[12] = {
    {1, {centre(false)}},
    {1, {{false, 0.0f, 7.0f, NONE}}},
    {2, {centre(false), inner(false, NONE)}},
    {2, {centre(false), inner(false)}},
    {2, {centre(true), inner(false)}},
    {3, {centre(false), inner(false), outer(false)}},
    {3, {centre(true), inner(false), outer(false)}},
    {3, {centre(false), inner(true), outer(false)}},
    {3, {centre(true), inner(true), outer(false)}},
    {3, {centre(false), inner(true), outer(true)}},
    {3, {centre(true), inner(true), outer(true)}},
    {4, {centre(true), inner(true), outer(true), {true, -10.0f, 20.0f, WIDEST}}},
};

// side is -1 or 1 and mirrors the turn: for h = 0 and WIDE the two shots of a pair leave at about
// -0.196 and 0.196 radians. NONE ignores side.
float turned(float h, Turn turn, float side)
{
    switch (turn) {
    case SMALL:
        return h + side * SMALL_TURN;
    case WIDE:
        return h + side * WIDE_TURN;
    case WIDEST:
        return static_cast<float>(static_cast<double>(h) + side * WIDEST_TURN);
    default:
        return h;
    }
}

} // namespace

IonWeapon::IonWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.25;
    heatPerShot = 0.125f;
}

void IonWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        // Level 9 takes row 9, level 15 row 10 and level 20 row 11. The check for p >= 0 keeps the
        // index in range.
        const Volley& volley = VOLLEYS[p < 10 ? p : p < 20 ? 10 : 11];
        auto launch = [&](bool bStrong, float a, float b, float angle) {
            BulletIon* shot = bStrong ? new BulletIon1 : new BulletIon;
            registerShot(shot);
            shot->launch(owner, muzzlePoint(at, h, a, b), angle);
            placeShot(shot);
        };
        for (int32_t i = 0; i < volley.count; ++i) {
            const Shot& shot = volley.shots[i];
            // b = 0 marks a single shot. The side passed here has no effect, since the single
            // shots in the table carry NONE.
            if (shot.b == 0.0f) {
                launch(shot.bStrong, shot.a, 0.0f, turned(h, shot.turn, 1.0f));
                continue;
            }
            launch(shot.bStrong, shot.a, -shot.b, turned(h, shot.turn, -1.0f));
            launch(shot.bStrong, shot.a, shot.b, turned(h, shot.turn, 1.0f));
        }
    }
    // Recoil and sound follow even when a negative level launched nothing.
    recoilShip(-16.0f, 4.0f);
    playFireSound(u"defaultWeaponSound", at, soundPitchOffset(p));
}
