// The schools on the enemy bench, played as global wave 22 through the start-wave switch on an
// 800 x 480 screen: three shared draws per school and nothing else, the formation every peer and a
// late joiner build alike, the schools' sizes, looks and zigzags.
#include "game/waves/plain/WaveSwimming5.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRandom.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <cstring>
#include <map>

namespace wave_swimming5_test
{

using namespace plainwavetest;

namespace
{

const char* const PREFIX = "Wave 22 (WaveSwimming5): ";

using WaveSwimming5Test = PlainWaveTest;

struct School {
    int32_t columns, rows;
    float y;
};

// The schools the wave draws from `random` at 800 x 480 (heights from -60 to 120).
std::vector<School> drawSchools(NetRole& role, NetRandom& random)
{
    // Drawn as a body every peer runs would.
    const bool bOnServer = role.bExecutesOnServer, bOnClient = role.bExecutesOnClient;
    role.bExecutesOnServer = role.bExecutesOnClient = true;
    std::vector<School> schools;
    for (int g = 0; g < 10; ++g) {
        School s;
        s.columns = 2 + int32_t(random.getI(7));
        s.rows = 2 + int32_t(random.getI(3));
        s.y = -60.0f + random.getF(120.0f - -60.0f);
        schools.push_back(s);
    }
    role.bExecutesOnServer = bOnServer;
    role.bExecutesOnClient = bOnClient;
    return schools;
}

} // namespace

// The wave with the generator noted before and after its build, per role.
class SwimmingProbe : public WaveSwimming5
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        NetRandom& random = THEROLE->netRandom;
        const NetRandom before = random;
        WaveSwimming5::local_createWave();
        builds[NetRoleBase::current()] = {before, random};
    }
    static std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> builds;
};
std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> SwimmingProbe::builds;
ZEQ_REGISTER_CLASS(SwimmingProbe, WaveSwimming5);

namespace
{

// The number after which `name` stands in the line ("7 Quoblin"), or -1.
int countIn(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name);
    if (at == std::string::npos) return -1;
    const size_t start = line.rfind(' ', at - 1);
    return std::stoi(line.substr(start + 1, at - start - 1));
}

} // namespace

TEST_F(WaveSwimming5Test, ThreeSharedDrawsPerSchoolMakeTheSameSchoolsOnEveryPeer)
{
    // The probe plays as wave 0 and notes each peer's generator around its build.
    game.testSwitches.startWaveClassId = SwimmingProbe::staticClass()->classId;
    SwimmingProbe::builds.clear();
    makeBench(0, 800, 480, NetRole::GAME_LAN);
    ASSERT_TRUE(bench->stepUntil([&] { return SwimmingProbe::builds.size() == 2; }, 20.0)) << formationLines();
    // Every peer starts from the same generator and ends with the same one.
    const auto& first = SwimmingProbe::builds.begin()->second;
    for (const auto& build : SwimmingProbe::builds) {
        EXPECT_EQ(std::memcmp(build.second.first.state, first.first.state, sizeof first.first.state), 0);
        EXPECT_EQ(build.second.first.index, first.first.index);
        EXPECT_EQ(std::memcmp(build.second.second.state, first.second.state, sizeof first.second.state), 0);
        EXPECT_EQ(build.second.second.index, first.second.index);
    }
    // The first school's three draws come before any object: its size and height are the
    // generator's next three numbers. (The creatures' own construct calls draw too, so the later
    // schools' draws lie among theirs.)
    NetRandom expected = first.first;
    std::vector<School> schools;
    bench->game->on(Peer::SERVER, [&] { schools = drawSchools(role(Peer::SERVER), expected); });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        ASSERT_EQ(grids.size(), 10u);
        EXPECT_EQ(grids[0]->settings.knotsX, schools[0].columns);
        EXPECT_EQ(grids[0]->settings.knotsY, schools[0].rows);
        V3 start;
        all<NavGotoBezier>(peer)[0]->curve.getVertex(0, &start, nullptr);
        EXPECT_EQ(start.y, schools[0].y - 10.0f);
        for (GridFormation* grid : grids) {
            EXPECT_GE(grid->settings.knotsX, 2);
            EXPECT_LE(grid->settings.knotsX, 8);
            EXPECT_GE(grid->settings.knotsY, 2);
            EXPECT_LE(grid->settings.knotsY, 4);
        }
    }
}

TEST_F(WaveSwimming5Test, PeersAndALateJoinerLogTheSameSchools)
{
    makeBench(22, 800, 480, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Do the Backstroke"));
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), PREFIX) == 2; }, 20.0)) << formationLines();
    std::string line;
    for (const std::string& l : engine.logLines())
        if (l.find(PREFIX) != std::string::npos) line = l.substr(l.find(PREFIX));
    EXPECT_EQ(countIn(line, "EnemyQueueTimed"), 1) << line;
    EXPECT_EQ(countIn(line, "GridFormation"), 10) << line;
    EXPECT_EQ(countIn(line, "NavEnemy"), 20) << line;
    // The young take the outer columns: two per row of every school.
    int32_t rows = 0, members = 0;
    for (GridFormation* grid : all<GridFormation>(Peer::SERVER)) {
        rows += grid->settings.knotsY;
        members += grid->settings.knotsX * grid->settings.knotsY;
    }
    EXPECT_EQ(countIn(line, "Quobling"), 2 * rows) << line;
    EXPECT_EQ(std::max(0, countIn(line, "Quoblin")) + countIn(line, "Quobling"), members) << line;
    EXPECT_GE(members, 40);
    EXPECT_LE(members, 320);
    expectLateJoinerAgrees(line);
}

TEST_F(WaveSwimming5Test, EachSchoolZigzagsAcrossFromBeyondOneEdgeToBeyondTheOther)
{
    makeBench(22);
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), PREFIX) == 2; }, 20.0));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> grids = all<GridFormation>(peer);
        const std::vector<NavGotoBezier*> swims = all<NavGotoBezier>(peer);
        ASSERT_EQ(grids.size(), 10u);
        ASSERT_EQ(swims.size(), 10u);
        EXPECT_EQ(all<NavKill>(peer).size(), 10u);
        const std::vector<NavGlueToGrid*> glues = all<NavGlueToGrid>(peer);
        for (size_t g = 0; g < 10; ++g) {
            SCOPED_TRACE(g);
            GridFormation* grid = grids[g];
            NavGotoBezier* swim = swims[g];
            EXPECT_EQ(swim->getOwner(), grid);
            EXPECT_EQ(swim->curveEasing, 11);
            EXPECT_EQ(swim->speed, 0.0625f);
            const float halfWidth = grid->settings.gridWidth / 2.0f;
            const int32_t vertices = swim->curve.segmentCount() + 1;
            EXPECT_LE(vertices, WaveSwimming5::MAX_PATH_VERTICES);
            V3 first, last, tangent;
            swim->curve.getVertex(0, &first, &tangent);
            swim->curve.getVertex(vertices - 1, &last, nullptr);
            // Even schools from the right, odd ones from the left; beyond the edges (440 at
            // 800 x 480) by more than the school's half width.
            const float s = g % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_GT(-s * first.x, 440.0f + halfWidth - 0.01f);
            EXPECT_GT(s * last.x, 440.0f + halfWidth);
            EXPECT_EQ(tangent.x, float(s * 0.333 * 200.0 * 0.5));
            // Ten below and above the school's height by turns, 100 apart across.
            V3 second;
            swim->curve.getVertex(1, &second, nullptr);
            EXPECT_FLOAT_EQ(second.y - first.y, 20.0f);
            EXPECT_FLOAT_EQ(s * (second.x - first.x), 100.0f);
            // Young on the outer columns, grown inside with body frame -2 x column.
            int32_t seats = 0;
            for (NavGlueToGrid* glue : glues) {
                if (glue->grid.get() != grid) continue;
                ++seats;
                auto* grown = dynamic_cast<Quoblin*>(glue->getOwner());
                const bool bOuter = glue->column == 0 || glue->column == grid->settings.knotsX - 1;
                EXPECT_EQ(grown == nullptr, bOuter);
                if (grown) {
                    EXPECT_EQ(grown->bodyFrame, -2 * glue->column);
                }
            }
            EXPECT_EQ(seats, grid->settings.knotsX * grid->settings.knotsY);
        }
    }
}

TEST(WaveSwimming5CampaignTest, PlaysWaveTwentyTwoUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(22), WaveSwimming5::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xcbf1911du);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSwimming5CreateWave"));
}

} // namespace wave_swimming5_test
