// The level checks that keep a level of enemy placements from stopping the game: a level as its
// file holds it, read back and checked; values out of range, references to what spawns nothing
// and spawns without end are refused, doubtful values warned; and the body frame steps by batches
// of the sequence.
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/text/UString.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/level/placements/EditorChaingun.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/placements/EditorQuoblin.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "tests/game/level/placements/EnemyPlacementBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace enemy_placement_test
{

// A checked level's error and warning lines.
struct CheckResult {
    std::vector<std::string> errors, warnings;
    // Searches by substring, so a row gives only the telling part of a line. An empty part would
    // match the first line there is, which is why the callers test for an empty string before they
    // call this.
    bool has(const std::vector<std::string>& lines, const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Takes one level along the path of a stored file: fill places the objects, the graph is written
// to bytes, read back as a new graph and then checked. The checks therefore see what reading made
// of the values and references, not the objects that fill set up.
CheckResult checkLevel(const std::function<void(LevelBuilder&)>& fill)
{
    std::unique_ptr<EditorLevel> level(new EditorLevel);
    LevelBuilder b(level.get());
    fill(b);
    // What a file of the level holds, in the file's order.
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    // Both packets carry PACKET_FILEFORM, so the bytes are read in the form they were written in.
    ObjectPacket reading(PACKET_OBJECTS | PACKET_FILEFORM, file.data(), file.getLength());
    // Set before readGraph is called, so that the packet is already marked as coming from a file
    // when the first object is read.
    reading.bFromFile = true;
    UString reason;
    std::unique_ptr<ZeqBase> read(LevelFile::readGraph(reading, reason));
    CheckResult result;
    // A graph that can't be read leaves nothing to check, so the reason for the failure becomes
    // the sole error and no warnings are gathered.
    if (!read) {
        result.errors.push_back(wideToUtf8(reason));
        return result;
    }
    std::vector<UString> warnings;
    for (const UString& e : LevelFile::check(read.get(), reading.getReadObjects(), &warnings))
        result.errors.push_back(wideToUtf8(e));
    for (const UString& w : warnings)
        result.warnings.push_back(wideToUtf8(w));
    return result;
}

TEST(EnemyPlacementCheckTest, LevelsThatWouldStopTheGameAreRefusedAndDoubtfulOnesWarned)
{
    // The range rows use the nearest value outside the range, such as 3 for 0 to 2 or -1 for 0 to
    // 3, so a limit that slipped by one would show.
    const struct {
        const char* name;
        std::function<void(LevelBuilder&)> fill;
        const char* error;   // "" when the level passes
        const char* warning; // "" when none is looked for
    } rows[] = {
        {"a torso style outside 0 to 2", [](LevelBuilder& b) { b.add<EditorQuoblin>()->torsoStyle = 3; },
         "torsoStyle is 3, not 0 to 2", ""},
        {"a face style outside 0 to 3", [](LevelBuilder& b) { b.add<EditorQuoblin>()->faceStyle = -1; },
         "faceStyle is -1, not 0 to 3", ""},
        {"a look outside 0 to 2", [](LevelBuilder& b) { b.add<EditorQuoblin>()->lookAt = 3; }, "lookAt is 3", ""},
        {"an orientation outside 0 to 6", [](LevelBuilder& b) { b.add<EditorNavigator>()->orientation = 7; },
         "orientation is 7, not 0 to 6", ""},
        {"a loop mode outside 0 to 4", [](LevelBuilder& b) { b.add<EditorNavigator>()->loopMode = 5; },
         "loopMode is 5, not 0 to 4", ""},
        {"an easing outside 0 to 17", [](LevelBuilder& b) { b.add<EditorNavCommand>()->influenceInterpolation = 18; },
         "influenceInterpolation is 18, not 0 to 17", ""},
        {"a trigger naming a navigator",
         [](LevelBuilder& b) { b.trigger()->pSpawned[0].set(b.add<EditorNavigator>()); }, "which spawns nothing", ""},
        {"a trigger naming a command",
         [](LevelBuilder& b) { b.trigger()->pSpawned[4].set(b.add<TestFixedPointEditor>()); }, "pSpawned4 names @", ""},
        {"a trigger naming the abstract placement",
         [](LevelBuilder& b) { b.trigger()->pSpawned[0].set(b.add<EditorEnemy>()); }, "which spawns nothing", ""},
        {"a navigator naming the abstract command",
         [](LevelBuilder& b) { b.add<EditorNavigator>()->pCommand[8].set(b.add<EditorNavCommand>()); },
         "pCommand8 names @", ""},
        {"the tenth command slot is never used",
         [](LevelBuilder& b) { b.add<EditorNavigator>()->pCommand[9].set(b.add<EditorNavCommand>()); }, "", ""},
        {"a mixer without type 0",
         [](LevelBuilder& b) {
             // Type 1 alone is set. A mixer falls back on type 0 for the sequences that no other
             // type takes, so type 1 can't stand in for it.
             auto* mixer = b.add<EditorEnemyMixer>();
             mixer->pEnemyType[1].set(b.add<EditorQuobling>());
         },
         "pEnemyType0 is not set", ""},
        {"a group naming the abstract group",
         [](LevelBuilder& b) { b.add<EditorEnemyGroup>()->pMember[3].set(b.add<EditorSpawnerGroup>()); },
         "pMember3 names @", ""},
        {"a spawner that holds itself",
         [](LevelBuilder& b) {
             // The loop is closed through a second placement: spawner to group to the same
             // spawner. A check that compared a spawner just with its direct content would miss
             // it.
             auto* outer = b.add<EditorEnemySpawner>();
             auto* inner = b.add<EditorEnemyGroup>();
             inner->pMember[0].set(outer);
             outer->pContainedEnemy.set(inner);
         },
         "spawns itself again", ""},
        {"a spawn of too many enemies",
         [](LevelBuilder& b) {
             // Neither spawner passes the limit by itself. Nested, their counts multiply: 200 x
             // 200 = 40000, above 10000.
             auto* inner = b.add<EditorSpawnerN>();
             inner->pContainedEnemy.set(b.add<EditorQuobling>());
             inner->instancesToSpawn = 200;
             auto* outer = b.add<EditorEnemySpawner>();
             outer->pContainedEnemy.set(inner);
             outer->instancesToSpawn = 200;
         },
         "more than 10000 enemies", ""},
        {"a group that starts far on",
         [](LevelBuilder& b) { b.add<EditorEnemyGroup>()->startingSpawnSequence = 20000; },
         "startingSpawnSequence is 20000", ""},
        {"a batching below 1", [](LevelBuilder& b) { b.add<EditorQuoblin>()->subSkinBatching = 0; }, "",
         "subSkinBatching is 0, which counts as 1"},
        {"a frequency below 1",
         [](LevelBuilder& b) {
             // Types 0 and 2 are set and type 1 is left out, so the warning concerns a type that
             // is there but can't come up. It is no error, because type 0 takes those sequences.
             auto* mixer = b.add<EditorEnemyMixer>();
             mixer->pEnemyType[0].set(b.add<EditorQuobling>());
             mixer->pEnemyType[2].set(b.add<EditorQuobling>());
             mixer->spawnFrequency2 = 0;
         },
         "", "spawnFrequency2 is 0: type 2 is never chosen"},
        {"a spawner without its placement", [](LevelBuilder& b) { b.add<EditorSpawnerN>(); }, "",
         "pContainedEnemy is not set"},
        {"a placement without a navigator", [](LevelBuilder& b) { b.add<EditorChaingun>(); }, "",
         "no navigator: its enemy waits off screen at (0, -4096)"},
    };
    for (const auto& row : rows) {
        const CheckResult result = checkLevel(row.fill);
        // An empty error string is an expectation of its own: the level must give no errors. A
        // warning row thus also proves that a doubtful value is let through.
        if (*row.error) {
            EXPECT_TRUE(result.has(result.errors, row.error))
                << row.name << ": " << testing::PrintToString(result.errors);
        } else {
            EXPECT_TRUE(result.errors.empty()) << row.name << ": " << testing::PrintToString(result.errors);
        }
        // Here an empty string means that warnings aren't looked at, so a row with an error may
        // raise some as well.
        if (*row.warning) {
            EXPECT_TRUE(result.has(result.warnings, row.warning))
                << row.name << ": " << testing::PrintToString(result.warnings);
        }
    }
    // A mixer's types take the mixer's navigator: no warning for them.
    const CheckResult mixed = checkLevel([](LevelBuilder& b) {
        auto* mixer = b.add<EditorEnemyMixer>();
        // The contained placement has no navigator of its own, which would draw a warning if it
        // were judged apart from the mixer.
        mixer->pEnemyType[0].set(b.add<EditorQuobling>());
        b.navigatorFor(mixer);
    });
    EXPECT_TRUE(mixed.errors.empty()) << testing::PrintToString(mixed.errors);
    EXPECT_TRUE(mixed.warnings.empty()) << testing::PrintToString(mixed.warnings);
}

TEST(EnemyPlacementCheckTest, TheBodyFrameStepsByBatchesOfTheSequence)
{
    EditorQuoblin placement;
    placement.subSkin = 2;
    placement.subSkinDelta = 1;
    placement.subSkinBatching = 2;
    // The division drops the remainder: sequences 0 and 1 give 2 + 0, 2 and 3 give 2 + 1, and 4
    // gives 2 + 2.
    const int32_t frames[] = {2, 2, 3, 3, 4};
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(placement.bodyFrameFor(s), frames[s]) << s;
    // A batching below 1 counts as 1; a negative delta steps back.
    placement.subSkinBatching = 0;
    placement.subSkinDelta = -3;
    // With a batching of 1, sequence 4 makes four steps of -3, so the frame is -10. The result
    // isn't clamped at 0.
    EXPECT_EQ(placement.bodyFrameFor(4), 2 - 12);
}

} // namespace enemy_placement_test
