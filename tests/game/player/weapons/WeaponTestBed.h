// What the weapon tests share: a solo game on the two-peer bed with pictures for the shots, a
// ship stand-in that serves a weapon (coolant, overheating, recoil) and records what it is asked,
// and the volleys a fire call leaves on each peer.
#pragma once

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/graphics/Context.h"
#include "game/player/PlayerInfo.h"
#include "game/player/weapons/Weapon.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace weapontest
{

using testsupport::Peer;

class MountShip : public GameObject, public WeaponMount
{
public:
    MountShip() { state = Weapon::SHIP_ACTIVE; }
    bool isOverheated() const override { return bOverheated; }
    float getCoolant() const override { return coolant; }
    void setCoolant(float value) override { coolant = value; }
    void recoil(float amount, float rate) override { recoils.emplace_back(amount, rate); }
    bool bOverheated = false;
    float coolant = 1.0f;
    std::vector<std::pair<float, float>> recoils;
};

// One shot of a volley as a peer holds it.
struct Launched {
    int32_t id;
    std::string className;
    V3 at;
    float angle;
};

struct WeaponPeerTest : ::testing::Test {
    WeaponPeerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        game->addSprite(u"bulletHyperGun", 128, 32, 2);
        game->addSprite(u"bulletIon", 96, 32, 2);
        game->addSprite(u"bulletNeutron", 96, 32, 3);
        game->addSprite(u"flareMy", 192, 64, 3);
        game->addSprite(u"bulletGatling", 96, 32, 3);
        game->addSprite(u"bulletFork", 64, 32, 2);
        game->addSprite(u"bulletCorn", 64, 32, 1);
        game->addSprite(u"bulletMachineGun", 96, 32, 3);
        game->addSprite(u"bulletSwarm", 128, 32, 2);
    }
    ~WeaponPeerTest() override { game.reset(); }

    // A weapon of the type made on the server, owned by the solo player at the level, on both peers.
    Weapon* arm(int32_t type, int32_t level)
    {
        Weapon* weapon = nullptr;
        game->on(Peer::SERVER, [&] {
            weapon = Weapon::createByType(type);
            game->server->registerObject(weapon, 0);
            Weapon::arm(weapon, game->player(Peer::SERVER), level);
        });
        game->frames(2);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            Weapon* copy = game->copyOn(peer, weapon);
            EXPECT_NE(copy, nullptr);
            if (!copy) continue;
            EXPECT_EQ(copy->playerOwner.get(), game->player(peer));
            EXPECT_EQ(copy->getPowerLevel(), level);
        }
        return weapon;
    }

    // Shots stay where they were launched while the world's clock stands still.
    void freezeWorld()
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            game->controller(peer)->worldContext->timeScale = 0.0;
    }

    // Gives the server's player record the stand-in ship.
    void mountShip() { game->player(Peer::SERVER)->ship.set(&ship); }

    // The shots with ids from `firstId` on, by ascending id.
    std::vector<Launched> shotsFrom(Peer peer, int32_t firstId) const
    {
        std::vector<Launched> result;
        for (Bullet* shot : game->objectsOf<Bullet>(peer)) {
            if (shot->objectUID < firstId) continue;
            result.push_back(Launched{shot->objectUID, N(shot->getClass()->name), shot->position, shot->travelAngle});
        }
        return result;
    }

    // Fires once on the server (outside any body, as the weapon's own shoot does) and lets the
    // call reach the client; the shots of that volley on the peer.
    std::vector<Launched> fireOnce(Weapon* weapon, const V3& at, float heading, Peer peer = Peer::SERVER)
    {
        const int32_t firstId = game->server->nextObjectUID;
        game->on(Peer::SERVER, [&] { weapon->fire(at, heading); });
        game->frame();
        return shotsFrom(peer, firstId);
    }

    // The power level set through the server's call and the volley counter put at `counter` on
    // both peers, as a table row starts.
    void setLevelAndCounter(Weapon* weapon, int32_t level, int32_t counter)
    {
        game->on(Peer::SERVER, [&] {
            weapon->netSetPowerLevel(level);
            weapon->shotCounter = counter;
        });
        game->frame();
        game->copyOn(Peer::CLIENT, weapon)->shotCounter = counter;
    }

    // One volley from the origin at heading 0, with the recoils recorded afresh; the volley draws
    // nothing from the shared generator.
    std::vector<Launched> fireVolleyWithoutDraws(Weapon* weapon)
    {
        const NetRandom before = game->server->netRandom;
        ship.recoils.clear();
        std::vector<Launched> shots = fireOnce(weapon, V3(), 0.0f);
        EXPECT_EQ(drawsSince(before), 0);
        return shots;
    }

    // The volley's shots are of these classes at these offsets, in order.
    static void expectShots(const std::vector<Launched>& shots, const std::vector<std::string>& classes,
                            const std::vector<std::pair<float, float>>& offsets)
    {
        ASSERT_EQ(shots.size(), classes.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].className, classes[i]);
            EXPECT_FLOAT_EQ(shots[i].at.x, offsets[i].first);
            EXPECT_FLOAT_EQ(shots[i].at.y, offsets[i].second);
        }
    }

    void clearShots()
    {
        game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->playerShotLayer->netDeleteChildren(); });
        game->frames(2);
    }

    // How many numbers the server's shared generator drew since `before` (-1: more than `limit`).
    int32_t drawsSince(NetRandom before, int32_t limit = 200) const
    {
        const NetRandom& now = game->server->netRandom;
        for (int32_t draws = 0; draws <= limit; ++draws) {
            if (before.index == now.index && std::equal(std::begin(before.state), std::end(before.state), now.state))
                return draws;
            before.next();
        }
        return -1;
    }

    testsupport::NetTestEngine engine;
    MountShip ship;
    std::unique_ptr<testsupport::PeerGame> game;
};

} // namespace weapontest
