// Themed items on the real game: the two themes the game makes, unknown styles and caption
// places, captions cut inside the frame and never outside it, the three looks by pixels (normal,
// focused, inactive), the highlight fading in under the pointer, children placed in the item's
// coordinates and a button's click reaching its parent as a pressed event.
#include "game/frontend/editorgui/GUIitem.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/editorgui/GUItheme.h"
#include "support/TestSupport.h"
#include "tests/game/frontend/editorgui/EditorGuiFixture.h"

namespace gui_item_test
{

using editorgui_fixture::EditorGuiFixture;

class GUIitemTest : public EditorGuiFixture
{
protected:
    // A generic frame of the minimal theme on the host screen.
    GUIitem* addItem(const V3& at, int w, int h, ZeqBase* parent = nullptr)
    {
        auto* item = new GUIitem(game->themeMinimal, GUI_STYLE_GENERIC);
        item->setSize(w, h);
        item->position = at;
        item->updateXform();
        (parent ? parent : static_cast<ZeqBase*>(host))->addChild(item);
        return item;
    }
    // Columns of the row through y (world) that hold anything brighter than the backdrop.
    std::vector<int> litColumns(const CapturedImage& image, float y, float x0, float x1)
    {
        std::vector<int> lit;
        for (float x = x0; x < x1; x += 1.0f)
            for (float dy = -3.0f; dy <= 3.0f; dy += 1.0f)
                if (brightness(pixelAt(image, V3(x, y + dy, 0))) > 120) {
                    lit.push_back(int(x));
                    break;
                }
        return lit;
    }
};

TEST_F(GUIitemTest, TheGameMakesBothThemesWithTheirMeasuresAndFonts)
{
    struct Row {
        GUItheme* theme;
        int rowHeight, spacing, frameWidth, inset;
        FontQuad* font;
    } rows[] = {{game->themeStandard, 20, 3, 1, 5, game->fontSmall}, {game->themeMinimal, 10, 1, 0, 3, game->fontTiny}};
    for (const Row& row : rows) {
        ASSERT_NE(row.theme, nullptr);
        EXPECT_EQ(row.theme->rowHeight, row.rowHeight);
        EXPECT_EQ(row.theme->spacing, row.spacing);
        EXPECT_EQ(row.theme->frameWidth, row.frameWidth);
        for (int inset : row.theme->insets)
            EXPECT_EQ(inset, row.inset);
        EXPECT_EQ(row.theme->font, row.font);
        ASSERT_NE(row.font, nullptr);
    }
}

TEST_F(GUIitemTest, UnknownStylesAndCaptionPlacesAreProgrammingErrors)
{
    for (GUItheme* theme : {game->themeStandard, game->themeMinimal}) {
        EXPECT_FATAL(GUIitem(theme, 12), "Unhandled style");
        EXPECT_FATAL(GUIitem(theme, -1), "Unhandled style");
    }
    GUIitem* item = addItem(V3(), 60, 10);
    // Without a caption the place is never looked at.
    for (int location : {7, 0, -5}) {
        item->captionLocation = location;
        item->render();
    }
    item->caption = u"A";
    for (int location : {7, 0, -5}) {
        item->captionLocation = location;
        EXPECT_FATAL(item->render(), "Invalid caption location.");
    }
    item->captionLocation = GUIitem::CAPTION_CENTRE;
    // Style 0 keeps the skins an item has: a new one has none and draws nothing of its own.
    GUIitem bare(game->themeMinimal, GUI_STYLE_KEEP);
    EXPECT_EQ(bare.normalSkin, nullptr);
    EXPECT_EQ(bare.pSkin, nullptr);
}

TEST_F(GUIitemTest, InsideCaptionsAreCutToTheFrameButOutsideOnesRunOn)
{
    const UString longCaption = u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    struct Row {
        int location;
        float litFrom, litTo; // the caption's columns must lie inside these (world x)
        bool bPastFrame;      // and reach further right than the frame
    } rows[] = {
        {GUIitem::CAPTION_INSIDE_LEFT, -30, 30, false},
        {GUIitem::CAPTION_INSIDE_RIGHT, -30, 30, false},
        {GUIitem::CAPTION_RIGHT, 30, 400, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        GUIitem* item = addItem(V3(0, 100, 0), 60, 10);
        item->bHidden = false;
        item->caption = longCaption;
        item->captionLocation = row.location;
        // Only the caption: the frame is taken away (and given back before the item goes, which
        // owns it).
        NinePatchQuad* const owned[3] = {item->normalSkin, item->focusSkin, item->inactiveSkin};
        item->pSkin = nullptr;
        item->normalSkin = item->focusSkin = item->inactiveSkin = nullptr;
        frames(2);
        const auto image = picture();
        const std::vector<int> lit = litColumns(*image, 100, -200, 399);
        ASSERT_FALSE(lit.empty());
        EXPECT_GE(lit.front(), int(row.litFrom) - 1);
        EXPECT_LE(lit.back(), int(row.litTo) + 1);
        EXPECT_EQ(lit.back() > 40, row.bPastFrame);
        item->normalSkin = owned[0];
        item->focusSkin = owned[1];
        item->inactiveSkin = owned[2];
        item->netDelete();
    }
}

TEST_F(GUIitemTest, NormalFocusedAndInactiveLooksDifferOnScreen)
{
    GUIitem* item = addItem(V3(0, 0, 0), 60, 10);
    auto* shelter = new ZeqBase();
    host->addChild(shelter);
    GUIitem* inactive = addItem(V3(0, -40, 0), 60, 10, shelter);
    shelter->bInputDisabled = true;
    pointAt(pointerAt(V3(0, 200, 0)));
    frames(20);
    EXPECT_EQ(item->currentFrame(), item->normalSkin);
    EXPECT_EQ(inactive->currentFrame(), inactive->inactiveSkin);
    EXPECT_EQ(inactive->currentColor, GUIitem::INACTIVE_COLOR);
    EXPECT_EQ(item->currentColor, GUIitem::NORMAL_COLOR);

    // The frame's edge, one unit inside its left end.
    const V3 edge(-29.5f, 0, 0), inactiveEdge(-29.5f, -40, 0);
    auto normalLook = picture();
    dispatcher()->setFocus(item);
    frame();
    EXPECT_EQ(item->currentFrame(), item->focusSkin);
    auto focusedLook = picture();
    const int normalEdge = brightness(pixelAt(*normalLook, edge));
    const int focusedEdge = brightness(pixelAt(*focusedLook, edge));
    const int dimEdge = brightness(pixelAt(*normalLook, inactiveEdge));
    EXPECT_GT(normalEdge, 60) << "the frame shows";
    EXPECT_GT(focusedEdge, normalEdge + 20) << "the focused frame is brighter";
    EXPECT_LT(dimEdge, normalEdge - 20) << "the inactive frame is dimmer";
    // The middle is darker than the edge: it is a frame, not a filled box.
    EXPECT_LT(brightness(pixelAt(*normalLook, V3(0, 0, 0))), normalEdge);
}

TEST_F(GUIitemTest, TheHighlightFadesInUnderThePointerWithinAQuarterSecond)
{
    GUIitem* item = addItem(V3(0, 0, 0), 60, 10);
    item->hint = u"A hint";
    pointAt(pointerAt(V3(0, 100, 0)));
    frames(2);
    EXPECT_FALSE(item->hovered);
    EXPECT_EQ(item->currentColor, GUIitem::NORMAL_COLOR);
    pointAt(pointerAt(V3(5, 0, 0)));
    // The dispatcher picks after the screens' tick: the item sees the hover one frame later.
    frame();
    EXPECT_EQ(dispatcher()->getHover(), item);
    const double start = host->time;
    frame();
    EXPECT_TRUE(item->hovered);
    EXPECT_NE(item->currentColor, GUIitem::HIGHLIGHT_COLOR) << "a fade, not a jump";
    while (item->currentColor != GUIitem::HIGHLIGHT_COLOR && host->time - start < 1.0)
        frame();
    EXPECT_LE(host->time - start, 0.25 + 0.05);
    // The hint shows at the bottom of the screen while hovered.
    const auto image = picture();
    int lit = 0;
    for (float x = -40; x < 40; x += 1)
        for (float y = -236; y < -220; y += 1)
            lit += brightness(pixelAt(*image, V3(x, y, 0))) > 300;
    EXPECT_GT(lit, 10);
}

TEST_F(GUIitemTest, ChildrenArePlacedInTheItemsOwnCoordinates)
{
    GUIitem* item = addItem(V3(50, 20, 0), 60, 10);
    auto* child = new GUIitem(game->themeMinimal, GUI_STYLE_GENERIC);
    child->position = V3(5, -10, 0);
    item->addChild(child);
    EXPECT_EQ(child->local2world(V3()), V3(55, 10, 0));
    item->position = V3(0, 0, 0);
    item->updateXform();
    EXPECT_EQ(child->local2world(V3()), V3(5, -10, 0)) << "moving the item moves its children";
}

// Records the pressed events that bubble up from its children.
class PressRecorder : public ZeqBase
{
public:
    bool onBubbledEvent(ObjectEvent* event) override
    {
        if (event->type == EVENT_GUI_PRESSED) senders.push_back(event->sender);
        return false;
    }
    std::vector<ZeqBase*> senders;
};

TEST_F(GUIitemTest, AButtonsClickReachesItsParentAsAPressedEvent)
{
    auto* parent = new PressRecorder();
    host->addChild(parent);
    auto* button = new GUIbutton(game->themeMinimal, GUI_STYLE_BUTTON);
    button->setSize(60, 10);
    button->position = V3(0, 50, 0);
    button->updateXform();
    parent->addChild(button);
    clickAt(V3(0, 50, 0));
    ASSERT_EQ(parent->senders.size(), 1u);
    EXPECT_EQ(parent->senders[0], button);
    // A key is not a click: it goes to the (missing) delegate and is declined.
    ObjectEvent key;
    key.type = EVENT_KEY;
    key.receiver = button;
    EXPECT_FALSE(button->onEvent(&key));
}

} // namespace gui_item_test
