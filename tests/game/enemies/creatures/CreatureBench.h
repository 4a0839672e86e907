// What the creature tests share: the enemy bench with the pictures and sounds the creatures (and
// what they drop) look up, and a stand-in for a ship's circle.
#pragma once

#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace creaturetest
{

using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

// A ship's circle in the players' list: what an egg may hit. It notes the damage it takes.
class ShipStandIn : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                       CollisionCircle* hitCircle) override
    {
        damage.push_back(amount);
        return amount;
    }
    std::vector<int32_t> damage;
};

struct CreatureTest : ::testing::Test {
    // `bodyFrames` other than 0 gives the body sheets that many frames instead of the manifest's.
    explicit CreatureTest(const PeerGameOptions& options = {}, int32_t bodyFrames = 0)
        : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        bench = std::make_unique<EnemyBench>(engine, options);
        addResources(bodyFrames);
        // The player's ship waits at the bottom left, out of the creatures' way.
        bench->placeShip(V3(-300.0f, -250.0f, 0.0f));
        linesBefore = engine.logLines().size();
    }
    ~CreatureTest() override { bench.reset(); }

    // Whatever the creatures and their drops looked up is there: each missing name is logged
    // once in the process, by the test that first asked for it.
    void TearDown() override { EXPECT_EQ(missingResources(), std::vector<std::string>{}); }

    void addResources(int32_t bodyFrames) { testsupport::addCreatureResources(*bench->game, bodyFrames); }

    // A ship stand-in with one circle in the players' list of every peer.
    ShipStandIn* addShipStandIn(const V3& at, float radius)
    {
        ShipStandIn* ship = bench->game->create<ShipStandIn>(
            [&](ShipStandIn* s) {
                s->position = at;
                s->updateXform();
                auto* circle = new CollisionCircle;
                bench->game->server->registerObject(circle, 0);
                circle->attachTo(s, V3(), radius);
            },
            bench->gc(Peer::SERVER)->enemyLayer);
        bench->step();
        for (Peer peer : bench->peers()) {
            ShipStandIn* copy = bench->twin(ship, peer);
            EXPECT_NE(copy, nullptr);
            if (!copy) continue;
            copy->updateXform();
            copy->addCollisionCirclesTo(bench->gc(peer)->playerCircles);
        }
        bench->step();
        return ship;
    }

    // "Could not find resource" lines the test logged since this point.
    void lookUpsFromHereOn() { linesBefore = engine.logLines().size(); }
    std::vector<std::string> missingResources() const
    {
        std::vector<std::string> missing;
        const std::vector<std::string> lines = engine.logLines();
        for (size_t i = linesBefore; i < lines.size(); ++i)
            if (lines[i].find("Could not find resource") != std::string::npos) missing.push_back(lines[i]);
        return missing;
    }

    testsupport::NetTestEngine engine;
    std::unique_ptr<EnemyBench> bench;
    size_t linesBefore = 0;
};

} // namespace creaturetest
