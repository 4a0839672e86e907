// The level's objects in the level editor's view: the grid snap, the mirror cycle, reordering at
// the front layer's end, copies (refused, fresh UIDs, references kept), the scale drag's floor,
// UIDs on construction, home lists, and play, where none of it happens.
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "game/level/model/EditingTestBed.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/EditorZone.h"
#include "game/level/model/Scenery.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/level/scenery/SceneryTerrainDeco.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using editingtest::EditBed;

TEST(EditingViewTest, CtrlGSnapsToTheGridRoundingHalfUpTowardsZero)
{
    EditBed bed("EditSnap");
    const struct {
        int32_t grid;
        V3 from, to;
    } rows[] = {
        {32, V3(47.0f, -20.0f, 5.0f), V3(32.0f, 0.0f, 5.0f)},
        {32, V3(-47.0f, 20.0f, 0.0f), V3(0.0f, 32.0f, 0.0f)},
        {10, V3(15.0f, 24.0f, 0.0f), V3(20.0f, 20.0f, 0.0f)},
    };
    for (const auto& row : rows) {
        auto* o = bed.add<EditorZone>(bed.level->miscList, row.from);
        bed.editing.grid = row.grid;
        EXPECT_TRUE(bed.press(o, {DIK_G}, {DIK_LCONTROL}, MODIFIERS_CTRL));
        EXPECT_EQ(o->position.x, row.to.x);
        EXPECT_EQ(o->position.y, row.to.y);
        EXPECT_EQ(o->position.z, row.to.z);
    }
}

TEST(EditingViewTest, CtrlFCyclesTheMirrorAndRestoresTheSignsAfterThree)
{
    EditBed bed("EditMirror");
    auto* o = bed.add<EditorZone>(bed.level->miscList);
    o->scale = V3(2.0f, 3.0f, 1.0f);
    const V3 expected[] = {V3(-2.0f, 3.0f, 1.0f), V3(2.0f, -3.0f, 1.0f), V3(2.0f, 3.0f, 1.0f)};
    for (const V3& e : expected) {
        EXPECT_TRUE(bed.press(o, {DIK_F}, {DIK_LCONTROL}, MODIFIERS_CTRL));
        EXPECT_EQ(o->scale.x, e.x);
        EXPECT_EQ(o->scale.y, e.y);
    }
    // F without Ctrl is no editing key.
    EXPECT_FALSE(bed.press(o, {DIK_F}));
    EXPECT_EQ(o->scale.x, 2.0f);
}

TEST(EditingViewTest, ReorderingWithRightShiftWalksTheLayersAndStopsAtTheOuterOnes)
{
    EditBed bed("EditReorder");
    EditorLayer* const* layers = bed.level->layers;
    auto* a = bed.add<Scenery>(layers[EditorLevel::LAYER_FRONTPARALLAX]);
    auto* b = bed.add<Scenery>(layers[EditorLevel::LAYER_FRONTPARALLAX]);
    auto* c = bed.add<Scenery>(layers[EditorLevel::LAYER_FRONT]);
    auto* d = bed.add<Scenery>(layers[EditorLevel::LAYER_REARPARALLAX]);

    // The last child of the front-parallax layer stays where it is.
    bed.press(b, {DIK_PERIOD}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(b->getParent(), layers[EditorLevel::LAYER_FRONTPARALLAX]);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONTPARALLAX]->getFirstChild(), a);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONTPARALLAX]->getLastChild(), b);
    // Not the last: to the end of its layer.
    bed.press(a, {DIK_PERIOD}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONTPARALLAX]->getLastChild(), a);
    // The last of the front layer: on to the end of the front-parallax layer.
    bed.press(c, {DIK_PERIOD}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(c->getParent(), layers[EditorLevel::LAYER_FRONTPARALLAX]);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONTPARALLAX]->getLastChild(), c);
    // Backwards: the first child of the rear-parallax layer stays; another goes to the front of its
    // layer, and from there to the front of the layer behind.
    bed.press(d, {DIK_COMMA}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(d->getParent(), layers[EditorLevel::LAYER_REARPARALLAX]);
    bed.press(c, {DIK_COMMA}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONTPARALLAX]->getFirstChild(), c);
    bed.press(c, {DIK_COMMA}, {DIK_RSHIFT}, MODIFIERS_SHIFT);
    EXPECT_EQ(c->getParent(), layers[EditorLevel::LAYER_FRONT]);
    EXPECT_EQ(layers[EditorLevel::LAYER_FRONT]->getFirstChild(), c);
}

TEST(EditingViewTest, CtrlVCopiesWithFreshUidsKeepsReferencesAndHonoursTheRefusal)
{
    EditBed bed("EditCopy");
    auto* target = bed.add<EditorCollisionCircle>(bed.level->collisionList);
    auto* trigger = bed.add<EditorTriggerPoint>(bed.level->triggerList, V3(40.0f, 50.0f, 0.0f));
    trigger->pSpawned[2].set(target);
    trigger->bAlwaysShowRedArea = true;
    // A child editor object travels with the copy and needs a UID of its own as well.
    auto* inner = new EditorZone;
    trigger->addChild(inner);
    auto* chained = bed.add<EditorZone>(bed.level->triggerList, V3(1.0f, 2.0f, 0.0f));
    trigger->nextSelected = chained;
    std::vector<int32_t> sourceUids = {target->editorObjectUID, trigger->editorObjectUID, inner->editorObjectUID,
                                       chained->editorObjectUID};
    const int32_t next = bed.editing.nextUid;

    EXPECT_TRUE(bed.press(trigger, {DIK_V}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    auto* copy = dynamic_cast<EditorTriggerPoint*>(static_cast<ZeqBase*>(trigger->next));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pSpawned[2].get(), target);
    EXPECT_TRUE(copy->bAlwaysShowRedArea);
    EXPECT_EQ(copy->position.x, 50.0f);
    EXPECT_EQ(copy->position.y, 40.0f);
    auto* innerCopy = dynamic_cast<EditorZone*>(copy->getFirstChild());
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(copy->editorObjectUID, next);
    EXPECT_EQ(innerCopy->editorObjectUID, next + 1);
    // The chain's object is copied after its own source and chained after the head's copy.
    auto* chainCopy = dynamic_cast<EditorZone*>(static_cast<ZeqBase*>(chained->next));
    ASSERT_NE(chainCopy, nullptr);
    EXPECT_EQ(copy->nextSelected, chainCopy);
    EXPECT_EQ(chainCopy->editorObjectUID, next + 2);
    EXPECT_EQ(bed.editing.nextUid, next + 3);
    // Every UID of the level is its own.
    std::vector<int32_t> uids = sourceUids;
    for (auto* o : {static_cast<EditorObject*>(copy), static_cast<EditorObject*>(innerCopy),
                    static_cast<EditorObject*>(chainCopy)})
        uids.push_back(o->editorObjectUID);
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
    // The copy is found by its UID, the source by its own.
    EXPECT_EQ(EditorLevel::findEditorObjectByUID(bed.level->triggerList, next), copy);
    EXPECT_EQ(EditorLevel::findEditorObjectByUID(bed.level->triggerList, sourceUids[1]), trigger);

    // Refused: neither the object nor its chain is copied.
    const int count = bed.level->triggerList->countChildren();
    trigger->bUnduplicatable = true;
    trigger->nextSelected = chained;
    EXPECT_TRUE(bed.press(trigger, {DIK_V}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    EXPECT_EQ(bed.level->triggerList->countChildren(), count);
    EXPECT_EQ(bed.editing.nextUid, next + 3);
}

TEST(EditingViewTest, TheScaleDragNeverGoesBelowAHundredthAndKeepsTheSign)
{
    EditBed bed("EditScale");
    ZeqInput* input = zeq->pZeqInput;
    const struct {
        V3 scale;
        int32_t modifiers;
        V3 expected;
    } rows[] = {
        // Pulled from 100 to 0.5 units out: the factor 0.005 would take 1 to 0.005.
        {V3(1.0f, 1.0f, 1.0f), MODIFIERS_NONE, V3(0.01f, 0.01f, 1.0f)},
        {V3(-1.0f, -0.5f, 1.0f), MODIFIERS_NONE, V3(-0.01f, -0.01f, 1.0f)},
        {V3(4.0f, 1.0f, 1.0f), MODIFIERS_NONE, V3(0.02f, 0.01f, 1.0f)},
        // Ctrl: back to 1.
        {V3(3.0f, -2.0f, 1.0f), MODIFIERS_CTRL, V3(1.0f, 1.0f, 1.0f)},
    };
    for (const auto& row : rows) {
        auto* o = bed.add<EditorZone>(bed.level->miscList);
        o->scale = row.scale;
        o->updateXform();
        const float sx = std::fabs(row.scale.x) > 0.0f ? std::fabs(row.scale.x) : 1.0f;
        const float sy = std::fabs(row.scale.y) > 0.0f ? std::fabs(row.scale.y) : 1.0f;
        bed.pointer(V3(0.5f * sx, 0.5f * sy, 0.0f), V3(100.0f * sx, 100.0f * sy, 0.0f));
        bed.keys({}, {DIK_S}, row.modifiers);
        input->modifierState = row.modifiers;
        EXPECT_TRUE(bed.send(o, EVENT_DRAG));
        EXPECT_FLOAT_EQ(o->scale.x, row.expected.x);
        EXPECT_FLOAT_EQ(o->scale.y, row.expected.y);
        EXPECT_EQ(o->position.x, 0.0f); // scaled, not moved
    }
    // Without R or S a drag moves by whole units, the chain with it.
    auto* head = bed.add<EditorZone>(bed.level->miscList);
    auto* follower = bed.add<EditorZone>(bed.level->miscList, V3(5.0f, 5.0f, 0.0f));
    head->nextSelected = follower;
    bed.keys({});
    bed.pointer(V3(12.7f, -3.9f, 0.0f), V3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(bed.send(head, EVENT_DRAG));
    EXPECT_EQ(head->position.x, 12.0f);
    EXPECT_EQ(head->position.y, -3.0f);
    EXPECT_EQ(follower->position.x, 17.0f);
    EXPECT_EQ(follower->position.y, 2.0f);
}

TEST(EditingViewTest, FocusMakesTheEditedObjectAndNewObjectsTakeUidsAndHomeLists)
{
    EditBed bed("EditFocus");
    auto* zone = bed.add<EditorZone>(bed.level->miscList, V3(7.0f, 8.0f, 0.0f));
    EXPECT_EQ(zone->editorObjectUID, 100);
    zone->nextSelected = bed.add<EditorZone>(bed.level->miscList);
    EXPECT_TRUE(bed.send(zone, EVENT_FOCUS_GAINED));
    EXPECT_EQ(bed.editing.edited, zone);
    EXPECT_EQ(bed.editing.cursorAt.x, 7.0f);
    EXPECT_EQ(zone->nextSelected, nullptr);
    // Ctrl+Z brings the object back to the cursor.
    zone->moveBy(30.0f, 0.0f, 0.0f);
    EXPECT_TRUE(bed.press(zone, {DIK_Z}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    EXPECT_EQ(zone->position.x, 7.0f);
    // Delete marks the object dead unless it is protected.
    zone->bUndeletable = true;
    EXPECT_TRUE(bed.press(zone, {DIK_DELETE}));
    EXPECT_FALSE(zone->bDead);
    zone->bUndeletable = false;
    EXPECT_TRUE(bed.press(zone, {DIK_DELETE}));
    EXPECT_TRUE(zone->bDead);

    EditorLevel* l = bed.level.get();
    const struct {
        EditorObject* object;
        ZeqBase* home;
    } rows[] = {
        {new EditorZone, l->miscList},
        {new Scenery, l->layers[EditorLevel::LAYER_FRONT]},
        {new EditorCameraRailNode, l->cameraRailNodeList},
        {new EditorTriggerPoint, l->triggerList},
        {new EditorCollisionCircle, l->collisionList},
    };
    for (const auto& row : rows) {
        std::unique_ptr<EditorObject> owned(row.object);
        row.object->netPostReplicate();
        EXPECT_EQ(row.object->homeList, row.home);
    }
}

TEST(EditingViewTest, InPlayNoEditingBehaviourRuns)
{
    EditBed bed("EditPlay");
    LevelEditing::setActive(nullptr);
    auto* zone = bed.add<EditorZone>(bed.level->miscList, V3(47.0f, -20.0f, 0.0f));
    EXPECT_EQ(zone->editorObjectUID, -1);
    EXPECT_FALSE(bed.press(zone, {DIK_DELETE}));
    EXPECT_FALSE(bed.press(zone, {DIK_G}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    EXPECT_FALSE(bed.press(zone, {DIK_V}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    EXPECT_FALSE(zone->bDead);
    EXPECT_EQ(zone->position.x, 47.0f);
    EXPECT_EQ(bed.level->miscList->countChildren(), 1);
    EXPECT_FALSE(bed.send(zone, EVENT_FOCUS_GAINED));
    EXPECT_EQ(bed.editing.edited, nullptr);
    bed.pointer(V3(47.0f, -20.0f, 0.0f), V3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(zone->isMouseInside());
    zone->netPostReplicate();
    EXPECT_EQ(zone->homeList, nullptr);
}

TEST(EditingViewTest, ACopiedDecorationSitsOnTheSameTerrain)
{
    EditBed bed("EditCopyDeco");
    auto* terrain = bed.add<EditorTerrain>(bed.level->terrainList);
    terrain->resizeTerrain(8, 32);
    auto* deco = bed.add<SceneryTerrainDeco>(bed.level->layers[EditorLevel::LAYER_FRONT]);
    deco->pTerrain.set(terrain);
    deco->constructCall.terrain.set(terrain);
    deco->refresh();
    EXPECT_TRUE(bed.press(deco, {DIK_V}, {DIK_LCONTROL}, MODIFIERS_CTRL));
    auto* copy = dynamic_cast<SceneryTerrainDeco*>(static_cast<ZeqBase*>(deco->next));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pTerrain.get(), terrain);
    EXPECT_EQ(copy->constructCall.terrain.get(), terrain);
    EXPECT_EQ(bed.level->terrainList->countChildren(), 1);
    EXPECT_NE(copy->editorObjectUID, deco->editorObjectUID);
}
