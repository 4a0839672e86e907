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

using namespace testsupport;

namespace
{

// A stand-in for the wave base, in a registry of the test's own.
class TestWave : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void setVariant(int32_t v) { variant = v; }
    int32_t variant = -1;
};

RuntimeClassManager& testRegistry()
{
    static RuntimeClassManager registry;
    return registry;
}

void* makeTestWave()
{
    return static_cast<BasicLink*>(new TestWave);
}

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
    for (const Case& c :
         {Case{47, u"WaveCornFireworks", 0x47620a41u, 0}, Case{88, u"Wave4CyclicGroups", 0x318b2e3eu, 1},
          Case{114, u"WaveSafeboxFlyby", 0x8b5effa1u, 7}, Case{55, u"WavePlayLevel", 0x8ab4f843u, 0},
          Case{0, u"WaveFirst", 0x875b545bu, 0}, Case{119, u"WaveBossMothershipC", 0xbb5a8596u, 0}}) {
        const Campaign::WaveEntry& entry = Campaign::waveEntry(c.wave);
        EXPECT_EQ(UString(entry.className), UString(c.name)) << c.wave;
        EXPECT_EQ(entry.classId, c.classId) << c.wave;
        EXPECT_EQ(entry.repeatIndex, c.repeatIndex) << c.wave;
    }
}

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
        EXPECT_EQ(it->second, entry.classId) << w;
        if (levelPlanet) {
            EXPECT_EQ(entry.repeatIndex, 0) << w;
        } else {
            EXPECT_EQ(entry.repeatIndex, appearances[name]++) << w;
        }
    }
    EXPECT_EQ(appearances[u"WaveSafeboxFlyby"], 8);
    EXPECT_EQ(ids.size(), 65u);
    EXPECT_FATAL(Campaign::waveEntry(120), "Unknown wave.");
    EXPECT_FATAL(Campaign::waveEntry(-1), "Unknown wave.");
}

TEST(CampaignTest, AWaveWhoseClassIsNotBuiltStopsTheGameNamingIt)
{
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
    TestWave* wave = Campaign::createWaveObject<TestWave>(47, &testRegistry());
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getClass(), &testWaveRecord);
    EXPECT_GT(wave->objectUID, 0);
    EXPECT_EQ(role->lookupObject(wave->objectUID), wave);
    EXPECT_EQ(wave->variant, 0);
    // A class of the table that does not derive from the wave base is refused.
    EXPECT_FATAL(Campaign::createWaveObject<TestWave>(88, &testRegistry()), "");
    wave->netDelete();
    NetRoleBase::setCurrent(role.get());
}
