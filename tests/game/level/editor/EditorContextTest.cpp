// The level editor's context on the real game: a new level as the game-wide edited level and the
// only screen, the wheel zoom about the pointer and its limits, the inspector opened once per
// object and closed by the object's death, the class list, the function keys, the display
// switches after loading, and the parts a new level gets from the editor.
#include "game/level/editor/EditorContext.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyClass.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/images/Quad.h"
#include "game/frontend/editorgui/PropertyPanel.h"
#include "game/frontend/editorgui/PropertyWidget.h"
#include "game/level/model/A99Object.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/level/scenery/SceneryTerrainDeco.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace editor_context_test
{

// Runs an editor context on a fresh level inside the running game, driving it by input events,
// direct calls and whole frames, then reading the result back from the context, the level and the
// game. SetUp makes the level the edited one and adds it to the context manager before each test
// body starts. The edited-level slot is shared by the game, the context and
// LevelEditing::active(), so a test that changes it affects what all three report. Input takes
// effect only when a frame runs after it.
class EditorContextTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        level = new EditorLevel;
        // The context comes with the layers: a level that skips this call has none, as the bare
        // level in the first test shows. The cast below therefore has to follow it.
        level->createLayers();
        level->bEscapeCloses = false;
        context = dynamic_cast<EditorContext*>(level->editor);
        ASSERT_NE(context, nullptr);
        EditorContext::setEditedLevel(level);
        game->contextManager->addChildContext(level);
        frames(2);
    }
    void TearDown() override
    {
        // Goes before the base teardown, so no level is registered as edited while the game is
        // taken down.
        EditorContext::setEditedLevel(nullptr);
        GameFixture::TearDown();
    }

    // The mouse wheel turned one notch (forward > 0), seen by a frame.
    void wheel(int notches)
    {
        platform::WindowEvent event;
        event.type = platform::WindowEvent::MOUSE_WHEEL;
        // One notch counts as 120 units of wheel delta, so -1 sends -120.
        event.wheelDelta = notches * 120;
        WMhooks::dispatch(event);
        frame();
    }

    // Handed to the context manager in SetUp and not deleted by the fixture.
    EditorLevel* level = nullptr;
    // Borrowed from level->editor, so it is valid only as long as the level is.
    EditorContext* context = nullptr;
};

TEST_F(EditorContextTest, ANewLevelGetsItsContextWhichBecomesTheActiveEditingView)
{
    EXPECT_EQ(context->parent, level);
    EXPECT_EQ(static_cast<ZeqBase*>(level->getLastChild()), static_cast<ZeqBase*>(context));
    EXPECT_EQ(LevelEditing::active(), static_cast<LevelEditing*>(context));
    EXPECT_EQ(context->editedLevel(), level);
    EXPECT_EQ(game->editedLevel, level);
    EXPECT_EQ(context->getClass()->classId, 0xa84115c7u);
    EXPECT_EQ(context->levelName, u"none");
    EXPECT_EQ(context->gridSize(), 16);
    EXPECT_EQ(context->editorCamera.z, -400.0f);
    EXPECT_FALSE(context->animate());
    // The editor's UIDs come from its counter.
    context->nextEditorObjectUID = 7;
    EXPECT_EQ(context->takeEditorUID(), 7);
    EXPECT_EQ(context->nextEditorObjectUID, 8);
    // editedLevel() follows the game-wide slot and not the parent: the context is still a child of
    // the level here, yet reports null.
    EditorContext::setEditedLevel(nullptr);
    EXPECT_EQ(LevelEditing::active(), nullptr);
    EXPECT_EQ(context->editedLevel(), nullptr);
    // A level without a context is not taken.
    auto bare = std::make_unique<EditorLevel>();
    // createLayers() was never called on this one, so the slot emptied above has to stay empty.
    EditorContext::setEditedLevel(bare.get());
    EXPECT_EQ(game->editedLevel, nullptr);
    EXPECT_EQ(LevelEditing::active(), nullptr);
    // The context going with its level clears the slot.
    EditorContext::setEditedLevel(level);
    auto* other = new EditorLevel;
    other->createLayers();
    EditorContext::setEditedLevel(other);
    EXPECT_EQ(game->editedLevel, other);
    // The slot ends up null and does not fall back to the first level, although that one still
    // exists and was the edited one before.
    delete other;
    EXPECT_EQ(game->editedLevel, nullptr);
    EXPECT_EQ(LevelEditing::active(), nullptr);
}

TEST_F(EditorContextTest, TheWheelZoomsAboutThePointerWithinItsLimits)
{
    // A notch halves or doubles z, then the limits cut in: -30 would halve to -15 but stops at
    // -25, and -4000 would double to -8000 but stops at -6400.
    const struct {
        const char* name;
        float z;
        int notches;
        float expectedZ;
    } rows[] = {
        {"forward near the nearest stops there", -30.0f, 1, -25.0f},
        {"forward halves", -400.0f, 1, -200.0f},
        {"backward doubles", -400.0f, -1, -800.0f},
        {"backward near the farthest stops there", -4000.0f, -1, -6400.0f},
    };
    // The pointer off the middle, so that the camera's x and y must move.
    pointAt(V3(600.0f, 300.0f, 0.0f));
    frame();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        context->setEditorCamera(V3(50.0f, -20.0f, row.z));
        frame();
        wheel(row.notches);
        const V3 p = level->pointerPosition;
        // The ratio comes from the limited z, so x and y shift only as far as the zoom really
        // went. The point under the pointer keeps its place: with p.x at 250 and a ratio of 0.5,
        // the camera's x goes from 50 to 250 - 200 * 0.5 = 150.
        const float ratio = row.expectedZ / row.z;
        EXPECT_FLOAT_EQ(context->editorCamera.z, row.expectedZ);
        EXPECT_FLOAT_EQ(context->editorCamera.x, p.x - (p.x - 50.0f) * ratio);
        EXPECT_FLOAT_EQ(context->editorCamera.y, p.y - (p.y + 20.0f) * ratio);
        // With the pointer at x = 50 the formula above would hold without any movement, so this
        // makes sure the case is a real one.
        EXPECT_NE(context->editorCamera.x, 50.0f);
        EXPECT_EQ(level->camera->eye.z, row.expectedZ);
        // The rear parallax layer follows the editor camera at half its x.
        EXPECT_EQ(level->layers[EditorLevel::LAYER_REARPARALLAX]->camera->eye.x, context->editorCamera.x * 0.5f);
    }
}

TEST_F(EditorContextTest, EditingOneObjectTwiceRebuildsNothingAndItsDeathClosesTheInspector)
{
    auto* object = new A99Object;
    level->miscList->addChild(object);
    context->setEditedObject(object);
    PropertyInspector* inspector = context->inspector();
    PropertyWidget* rows = inspector->rootRow();
    PropertyContainer* shown = inspector->properties();
    // Without this, the comparison after the second call could pass on two null pointers.
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(context->editedObject(), object);
    EXPECT_EQ(inspector->start.x, context->inspectorHome.x);
    EXPECT_EQ(inspector->start.y, context->inspectorHome.y);
    // The same row and container addresses afterwards show that the second call left the
    // inspector's contents alone.
    context->setEditedObject(object);
    EXPECT_EQ(inspector->rootRow(), rows);
    EXPECT_EQ(inspector->properties(), shown);
    frames(2);

    object->netDelete();
    frames(2);
    EXPECT_EQ(context->editedObject(), nullptr);
    EXPECT_EQ(inspector->rootRow(), nullptr);
    EXPECT_EQ(inspector->properties(), nullptr);
}

TEST_F(EditorContextTest, TheFunctionKeysShowTheClassesTheLevelAndTheContextAndSwitchTheAnimation)
{
    tap(SDL_SCANCODE_F2);
    EXPECT_EQ(context->editedObject(), level);
    tap(SDL_SCANCODE_F3);
    EXPECT_EQ(context->editedObject(), context);
    tap(SDL_SCANCODE_F4);
    EXPECT_TRUE(context->animate());
    tap(SDL_SCANCODE_F4);
    EXPECT_FALSE(context->animate());

    tap(SDL_SCANCODE_F1);
    // The class list is no edited object: the inspector has properties to show while
    // editedObject() is null.
    EXPECT_EQ(context->editedObject(), nullptr);
    PropertyContainer* classes = context->inspector()->properties();
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->getName(), u"CLASSES");
    std::vector<UString> names;
    for (ChildIterator it(classes, 0); !it.bDone; it.next()) {
        auto* row = dynamic_cast<PropertyClass*>(it.get<ZeqBase>());
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->heldObject, nullptr);
        EXPECT_TRUE(row->heldObject->getClass()->isKindOf(EditorObject::staticClass()));
        names.push_back(row->getName());
    }
    // The expected number is taken from the class register, so a new editor class needs no change
    // here.
    size_t editorClasses = 0;
    for (ClassRecord* r : RuntimeClassManager::getInstance()->classArray)
        if (r->isKindOf(EditorObject::staticClass())) ++editorClasses;
    EXPECT_EQ(names.size(), editorClasses);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // isKindOf() also holds for the class itself, so the base class has a row of its own, while
    // EditorLevel, which is not an EditorObject, has none.
    EXPECT_NE(std::find(names.begin(), names.end(), u"EditorObject"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"EditorTerrain"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"EditorLevel"), names.end());
    EXPECT_NE(context->inspector()->rootRow(), nullptr);
}

TEST_F(EditorContextTest, DisplaySwitchesGoOffAfterLoadingOnlyInReleaseOutsideTheEditor)
{
    const struct {
        const char* name;
        bool bRelease;
        bool bEditing;
        bool bExpectOn;
    } rows[] = {
        {"release, not edited", true, false, false},
        {"release, edited", true, true, true},
        {"debug, not edited", false, false, true},
    };
    // The flag lives in the shared zeq object and must be put back. The checks in the loop are
    // EXPECTs, so a failing row still reaches the line that restores it.
    const bool bWasRelease = zeq->bRelease;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, since a row that switches them off would otherwise decide the
        // result of the next.
        context->bShowHulls = context->bShowBezierPaths = context->bShowTriggerAreas = true;
        EditorContext::setEditedLevel(row.bEditing ? level : nullptr);
        zeq->bRelease = row.bRelease;
        context->netPostReplicate();
        EXPECT_EQ(context->bShowHulls, row.bExpectOn);
        EXPECT_EQ(context->bShowBezierPaths, row.bExpectOn);
        EXPECT_EQ(context->bShowTriggerAreas, row.bExpectOn);
    }
    zeq->bRelease = bWasRelease;
}

TEST_F(EditorContextTest, DefaultObjectsAreATerrainThreeDecorationsARailAndAPlacedObject)
{
    level->createDefaultObjects();
    auto* terrain = dynamic_cast<EditorTerrain*>(level->terrainList->getFirstChild());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->segments, EditorTerrain::DEFAULT_SEGMENTS);

    std::vector<UString> decorations;
    A99Object* placed = nullptr;
    // Children of other types are passed over. Decorations are collected in child order, so the
    // comparison below checks their sequence as well as their images.
    for (ChildIterator it(level->layers[EditorLevel::LAYER_FRONT], 0); !it.bDone; it.next()) {
        if (auto* deco = dynamic_cast<SceneryTerrainDecoWaving*>(it.get<ZeqBase>())) {
            EXPECT_EQ(deco->terrain(), terrain);
            decorations.push_back(zeq->pResourceManager->findName(deco->pSkinRefQuad));
        } else if (auto* object = dynamic_cast<A99Object*>(it.get<ZeqBase>())) {
            placed = object;
        }
    }
    EXPECT_EQ(decorations, (std::vector<UString>{u"seaweed:0", u"underwaterRockTrims:0", u"underwaterRock:0"}));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(zeq->pResourceManager->findName(placed->pSkin), u"velmorans:0");

    const struct {
        float x, y;
        int32_t type;
    } nodes[] = {{-400.0f, 240.0f, 0}, {400.0f, 240.0f, 2}, {1200.0f, 240.0f, 2}};
    ZeqBase* node = level->cameraRailNodeList->getFirstChild();
    for (const auto& expected : nodes) {
        // A missing node makes the cast give null, so a short rail stops at the assertion before
        // anything is read from it.
        auto* rail = dynamic_cast<EditorCameraRailNode*>(node);
        ASSERT_NE(rail, nullptr);
        EXPECT_EQ(rail->position.x, expected.x);
        EXPECT_EQ(rail->position.y, expected.y);
        EXPECT_EQ(rail->nodeType, expected.type);
        node = static_cast<ZeqBase*>(node->next);
    }
    // Nothing may follow the third node, which makes the expected count exact.
    EXPECT_EQ(node, nullptr);
}

} // namespace editor_context_test
