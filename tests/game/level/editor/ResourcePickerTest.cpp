// The level editor's resource picker on the real game's resources: the icon scale rule, tiles and
// camera kept between openings for one class, the typed filter, a pick with the pointer and a
// press beside every tile.
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/images/Skin.h"
#include "game/level/editor/EditorContext.h"
#include "game/level/editor/EditorOverlayContext.h"
#include "game/level/model/EditorLevel.h"
#include "support/GameFixture.h"

#include <string>
#include <vector>

namespace resource_picker_test
{

// The slot's owner: counts the change events it is told of.
class ResourcePickerOwner : public ZeqBase
{
public:
    // Counts before handing the event on, so the base class still sees every event, a null one
    // included.
    bool onEvent(ObjectEvent* event) override
    {
        if (event && event->type == EVENT_OBJECT_CHANGED) ++changes;
        return ZeqBase::onEvent(event);
    }
    int changes = 0;
};

class ResourcePickerTest : public testsupport::GameFixture
{
protected:
    // The order matters: the layers exist before the level becomes a child context, and the level
    // is set as the edited one before the two frames run. A failed assertion here leaves picker
    // null, and the tests use it unchecked.
    void SetUp() override
    {
        GameFixture::SetUp();
        level = new EditorLevel;
        level->createLayers();
        level->bEscapeCloses = false;
        context = dynamic_cast<EditorContext*>(level->editor);
        ASSERT_NE(context, nullptr);
        EditorContext::setEditedLevel(level);
        game->contextManager->addChildContext(level);
        frames(2);
        picker = context->resourcePicker();
        ASSERT_NE(picker, nullptr);
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the static edited-level pointer does not outlast
        // the level.
        EditorContext::setEditedLevel(nullptr);
        GameFixture::TearDown();
    }

    // Keeps child order, which the sorting check and the use of the first tile rely on; children
    // of other classes fail the cast and are skipped.
    std::vector<EditorSkinTile*> tiles() const
    {
        std::vector<EditorSkinTile*> out;
        for (ChildIterator it(picker, 0); !it.bDone; it.next())
            if (auto* tile = dynamic_cast<EditorSkinTile*>(it.get<ZeqBase>())) out.push_back(tile);
        return out;
    }
    // Filtering hides a tile's icon and leaves the tile a child, so this can be shorter than
    // tiles().
    std::vector<EditorSkinTile*> shownTiles() const
    {
        std::vector<EditorSkinTile*> out;
        for (EditorSkinTile* tile : tiles())
            if (!tile->icon.bHidden) out.push_back(tile);
        return out;
    }
    // The picker opened on the slot as the top screen, as the editing view opens it.
    void openOn(Skin** slot)
    {
        // The owner is null, so only the slot and the tiles matter here. The assertion below ends
        // this helper, not the calling test.
        context->openPicker(nullptr, slot, Skin::staticClass());
        frame();
        ASSERT_EQ(top(), picker);
    }
    // A world point of the picker (camera at the origin) as a pointer position.
    static V3 pointerAt(const V3& world) { return V3(world.x + 400.0f, world.y + 240.0f, 0.0f); }

    EditorLevel* level = nullptr;
    EditorContext* context = nullptr;
    EditorOverlayContext* picker = nullptr;
};

TEST(ResourcePickerScale, IconsUpToEightyUnitsShowAtHalfSizeLargerOnesFortyOnTheLongerSide)
{
    // The scale is the smaller of 0.5 and 40 divided by the longer side: 160 x 40 gives 40/160 =
    // 0.25, 60 x 30 stays at 0.5, and 80 x 80 is where both agree. The last row has its height as
    // the longer side: 40/400 = 0.1.
    const struct {
        float w, h, scale;
    } rows[] = {
        {160.0f, 40.0f, 0.25f}, {60.0f, 30.0f, 0.5f},  {80.0f, 80.0f, 0.5f},
        {100.0f, 20.0f, 0.4f},  {20.0f, 400.0f, 0.1f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(EditorOverlayContext::iconScale(row.w, row.h), row.scale) << row.w << " x " << row.h;
}

TEST_F(ResourcePickerTest, OpenedTwiceForOneClassKeepsTilesAndCameraButResetsDepthAndFilter)
{
    Skin* slot = nullptr;
    openOn(&slot);
    const std::vector<EditorSkinTile*> first = tiles();
    ASSERT_GT(first.size(), 3u);
    EXPECT_EQ(picker->clearColour, 0xff400040u);
    // Strictly ascending, so a duplicate name fails as well as a wrong order.
    for (size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_LT(first[i]->name, first[i + 1]->name);
    for (EditorSkinTile* tile : first)
        EXPECT_TRUE(zeq->pResourceManager->find(false, tile->name)->getClass()->isKindOf(Skin::staticClass()));

    // All three coordinates leave their defaults, so the reopening shows which survive: x and y
    // stay, z returns to -400.
    picker->camera->eye = V3(120.0f, -80.0f, -1000.0f);
    picker->filterText = u"zz";
    picker->bDone = true;
    frame();
    context->openPicker(nullptr, &slot, Skin::staticClass());
    // Compares pointers, so tiles rebuilt with the same names would fail.
    EXPECT_EQ(tiles(), first);
    EXPECT_EQ(picker->camera->eye.x, 120.0f);
    EXPECT_EQ(picker->camera->eye.y, -80.0f);
    EXPECT_EQ(picker->camera->eye.z, -400.0f);
    EXPECT_TRUE(picker->filterText.empty());
}

TEST_F(ResourcePickerTest, TypingLeavesTheTilesBeginningWithItAndBackspaceShowsAllAgain)
{
    Skin* slot = nullptr;
    openOn(&slot);
    const size_t all = tiles().size();
    // Each character gets a frame of its own before the next is sent.
    for (char16_t c : std::u16string(u"sea")) {
        WMhooks::keyChar(c);
        frame();
    }
    EXPECT_EQ(picker->filterText, u"sea");
    const std::vector<EditorSkinTile*> shown = shownTiles();
    // Without a match the prefix loop below would pass without checking anything.
    ASSERT_FALSE(shown.empty());
    EXPECT_LT(shown.size(), all);
    for (EditorSkinTile* tile : shown)
        EXPECT_EQ(tile->name.substr(0, 3), u"sea");
    // The converse of the loop above: no matching tile may be hidden, so together they fix the
    // shown set exactly.
    for (EditorSkinTile* tile : tiles()) {
        if (tile->name.rfind(u"sea", 0) == 0) {
            EXPECT_FALSE(tile->icon.bHidden);
        }
    }
    // Character 8 is backspace; a single one empties the whole three-letter filter.
    WMhooks::keyChar(8);
    frame();
    EXPECT_TRUE(picker->filterText.empty());
    EXPECT_EQ(shownTiles().size(), all);
}

TEST_F(ResourcePickerTest, APressBesideEveryTileClosesWithoutAChangeAndAPressOnATilePicksIt)
{
    auto* owner = new ResourcePickerOwner;
    level->miscList->addChild(owner);
    // Slot and owner are shared by both rows, so the miss must run first: it expects a null slot
    // and no changes, and the pick then brings the count to exactly 1.
    Skin* slot = nullptr;
    const struct {
        const char* name;
        bool bOnTile;
    } rows[] = {{"above the first row", false}, {"on the first tile", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        picker->openPicker(owner, &slot, Skin::staticClass());
        // On the second pass the picker may still hang under a parent, so it is unlinked before
        // being added again.
        if (picker->parent) static_cast<BasicLink*>(picker->parent)->removeChild(picker);
        game->contextManager->addChildContext(picker);
        frame();
        ASSERT_EQ(top(), picker);
        EditorSkinTile* first = tiles().front();
        // The miss lies at world (0, 235) by pointerAt's offsets, 475 - 240 = 235.
        pointAt(row.bOnTile ? pointerAt(first->icon.position) : V3(400.0f, 475.0f, 0.0f));
        frame();
        // Counting over all tiles also catches a neighbour hovered together with the first.
        size_t hovered = 0;
        for (EditorSkinTile* tile : tiles())
            if (tile->bHovered) ++hovered;
        EXPECT_EQ(hovered, row.bOnTile ? 1u : 0u);
        click();
        EXPECT_NE(top(), picker);
        if (row.bOnTile) {
            // Pointer equality: the slot must hold the manager's own resource of that name, not a
            // copy.
            EXPECT_EQ(static_cast<ZeqBase*>(slot), zeq->pResourceManager->find(false, first->name));
            EXPECT_EQ(owner->changes, 1);
        } else {
            EXPECT_EQ(slot, nullptr);
            EXPECT_EQ(owner->changes, 0);
        }
    }
}

} // namespace resource_picker_test
