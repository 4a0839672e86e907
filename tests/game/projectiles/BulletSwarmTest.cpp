// The swarm shot on a server and a client: the segment test that picks the circle entered first,
// the impact that lets the ribbon run in before the shot goes, the owner's choice of circle list,
// the flight past the path's end, and the state a joining peer reads.
#include "game/projectiles/BulletSwarm.h"

#include "engine/core/stream/Packet.h"
#include "support/TestGlobal.h"
#include "tests/game/projectiles/ProjectileTestBed.h"

#include <vector>

using namespace projectiletest;
using testsupport::Peer;

namespace
{

struct BulletSwarmTest : ProjectileTest {
    // Each ribbon frame is 64 pixels wide: a ribbon 32 units long.
    BulletSwarmTest() { game->addSprite(u"bulletSwarm", 128, 32, 2); }

    // The weapon's launch pattern with a straight path of the given length along the heading.
    BulletSwarm* fireStraight(PlayerInfo* owner, const V3& at, float angle, float speed, float pathLength)
    {
        BulletSwarm* shot = nullptr;
        game->on(Peer::SERVER, [&] {
            shot = new BulletSwarm0;
            game->server->registerObject(shot, 0);
            shot->launch(owner, at, angle, speed);
            shot->netCallPostReplicate();
            shot->netCallPostReplicateTree();
            shot->addPathVertex(V3(), V3(75.0f, 0.0f, 0.0f));
            shot->addPathVertex(V3(pathLength, 0.0f, 0.0f), V3(75.0f, 0.0f, 0.0f));
            gc(Peer::SERVER)->playerShotLayer->netAddChild(shot);
        });
        return shot;
    }

    testsupport::TestGlobal configuration;
};

} // namespace

TEST_F(BulletSwarmTest, TheCircleEnteredFirstIsHitNotTheFirstInTheList)
{
    // The first tick's segment runs from the path's start to 10 units along it.
    Target* later = addTarget(V3(9.0f, 0.0f, 0.0f), 2.0f);  // entered at 7, first in the list
    Target* nearer = addTarget(V3(4.0f, 0.0f, 0.0f), 1.0f); // entered at 3
    BulletSwarm* shot = fireStraight(game->player(Peer::SERVER), V3(), 0.0f, 600.0f, 600.0f);
    EXPECT_EQ(shot->ribbonLength(), 32.0f);
    game->frames(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(game->copyOn(peer, later)->hits.empty());
        ASSERT_EQ(game->copyOn(peer, nearer)->hits.size(), 1u);
        EXPECT_EQ(game->copyOn(peer, nearer)->hits[0].amount, 100);
        EXPECT_EQ(game->copyOn(peer, nearer)->hits[0].kind, 8);
        EXPECT_NEAR(game->copyOn(peer, nearer)->hits[0].at.x, 3.0f, 0.2f);
        auto* copy = game->copyOn(peer, shot);
        ASSERT_NE(copy, nullptr) << "the shot stays after its hit";
        EXPECT_TRUE(copy->bImpacted);
        // The impact lies where the path reaches the entry point.
        EXPECT_NEAR(copy->pathPoint(copy->endDistance).x, 3.0f, 0.2f);
        EXPECT_TRUE(copy->flare.bHidden);
    }
}

TEST_F(BulletSwarmTest, ACircleHoldingTheSegmentStartIsEnteredAtOnce)
{
    Target* around = addTarget(V3(1.0f, 0.0f, 0.0f), 3.0f);
    fireStraight(game->player(Peer::SERVER), V3(), 0.0f, 600.0f, 600.0f);
    game->frames(3);
    ASSERT_EQ(game->copyOn(Peer::CLIENT, around)->hits.size(), 1u);
    EXPECT_NEAR(game->copyOn(Peer::CLIENT, around)->hits[0].at.x, 0.0f, 0.2f);
}

TEST_F(BulletSwarmTest, AfterItsImpactTheShotHitsNothingMoreAndGoesOnceItsTailHasPassed)
{
    Target* first = addTarget(V3(20.0f, 0.0f, 0.0f), 2.0f);
    Target* behind = addTarget(V3(40.0f, 0.0f, 0.0f), 2.0f);
    BulletSwarm* shot = fireStraight(game->player(Peer::SERVER), V3(), 0.0f, 600.0f, 600.0f);
    const int32_t id = shot->objectUID;
    // Hit at 18 after two ticks; gone once distance passes 18 + 32, on the sixth tick.
    const int frames = runUntilRemoved(shot);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    game->frame();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game->copyOn(peer, first)->hits.size(), 1u);
        EXPECT_TRUE(game->copyOn(peer, behind)->hits.empty());
        EXPECT_EQ(game->role(peer).lookupObject(id), nullptr);
    }
}

TEST_F(BulletSwarmTest, AShotWithoutOwnerTestsThePlayersCircles)
{
    Target* enemy = addTarget(V3(5.0f, 0.0f, 0.0f), 2.0f);
    Target* player = addTarget(V3(8.0f, 0.0f, 0.0f), 2.0f, false);
    fireStraight(nullptr, V3(), 0.0f, 600.0f, 600.0f);
    game->frames(3);
    EXPECT_TRUE(game->copyOn(Peer::CLIENT, enemy)->hits.empty());
    EXPECT_EQ(game->copyOn(Peer::CLIENT, player)->hits.size(), 1u);
}

TEST_F(BulletSwarmTest, PastItsPathTheShotFollowsTheEndTangentUntilItsTailLeavesThePlayArea)
{
    const float right = gc(Peer::SERVER)->playArea.right;
    BulletSwarm* shot = fireStraight(game->player(Peer::SERVER), V3(0.0f, 10.0f, 0.0f), 0.0f, 600.0f, 100.0f);
    const int32_t id = shot->objectUID;
    float lastTail = 0.0f;
    for (int frame = 0; frame < 200 && game->server->lookupObject(id); ++frame) {
        lastTail = shot->position.x;
        if (shot->distance > 150.0f) {
            // Beyond the path, along its end tangent: the tail is the ribbon's length behind.
            EXPECT_NEAR(shot->position.x, shot->distance - 32.0f, 0.5f);
            EXPECT_NEAR(shot->position.y, 10.0f, 0.01f);
        }
        game->frame();
    }
    EXPECT_EQ(game->server->lookupObject(id), nullptr);
    EXPECT_GT(lastTail, right - 15.0f) << "removed only once the tail leaves the play area";
    EXPECT_LT(lastTail, right + 1.0f);
}

TEST_F(BulletSwarmTest, AJoiningPeerReadsThePathDistancesAndOriginWithoutDepth)
{
    BulletSwarm0 sent;
    sent.local_launch(nullptr, V3(12.0f, -30.0f, 0.0f), 0.5f, 1000.0f);
    sent.local_addPathVertex(V3(), V3(75.0f, 0.0f, 0.0f));
    sent.local_addPathVertex(V3(200.0f, 40.0f, 0.0f), V3(75.0f, 0.0f, 0.0f));
    sent.origin.z = 7.0f;
    sent.distance = 150.0f;
    sent.local_impact(120.0f);
    Packet packet(PACKET_NETWORK, 1024);
    sent.netSerializeState(packet);
    Packet reader(PACKET_NETWORK, packet.data(), packet.getLength());
    BulletSwarm0 joined;
    joined.netSerializeState(reader);
    ASSERT_FALSE(reader.hasReadError());
    EXPECT_EQ(reader.getLength(), packet.getLength());
    EXPECT_EQ(joined.path.segmentCount(), 1);
    EXPECT_NEAR(joined.path.totalLength, sent.path.totalLength, 1.0f);
    EXPECT_TRUE(joined.bImpacted);
    EXPECT_TRUE(joined.flare.bHidden);
    EXPECT_FLOAT_EQ(joined.endDistance, 120.0f);
    EXPECT_FLOAT_EQ(joined.distance, 150.0f);
    EXPECT_FLOAT_EQ(joined.origin.x, 12.0f);
    EXPECT_FLOAT_EQ(joined.origin.y, -30.0f);
    EXPECT_EQ(joined.origin.z, 0.0f);
    EXPECT_FLOAT_EQ(joined.speed, 1000.0f);

    // A shot that has not struck keeps an end beyond any path.
    BulletSwarm0 flying;
    Packet open(PACKET_NETWORK, 1024);
    flying.netSerializeState(open);
    Packet openReader(PACKET_NETWORK, open.data(), open.getLength());
    BulletSwarm0 openJoined;
    openJoined.endDistance = 0.0f;
    openJoined.netSerializeState(openReader);
    EXPECT_FALSE(openJoined.bImpacted);
    EXPECT_GE(openJoined.endDistance, 60000.0f);
}
