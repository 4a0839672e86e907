// The classes' own keys in the level editor's view: the trigger's link and rail keys, the curve's
// vertex keys, terrain painting and smoothing, and the icon a skinless object shows.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/curves/EditorBezierSegment.h"
#include "game/level/model/EditingTestBed.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/level/placements/EditorEnemyMixer.h"
#include "game/level/scenery/EditorTerrain.h"
#include "platform/KeyCodes.h"
#include "support/EffectFixture.h"

#include <gtest/gtest.h>

#include <vector>

using editingtest::EditBed;

namespace editing_keys_test
{

std::vector<ZeqBase*> slotsOf(const EditorTriggerPoint* t)
{
    std::vector<ZeqBase*> out;
    for (const ObjectRef& r : t->pSpawned)
        out.push_back(r.get());
    return out;
}

std::vector<V3> verticesOf(const EditorBezierPath* path)
{
    std::vector<V3> out;
    for (EditorBezierVertex* v = path->firstVertex(); v; v = path->nextVertex(v))
        out.push_back(v->vertex);
    return out;
}

} // namespace editing_keys_test

using editing_keys_test::slotsOf;
using editing_keys_test::verticesOf;

TEST(EditingKeysTest, TriggerCtrlLTogglesTheObjectUnderThePointerAndAFollowsTheRail)
{
    EditBed bed("EditTriggerKeys");
    auto* trigger = bed.add<EditorTriggerPoint>(bed.level->triggerList);
    std::vector<EditorZone*> zones;
    for (int i = 0; i < 12; ++i)
        zones.push_back(bed.add<EditorZone>(bed.level->miscList));
    for (int i = 0; i < 5; ++i)
        trigger->pSpawned[i].set(zones[i]);
    PointerDispatcher* dispatcher = zeq->pPointerDispatcher;

    // Named in slot 2: out, the later ones close up.
    dispatcher->hover.set(zones[2]);
    EXPECT_TRUE(bed.press(trigger, {DIK_L}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    std::vector<ZeqBase*> expected = {zones[0], zones[1], zones[3], zones[4], nullptr,
                                      nullptr,  nullptr,  nullptr,  nullptr,  nullptr};
    EXPECT_EQ(slotsOf(trigger), expected);
    // Not named: into the first empty slot; with all ten in use, into the last.
    for (int i = 5; i < 12; ++i) {
        dispatcher->hover.set(zones[i]);
        bed.press(trigger, {DIK_L}, {DIK_LCONTROL}, MODIFIERS_CTRL);
    }
    expected = {zones[0], zones[1], zones[3], zones[4], zones[5], zones[6], zones[7], zones[8], zones[9], zones[11]};
    EXPECT_EQ(slotsOf(trigger), expected);
    // L without Ctrl, or nothing under the pointer, leaves the slots.
    bed.press(trigger, {DIK_L});
    dispatcher->hover.set(nullptr);
    bed.press(trigger, {DIK_L}, {DIK_LCONTROL}, MODIFIERS_CTRL);
    EXPECT_EQ(slotsOf(trigger), expected);

    // A rail along x from 100: A takes the pointer's rail distance, a move the trigger's own.
    bed.add<EditorCameraRailNode>(bed.level->cameraRailNodeList, V3(100.0f, 0.0f, 0.0f));
    bed.add<EditorCameraRailNode>(bed.level->cameraRailNodeList, V3(1100.0f, 0.0f, 0.0f));
    bed.pointer(V3(400.0f, 250.0f, 0.0f), V3(400.0f, 250.0f, 0.0f));
    EXPECT_TRUE(bed.press(trigger, {DIK_A}));
    EXPECT_FLOAT_EQ(trigger->railActivationLength, 300.0f);
    trigger->moveBy(700.0f, -40.0f, 0.0f);
    EXPECT_FLOAT_EQ(trigger->railActivationLength, 600.0f);
    // With a modifier A is no trigger key.
    EXPECT_FALSE(bed.press(trigger, {DIK_A}, {DIK_LSHIFT}, MODIFIERS_SHIFT));
    EXPECT_FLOAT_EQ(trigger->railActivationLength, 600.0f);
}

TEST(EditingKeysTest, LinkKeysOfTheNavigatorAndTheMixerFillTheirSlotsInOrder)
{
    EditBed bed("EditLinkKeys");
    auto* mixer = bed.add<EditorEnemyMixer>(bed.level->miscList);
    std::vector<EditorEnemy*> enemies;
    for (int i = 0; i < 4; ++i)
        enemies.push_back(bed.add<EditorEnemy>(bed.level->miscList));
    for (EditorEnemy* e : enemies) {
        zeq->pPointerDispatcher->hover.set(e);
        EXPECT_TRUE(bed.press(mixer, {DIK_L}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    }
    EXPECT_EQ(mixer->pEnemyType[0].get(), enemies[0]);
    EXPECT_EQ(mixer->pEnemyType[1].get(), enemies[1]);
    EXPECT_EQ(mixer->pEnemyType[2].get(), enemies[3]);

    // Ctrl+N: a navigator beside the placement, after it in its list, edited; a second Ctrl+N
    // edits the same one.
    auto* enemy = enemies[0];
    enemy->moveBy(100.0f, 50.0f, 0.0f);
    EXPECT_TRUE(bed.press(enemy, {DIK_N}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    auto* navigator = enemy->pNavigator.as<EditorNavigator>();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(static_cast<ZeqBase*>(enemy->next), navigator);
    EXPECT_EQ(navigator->position.x, 132.0f);
    EXPECT_EQ(navigator->position.y, 18.0f);
    EXPECT_EQ(bed.editing.edited, navigator);
    EXPECT_TRUE(bed.press(enemy, {DIK_N}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    EXPECT_EQ(enemy->pNavigator.get(), navigator);
}

TEST(EditingKeysTest, CurveKeysAppendCloseCutAndFlattenOnlyWithoutModifiers)
{
    EditBed bed("EditCurveKeys");
    auto* path = bed.add<EditorBezierPath>(bed.level->bezierList, V3(100.0f, 0.0f, 0.0f));
    const struct {
        const char* what;
        int32_t key;
        V3 pointer;
        int32_t modifiers;
        std::vector<V3> vertices;
        bool bLooping;
    } rows[] = {
        {"A appends at the pointer, in the curve's space",
         DIK_A,
         V3(100.0f, 30.0f, 0.0f),
         MODIFIERS_NONE,
         {V3(0.0f, 30.0f, 0.0f)},
         false},
        {"again",
         DIK_A,
         V3(160.0f, 90.0f, 0.0f),
         MODIFIERS_NONE,
         {V3(0.0f, 30.0f, 0.0f), V3(60.0f, 90.0f, 0.0f)},
         false},
        {"with Shift nothing",
         DIK_A,
         V3(400.0f, 0.0f, 0.0f),
         MODIFIERS_SHIFT,
         {V3(0.0f, 30.0f, 0.0f), V3(60.0f, 90.0f, 0.0f)},
         false},
        {"a third",
         DIK_A,
         V3(220.0f, 30.0f, 0.0f),
         MODIFIERS_NONE,
         {V3(0.0f, 30.0f, 0.0f), V3(60.0f, 90.0f, 0.0f), V3(120.0f, 30.0f, 0.0f)},
         false},
        {"D takes the last away", DIK_D, V3(), MODIFIERS_NONE, {V3(0.0f, 30.0f, 0.0f), V3(60.0f, 90.0f, 0.0f)}, false},
        {"but never below two", DIK_D, V3(), MODIFIERS_NONE, {V3(0.0f, 30.0f, 0.0f), V3(60.0f, 90.0f, 0.0f)}, false},
        {"L flattens", DIK_L, V3(), MODIFIERS_NONE, {V3(0.0f, 0.0f, 0.0f), V3(60.0f, 0.0f, 0.0f)}, false},
        {"C closes the loop", DIK_C, V3(), MODIFIERS_NONE, {V3(0.0f, 0.0f, 0.0f), V3(60.0f, 0.0f, 0.0f)}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bed.pointer(row.pointer, row.pointer);
        const int32_t modifierKey = row.modifiers == MODIFIERS_SHIFT ? DIK_LSHIFT : 0;
        if (modifierKey)
            bed.press(path, {row.key}, {modifierKey}, row.modifiers);
        else
            bed.press(path, {row.key});
        const std::vector<V3> got = verticesOf(path);
        ASSERT_EQ(got.size(), row.vertices.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, row.vertices[i].x);
            EXPECT_FLOAT_EQ(got[i].y, row.vertices[i].y);
        }
        EXPECT_EQ(path->bLooping, row.bLooping);
    }
    // Flattened handles: a quarter of the step, the last one's that of the last step.
    const EditorBezierVertex* first = path->firstVertex();
    EXPECT_FLOAT_EQ(first->tangent.x, 15.0f);
    EXPECT_FLOAT_EQ(path->nextVertex(first)->tangent.x, 15.0f);
    // The loop's closing segment joins the measured length (it swings out past both ends).
    EXPECT_EQ(path->segmentCount(), 2);
    EXPECT_GT(path->totalLength, 120.0f);

    // M held while the pointer moves drags the nearest vertex there.
    bed.pointer(V3(165.0f, 20.0f, 0.0f), V3(160.0f, 0.0f, 0.0f));
    bed.keys({}, {DIK_M});
    EXPECT_TRUE(bed.send(path, EVENT_POINTER_MOVED));
    EXPECT_FLOAT_EQ(path->nextVertex(first)->vertex.x, 65.0f);
    EXPECT_FLOAT_EQ(path->nextVertex(first)->vertex.y, 20.0f);
}

TEST(EditingKeysTest, TerrainPaintingFollowsThePointerAndSmoothingWidensTheSelection)
{
    EditBed bed("EditTerrain");
    auto* terrain = bed.add<EditorTerrain>(bed.level->terrainList);
    // Nine points 100 apart from x = -400; top 500, bottom 0.
    terrain->resizeTerrain(9, 100);
    for (int32_t i = 0; i < 9; ++i)
        terrain->setHeights(500.0f, 0.0f, i);
    auto heights = [&](int32_t edge) {
        std::vector<float> out;
        for (int32_t i = 0; i < 9; ++i)
            out.push_back(terrain->height(edge, i));
        return out;
    };
    const struct {
        const char* what;
        int32_t key;
        V3 from, to;
        std::vector<float> top, bottom;
    } rows[] = {
        {"A paints the top between the two pointer positions, either way round",
         DIK_A,
         V3(-100.0f, 300.0f, 0.0f),
         V3(-300.0f, 100.0f, 0.0f),
         {500.0f, 100.0f, 200.0f, 300.0f, 500.0f, 500.0f, 500.0f, 500.0f, 500.0f},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one index: the earlier position's height",
         DIK_A,
         V3(305.0f, 450.0f, 0.0f),
         V3(310.0f, 50.0f, 0.0f),
         {500.0f, 100.0f, 200.0f, 300.0f, 500.0f, 500.0f, 500.0f, 450.0f, 500.0f},
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Z paints the bottom, never above the top",
         DIK_Z,
         V3(-400.0f, 50.0f, 0.0f),
         V3(-300.0f, 150.0f, 0.0f),
         {500.0f, 100.0f, 200.0f, 300.0f, 500.0f, 500.0f, 500.0f, 450.0f, 500.0f},
         {50.0f, 100.0f, 0, 0, 0, 0, 0, 0, 0}},
        {"D only selects",
         DIK_D,
         V3(0.0f, 0.0f, 0.0f),
         V3(100.0f, 999.0f, 0.0f),
         {500.0f, 100.0f, 200.0f, 300.0f, 500.0f, 500.0f, 500.0f, 450.0f, 500.0f},
         {50.0f, 100.0f, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bed.pointer(row.to, row.from);
        bed.keys({}, {row.key});
        bed.send(terrain, EVENT_POINTER_MOVED);
        EXPECT_EQ(heights(EditorTerrain::EDGE_TOP), row.top);
        EXPECT_EQ(heights(EditorTerrain::EDGE_BOTTOM), row.bottom);
    }
    // The top selection covers 1..3, 7 and 4..5 (one range, 1..7); the bottom 0..1 and 4..5.
    EXPECT_EQ(terrain->selectionStart[0], 1);
    EXPECT_EQ(terrain->selectionEnd[0], 7);
    EXPECT_EQ(terrain->selectionStart[1], 0);
    EXPECT_EQ(terrain->selectionEnd[1], 5);

    // Shift+D clears them; S then smooths nothing but still widens the (empty) selections.
    EXPECT_FALSE(bed.press(terrain, {DIK_D}, {DIK_LSHIFT}, MODIFIERS_SHIFT));
    const std::vector<float> top = heights(EditorTerrain::EDGE_TOP);
    bed.press(terrain, {DIK_S});
    EXPECT_EQ(heights(EditorTerrain::EDGE_TOP), top);
    EXPECT_FALSE(terrain->isSelected(EditorTerrain::EDGE_TOP, 4));
    // Ctrl+S selects everything first: each inner point takes the mean of its neighbours, the
    // left one already smoothed.
    bed.press(terrain, {DIK_S}, {DIK_LCONTROL}, MODIFIERS_CTRL);
    std::vector<float> expected = top;
    for (int32_t i = 1; i < 8; ++i)
        expected[size_t(i)] = (expected[size_t(i - 1)] + top[size_t(i + 1)]) * 0.5f;
    EXPECT_EQ(heights(EditorTerrain::EDGE_TOP), expected);
    // A focus clears the selections.
    bed.send(terrain, EVENT_FOCUS_GAINED);
    EXPECT_FALSE(terrain->isSelected(EditorTerrain::EDGE_BOTTOM, 0));
}

namespace editing_keys_test
{
struct EditingIconTest : effecttest::EffectFixture {
};
} // namespace editing_keys_test

using editing_keys_test::EditingIconTest;

TEST_F(EditingIconTest, ASkinlessObjectShowsItsIconOnlyInTheEditingView)
{
    startGraphics();
    editingtest::TestEditing editing;
    EditorZone zone;
    zone.editorSkin = skin(u"glint:0");
    zone.position = V3(40.0f, 20.0f, 0.0f);
    zone.updateXform();
    auto centre = [&](const CapturedImage& image) {
        return image.pixels[size_t(py(20.0f)) * image.width + size_t(px(40.0f))] & 0x00ffffffu;
    };
    // In play nothing of it shows.
    const std::unique_ptr<CapturedImage> play = frame([&] { zone.render(); });
    EXPECT_EQ(centre(*play), 0u);
    LevelEditing::setActive(&editing);
    const std::unique_ptr<CapturedImage> edited = frame([&] { zone.render(); });
    LevelEditing::setActive(nullptr);
    EXPECT_EQ(centre(*edited), 0x00ffffffu);
    // The icon stands in for the drawing only: the object is skinless again.
    EXPECT_EQ(zone.pSkin, nullptr);
}
