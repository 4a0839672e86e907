// The beam weapons' base: a burst switches the emitters on and off on every peer, before the
// first hit test; each shot is the server's emitters' hit test and the ship's recoil, no shot.
#include "game/player/weapons/ContinuousWeapon.h"

#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <string>

using weapontest::Peer;
using weapontest::WeaponPeerTest;

namespace weapontest
{

// An emitter that notes what it is asked: '+' and '-' for firing on and off, '!' for a hit test.
class NotingOutlet : public GameObject, public BeamOutlet
{
    ZEQ_DECLARE_CLASS();

public:
    void setFiring(bool bFiring) override { log += bFiring ? '+' : '-'; }
    void server_onFire(bool bDamage) override { log += bDamage ? '!' : '?'; }
    std::string log;
};

ZEQ_REGISTER_CLASS(NotingOutlet, GameObject);

} // namespace weapontest

using weapontest::NotingOutlet;

using ContinuousWeaponTest = WeaponPeerTest;

TEST_F(ContinuousWeaponTest, ABurstSwitchesTheEmittersOnEveryPeerAndOnlyTheServerTestsHits)
{
    mountShip();
    ContinuousWeapon* weapon = nullptr;
    NotingOutlet* outlets[3] = {};
    game->on(Peer::SERVER, [&] {
        weapon = new ContinuousWeapon;
        weapon->fireInterval = 0.1 - 1e-6; // clear of the frames' rounding
        weapon->heatPerShot = 0.1f;
        game->server->registerObject(weapon, 0);
        weapon->netSetPlayerOwnerAndLevel(game->player(Peer::SERVER));
        for (NotingOutlet*& outlet : outlets) {
            outlet = new NotingOutlet;
            game->server->registerObject(outlet, 0);
            weapon->netAddChild(outlet);
        }
    });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        game->copyOn(peer, outlets[2])->bDisabled = true;
    const size_t objectsBefore = game->objects(Peer::SERVER).size();

    // Held for 13 frames from t = 1 (shots at frames 0, 6 and 12), then released.
    for (int i = 0; i < 15; ++i) {
        game->on(Peer::SERVER, [&] {
            game->player(Peer::SERVER)->bFire = i < 13;
            weapon->tick(1.0 + i * testsupport::PeerGame::FRAME, testsupport::PeerGame::FRAME);
        });
        game->frame();
    }
    EXPECT_EQ(game->copyOn(Peer::SERVER, outlets[0])->log, "+!!!-");
    EXPECT_EQ(game->copyOn(Peer::SERVER, outlets[1])->log, "+!!!-");
    EXPECT_EQ(game->copyOn(Peer::CLIENT, outlets[0])->log, "+-");
    EXPECT_EQ(game->copyOn(Peer::CLIENT, outlets[1])->log, "+-");
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(game->copyOn(peer, outlets[2])->log, "") << "a disabled emitter is left alone";
    EXPECT_EQ(ship.recoils, (std::vector<std::pair<float, float>>(3, {-8.0f, 4.0f})));
    EXPECT_FLOAT_EQ(ship.coolant, 1.0f - 0.05f - 0.1f - 0.1f);
    EXPECT_EQ(game->objects(Peer::SERVER).size(), objectsBefore) << "a beam weapon makes no projectile";
    EXPECT_TRUE(game->sentCalls(Peer::SERVER, "RPCWeaponFire").empty());
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCContinuousWeaponStartFiring").size(), 1u);
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCContinuousWeaponStopFiring").size(), 1u);
}
