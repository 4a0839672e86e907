// The swarm weapon: four shots a volley from an even spread behind the ship, each path's three
// wanders drawn from the shared generator as its vertices go, and the rhythm by level.
#include "game/player/weapons/SwarmWeapon.h"

#include "engine/core/stream/Packet.h"
#include "game/projectiles/BulletSwarm.h"
#include "tests/game/player/weapons/WeaponTestBed.h"

#include <gtest/gtest.h>

#include <cmath>

using weapontest::Peer;
using weapontest::WeaponPeerTest;

TEST(SwarmWeaponTest, RhythmAndHeatByLevelTravelWithTheState)
{
    testsupport::NetTestEngine engine("swarm-state");
    const struct {
        int32_t level;
        double interval;
        float heat;
    } rows[] = {{0, 0.25, 0.1f}, {5, 0.1495, 0.065f}, {10, 0.049, 0.03f}, {25, 0.049, 0.03f}};
    // Both values fall evenly up to level 10 and then stay: level 5 gives 0.25 - 5 * 0.0201 =
    // 0.1495 and 0.1 - 5 * 0.007 = 0.065, and level 25 has the values of level 10.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        SwarmWeapon sent;
        sent.setPowerLevel(row.level);
        EXPECT_NEAR(sent.fireInterval, row.interval, 1e-6);
        EXPECT_NEAR(sent.heatPerShot, row.heat, 1e-6f);
        EXPECT_DOUBLE_EQ(sent.startDelay, 0.15);
        EXPECT_FALSE(sent.bHasShotCounter);
        Packet packet(PACKET_NETWORK, 256);
        sent.netSerializeState(packet);
        Packet reader(PACKET_NETWORK, packet.data(), packet.getLength());
        SwarmWeapon joined;
        joined.netSerializeState(reader);
        ASSERT_FALSE(reader.hasReadError());
        EXPECT_EQ(reader.getLength(), packet.getLength());
        // The interval travels as a 32-bit float, so the joined copy holds the sender's double
        // rounded to float, not the double itself.
        EXPECT_EQ(joined.fireInterval, static_cast<double>(static_cast<float>(sent.fireInterval)));
        EXPECT_EQ(joined.startDelay, static_cast<double>(static_cast<float>(0.15)));
        EXPECT_EQ(joined.getPowerLevel(), row.level);
    }
}

TEST_F(WeaponPeerTest, SwarmVolleysSpreadBehindTheShipOnIdenticalPathsOnBothPeers)
{
    freezeWorld();
    mountShip();
    Weapon* gun = arm(SwarmWeapon::TYPE, 0);
    // Four points spread evenly over 40 units, 40 / 3 = 13.33 apart; the last digits follow float
    // rounding.
    const float across[4] = {-20.0f, -6.666666f, 6.666668f, 20.0f};
    for (int32_t level : {0, 19, 20, 24}) {
        SCOPED_TRACE(level);
        game->on(Peer::SERVER, [&] { gun->netSetPowerLevel(level); });
        game->frame();
        // Two copies of the generator: expected is advanced below to replay the draws, before
        // stays put so the draws can be counted. Both are taken after the level's frame and before
        // the shot.
        NetRandom expected = game->server->netRandom;
        const NetRandom before = expected;
        ship.recoils.clear();
        const int32_t firstId = game->server->nextObjectUID;
        game->on(Peer::SERVER, [&] { gun->fire(V3(100.0f, 200.0f, 0.0f), 0.0f); });
        game->frame();
        // Three wanders for each of four shots.
        EXPECT_EQ(drawsSince(before), 12);
        std::vector<BulletSwarm*> shots;
        // Objects numbered from firstId on were made by this volley.
        for (BulletSwarm* shot : game->objectsOf<BulletSwarm>(Peer::SERVER))
            if (shot->objectUID >= firstId) shots.push_back(shot);
        ASSERT_EQ(shots.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            BulletSwarm* shot = shots[i];
            EXPECT_EQ(N(shot->getClass()->name), level < 20 ? "BulletSwarm0" : "BulletSwarm1");
            EXPECT_FLOAT_EQ(shot->origin.x, 80.0f);
            EXPECT_NEAR(shot->origin.y, 200.0f + across[i], 1e-4f);
            EXPECT_FLOAT_EQ(shot->speed, 1000.0f);
            EXPECT_FLOAT_EQ(shot->travelAngle, 0.0f);
            ASSERT_EQ(shot->path.segmentCount(), 3);
            BulletSwarm* copy = game->copyOn(Peer::CLIENT, shot);
            ASSERT_NE(copy, nullptr);
            ASSERT_EQ(copy->path.segmentCount(), 3);
            for (int32_t k = 0; k <= 3; ++k) {
                V3 p, t, q, u;
                shot->path.getVertex(k, &p, &t);
                copy->path.getVertex(k, &q, &u);
                // Exact equality is asked for because both peers must build the same path; 100,
                // 200 and 0 come through a 16-bit float unchanged.
                EXPECT_EQ(p.x, q.x);
                EXPECT_EQ(p.y, q.y);
                EXPECT_EQ(t.x, u.x);
                EXPECT_FLOAT_EQ(t.x, 75.0f);
                EXPECT_FLOAT_EQ(p.x, 80.0f + 200.0f * static_cast<float>(k));
                // Vertex 0 is the start and has no wander, so it must be skipped before a number
                // is drawn, or the replay would shift.
                if (k == 0) continue;
                // The shot's wander at this vertex, drawn in order shot by shot.
                const double draw = static_cast<double>(expected.next()) * 200.0 / 4294967295.0;
                // The draw maps to 0 to 200 and fmod turns the top value 200 into 0; less 100, the
                // wander runs from -100 to just under 100. A draw of 50 puts a vertex of shot 0 at
                // 180 + 50 - 100 = 130.
                const float r = static_cast<float>(std::fmod(draw, 200.0));
                EXPECT_NEAR(p.y, 200.0f + across[i] + r - 100.0f, 1e-3f);
            }
        }
        ASSERT_EQ(ship.recoils.size(), 1u);
        EXPECT_EQ(ship.recoils[0], std::make_pair(-16.0f, 4.0f));
        game->expectSameObjects();
        game->expectSameRandom();
        clearShots();
    }
}
