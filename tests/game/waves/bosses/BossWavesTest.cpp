// The eight boss waves on the enemy bench, each played as its global wave through the start-wave
// switch: what their start sets on both twins (boss flag, starfield, music, camera, title), the
// overlord's danger strip on the client only, the paired creatures' order and health, and the wave
// ending as the boss goes: at once for the creatures, the overlord and the crab, after the wreck
// for the space ship.
#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/bosses/crab/BossCrab5Launcher.h"
#include "game/enemies/bosses/elite/ForcesArmed.h"
#include "game/enemies/bosses/elite/NeedsArmed.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/bosses/mothership/BossMothershipWreck.h"
#include "game/enemies/bosses/overlord/BossOverlordBeam.h"
#include "game/session/Campaign.h"
#include "game/waves/bosses/WaveBossBothElites.h"
#include "game/waves/bosses/WaveBossCrabV2.h"
#include "game/waves/bosses/WaveBossEliteForces.h"
#include "game/waves/bosses/WaveBossEliteNeeds.h"
#include "game/waves/bosses/WaveBossMothershipA.h"
#include "game/waves/bosses/WaveBossMothershipB.h"
#include "game/waves/bosses/WaveBossMothershipC.h"
#include "game/waves/bosses/WaveBossOverlord.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"
#include "tests/game/enemies/bosses/crab/CrabBench.h"
#include "tests/game/enemies/bosses/mothership/MothershipBench.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <numbers>
#include <set>

namespace boss_waves_test
{

using namespace plainwavetest;

namespace
{

struct BossWaveRow {
    int32_t wave;
    const char* className;
    uint32_t classId, startId, createId;
    int32_t music;
    float zoom;
    float heading;
    int32_t title, extra;
    const char* formation;
};

constexpr float UP = std::numbers::pi_v<float> / 2.0f;
constexpr float DOWN = std::numbers::pi_v<float>;

const BossWaveRow kRows[] = {
    {9, "WaveBossMothershipA", 0xbb5a8594u, 0x82fcae05u, 0x6bf6753eu, 6, 2.0f, UP, 1075, 0,
     "Wave 9 (WaveBossMothershipA): 1 objects: 1 BossMothershipA"},
    {19, "WaveBossSpecialForces", 0x3cb256edu, 0x9735139eu, 0x5e021977u, 5, 1.0f, UP, 1079, 0,
     "Wave 19 (WaveBossSpecialForces): 1 objects: 1 SpecialForcesArmed"},
    {29, "WaveBossSpecialNeeds", 0x38af805au, 0xcdbe0b4bu, 0xf2356844u, 5, 1.0f, UP, 1080, 0,
     "Wave 29 (WaveBossSpecialNeeds): 1 objects: 1 SpecialNeedsArmed"},
    {49, "WaveBossOverlord", 0x14c9c02du, 0xf162ee5eu, 0x81bfec37u, 5, 1.0f, UP, 1074, 0,
     "Wave 49 (WaveBossOverlord): "},
    {69, "WaveBossMothershipB", 0xbb5a8595u, 0x26441bc6u, 0x9ce9d29fu, 6, 2.0f, DOWN, 1076, 0,
     "Wave 69 (WaveBossMothershipB): 1 objects: 1 BossMothershipB"},
    {89, "WaveBossSpecialBoth", 0x113536f8u, 0x54b1e1e9u, 0xd0e193a2u, 5, 2.0f, UP, 1078, 0,
     "Wave 89 (WaveBossSpecialBoth): 2 objects: 1 SpecialForcesArmedPaired, 1 SpecialNeedsArmedPaired"},
    {99, "WaveBossCrabV2", 0x4ad07b2au, 0xb4e0771bu, 0x3e7ae614u, 5, 1.0f, UP, 1072, 1073,
     "Wave 99 (WaveBossCrabV2): 17 objects: 1 BossCrab5Launcher, 4 CrabSegment5Launch, 8 CrabSegment5Tentacle, "
     "2 CrabTentacle5LaunchA, 2 CrabTentacle5LaunchB"},
    {119, "WaveBossMothershipC", 0xbb5a8596u, 0xc98b8987u, 0xcddd3000u, 6, 2.0f, UP, 1077, 0,
     "Wave 119 (WaveBossMothershipC): 1 objects: 1 BossMothershipC"},
};

// Records the warning strips asked for (the client's; the server shows none) and shows none.
struct WarningRecorder {
    struct Strip {
        V3 at;
        float size;
        bool bSafe;
    };
    WarningRecorder()
    {
        saved = Wave::warningStripFactory;
        Wave::warningStripFactory = [this](const V3& at, float size, bool bSafe) -> ZeqBase* {
            strips.push_back({at, size, bSafe});
            return nullptr;
        };
    }
    ~WarningRecorder() { Wave::warningStripFactory = saved; }
    Wave::WarningStripFactory saved;
    std::vector<Strip> strips;
};

// The bosses' looks draw the game's own generator: the tests after these see the sequence they
// would without them. (A base, so that it is built first and goes last.)
struct KeepsGameRandomForBossWaves {
    KeepsGameRandomForBossWaves() : saved(gameRandom.state) {}
    ~KeepsGameRandomForBossWaves() { gameRandom.state = saved; }
    uint32_t saved;
};

class BossWavesTest : public KeepsGameRandomForBossWaves, public PlainWaveTest
{
public:
    // The bench at the wave, with the pictures and sounds of every boss the waves field.
    void makeBossBench(int32_t wave)
    {
        makeBench(wave);
        std::set<std::string> seen;
        std::vector<std::string> names;
        for (const auto* list : {&mothershiptest::mothershipResources(), &crabtest::crabResources(),
                                 &puppetbosstest::puppetBossResources()})
            for (const std::string& name : *list)
                if (seen.insert(name).second) names.push_back(name);
        bench->addContent(names);
    }
    // Built on both peers: each logged the formation line.
    void startBossBench(const BossWaveRow& row)
    {
        const int before = countLines(engine.logLines(), row.formation);
        makeBossBench(row.wave);
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), row.formation) == before + 2; }, 30.0))
            << formationLines();
    }
    bool waveEnded(Peer peer) const
    {
        const auto& history = gc(peer)->stateHistory;
        return std::find(history.begin(), history.end(), GameController::STATE_WAVE_END) != history.end();
    }
    void killOnServer(Enemy* enemy)
    {
        const int32_t id = enemy->objectUID;
        bench->onServer([&] {
            if (auto* e = lookup<Enemy>(Peer::SERVER, id); e && !e->bDead) e->onKilled(nullptr);
        });
    }
};

} // namespace

TEST(BossWavesCampaignTest, TheCampaignPlaysEachBossWaveUnderItsQuotedIds)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (const BossWaveRow& row : kRows) {
        SCOPED_TRACE(row.wave);
        ClassRecord* wave = Campaign::findWaveClass(row.wave);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->classId, row.classId);
        EXPECT_EQ(wideToUtf8(wave->getReadableName()), row.className);
        EXPECT_EQ(wave->parent, Wave::staticClass());
        ClassRecord* start = registry->findClassId(row.startId);
        ClassRecord* create = registry->findClassId(row.createId);
        ASSERT_NE(start, nullptr);
        ASSERT_NE(create, nullptr);
        EXPECT_EQ(wideToUtf8(start->getReadableName()), std::string("RPC") + row.className + "Start");
        EXPECT_EQ(wideToUtf8(create->getReadableName()), std::string("RPC") + row.className + "CreateWave");
    }
}

TEST_F(BossWavesTest, EachWaveStartsAsItsFightOnBothTwins)
{
    for (const BossWaveRow& row : kRows) {
        SCOPED_TRACE(row.wave);
        bench.reset();
        WarningRecorder warnings;
        const int before = countLines(engine.logLines(), row.formation);
        makeBossBench(row.wave);
        const UString title = titleAtStart();
        EXPECT_FALSE(title.empty());
        ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), row.formation) == before + 2; }, 30.0))
            << formationLines();
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            Wave* wave = gc(peer)->currentWave;
            ASSERT_NE(wave, nullptr);
            EXPECT_EQ(wave->getClass()->classId, row.classId);
            EXPECT_TRUE(wave->bBossWave);
            EXPECT_EQ(wave->starfieldSpeed, 0.0f);
            EXPECT_EQ(wave->music, row.music);
            EXPECT_EQ(wave->zoom, row.zoom);
            EXPECT_EQ(wave->heading, row.heading);
            EXPECT_EQ(wave->nameTextId, row.title);
            EXPECT_EQ(wave->extraTextId, row.extra);
            EXPECT_EQ(wave->repeatIndex, 0);
        }
        // The overlord's rising zone: one danger strip below the centre, on the client only.
        if (row.wave == 49) {
            ASSERT_EQ(warnings.strips.size(), 1u);
            EXPECT_EQ(warnings.strips[0].at.x, 0.0f);
            EXPECT_EQ(warnings.strips[0].at.y, -168.0f);
            EXPECT_EQ(warnings.strips[0].size, 200.0f);
            EXPECT_FALSE(warnings.strips[0].bSafe);
        } else {
            EXPECT_TRUE(warnings.strips.empty());
        }
        bench->game->expectSameObjects();
    }
}

TEST_F(BossWavesTest, ThePairedCreaturesComeSoldierFirstWithEqualHealth)
{
    startBossBench(kRows[5]);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const auto soldiers = all<SpecialForcesArmedPaired>(peer);
        const auto infants = all<SpecialNeedsArmedPaired>(peer);
        ASSERT_EQ(soldiers.size(), 1u);
        ASSERT_EQ(infants.size(), 1u);
        EXPECT_LT(soldiers[0]->objectUID, infants[0]->objectUID);
        EXPECT_EQ(soldiers[0]->health.get(), 125000);
        EXPECT_EQ(infants[0]->health.get(), 125000);
        EXPECT_EQ(soldiers[0]->parent, enemyLayer(peer));
        EXPECT_EQ(infants[0]->parent, enemyLayer(peer));
    }
    // One dead creature does not end the wave; both do.
    killOnServer(all<SpecialForcesArmedPaired>(Peer::SERVER)[0]);
    bench->step(30);
    EXPECT_FALSE(waveEnded(Peer::SERVER));
    killOnServer(all<SpecialNeedsArmedPaired>(Peer::SERVER)[0]);
    EXPECT_TRUE(bench->stepUntil([&] { return waveEnded(Peer::SERVER) && waveEnded(Peer::CLIENT); }, 5.0));
}

TEST_F(BossWavesTest, KillingTheBossEndsTheWaveOnceWhatItLeavesIsGone)
{
    struct Case {
        size_t row;
        const char* boss;
        // Game seconds after the kill: still running until, ended by.
        double runsFor, endsBy;
    };
    // The creatures, the overlord and the crab (its arms go with it) end the wave at once; the
    // first two ships' wrecks drift off the screen first; the last one blows up 13 s after the kill.
    for (const Case& c : {Case{1, "SpecialForcesArmed", 0.0, 1.0}, Case{2, "SpecialNeedsArmed", 0.0, 1.0},
                          Case{3, "BossOverlordBeam", 0.0, 1.0}, Case{6, "BossCrab5Launcher", 0.0, 2.0},
                          Case{0, "BossMothershipA", 1.0, 60.0}, Case{4, "BossMothershipB", 1.0, 60.0},
                          Case{7, "BossMothershipC", 12.5, 14.0}}) {
        const BossWaveRow& row = kRows[c.row];
        SCOPED_TRACE(row.wave);
        bench.reset();
        startBossBench(row);
        bench->step(30);
        std::vector<Enemy*> bosses;
        for (ZeqBase* child = enemyLayer(Peer::SERVER)->getFirstChild(); child;
             child = static_cast<ZeqBase*>(child->next))
            if (auto* e = dynamic_cast<Enemy*>(child); e && wideToUtf8(e->getClass()->getReadableName()) == c.boss)
                bosses.push_back(e);
        ASSERT_EQ(bosses.size(), 1u);
        killOnServer(bosses[0]);
        if (c.runsFor > 0.0) {
            EXPECT_FALSE(bench->stepUntil([&] { return waveEnded(Peer::SERVER); }, c.runsFor)) << "too early";
            EXPECT_FALSE(bench->game->objectsOf<BossMothershipWreck>(Peer::CLIENT).empty());
        }
        EXPECT_TRUE(
            bench->stepUntil([&] { return waveEnded(Peer::SERVER) && waveEnded(Peer::CLIENT); }, c.endsBy - c.runsFor));
    }
}

} // namespace boss_waves_test
