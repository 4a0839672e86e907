// The beam weapons' bursts and hit tests.
#include "game/player/weapons/ContinuousWeapon.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "game/player/weapons/emitters/OutletContinuous.h"

// Fires beams through emitters that hang on the weapon as children. startFiring() and stopFiring()
// send calls whose bodies switch the emitters' display, while shoot() asks the same emitters for a
// damaging hit test on the server. Both walk the child list anew each time, so setSingleOutlet()
// can replace the emitter without any stored pointer going stale.
ZEQ_REGISTER_CLASS(ContinuousWeapon, Weapon);
ZEQ_REGISTER_CLASS(RPCContinuousWeaponStartFiring, RPC);
ZEQ_REGISTER_CLASS(RPCContinuousWeaponStopFiring, RPC);

void RPCContinuousWeaponStartFiring::serialize(Packet& packet)
{
    serializeTarget<ContinuousWeapon>(packet);
}

void RPCContinuousWeaponStartFiring::execute()
{
    static_cast<ContinuousWeapon*>(target)->local_startFiring();
}

void RPCContinuousWeaponStopFiring::serialize(Packet& packet)
{
    serializeTarget<ContinuousWeapon>(packet);
}

void RPCContinuousWeaponStopFiring::execute()
{
    static_cast<ContinuousWeapon*>(target)->local_stopFiring();
}

void ContinuousWeapon::startFiring()
{
    RPCContinuousWeaponStartFiring(this).call();
}

void ContinuousWeapon::stopFiring()
{
    RPCContinuousWeaponStopFiring(this).call();
}

void ContinuousWeapon::local_startFiring()
{
    setEmittersFiring(true);
}

void ContinuousWeapon::local_stopFiring()
{
    setEmittersFiring(false);
}

void ContinuousWeapon::setEmittersFiring(bool bFiring)
{
    // The cast skips children that are not beam emitters, so other objects may hang on the weapon
    // too.
    for (ChildIterator it(this); !it.bDone; it.next())
        if (auto* outlet = dynamic_cast<BeamOutlet*>(it.current)) outlet->setFiring(bFiring);
}

void ContinuousWeapon::shoot()
{
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    for (ChildIterator it(this); !it.bDone; it.next())
        if (auto* outlet = dynamic_cast<BeamOutlet*>(it.current)) outlet->server_onFire(true);
    // Applied once per shot, however many emitters were asked.
    recoilShip(-8.0f, 4.0f);
}

void ContinuousWeapon::setSingleOutlet(int32_t level, const std::function<OutletContinuous*()>& make,
                                       const int32_t (&damage)[12], const float (&intensity)[12])
{
    // Old emitters go before the level is tested, so a negative level also clears the weapon.
    netDeleteChildren();
    if (level < 0) return;
    constexpr float APERTURE = 0.39269909f; // pi / 8
    // Level 7 uses row 7, level 14 row 10 and level 25 row 11, which keeps the index inside the 12
    // entries.
    const int32_t row = level < 10 ? level : level < 20 ? 10 : 11;
    addContinuousOutlet(this, make(), V3(20.0f, 0.0f, 0.0f), 0.0f, APERTURE, damage[row], intensity[row]);
}
