// The campaign's first wave on the enemy bench, played as wave 0 through the start-wave switch:
// what its start shows, the formation every peer (and a player joining later) builds alike
// without a byte of it travelling, where the grids hang and the rows come from on an 800 x 600
// screen, and the grids coming out one at a time until the wave ends.
#include "game/waves/plain/WaveFirst.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/player/PlayerInfo.h"
#include "game/session/Campaign.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/waves/FormationLog.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace wave_first_test
{

using namespace testsupport;

namespace
{

const char* const FIRST_WAVE_LINE = "Wave 0 (WaveFirst): 48 objects: 1 EnemyQueueKeepN, 9 EnemyQueueTimed, "
                                    "3 GridFormation, 6 NavEnemy, 5 Quoblin, 24 Quobling";

int countWaveLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// What a holding leader holds and has let out, in the order they were made.
std::vector<ZeqBase*> heldAndOut(EnemyHoldQueue* queue)
{
    std::vector<ZeqBase*> all;
    queue->forEachHeldObject([&](ZeqBase* o) { all.push_back(o); });
    for (ZeqBase* c = queue->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        all.push_back(c);
    std::sort(all.begin(), all.end(), [](ZeqBase* a, ZeqBase* b) { return a->objectUID < b->objectUID; });
    return all;
}

template <class T> std::vector<T*> childrenOf(ZeqBase* parent)
{
    std::vector<T*> found;
    for (ZeqBase* c = parent->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// One grid of the wave by object ids (objects leave during the wave; ids stay).
struct Formation {
    int32_t leader = 0;
    int32_t rowLeader = 0;
    int32_t grid = 0;
    std::vector<int32_t> rowQueues;
    // Per row, in the order the row lets them out.
    std::vector<std::vector<int32_t>> creatures;
};

// A game saves when a wave ends; the next test must not resume it.
void forgetSavedGames(TestGlobal& game)
{
    for (int kind : {SAVEGAME_WAVE, SAVEGAME_PLANET})
        std::filesystem::remove(
            wideToUtf8(game.profiles.getCurrentProfile().getSavegameFile(kind, game.profiles.getProfilesFilePath())));
}

struct WaveFirstTest : ::testing::Test {
    WaveFirstTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        forgetSavedGames(game);
        game.testSwitches.startWaveClassId = WaveFirst::staticClass()->classId;
    }
    ~WaveFirstTest() override
    {
        bench.reset();
        forgetSavedGames(game);
    }

    // The bench once the ship is in, before the formation is built, with the creatures' pictures
    // and sounds.
    void makeBench(int32_t gameType = NetRole::GAME_LOCAL)
    {
        PeerGameOptions options;
        options.gameType = gameType;
        bench = std::make_unique<EnemyBench>(engine, options, false);
        addCreatureResources(*bench->game);
        // Low on the screen, out of the creatures' way: they swoop through the middle.
        bench->placeShip(V3(0.0f, -220.0f, 0.0f));
        ASSERT_LT(gc(Peer::SERVER)->state, GameController::STATE_WAVE_BUILD) << "built before the bench was ready";
    }
    // Then on to the build.
    void startBench(int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(gameType);
        ASSERT_TRUE(bench->stepUntil([&] { return countWaveLines(engine.logLines(), FIRST_WAVE_LINE) == 2; }, 10.0));
    }

    GameController* gc(Peer peer) const { return bench->gc(peer); }
    NetRole& role(Peer peer) const { return bench->game->role(peer); }
    template <class T = ZeqBase> T* lookup(Peer peer, int32_t id) const
    {
        return dynamic_cast<T*>(role(peer).lookupObject(id));
    }

    EnemyQueueKeepN* gridQueue(Peer peer) const
    {
        const auto queues = childrenOf<EnemyQueueKeepN>(gc(peer)->layer(GameController::ENEMY_LAYER));
        return queues.size() == 1 ? queues.front() : nullptr;
    }

    // The wave's grids as the server built them.
    std::vector<Formation> formations() const
    {
        std::vector<Formation> result;
        EnemyQueueKeepN* queue = gridQueue(Peer::SERVER);
        if (!queue) return result;
        for (ZeqBase* leaderObject : heldAndOut(queue)) {
            Formation f;
            auto* leader = dynamic_cast<NavEnemy*>(leaderObject);
            if (!leader) continue;
            f.leader = leader->objectUID;
            for (ZeqBase* c = leader->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
                if (dynamic_cast<GridFormation*>(c))
                    f.grid = c->objectUID;
                else if (dynamic_cast<NavEnemy*>(c))
                    f.rowLeader = c->objectUID;
            }
            auto* rows = lookup<NavEnemy>(Peer::SERVER, f.rowLeader);
            if (!rows) continue;
            for (auto* row : childrenOf<EnemyQueueTimed>(rows)) {
                f.rowQueues.push_back(row->objectUID);
                f.creatures.emplace_back();
                for (ZeqBase* creature : heldAndOut(row))
                    f.creatures.back().push_back(creature->objectUID);
            }
            result.push_back(f);
        }
        return result;
    }

    bool released(const Formation& f, Peer peer) const
    {
        auto* leader = lookup<NavEnemy>(peer, f.leader);
        return leader && !leader->bDead && leader->parent == gridQueue(peer);
    }

    NetTestEngine engine;
    TestGlobal game;
    std::unique_ptr<EnemyBench> bench;
};

} // namespace

TEST_F(WaveFirstTest, TheWaveOpensWithItsNumberAndNameAtTheFirstSpeedAndView)
{
    makeBench();
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->state == GameController::STATE_WAVE_START; }, 20.0));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GameController* c = gc(peer);
        ASSERT_NE(c->currentWave, nullptr);
        EXPECT_EQ(c->currentWave->getClass(), WaveFirst::staticClass());
        EXPECT_EQ(c->currentWave->repeatIndex, 0);
        EXPECT_FLOAT_EQ(c->currentWave->starfieldSpeed, 25.0f);
        EXPECT_EQ(c->currentWave->zoom, 1.0f);
        EXPECT_EQ(c->currentWave->heading, std::numbers::pi_v<float> / 2.0f);
        EXPECT_EQ(c->currentWave->music, 0);
        EXPECT_FALSE(c->currentWave->bBossWave);
    }
    GameController* client = gc(Peer::CLIENT);
    EXPECT_EQ(client->hudMessage(1)->text, UString(u"Wave 1"));
    EXPECT_EQ(client->hudMessage(2)->text, UString(u"First Impressions"));
    EXPECT_DOUBLE_EQ(client->hudMessage(1)->duration, 3.0);
    EXPECT_DOUBLE_EQ(client->hudMessage(2)->duration, 3.0);
    // The view the wave asked for.
    bench->step(8);
    EXPECT_EQ(client->zoom, 1.0f);
    EXPECT_NEAR(client->heading.value, std::numbers::pi_v<float> / 2.0f, 1e-5f);
}

TEST_F(WaveFirstTest, ThePlayersAndALateJoinerHoldTheSameFormationNoneOfWhichTravelled)
{
    startBench(NetRole::GAME_LAN);
    // A second player joins after the build, before any creature is down.
    ASSERT_TRUE(bench->game->join());
    EXPECT_EQ(countWaveLines(engine.logLines(), FIRST_WAVE_LINE), 3) << "server, client and joiner";
    EXPECT_EQ(countWaveLines(engine.logLines(), "Wave 0 (WaveFirst)"), 3) << "no other count on any peer";

    // The formation: its enemies and their navigation commands.
    std::vector<int32_t> ids;
    for (const ObjectEntry& e : bench->game->objects(Peer::SERVER)) {
        ZeqBase* o = lookup(Peer::SERVER, e.id);
        if ((dynamic_cast<Enemy*>(o) || dynamic_cast<NavCommand*>(o))) ids.push_back(e.id);
    }
    for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
        SCOPED_TRACE(static_cast<int>(peer));
        bench->game->expectSameObjects(peer);
        bench->game->expectSameRandom(peer);
        // Every formation object under the server's id, of the same class.
        for (int32_t id : ids) {
            ZeqBase* there = role(peer).lookupObject(id);
            ASSERT_NE(there, nullptr) << id;
            EXPECT_EQ(there->getClass(), role(Peer::SERVER).lookupObject(id)->getClass()) << id;
        }
    }
    // The server wrote no creation of any of them for its clients, nor sent a call of the wave's own.
    const std::set<int32_t> formation(ids.begin(), ids.end());
    EXPECT_GT(formation.size(), 48u) << "the formation and its commands";
    EXPECT_FALSE(bench->game->server->spawned.empty()) << "the server does write the objects it makes alone";
    for (const ObjectEntry& spawned : bench->game->server->spawned)
        EXPECT_EQ(formation.count(spawned.id), 0u) << spawned.id << " " << spawned.className;
    for (const SentCall& call : bench->game->sentCalls(Peer::SERVER))
        EXPECT_NE(call.className, "_ebb06025") << "a wave's own call is never sent";
}

TEST_F(WaveFirstTest, AClientThatSendsTheWavesOwnBuildCallIsRefused)
{
    startBench();
    const int32_t before = role(Peer::SERVER).nextObjectUID;
    bench->game->on(Peer::CLIENT, [&] {
        ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(0xebb06025u);
        ASSERT_NE(record, nullptr);
        std::unique_ptr<RPC> call(record->create<RPC>());
        call->target = gc(Peer::CLIENT)->currentWave;
        // Past the stub, which would refuse to send it.
        bench->game->client->sendRPC(*call);
    });
    bench->step(4);
    EXPECT_EQ(countWaveLines(engine.logLines(), "'_ebb06025' may not be called by a client"), 1);
    EXPECT_EQ(countWaveLines(engine.logLines(), "Wave 0 (WaveFirst)"), 2) << "nothing was built again";
    EXPECT_EQ(role(Peer::SERVER).nextObjectUID, before);
}

TEST_F(WaveFirstTest, TheGridsHangHighInTheMiddleAndTheRowsSwingInFromAlternateSides)
{
    startBench();
    const std::vector<Formation> grids = formations();
    ASSERT_EQ(grids.size(), 3u);
    struct Case {
        int32_t side;
        int32_t inner;
        int32_t bodyFrame;
    };
    // On 800 x 600 at zoom 1: the grid at 0.35 x 300 up, the rows from 0.9 x 400 aside and
    // 1.15 x 300 up.
    const Case cases[] = {{2, 0, 0}, {3, 1, 12}, {4, 4, 44}};
    const V3 grid(0.0f, 105.0f, 0.0f);
    for (size_t f = 0; f < 3; ++f) {
        const Case& c = cases[f];
        SCOPED_TRACE(f);
        ASSERT_EQ(grids[f].rowQueues.size(), size_t(c.side));
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            auto* g = lookup<GridFormation>(peer, grids[f].grid);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->settings.knotsX, c.side);
            EXPECT_EQ(g->settings.knotsY, c.side);
            EXPECT_EQ(g->settings.gridWidth, 60.0f * float(c.side - 1));
            EXPECT_EQ(g->settings.gridHeight, 50.0f * float(c.side - 1));
            EXPECT_TRUE(g->settings.bColumnMajorHeadings);
            EXPECT_TRUE(g->settings.bWaveEnabled);
            EXPECT_EQ(g->settings.waveAmplitude, 20.0f);
            int32_t inner = 0;
            for (int32_t r = 0; r < c.side; ++r) {
                const std::vector<int32_t>& row = grids[f].creatures[size_t(r)];
                ASSERT_EQ(row.size(), size_t(c.side));
                const bool bOdd = r % 2 == 1;
                const V3 entry(bOdd ? 360.0f : -360.0f, 345.0f, 0.0f);
                for (int32_t k = 0; k < c.side; ++k) {
                    SCOPED_TRACE(testing::Message() << "row " << r << ", creature " << k);
                    auto* creature = lookup<Enemy>(peer, row[size_t(k)]);
                    ASSERT_NE(creature, nullptr);
                    const bool bInner = k > 0 && k < c.side - 1 && r > 0 && r < c.side - 1;
                    auto* grown = dynamic_cast<Quoblin*>(creature);
                    ASSERT_EQ(grown != nullptr, bInner);
                    EXPECT_EQ(dynamic_cast<Quobling*>(creature) != nullptr, !bInner);
                    if (grown) {
                        ++inner;
                        EXPECT_EQ(grown->bodyStyle, Quoblin::BODY_PLAIN);
                        EXPECT_EQ(grown->bodyFrame, c.bodyFrame);
                        EXPECT_EQ(grown->lookMode, Quoblin::LOOK_FIXED);
                    }
                    // The fly-in, then the hold on its knot: even rows fill from the right-hand
                    // column, odd rows from the left.
                    const auto flyIns = childrenOf<NavBezier>(creature->getNavigator());
                    const auto holds = childrenOf<NavGlueToGrid>(creature->getNavigator());
                    ASSERT_EQ(flyIns.size(), 1u);
                    ASSERT_EQ(holds.size(), 1u);
                    const int32_t column = bOdd ? k : c.side - 1 - k;
                    EXPECT_EQ(holds[0]->column, column);
                    EXPECT_EQ(holds[0]->row, r);
                    EXPECT_EQ(holds[0]->grid.get(), g);
                    EXPECT_FALSE(holds[0]->bUseLocalCoordinates);
                    EXPECT_EQ(holds[0]->influenceInterpolation, 2);
                    EXPECT_EQ(holds[0]->influenceRate, 1.0f);
                    V3 start, startTangent, end, endTangent;
                    flyIns[0]->curve.getVertex(0, &start, &startTangent);
                    flyIns[0]->curve.getVertex(1, &end, &endTangent);
                    EXPECT_EQ(start, entry);
                    EXPECT_EQ(startTangent, V3(0.0f, -400.0f, 0.0f));
                    EXPECT_EQ(endTangent, V3(bOdd ? -100.0f : 100.0f, 0.0f, 0.0f));
                    EXPECT_EQ(flyIns[0]->duration, 1.0);
                    // The curve ends at the knot's place in the grid (which ripples by 20 at most).
                    const V3 knot = g->getKnotPosition(column, r, nullptr, true);
                    EXPECT_LE(std::hypot(end.x - knot.x, end.y - knot.y), 40.0f);
                }
            }
            EXPECT_EQ(inner, c.inner);
        }
    }
    // The first grid is out at once and hangs in its place on every peer.
    bench->step(2);
    for (Peer peer : bench->peers()) {
        auto* g = lookup<GridFormation>(peer, grids[0].grid);
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->position.x, grid.x, 1e-4f);
        EXPECT_NEAR(g->position.y, grid.y, 1e-4f);
    }
}

TEST_F(WaveFirstTest, OneGridIsOutAtATimeAndTheWaveEndsWithTheLastCreature)
{
    startBench();
    const std::vector<Formation> grids = formations();
    ASSERT_EQ(grids.size(), 3u);
    for (size_t f = 0; f < grids.size(); ++f) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(bench->stepUntil([&] { return released(grids[f], Peer::SERVER); }, 10.0));
        // Its rows let every creature out and each settles on its knot, on every peer.
        ASSERT_TRUE(bench->stepUntil(
            [&] {
                for (const auto& row : grids[f].creatures)
                    for (int32_t id : row) {
                        auto* e = lookup<Enemy>(Peer::CLIENT, id);
                        if (!e || e->bIntangible) return false;
                    }
                return true;
            },
            10.0));
        bench->step(40);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            EXPECT_TRUE(released(grids[f], peer));
            for (size_t other = 0; other < grids.size(); ++other)
                EXPECT_EQ(released(grids[other], peer), other == f) << "grid " << other;
            auto* g = lookup<GridFormation>(peer, grids[f].grid);
            ASSERT_NE(g, nullptr);
            EXPECT_NEAR(g->position.x, 0.0f, 1e-4f);
            EXPECT_NEAR(g->position.y, 105.0f, 1e-4f);
            for (const auto& row : grids[f].creatures)
                for (int32_t id : row) {
                    auto* e = lookup<Enemy>(peer, id);
                    ASSERT_NE(e, nullptr);
                    // The hold is the command running now.
                    auto* hold = dynamic_cast<NavGlueToGrid*>(e->getNavigator()->activeCommand.get());
                    ASSERT_NE(hold, nullptr) << id;
                    const V3 knot = g->getKnotPosition(hold->column, hold->row, nullptr, false);
                    // A step behind the knot at most (the grid ticks after its rows, and the ripple
                    // moves a knot by 7.8 a step), and a grown creature bobs by up to 4.
                    EXPECT_LT(std::hypot(e->position.x - knot.x, e->position.y - knot.y), 12.0f) << "off its knot";
                }
        }
        // The players bring the grid down.
        for (const auto& row : grids[f].creatures)
            for (int32_t id : row)
                bench->onServer([&] { lookup<Enemy>(Peer::SERVER, id)->onKilled(nullptr); });
    }
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->wave == 1; }, 10.0));
    EXPECT_EQ(countWaveLines(engine.logLines(), "Wave is now 1"), 2);
}

TEST_F(WaveFirstTest, TheAutopilotShootsEveryCreatureDownAndTheWaveEnds)
{
    struct Pilot {
        Pilot() { PlayerInfo::keyFeed = Autopilot::newPilot(); }
        ~Pilot() { PlayerInfo::keyFeed = nullptr; }
    } pilot;
    // The keyboard the pilot's keys join (none of its own held).
    HeldKeys keys(engine);
    game.testSwitches.autoplay = 1;
    startBench();
    GameController* server = gc(Peer::SERVER);
    // The creatures fall to the ship's shots alone; the wave's count of them is cleared as it ends.
    int32_t killed = 0;
    ASSERT_TRUE(bench->game->runUntil(
        [&] {
            killed = std::max(killed, server->waveStatistics.enemiesKilled.get());
            return gc(Peer::CLIENT)->wave == 1;
        },
        170.0))
        << killed << " down";
    EXPECT_EQ(killed, 29);
    EXPECT_GT(bench->player(Peer::SERVER)->score.get(), 0);
    EXPECT_EQ(countWaveLines(engine.logLines(), "still running after 180 s"), 0);
    EXPECT_EQ(countWaveLines(engine.logLines(), "Wave is now 1"), 2);
}

TEST(WaveFirstCampaignTest, TheCampaignOpensWithTheFirstWave)
{
    EXPECT_EQ(Campaign::findWaveClass(0), WaveFirst::staticClass());
    EXPECT_EQ(Campaign::waveEntry(0).repeatIndex, 0);
    EXPECT_EQ(WaveFirst::staticClass()->parent, Wave::staticClass());
    EXPECT_EQ(WaveFirst::staticClass()->getReadableName(), UString(u"WaveFirst"));
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xebb06025u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFirstCreateWave"));
}

} // namespace wave_first_test
