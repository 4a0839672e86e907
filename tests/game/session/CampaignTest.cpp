// The campaign table: the wave classes and repeat indices of the global waves, and the creation of
// a wave's object by its class id (a class that is not built stops the game, naming it).
#include "game/session/Campaign.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace
{

// A stand-in for the wave base, in a registry of the test's own.
class TestWave : public ZeqBase
{
    // The macro leaves staticClass and getClass to be defined by hand further down, where both
    // answer with the record kept in the test's own registry.
    ZEQ_DECLARE_CLASS();

public:
    void setVariant(int32_t v) { variant = v; }
    // Starts at -1, a value that is not a repeat index, so that a 0 set during creation can be
    // told from a field nobody wrote.
    int32_t variant = -1;
};

// The registry is built on the first call, so the global records below can pass its address while
// they are being initialised themselves.
RuntimeClassManager& testRegistry()
{
    static RuntimeClassManager registry;
    return registry;
}

void* makeTestWave()
{
    // A void pointer carries no type, so the cast fixes which base address is handed out; whoever
    // takes the pointer must cast it back to BasicLink first.
    return static_cast<BasicLink*>(new TestWave);
}

// Must stay above cornFireworksRecord, which takes this record's address as its parent.
ClassRecord testWaveRecord(0x7e57a7e5u, u"TestWave", ZeqBase::staticClass(), makeTestWave, &testRegistry());
// Registered under the fixed id the table names for global wave 47.
ClassRecord cornFireworksRecord(0x47620a41u, u"WaveCornFireworks", &testWaveRecord, makeTestWave, &testRegistry());
// A class of the table that is not a wave.
ClassRecord notAWaveRecord(0x318b2e3eu, u"Wave4CyclicGroups", ZeqBase::staticClass(), makeTestWave, &testRegistry());

} // namespace

ClassRecord* TestWave::staticClass()
{
    return &testWaveRecord;
}

ClassRecord* TestWave::getClass() const
{
    // The answer is the same for an object made through cornFireworksRecord, since that factory
    // also builds a TestWave.
    return &testWaveRecord;
}

TEST(CampaignTest, GlobalWavesNameTheirClassAndRepeatIndex)
{
    struct Case {
        int32_t wave;
        const char16_t* name;
        uint32_t classId;
        int32_t repeatIndex;
    };
    // Wave 114 is the eighth appearance of WaveSafeboxFlyby, after 4, 14, 24, 44, 64, 84 and 94,
    // hence index 7. Wave 88 is the second of Wave4CyclicGroups, after 13, hence 1.
    for (const Case& c :
         {Case{47, u"WaveCornFireworks", 0x47620a41u, 0}, Case{88, u"Wave4CyclicGroups", 0x318b2e3eu, 1},
          Case{114, u"WaveSafeboxFlyby", 0x8b5effa1u, 7}, Case{55, u"WavePlayLevel", 0x8ab4f843u, 0},
          Case{0, u"WaveFirst", 0x875b545bu, 0}, Case{119, u"WaveBossMothershipC", 0xbb5a8596u, 0}}) {
        const Campaign::WaveEntry& entry = Campaign::waveEntry(c.wave);
        // Both sides become strings because comparing the raw pointers would compare addresses,
        // not text.
        EXPECT_EQ(UString(entry.className), UString(c.name)) << c.wave;
        EXPECT_EQ(entry.classId, c.classId) << c.wave;
        EXPECT_EQ(entry.repeatIndex, c.repeatIndex) << c.wave;
    }
}

TEST(CampaignTest, EveryGlobalWavePlaysTheClassTheCampaignListsWithItsUseCount)
{
    // Each class with the global waves it plays, in order: its n-th wave has repeat index n.
    struct Uses {
        const char16_t* name;
        std::vector<int32_t> waves;
    };
    // These rows cover the 80 waves outside the level planets. The position in a row matters:
    // moving 98 in front of 7 would swap the expected repeat indices of WaveBlackHoles.
    std::vector<Uses> uses = {
        {u"WaveFirst", {0}},
        {u"WaveClassic2x2D", {1, 113}},
        {u"WaveBarrierIntroduction5", {2}},
        {u"WaveAmphitheatre", {3}},
        {u"WaveSafeboxFlyby", {4, 14, 24, 44, 64, 84, 94, 114}},
        {u"WaveSurfing", {5}},
        {u"WaveEnemyCages", {6, 85}},
        {u"WaveBlackHoles", {7, 98}},
        {u"Wave2GridSpin", {8, 116}},
        {u"WaveBossMothershipA", {9}},
        {u"Wave2SquareSwap", {10}},
        {u"WaveSpawnerIntroduction", {11}},
        {u"WaveSplitCurtains", {12, 96}},
        {u"Wave4CyclicGroups", {13, 88}},
        {u"WaveBowKnot", {15, 91}},
        {u"WaveFenceRows", {16}},
        {u"WaveCornSun", {17}},
        {u"Wave360GridRipple", {18, 95}},
        {u"WaveBossSpecialForces", {19}},
        {u"WaveFlag", {20}},
        {u"WaveChaingunIntroduction", {21}},
        {u"WaveSwimming5", {22}},
        {u"WaveSpawnerRandom", {23}},
        {u"WaveInfinity8", {25}},
        {u"Wave4LaneCrossing", {26}},
        {u"WaveFootballKick", {27, 111}},
        {u"WaveMarchingColumns", {28}},
        {u"WaveBossSpecialNeeds", {29}},
        {u"WavePilotIntroduction", {40}},
        {u"Wave4Astronauts", {41}},
        {u"WaveCentipede", {42}},
        {u"Wave5Saucers4Vendors", {43}},
        {u"Wave4CardinalDirections", {45}},
        {u"Wave2Chainguns", {46}},
        {u"WaveCornFireworks", {47}},
        {u"WaveSpawnerRow", {48}},
        {u"WaveBossOverlord", {49}},
        {u"WaveMarchingU", {60}},
        {u"Wave360Crossing", {61}},
        {u"Wave3ChaingunWeave", {62}},
        {u"WaveUShape", {63}},
        {u"Wave4LaneHighway", {65}},
        {u"WaveSpawnerCrossing", {66}},
        {u"WaveBubbleChain", {67}},
        {u"WaveWormhole", {68}},
        {u"WaveBossMothershipB", {69}},
        {u"WaveQuadrantReinforcements", {80}},
        {u"WaveSphereShips", {81}},
        {u"WaveBowKnot2Sided", {82}},
        {u"WaveVerticalFences", {83}},
        {u"WaveFlowers", {86}},
        {u"WaveFromCoverToCover", {87}},
        {u"WaveBossSpecialBoth", {89}},
        {u"Wave3DescendingGroups", {90}},
        {u"Wave3x3Squares", {92}},
        {u"WaveClassic2x2E", {93}},
        {u"WaveSpaceZemblers", {97}},
        {u"WaveBossCrabV2", {99}},
        {u"WaveClassic2Squares", {110}},
        {u"WaveHighwayFromKZ4", {112}},
        {u"WaveConcentricTriangles", {115}},
        {u"Wave4Chainguns", {117}},
        {u"WaveSafeboxFinal", {118}},
        {u"WaveBossMothershipC", {119}},
    };
    // The level planets play their level in every wave, always as its first use.
    std::map<int32_t, std::pair<UString, int32_t>> expected;
    // Planet 3 stands for waves 30 to 39, and so on: forty entries in all, put in before the rows
    // so that a row naming one of them is caught as a duplicate.
    for (int32_t planet : {3, 5, 7, 10})
        for (int32_t w = planet * 10; w < planet * 10 + 10; ++w)
            expected[w] = {u"WavePlayLevel", 0};
    // emplace leaves an existing key alone and reports false, so a wave named in two rows fails
    // here instead of quietly replacing the earlier entry.
    for (const Uses& u : uses)
        for (size_t i = 0; i < u.waves.size(); ++i)
            EXPECT_TRUE(expected.emplace(u.waves[i], std::make_pair(UString(u.name), int32_t(i))).second)
                << u.waves[i] << " listed twice";
    // The loop below visits only the waves in the map, so a wave left out of the rows would go
    // unchecked; the count shows that there is no gap.
    ASSERT_EQ(expected.size(), size_t(Campaign::WAVE_COUNT));
    for (const auto& [w, row] : expected) {
        const Campaign::WaveEntry& entry = Campaign::waveEntry(w);
        EXPECT_EQ(UString(entry.className), row.first) << w;
        EXPECT_EQ(entry.repeatIndex, row.second) << w;
    }
    // The count is one past the last valid wave, the nearest number that must be refused.
    EXPECT_FATAL(Campaign::waveEntry(Campaign::WAVE_COUNT), "Unknown wave.");
}

// Works the repeat indices out from the table itself by walking it in wave order, so it holds
// independently of the hand-written rows in the test above.
TEST(CampaignTest, LevelPlanetsPlayTheirLevelAndEveryOtherClassCountsItsAppearances)
{
    std::map<UString, int32_t> appearances;
    std::map<UString, uint32_t> ids;
    for (int32_t w = 0; w < Campaign::WAVE_COUNT; ++w) {
        const Campaign::WaveEntry& entry = Campaign::waveEntry(w);
        const UString name(entry.className);
        const int32_t planet = w / 10;
        const bool levelPlanet = planet == 3 || planet == 5 || planet == 7 || planet == 10;
        EXPECT_EQ(name == u"WavePlayLevel", levelPlanet) << w;
        // One class, one id, wherever it plays.
        auto [it, fresh] = ids.emplace(name, entry.classId);
        // The insertion keeps the id of the class's first appearance, so each later appearance is
        // compared with that one.
        EXPECT_EQ(it->second, entry.classId) << w;
        if (levelPlanet) {
            EXPECT_EQ(entry.repeatIndex, 0) << w;
        } else {
            // A name not seen before starts at 0, and the count goes up after the comparison:
            // WaveBowKnot is checked against 0 at wave 15 and against 1 at wave 91.
            EXPECT_EQ(entry.repeatIndex, appearances[name]++) << w;
        }
    }
    EXPECT_EQ(appearances[u"WaveSafeboxFlyby"], 8);
    // The 64 classes that count their appearances, plus WavePlayLevel.
    EXPECT_EQ(ids.size(), 65u);
    EXPECT_FATAL(Campaign::waveEntry(120), "Unknown wave.");
    // A negative number must be refused as well, or it would reach in front of the table.
    EXPECT_FATAL(Campaign::waveEntry(-1), "Unknown wave.");
}

TEST(CampaignTest, AWaveWhoseClassIsNotBuiltStopsTheGameNamingIt)
{
    // Nothing is registered here, so the lookup fails for any wave. The two calls check different
    // parts of the message: the class name for wave 47, the id in hex for wave 55.
    RuntimeClassManager empty;
    EXPECT_FATAL(Campaign::waveClass(47, &empty), "WaveCornFireworks");
    EXPECT_FATAL(Campaign::waveClass(55, &empty), "0x8ab4f843");
}

TEST(CampaignTest, AWaveObjectIsCreatedByIdRegisteredAndGivenItsRepeatIndex)
{
    NetTestEngine engine("campaign-create");
    RuntimeClassManager::getInstance()->sortClasses();
    auto role = std::make_unique<MyServer>(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    // As the body of a call that every peer runs: the test's class is never announced on the wire.
    role->bExecutesOnServer = role->bExecutesOnClient = true;
    // Wave 47 leads to the id of cornFireworksRecord, which is found only because the test's
    // registry is passed in.
    TestWave* wave = Campaign::createWaveObject<TestWave>(47, &testRegistry());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getClass(), &testWaveRecord);
    EXPECT_GT(wave->objectUID, 0);
    // The role must find the same object under its new id, which shows that creation registered it
    // and did not merely number it.
    EXPECT_EQ(role->lookupObject(wave->objectUID), wave);
    // Wave 47 is the first use of its class, so the -1 of a fresh object must have become 0.
    EXPECT_EQ(wave->variant, 0);
    // A class of the table that does not derive from the wave base is refused.
    EXPECT_FATAL(Campaign::createWaveObject<TestWave>(88, &testRegistry()), "");
    wave->netDelete();
    // Locals are destroyed in reverse order, so the role goes before the engine, and it is the
    // current role while it does.
    NetRoleBase::setCurrent(role.get());
}
