// The energy pull on the two-peer bench: made by its class id, it circles its player's ship either
// way with its angle kept in one turn, lies on its orbit (straight without one), hides on the
// server, sends its angle to the clients now and then, keeps its place while the ship is gone,
// and goes on both peers when it touches an enemy.
#include "game/enemies/hazards/EnergyPull.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/BendQuad.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "tests/game/enemies/hazards/HazardBench.h"

#include <algorithm>
#include <cmath>

namespace energy_pull_test
{

using namespace hazardtest;

namespace
{

constexpr float TWO_PI = 6.28318530717958f;

struct EnergyPullTest : HazardTest {
    // The creation pattern by class id, as an object named in the stream is made.
    EnergyPull* pull(float radius, float speed, float offset)
    {
        EnergyPull* made = nullptr;
        bench->onServer([&] {
            ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(u"EnergyPull"));
            ASSERT_NE(record, nullptr);
            made = record->create<EnergyPull>();
            bench->game->server->registerObject(made, 0);
            made->setup(bench->player(Peer::SERVER), radius, speed, offset);
            made->netCallPostReplicate();
            made->netCallPostReplicateTree();
            bench->gc(Peer::SERVER)->playerShotLayer->netAddChild(made);
        });
        bench->step();
        return made;
    }
};

} // namespace

TEST_F(EnergyPullTest, ItCirclesTheShipEitherWayWithItsAngleWithinOneTurn)
{
    for (float speed : {-3.0f, 2.5f}) {
        SCOPED_TRACE(speed);
        EnergyPull* p = pull(100.0f, speed, 0.5f);
        for (int i = 0; i < 24; ++i) {
            bench->step();
            for (Peer peer : bench->peers()) {
                EnergyPull* copy = bench->twin(p, peer);
                ASSERT_NE(copy, nullptr);
                EXPECT_GE(copy->orbitAngle, 0.0f);
                EXPECT_LT(copy->orbitAngle, TWO_PI);
                const V3 ship = bench->ship(peer)->position;
                const float a = copy->orbitAngle + 0.5f;
                EXPECT_NEAR(copy->position.x, ship.x + 100.0f * std::cos(a), 0.05f);
                EXPECT_NEAR(copy->position.y, ship.y + 100.0f * std::sin(a), 0.05f);
            }
        }
        for (Peer peer : bench->peers()) {
            EXPECT_EQ(bench->twin(p, peer)->bHidden, peer == Peer::SERVER) << "hidden where it is not drawn";
            // Its circle is among the players'.
            bool bListed = false;
            for (ZeqBase* n = bench->gc(peer)->playerCircles.getFirstChild(); n; n = static_cast<ZeqBase*>(n->next))
                if (auto* ref = dynamic_cast<ObjectRefNode*>(n))
                    bListed |= ref->ref.get() == bench->twin(p, peer)->circles.getFirstChild();
            EXPECT_TRUE(bListed);
        }
        bench->onServer([&] { p->netDelete(); });
        bench->step();
    }
}

TEST_F(EnergyPullTest, ItLiesOnItsOrbitAndStaysStraightWithoutOne)
{
    struct Case {
        float radius;
        bool bBent;
    };
    for (const Case& c : {Case{100.0f, true}, Case{0.0f, false}, Case{-50.0f, false}}) {
        SCOPED_TRACE(c.radius);
        EnergyPull* p = pull(c.radius, 1.0f, 0.0f);
        for (Peer peer : bench->peers()) {
            BendQuad* skin = bench->twin(p, peer)->bendSkin();
            ASSERT_NE(skin, nullptr);
            if (c.bBent)
                EXPECT_NEAR(skin->bend, skin->width / c.radius, 1e-4f);
            else
                EXPECT_EQ(skin->bend, 0.0f);
            for (int i = 0; i < skin->vertexBuffer.numVertices; ++i) {
                EXPECT_TRUE(std::isfinite(skin->vertexBuffer.vertices[i].x));
                EXPECT_TRUE(std::isfinite(skin->vertexBuffer.vertices[i].y));
            }
            auto* circle = static_cast<CollisionCircle*>(bench->twin(p, peer)->circles.getFirstChild());
            ASSERT_NE(circle, nullptr);
            EXPECT_EQ(circle->baseRadius, 32.0f);
        }
        bench->onServer([&] { p->netDelete(); });
        bench->step();
    }
}

TEST_F(EnergyPullTest, TheServerSendsItsAngleToTheClientsEveryHundredthSendTick)
{
    EnergyPull* p = pull(80.0f, 1.0f, 0.0f);
    // The client's copy has drifted a radian ahead.
    EnergyPull* client = bench->twin(p, Peer::CLIENT);
    client->orbitAngle += 1.0f;
    bench->game->clearSentCalls();
    const int32_t ticksBefore = bench->game->server->netTickCount;
    bench->step(120);
    const int32_t ticks = bench->game->server->netTickCount - ticksBefore;
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCEnergyPullSetAngle");
    EXPECT_EQ(static_cast<int32_t>(calls.size()), (ticksBefore + ticks) / 100 - ticksBefore / 100);
    EXPECT_GE(calls.size(), 1u);
    // Brought back in line: the peers differ by the step that one of them is ahead at most.
    const float d = std::fabs(client->orbitAngle - p->orbitAngle);
    EXPECT_LE(std::min(d, TWO_PI - d), 1.0f * EnemyBench::STEP + 2e-3f);
}

TEST_F(EnergyPullTest, WhileTheShipIsGoneThePullKeepsItsPlace)
{
    EnergyPull* p = pull(100.0f, 2.0f, 0.0f);
    bench->step(2);
    bench->dropShip();
    bench->step();
    const V3 at[2] = {p->position, bench->twin(p, Peer::CLIENT)->position};
    bench->step(8);
    EXPECT_EQ(p->position.x, at[0].x);
    EXPECT_EQ(p->position.y, at[0].y);
    EXPECT_EQ(bench->twin(p, Peer::CLIENT)->position.x, at[1].x);
    EXPECT_EQ(bench->twin(p, Peer::CLIENT)->position.y, at[1].y);
}

TEST_F(EnergyPullTest, TouchingAnEnemyRemovesItOnEveryPeer)
{
    EnergyPull* p = pull(100.0f, 0.0f, 0.0f);
    auto* q = bench->spawn<Quoblin>();
    const int32_t ids[2] = {p->objectUID, q->objectUID};
    bench->place(q, p->position);
    bench->step(4);
    for (Peer peer : bench->peers()) {
        EXPECT_FALSE(alive(peer, ids[0]));
        EXPECT_TRUE(alive(peer, ids[1])) << "the enemy gets nothing from it";
    }
}

} // namespace energy_pull_test
