// The column waves in the campaign: each plays its one global wave under its quoted class id with
// `Wave` as parent, made by its factory with its title on message line 2, its own never-sent call
// classes registered under their quoted ids.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/language/LanguageStringId.h"
#include "game/session/Campaign.h"
#include "game/waves/Wave.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace column_waves_test
{

// Walks a table of campaign rows and holds each wave number's class record against the id, name
// and title written in the row. The record then creates a wave, whose fields are read straight
// after construction with no game started. The call classes of a row are looked up in the registry
// by id, so they must be registered by the time the test body runs.
struct CampaignRow {
    int32_t wave;
    uint32_t classId;
    const char16_t* name;
    int32_t title;
    // A list, since a wave can own several call classes: wave 28 has two here.
    std::vector<std::pair<uint32_t, const char16_t*>> calls;
};

TEST(ColumnWavesTest, EachPlaysItsWaveUnderTheQuotedIdsWithItsTitle)
{
    const CampaignRow rows[] = {
        {112,
         0x7efd7478u,
         u"WaveHighwayFromKZ4",
         STR_WAVEHIGHWAYFROMKZ4,
         {{0x6bc484a2u, u"RPCWaveHighwayFromKZ4CreateWave"}}},
        {25, 0xfad313f5u, u"WaveInfinity8", STR_WAVEINFINITY8, {{0x1c517d7fu, u"RPCWaveInfinity8CreateWave"}}},
        {28,
         0xca863d1du,
         u"WaveMarchingColumns",
         STR_WAVEMARCHINGCOLUMNS,
         {{0xcda844ceu, u"RPCWaveMarchingColumnsStart"}, {0x3cef58a7u, u"RPCWaveMarchingColumnsCreateWave"}}},
        {60, 0x5abc3f11u, u"WaveMarchingU", STR_WAVEMARCHINGU, {{0x53e7ff1bu, u"RPCWaveMarchingUCreateWave"}}},
        {40,
         0x5b7e259du,
         u"WavePilotIntroduction",
         STR_WAVEPILOTINTRODUCTION,
         {{0x44615a27u, u"RPCWavePilotIntroductionCreateWave"}}},
        {80,
         0xf87f7457u,
         u"WaveQuadrantReinforcements",
         STR_WAVEQUADRANTREINFORCEMENTS,
         {{0x733a1f21u, u"RPCWaveQuadrantReinforcementsCreateWave"}}},
    };
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    for (const CampaignRow& row : rows) {
        SCOPED_TRACE(row.wave);
        ClassRecord* record = Campaign::findWaveClass(row.wave);
        // Ends the whole test, later rows included, because the lines below dereference the
        // record.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classId, row.classId);
        EXPECT_EQ(record->getReadableName(), UString(row.name));
        EXPECT_EQ(record->parent, Wave::staticClass());
        // The test owns the created wave, and the unique_ptr frees it before the next row.
        std::unique_ptr<Wave> wave(record->create<Wave>());
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(wave->nameTextId, row.title);
        EXPECT_EQ(wave->extraTextId, 0);
        EXPECT_EQ(wave->zoom, 1.0f);
        for (const auto& [id, name] : row.calls) {
            ClassRecord* call = registry->findClassId(id);
            // Printed in hex so that a missing id can be found in the table.
            ASSERT_NE(call, nullptr) << std::hex << id;
            EXPECT_EQ(call->getReadableName(), UString(name));
            EXPECT_EQ(call->parent->getReadableName(), UString(u"RPC"));
        }
    }
}

} // namespace column_waves_test
