// How the enemy placements show in the editor: each wears its drawn picture or the editor's icon,
// and the creature previews the frame of its body sheet that its sub-skin names, or nothing.
#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Skin.h"
#include "game/level/placements/EditorBossCave.h"
#include "game/level/placements/EditorBossJellyfish.h"
#include "game/level/placements/EditorChaingun.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/placements/EditorPlainEnemy.h"
#include "game/level/placements/EditorQuoblin.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "tests/game/level/placements/EnemyPlacementBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace enemy_placement_test
{

using EnemyPlacementLookTest = EnemyBenchTest;

TEST_F(EnemyPlacementLookTest, EachPlacementWearsItsPictureOrIconAndTheCreaturePreviewsItsBodyFrame)
{
    bench->addContent({"editor_icons", "quobling", "quoblingScuba", "chaingunBase", "bossCave", "bossJellyfish",
                       "quoblinBodyZigzag"});
    auto skinNamed = [](const char16_t* name) { return zeq->pResourceManager->find<Skin>(false, name); };
    const struct {
        const char* what;
        std::function<EditorObject*()> make;
        bool bIcon; // the editor's icon rather than the drawn picture
        const char16_t* skin;
    } rows[] = {
        {"young creature", [] { return new EditorQuobling; }, false, u"quobling:0"},
        {"young diver", [] { return new EditorQuoblingScuba; }, false, u"quoblingScuba:0"},
        {"carrier", [] { return new EditorPlainEnemy; }, false, u"editor_icons:23"},
        {"turret", [] { return new EditorChaingun; }, false, u"chaingunBase:0"},
        {"cave boss", [] { return new EditorBossCave; }, false, u"bossCave:0"},
        {"jellyfish boss", [] { return new EditorBossJellyfish; }, false, u"bossJellyfish:0"},
        {"mixer", [] { return new EditorEnemyMixer; }, true, u"editor_icons:10"},
        {"timed spawner", [] { return new EditorEnemySpawner; }, true, u"editor_icons:11"},
        {"keep-N spawner", [] { return new EditorSpawnerN; }, true, u"editor_icons:24"},
        {"group", [] { return new EditorEnemyGroup; }, true, u"editor_icons:25"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<EditorObject> placement(row.make());
        ASSERT_NE(skinNamed(row.skin), nullptr);
        EXPECT_EQ(row.bIcon ? placement->editorSkin : placement->pSkin, skinNamed(row.skin));
    }

    // The creature shows frame subSkin of its body sheet; a frame the sheet lacks shows nothing.
    const size_t from = engine.logLines().size();
    EditorQuoblin creature;
    const struct {
        int32_t subSkin;
        const char16_t* frame; // nullptr: nothing
    } frames[] = {{0, u"quoblinBodyZigzag:0"}, {5, u"quoblinBodyZigzag:5"}, {64, nullptr}, {-1, nullptr}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.subSkin);
        creature.subSkin = f.subSkin;
        creature.refresh();
        EXPECT_EQ(creature.pSkin, f.frame ? skinNamed(f.frame) : nullptr);
    }
    EXPECT_TRUE(bench->missingResources(from).empty());
}

} // namespace enemy_placement_test
