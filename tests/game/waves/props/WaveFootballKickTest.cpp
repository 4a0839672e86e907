// The kick on the enemy bench, played as global waves 27 and 111 through the start-wave switch on
// an 800 x 600 screen: the lines every peer and a late joiner build alike on both uses, where each
// creature hovers and how it looks, the two shared draws of each ball, and a line playing through.
#include "game/waves/props/WaveFootballKick.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/toys/Football.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/props/ToyWaveBench.h"

#include <map>

namespace wave_football_kick_test
{

using namespace toywavetest;
using plainwavetest::childrenOf;

const char* const FIRST_USE_LINE =
    "Wave 27 (WaveFootballKick): 61 objects: 1 EnemyQueueKeepN, 28 Football, 4 NavEnemy, 28 Quoblin";
const char* const SECOND_USE_LINE =
    "Wave 111 (WaveFootballKick): 173 objects: 1 EnemyQueueKeepN, 84 Football, 4 NavEnemy, 84 Quoblin";

// The wave with the generator noted before and after its build, per role.
class FootballProbe : public WaveFootballKick
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        const NetRandom before = THEROLE->netRandom;
        WaveFootballKick::local_createWave();
        builds[NetRoleBase::current()] = {before, THEROLE->netRandom};
    }
    static std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> builds;
};
std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> FootballProbe::builds;
ZEQ_REGISTER_CLASS(FootballProbe, WaveFootballKick);

using WaveFootballKickTest = ToyWaveTest;

// The line leaders in the order they were made (the keep-one queue first).
std::vector<NavEnemy*> lineLeaders(ToyWaveTest& t, Peer peer)
{
    std::vector<NavEnemy*> lines;
    for (NavEnemy* leader : t.all<NavEnemy>(peer))
        if (!dynamic_cast<EnemyQueueKeepN*>(leader)) lines.push_back(leader);
    return lines;
}

// A creature's queued commands, the kinds in order.
std::vector<NavCommand*> queued(Enemy* enemy)
{
    std::vector<NavCommand*> commands;
    for (NavCommand* c : childrenOf<NavCommand>(enemy->getNavigator()))
        if (!dynamic_cast<NavFixedPoint*>(c)) commands.push_back(c);
    return commands;
}

TEST_F(WaveFootballKickTest, BothUsesBuildTheirLinesAlikeOnEveryPeerAndALateJoiner)
{
    struct Case {
        int32_t wave;
        const char* line;
        int32_t sizes[4];
        int32_t oddFrame;
        float heights[3];
    };
    for (const Case& c : {Case{27, FIRST_USE_LINE, {4, 6, 8, 10}, 24, {210.0f, 210.0f, 210.0f}},
                          Case{111, SECOND_USE_LINE, {12, 18, 24, 30}, 12, {210.0f, 135.0f, 60.0f}}}) {
        SCOPED_TRACE(c.wave);
        bench.reset();
        strips.clear();
        makeToyBench(c.wave, 800, 600, NetRole::GAME_LAN);
        EXPECT_EQ(titleAtStart(), UString(u"Kick it!"));
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), c.line) >= 2; }, 20.0))
            << formationLines();
        EXPECT_EQ(wave<WaveFootballKick>(Peer::SERVER)->zoom, 1.0f);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            const std::vector<NavEnemy*> lines = lineLeaders(*this, peer);
            ASSERT_EQ(lines.size(), 4u);
            for (int32_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(WaveFootballKick::lineSize(i, c.wave == 27 ? 0 : 1), c.sizes[i]);
                std::vector<Quoblin*> creatures;
                std::vector<Football*> balls;
                for (Quoblin* q : all<Quoblin>(peer))
                    if (q->getGroupLeader() == lines[size_t(i)]) creatures.push_back(q);
                for (Football* b : all<Football>(peer))
                    if (b->getGroupLeader() == lines[size_t(i)]) balls.push_back(b);
                ASSERT_EQ(int32_t(creatures.size()), c.sizes[i]);
                ASSERT_EQ(balls.size(), creatures.size());
                const int32_t n = c.sizes[i];
                for (int32_t j = 0; j < n; ++j) {
                    SCOPED_TRACE(j);
                    Quoblin* q = creatures[size_t(j)];
                    EXPECT_EQ(q->faceStyle, 0);
                    EXPECT_EQ(q->bodyStyle, Quoblin::BODY_PLAIN);
                    EXPECT_EQ(q->bodyFrame, 4 * (i + 1) + (j % 2 == 1 ? c.oddFrame : 0));
                    EXPECT_EQ(q->lookMode, Quoblin::LOOK_AT_PLAYER);
                    EXPECT_EQ(q->getNavigator()->orientationMode, 0);
                    // Down to the hover spot, a five-second wait, back up to 1.3 half heights, gone.
                    const float x = -400.0f + 800.0f * float(j + 1) / float(n + 1);
                    const std::vector<NavCommand*> commands = queued(q);
                    if (i > 0) {
                        ASSERT_EQ(commands.size(), 4u);
                        auto* drop = dynamic_cast<NavGoto*>(commands[0]);
                        auto* hover = dynamic_cast<NavWait*>(commands[1]);
                        auto* climb = dynamic_cast<NavGoto*>(commands[2]);
                        ASSERT_TRUE(drop && hover && climb);
                        EXPECT_NE(dynamic_cast<NavKill*>(commands[3]), nullptr);
                        EXPECT_EQ(drop->to, V3(x, c.heights[j % 3], 0.0f));
                        EXPECT_EQ(drop->speed, 100.0f);
                        EXPECT_FALSE(drop->bTimeBased);
                        EXPECT_EQ(drop->curveEasing, 3);
                        EXPECT_EQ(hover->duration, 5.0);
                        EXPECT_EQ(climb->to, V3(x, 390.0f, 0.0f));
                        EXPECT_EQ(climb->curveEasing, 2);
                        // Held, it stands where it enters.
                        EXPECT_EQ(q->getNavigator()->getPreviousCommand()->position, V3(x, 390.0f, 0.0f));
                    }
                    // The ball: held by its creature, 30 below it and up to 20 to a side.
                    Football* ball = balls[size_t(j)];
                    EXPECT_EQ(ball->getKicker(), q);
                    EXPECT_EQ(ball->kickOffset.y, -30.0f);
                    EXPECT_GE(ball->kickOffset.x, -20.0f);
                    EXPECT_LT(ball->kickOffset.x, 20.0f);
                    EXPECT_EQ(ball->state, Football::STATE_HELD);
                }
            }
            // The first line on the first use: four columns, 160 apart.
            if (c.wave == 27) {
                const std::vector<Quoblin*> first = all<Quoblin>(peer);
                const float columns[4] = {-240.0f, -80.0f, 80.0f, 240.0f};
                for (int32_t j = 0; j < 4; ++j) {
                    NavGoto* drop = nullptr;
                    for (NavGoto* g : all<NavGoto>(peer))
                        if (g->getOwner() == first[size_t(j)] && !drop) drop = g;
                    ASSERT_NE(drop, nullptr);
                    EXPECT_EQ(drop->to, V3(columns[j], 210.0f, 0.0f));
                }
            }
        }
        expectLateJoinerAgrees(c.line);
    }
}

TEST_F(WaveFootballKickTest, EachBallDrawsItsSideOffsetBeforeItIsMadeAndItsDelayAfter)
{
    game.testSwitches.startWaveClassId = FootballProbe::staticClass()->classId;
    FootballProbe::builds.clear();
    makeToyBench(0, 800, 600, NetRole::GAME_LAN);
    ASSERT_TRUE(bench->stepUntil([&] { return FootballProbe::builds.size() == 2; }, 20.0)) << formationLines();
    const auto& first = FootballProbe::builds.begin()->second;
    for (const auto& build : FootballProbe::builds) {
        EXPECT_EQ(drawsBetween(build.second.first, first.first, 0), 0) << "every peer starts alike";
        EXPECT_EQ(drawsBetween(build.second.first, build.second.second), drawsBetween(first.first, first.second));
    }
    const int32_t total = drawsBetween(first.first, first.second);
    // Walk the build's draws: each ball's offset is a draw of 40 less 20, its delay the very next
    // draw of 0.5 plus 3; the creatures' own construct calls draw in between.
    NetRole& server = role(Peer::SERVER);
    const std::vector<Football*> balls = all<Football>(Peer::SERVER);
    ASSERT_EQ(balls.size(), 28u);
    NetRandom replay = first.first;
    int32_t at = 0, own = 0;
    bench->game->on(Peer::SERVER, [&] {
        server.bExecutesOnServer = server.bExecutesOnClient = true;
        for (size_t b = 0; b < balls.size(); ++b) {
            SCOPED_TRACE(b);
            bool found = false;
            for (int32_t skip = 0; skip < 8 && !found && at < total; ++skip) {
                NetRandom probe = replay;
                const float dx = probe.getF(40.0f) - 20.0f;
                const float r = probe.getF(0.5f);
                if (dx == balls[b]->kickOffset.x) {
                    found = true;
                    // Balls still held in their queue have not counted down their delay.
                    if (b >= 4) {
                        EXPECT_EQ(balls[b]->stateLeft, double(3.0f + r));
                    }
                    replay = probe;
                    at += 2;
                    own += 2;
                } else {
                    replay.next();
                    ++at;
                }
            }
            ASSERT_TRUE(found);
        }
        server.bExecutesOnServer = server.bExecutesOnClient = false;
    });
    EXPECT_EQ(own, 56);
    // The last ball's delay is the build's last draw.
    EXPECT_EQ(at, total);
}

TEST_F(WaveFootballKickTest, ALineDropsHoversKicksItsBallsClimbsAwayAndTheNextComes)
{
    startToyBench(27, FIRST_USE_LINE);
    EnemyQueueKeepN* queue = all<EnemyQueueKeepN>(Peer::SERVER)[0];
    EXPECT_EQ(queue->countHeld(), 3);
    const std::vector<Quoblin*> creatures = all<Quoblin>(Peer::SERVER);
    const std::vector<Football*> balls = all<Football>(Peer::SERVER);
    const int32_t firstId = creatures[0]->objectUID;
    const int32_t ballId = balls[0]->objectUID;
    // Down from 390 to 210, where it waits.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            // Where its navigator holds it: the creature itself bobs about that place as it flaps.
            auto* q = lookup<Quoblin>(Peer::SERVER, firstId);
            return q && q->getNavigator() && std::fabs(q->getNavigator()->position.y - 210.0f) < 0.5f;
        },
        6.0));
    for (Peer peer : bench->peers()) {
        auto* q = lookup<Quoblin>(peer, firstId);
        ASSERT_TRUE(q && q->getNavigator());
        EXPECT_NEAR(q->getNavigator()->position.x, -240.0f, 0.01f);
        EXPECT_NEAR(q->getNavigator()->position.y, 210.0f, 0.5f);
    }
    // The ball is kicked within three and a half seconds of the build.
    ASSERT_TRUE(bench->stepUntil(
        [&] {
            auto* ball = lookup<Football>(Peer::SERVER, ballId);
            return !ball || ball->state == Football::STATE_KICKED;
        },
        3.5));
    // The line climbs away and is removed; the next line of six comes.
    ASSERT_TRUE(bench->stepUntil([&] { return queue->countHeld() == 2; }, 20.0));
    EXPECT_EQ(lookup<Quoblin>(Peer::SERVER, firstId), nullptr);
    const std::vector<NavEnemy*> lines = lineLeaders(*this, Peer::SERVER);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(queue->firstHeld(), lines[1]);
    int32_t members = 0;
    for (Quoblin* q : all<Quoblin>(Peer::SERVER))
        members += q->getGroupLeader() == lines[0] ? 1 : 0;
    EXPECT_EQ(members, 6);
}

TEST(WaveFootballKickCampaignTest, PlaysWavesTwentySevenAndOneHundredElevenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(27), WaveFootballKick::staticClass());
    EXPECT_EQ(Campaign::findWaveClass(111), WaveFootballKick::staticClass());
    EXPECT_EQ(Campaign::waveEntry(27).repeatIndex, 0);
    EXPECT_EQ(Campaign::waveEntry(111).repeatIndex, 1);
    EXPECT_EQ(WaveFootballKick::staticClass()->classId, 0x02aef108u);
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x5837fe32u);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveFootballKickCreateWave"));
}

} // namespace wave_football_kick_test
