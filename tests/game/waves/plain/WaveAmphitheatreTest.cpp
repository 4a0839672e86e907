// The amphitheatre on the enemy bench, played as global wave 3 through the start-wave switch: the
// formation every peer and a late joiner build alike at two screen heights, the rows' arcs and
// looks, and the four rows out on the track, each younger one further up, the next when one is gone.
#include "game/waves/plain/WaveAmphitheatre.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_amphitheatre_test
{

using namespace plainwavetest;

namespace
{

// On an 800 x 768 screen (half height 384) the rows hold 3, 5, 8, 10, 12, 15, 17 and 19.
const char* const TALL_LINE = "Wave 3 (WaveAmphitheatre): 99 objects: 1 EnemyQueueKeepN, 8 NavEnemy, 1 PathRunner, "
                              "49 Quoblin, 40 Quobling";

using WaveAmphitheatreTest = PlainWaveTest;

// The rows' leaders in the order they were made (held or out).
std::vector<NavEnemy*> rowLeaders(PlainWaveTest& t, Peer peer)
{
    // The queue is itself found as a NavEnemy, so it is filtered out by type here. What remains
    // comes in id order, which the tests use as the row number g.
    std::vector<NavEnemy*> rows;
    for (NavEnemy* leader : t.all<NavEnemy>(peer))
        if (!dynamic_cast<EnemyQueueKeepN*>(leader) && !leader->bDead) rows.push_back(leader);
    return rows;
}

NavFixedPoint* placeOnArc(Enemy* member)
{
    // A member that has arrived has its fixed point as the active command; otherwise the point may
    // be the command before the active one. The result is null when neither is a NavFixedPoint, so
    // callers check it before reading a position.
    Navigator* nav = member->getNavigator();
    if (auto* point = dynamic_cast<NavFixedPoint*>(nav->getActiveCommand())) return point;
    return dynamic_cast<NavFixedPoint*>(nav->getPreviousCommand());
}

} // namespace

TEST_F(WaveAmphitheatreTest, PeersAndALateJoinerBuildTheRowsAlikeForTheScreenHeight)
{
    // The expected members per row, from row 0 to row 7, and their sum. The tall case adds up to
    // 3+5+8+10+12+15+17+19 = 89 creatures; with 8 leaders, the queue and the track that makes the
    // 99 objects of TALL_LINE.
    struct Case {
        int32_t height;
        int32_t members[8];
        int32_t creatures;
    };
    for (const Case& c : {Case{768, {3, 5, 8, 10, 12, 15, 17, 19}, 89}, Case{480, {3, 5, 6, 7, 9, 10, 12, 13}, 65}}) {
        SCOPED_TRACE(c.height);
        bench.reset();
        const std::string prefix = "Wave 3 (WaveAmphitheatre): ";
        // The engine outlives each bench, so its log still holds the earlier case's lines.
        // Counting from here makes the wait below look for two new ones, one from each peer.
        const int before = countLines(engine.logLines(), prefix);
        makeBench(3, 800, c.height, NetRole::GAME_LAN);
        EXPECT_EQ(titleAtStart(), UString(u"Amphitheatrics"));
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), prefix) == before + 2; }, 30.0));
        std::string line;
        // The last match wins, which is a line of the bench just built. It is cut from the prefix
        // on, so that the same text can be searched for again when the joiner logs its own.
        for (const std::string& l : engine.logLines())
            if (l.find(prefix) != std::string::npos) line = l.substr(l.find(prefix));
        if (c.height == 768) {
            EXPECT_EQ(line, TALL_LINE);
        }
        // The queue, the leaders and the track don't depend on the screen height; only the
        // creature counts do.
        EXPECT_NE(line.find("1 EnemyQueueKeepN, 8 NavEnemy, 1 PathRunner, "), std::string::npos) << line;
        int32_t total = 0;
        for (int32_t g = 0; g < 8; ++g) {
            // rowRadius takes half the screen height: 384 for the tall case, 240 for the short
            // one.
            const float radius = WaveAmphitheatre::rowRadius(g, static_cast<float>(c.height) / 2.0f);
            EXPECT_EQ(WaveAmphitheatre::rowMembers(radius), c.members[g]) << "row " << g;
            total += WaveAmphitheatre::rowMembers(radius);
        }
        EXPECT_EQ(total, c.creatures);
        EXPECT_EQ(int32_t(all<Quoblin>(Peer::CLIENT).size() + all<Quobling>(Peer::CLIENT).size()), c.creatures);
        expectLateJoinerAgrees(line);
    }
}

TEST_F(WaveAmphitheatreTest, EachRowIsAQuarterArcFromFortyFiveToOneHundredThirtyFiveDegrees)
{
    startBench(3, TALL_LINE, 800, 768);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<NavEnemy*> rows = rowLeaders(*this, peer);
        ASSERT_EQ(rows.size(), 8u);
        for (int32_t g = 0; g < 8; ++g) {
            SCOPED_TRACE(g);
            std::vector<Enemy*> members;
            rows[size_t(g)]->forEachMember([&](Enemy* e) { members.push_back(e); });
            const float radius = WaveAmphitheatre::rowRadius(g, 384.0f);
            ASSERT_EQ(int32_t(members.size()), WaveAmphitheatre::rowMembers(radius));
            for (size_t m = 0; m < members.size(); ++m) {
                auto* grown = dynamic_cast<Quoblin*>(members[m]);
                // Odd rows hold Quoblin and even rows Quobling: 5+10+15+19 = 49 and 3+8+12+17 =
                // 40, as in TALL_LINE.
                ASSERT_EQ(grown != nullptr, g % 2 == 1);
                // Body frames 12, 20, 28, 36 on rows 1, 3, 5, 7.
                if (grown) {
                    EXPECT_EQ(grown->bodyFrame, 12 + 8 * (g / 2));
                }
                NavFixedPoint* place = placeOnArc(members[m]);
                ASSERT_NE(place, nullptr);
                EXPECT_EQ(place->getParentObject(), rows[size_t(g)]);
                // On the arc whose top is the row's centre.
                EXPECT_NEAR(std::hypot(place->position.x, place->position.y + radius), radius, 1e-3f);
            }
            EXPECT_FLOAT_EQ(placeOnArc(members.front())->angle, std::numbers::pi_v<float> / 4.0f);
            EXPECT_FLOAT_EQ(placeOnArc(members.back())->angle, 3.0f * std::numbers::pi_v<float> / 4.0f);
            EXPECT_FLOAT_EQ(placeOnArc(members.front())->position.x, -placeOnArc(members.back())->position.x);
        }
    }
}

TEST_F(WaveAmphitheatreTest, FourRowsAreOutOnTheTrackAndTheNextComesWhenOneIsGone)
{
    startBench(3, TALL_LINE, 800, 768);
    const std::vector<NavEnemy*> rows = rowLeaders(*this, Peer::SERVER);
    ASSERT_EQ(rows.size(), 8u);
    // Rows are followed by id from here on, since an id can be looked up on each peer and still be
    // asked about once its leader is gone.
    std::vector<int32_t> ids;
    for (NavEnemy* r : rows)
        ids.push_back(r->objectUID);
    // A row counts as out only while its live leader hangs under the queue; a held, dead or
    // missing leader gives false.
    const auto out = [&](Peer peer, size_t g) {
        auto* leader = lookup<NavEnemy>(peer, ids[g]);
        return leader && !leader->bDead && leader->parent != nullptr &&
               dynamic_cast<EnemyQueueKeepN*>(static_cast<ZeqBase*>(leader->parent));
    };
    // Settled on the track: the oldest at its start, each younger 0.25 further up.
    const auto expectOnTrack = [&](size_t first) {
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            PathRunner* track = all<PathRunner>(peer).front();
            for (size_t g = 0; g < 8; ++g) {
                SCOPED_TRACE(g);
                // Exactly four neighbouring rows may be out. With first = 2, rows 2 to 5 are out,
                // 0 and 1 are gone, and 6 and 7 are still held.
                EXPECT_EQ(out(peer, g), g >= first && g < first + 4);
                if (g < first || g >= first + 4) continue;
                // The four places are 0, 0.25, 0.5 and 0.75 along the track, counted from the
                // oldest row still out.
                const V3 at = track->getPosition(0.25f * float(g - first), nullptr);
                auto* leader = lookup<NavEnemy>(peer, ids[g]);
                EXPECT_NEAR(leader->position.x, at.x, 0.5f);
                EXPECT_NEAR(leader->position.y, at.y, 0.5f);
            }
        }
    };
    bench->step(24);
    expectOnTrack(0);
    // The players bring the oldest row down: the fifth comes out, the others close up.
    for (size_t shot = 0; shot < 2; ++shot) {
        // The ids are gathered before the first kill, so that no kill can alter the member list
        // while it is being walked.
        std::vector<int32_t> members;
        lookup<NavEnemy>(Peer::SERVER, ids[shot])->forEachMember([&](Enemy* e) { members.push_back(e->objectUID); });
        for (int32_t id : members)
            bench->onServer([&] { lookup<Enemy>(Peer::SERVER, id)->onKilled(nullptr); });
        // The steps give the next row time to come out and the others time to move up a place
        // before every peer is checked.
        bench->step(32);
        expectOnTrack(shot + 1);
    }
}

TEST(WaveAmphitheatreCampaignTest, PlaysWaveThreeUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(3), WaveAmphitheatre::staticClass());
    // Looking the call up by number and then comparing its name ties the two together, so a change
    // to either one fails here.
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x3e8f26f9u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveAmphitheatreCreateWave"));
}

} // namespace wave_amphitheatre_test
