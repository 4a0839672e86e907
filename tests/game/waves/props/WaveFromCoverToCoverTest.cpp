// The cover on the enemy bench, played as global wave 87 through the start-wave switch on an
// 800 x 600 screen: the formation every peer and a late joiner build alike, the six walls and
// their optional barriers, the creatures' kinds, entries and eight curve-follows, and the first
// pair loitering each at its own side.
#include "game/waves/props/WaveFromCoverToCover.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/props/ToyWaveBench.h"

#include <numbers>

namespace wave_from_cover_to_cover_test
{

using namespace toywavetest;
using plainwavetest::childrenOf;

// The counts follow from the loops checked below: two sides of 6, 8 and 10 barriers give 12, 16
// and 20, and 40 creatures split into 16, 8, 8 and 8. The 48 path riders and the other navigator
// commands are not in the tally, so a wrong route leaves this line unchanged and has to be caught
// by the field checks.
const char* const FORMATION_LINE =
    "Wave 87 (WaveFromCoverToCover): 95 objects: 20 Barrier5Type0, 16 Barrier5Type1, 12 Barrier5Type2, "
    "1 EnemyQueueKeepN, 6 PathRunner, 8 Quoblin, 8 QuoblinArmored, 8 QuoblinHeavy, 16 Quobling";
constexpr float PI = std::numbers::pi_v<float>;

using WaveFromCoverToCoverTest = ToyWaveTest;

// The creatures in the order they were made, held or out.
std::vector<Enemy*> creaturesOf(ToyWaveTest& t, Peer peer)
{
    // The position in this list is the creature's index in the tests, which derive its side, kind
    // and looks from it, so the order of the peer's object list has to be kept. The heavy and
    // armoured kinds pass the cast to Quoblin too.
    std::vector<Enemy*> creatures;
    for (const testsupport::ObjectEntry& e : t.bench->game->objects(peer))
        if (auto* c = t.lookup<Enemy>(peer, e.id); c && (dynamic_cast<Quoblin*>(c) || dynamic_cast<Quobling*>(c)))
            creatures.push_back(c);
    return creatures;
}

TEST_F(WaveFromCoverToCoverTest, PeersAndALateJoinerBuildTheSameCoverAndCreatures)
{
    makeToyBench(87, 800, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"From Cover To Cover"));
    // Two matching lines mean that both peers have built the wave. The late joiner is tried only
    // after that, so it has a finished formation to agree with.
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    expectLateJoinerAgrees(FORMATION_LINE);
}

TEST_F(WaveFromCoverToCoverTest, SixWallsCarryOptionalBarriersEvenlyFromTheSideEdgeToTheTop)
{
    startToyBench(87, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<PathRunner*> walls = childrenOf<PathRunner>(backLayer(peer));
        ASSERT_EQ(walls.size(), 6u);
        const std::vector<NavOnPath*> places = all<NavOnPath>(peer);
        // Both sides hold 6 + 8 + 10 riders. The exact size also guards the running index below,
        // which reads this list without a check of its own.
        ASSERT_EQ(places.size(), 48u);
        // Runs on across all the walls and is not reset: the left walls take places 0 to 5, 6 to
        // 13 and 14 to 23, and the right side starts at 24.
        size_t next = 0;
        // Left then right; from the lowest wall (the toughest barriers) to the highest.
        const float heights[3] = {-0.6f, -0.75f, -0.9f};
        const float tops[3] = {0.5f, 0.3f, 0.1f};
        const char16_t* kinds[3] = {u"Barrier5Type2", u"Barrier5Type1", u"Barrier5Type0"};
        for (int32_t w = 0; w < 2; ++w)
            for (int32_t a = 0; a < 3; ++a) {
                SCOPED_TRACE(w * 3 + a);
                const float s = w == 0 ? -1.0f : 1.0f;
                PathRunner* wall = walls[size_t(w * 3 + a)];
                EXPECT_EQ(wall->rate, 0.0f);
                ASSERT_EQ(wall->path.segmentCount(), 1);
                V3 foot, footTangent, top, topTangent;
                wall->path.getVertex(0, &foot, &footTangent);
                wall->path.getVertex(1, &top, &topTangent);
                EXPECT_EQ(foot.x, 400.0f * s);
                // Heights are fractions of the 300 half height, giving feet at -180, -225 and
                // -270. Fractions such as 0.6 have no exact float, hence the tolerance, while 400
                // times the sign is exact.
                EXPECT_NEAR(foot.y, heights[a] * 300.0f, 1e-3f);
                // The sign turns the curve inward from either edge: the first left wall has +200
                // and the first right wall -200, growing by 20 a wall to 240.
                EXPECT_EQ(footTangent, V3(-20.0f * s * float(a + 10), 0.0f, 0.0f));
                EXPECT_NEAR(top.x, tops[a] * s * 400.0f, 1e-3f);
                EXPECT_EQ(top.y, 300.0f);
                EXPECT_EQ(topTangent, V3(0.0f, 150.0f + 20.0f * float(a), 0.0f));
                const int32_t m = 2 * a + 6;
                for (int32_t b = 0; b < m; ++b, ++next) {
                    SCOPED_TRACE(b);
                    NavOnPath* place = places[next];
                    EXPECT_EQ(place->getRunner(), wall);
                    // Dividing by m - 1 puts the first barrier exactly on the foot and the last
                    // exactly on the top; with six barriers the step is 0.2.
                    EXPECT_EQ(place->offset, float(b) / float(m - 1));
                    EXPECT_EQ(place->influenceInterpolation, 3);
                    EXPECT_EQ(place->influenceRate, 0.5f);
                    auto* barrier = dynamic_cast<Barrier5*>(place->getOwner());
                    ASSERT_NE(barrier, nullptr);
                    EXPECT_EQ(barrier->getClass()->getReadableName(), UString(kinds[a]));
                    EXPECT_TRUE(barrier->bOptional);
                    // The barrier rides the wall through its navigator command, not as its child:
                    // the wall sits in the back layer and the barrier in the enemy layer.
                    EXPECT_EQ(barrier->getParent(), enemyLayer(peer));
                    // Bent by a sixteenth of a half turn, turned to face the middle (as 16-bit floats).
                    EXPECT_NEAR(barrier->mount.bend, PI / 16.0f, 1e-3f);
                    EXPECT_NEAR(barrier->mount.rotationOffset, s * PI / 2.0f, 1e-3f);
                }
            }
    }
}

TEST_F(WaveFromCoverToCoverTest, PairsEnterFromBothSidesAndGrowTougherEveryEightCreatures)
{
    startToyBench(87, FORMATION_LINE);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EnemyQueueKeepN* queue = all<EnemyQueueKeepN>(peer)[0];
        EXPECT_EQ(queue->numberN, 16);
        const std::vector<Enemy*> creatures = creaturesOf(*this, peer);
        ASSERT_EQ(creatures.size(), 40u);
        for (int32_t c = 0; c < 40; ++c) {
            SCOPED_TRACE(c);
            Enemy* creature = creatures[size_t(c)];
            // Both creatures of a pair share the even index, so 16 and 17 both have k = 16 and
            // must match in kind and body frame; p tells the right one (0) from the left one (1).
            const int32_t k = c / 2 * 2;
            const int32_t p = c % 2;
            // The kind by k, and its looks.
            auto* q = dynamic_cast<Quoblin*>(creature);
            if (k < 16) {
                EXPECT_NE(dynamic_cast<Quobling*>(creature), nullptr);
            } else {
                ASSERT_NE(q, nullptr);
                const char16_t* kind = k < 24 ? u"Quoblin" : k < 32 ? u"QuoblinHeavy" : u"QuoblinArmored";
                EXPECT_EQ(q->getClass()->getReadableName(), UString(kind));
                EXPECT_EQ(q->bodyStyle, k < 24 ? 0 : k < 32 ? 1 : 2);
                EXPECT_EQ(q->bodyFrame, k);
                EXPECT_EQ(q->faceStyle, k < 24 ? 0 : k < 32 ? 1 : 3);
                EXPECT_EQ(q->lookMode, Quoblin::LOOK_AT_PLAYER);
            }
            Navigator* nav = creature->getNavigator();
            EXPECT_EQ(nav->orientationMode, 1);
            // Eight curve-follows: three loiters at one cover, a dash, three at the other, a dash.
            const std::vector<NavCurveFollow*> moves = childrenOf<NavCurveFollow>(nav);
            // Only creatures still held have the entry placement as their previous command, so the
            // route is checked from the seventeenth on, in line with the queue's limit of 16.
            if (c < 16) continue; // out, and on the move
            EXPECT_EQ(nav->loopMode, 2);
            // The first of a pair enters from the right facing 0 and loiters on the right first.
            EXPECT_EQ(nav->getPreviousCommand()->position, V3(p == 0 ? 440.0f : -440.0f, 345.0f, 0.0f));
            EXPECT_EQ(nav->getPreviousCommand()->angle, float(p) * PI);
            ASSERT_EQ(moves.size(), 8u);
            const float first = p == 0 ? 0.75f : -0.75f;
            for (int32_t i = 0; i < 8; ++i) {
                SCOPED_TRACE(i);
                NavCurveFollow* move = moves[size_t(i)];
                const float f = i < 4 ? first : -first;
                const bool bDash = i % 4 == 3;
                EXPECT_EQ(move->bTimeBased, bDash);
                EXPECT_EQ(move->speed, bDash ? 0.75f : 100.0f);
                // A dash aims at the opposite cover. For a right-hand starter, moves 0 to 2 use
                // centre 0.75, move 3 goes to -0.75, moves 4 to 6 stay there and move 7 returns to
                // 0.75, where the list began.
                const float centre = bDash ? -f : f;
                EXPECT_EQ(move->x1, centre - 0.25f);
                EXPECT_EQ(move->x2, centre + 0.25f);
                EXPECT_EQ(move->y1, bDash ? 0.8f : 0.9f);
                EXPECT_EQ(move->y2, bDash ? 0.5f : -0.25f);
                EXPECT_EQ(move->tangentLength, 100.0f);
            }
        }
        // Sixteen out at once, the rest waiting.
        EXPECT_EQ(queue->countHeld(), 24);
    }
}

TEST_F(WaveFromCoverToCoverTest, TheFirstPairLoitersEachAtItsOwnCover)
{
    startToyBench(87, FORMATION_LINE);
    const std::vector<Enemy*> creatures = creaturesOf(*this, Peer::SERVER);
    ASSERT_EQ(creatures.size(), 40u);
    // Ids are kept instead of pointers because each peer has its own copy of the creature, found
    // by the same id.
    const int32_t right = creatures[0]->objectUID;
    const int32_t left = creatures[1]->objectUID;
    // The first loiter begins where the creature entered and heads for a point in its box.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            return dynamic_cast<NavCurveFollow*>(
                lookup<Enemy>(Peer::SERVER, right)->getNavigator()->getActiveCommand());
        },
        2.0));
    // The wait watches only the right creature on the server; this further step comes before both
    // creatures are checked on both peers.
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // The ranges are the loiter boxes in screen units: 0.5 to 1.0 of the 400 half width on the
        // right, mirrored on the left. Vertically, -0.25 and 0.9 of 300 give -75 and 270.
        for (auto [id, low, high] : {std::tuple{right, 200.0f, 400.0f}, std::tuple{left, -400.0f, -200.0f}}) {
            auto* creature = lookup<Enemy>(peer, id);
            ASSERT_NE(creature, nullptr);
            auto* loiter = dynamic_cast<NavCurveFollow*>(creature->getNavigator()->getActiveCommand());
            ASSERT_NE(loiter, nullptr);
            V3 target;
            loiter->curve.getVertex(1, &target, nullptr);
            EXPECT_GE(target.x, low);
            EXPECT_LE(target.x, high);
            EXPECT_GE(target.y, -75.0f);
            EXPECT_LE(target.y, 270.0f);
        }
    }
}

TEST(WaveFromCoverToCoverCampaignTest, PlaysWaveEightySevenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(87), WaveFromCoverToCover::staticClass());
    // The ids are compared as literals, so a changed id fails here even if both peers still agree
    // with each other.
    EXPECT_EQ(WaveFromCoverToCover::staticClass()->classId, 0x8f12d228u);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x09193d52u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFromCoverToCoverCreateWave"));
}

} // namespace wave_from_cover_to_cover_test
