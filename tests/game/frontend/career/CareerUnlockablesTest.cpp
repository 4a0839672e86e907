// The unlockables screen on the real engine and game: the row of panels, their texts (the
// descriptions large enough to read and standing out from the panel, names and descriptions read at
// a glance on a full screen) and their pictures, buying with keys, the Off/On choice of a bought
// feature, the rare paint jobs that exclude each other, the arrows that stop at the ends and only
// where an item lights, and the drag that an UNLOCK button's press does not start.
#include "game/frontend/career/ContextCareerUnlockables.h"
#include "game/frontend/career/UnlockablePanel.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"
#include "support/GameFixture.h"
#include "support/TextContrast.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace career_unlockables_test
{

class CareerUnlockablesTest : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // These tests read the screen's objects, never its pixels: one frame in a hundred reaches
        // the rasterizer (every frame still ticks, renders and issues its draws).
        Zeq::get()->drawOneFrameIn = 100;
        toMainMenu();
        ProfileData& p = profile();
        std::fill(std::begin(p.unlocked), std::end(p.unlocked), false);
        std::fill(std::begin(p.unlockableOn), std::end(p.unlockableOn), 0);
        p.keyCount.counter = 0;
        ContextCareerUnlockables::flickVelocity = 0.0f;
    }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    ContextCareerUnlockables* open()
    {
        screen = new ContextCareerUnlockables();
        game->contextManager->addChildContext(screen);
        seconds(0.5); // the row has slid into place
        return screen;
    }
    UnlockablePanel* panel(int index)
    {
        for (ChildIterator it(screen->panelList); !it.bDone; it.next())
            if (auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()); p && p->unlockableIndex == index) return p;
        return nullptr;
    }
    template <class T> T* childOf(UnlockablePanel& p)
    {
        for (ChildIterator it(&p); !it.bDone; it.next())
            if (auto* c = dynamic_cast<T*>(it.get<ZeqBase>())) return c;
        return nullptr;
    }
    // The price label of a panel, or null.
    TextLabel* price(UnlockablePanel& p)
    {
        for (ChildIterator it(&p); !it.bDone; it.next())
            if (auto* label = dynamic_cast<TextLabel*>(it.get<ZeqBase>()); label && label->text[0] == u'\x0f')
                return label;
        return nullptr;
    }
    // A point of the panel row in pointer coordinates.
    V3 rowPoint(const V3& p) { return screen->panelList->worldToPointer(p); }
    // Frames until the screen's clock has moved on by that many seconds.
    void seconds(double s)
    {
        const double end = screen->time + s;
        for (int i = 0; i < 100000 && screen->time < end; ++i)
            frame();
    }
    void press(const V3& pointer)
    {
        pointAt(pointer);
        frame();
        click();
    }

    ContextCareerUnlockables* screen = nullptr;
};

TEST_F(CareerUnlockablesTest, TheRowHoldsTwentySevenPanelsInSlotOrderWithTheirTexts)
{
    open();
    std::vector<UnlockablePanel*> panels;
    for (ChildIterator it(screen->panelList); !it.bDone; it.next())
        panels.push_back(dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()));
    ASSERT_EQ(panels.size(), 27u);
    for (int slot = 0; slot < 27; ++slot) {
        UnlockablePanel* p = panels[size_t(slot)];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ContextCareerUnlockables::UNLOCKABLES[p->unlockableIndex].slot, slot);
        EXPECT_EQ(p->position, V3(250.0f * float(slot), 20.0f, 0.0f));
        EXPECT_NE(p->unlockableIndex, 12) << "Satellites Rush has no panel";
    }
    EXPECT_EQ(panels[0]->caption, u"Underwear");
    EXPECT_EQ(panels[0]->cost, 20);
    EXPECT_EQ(panels[26]->caption, u"Space Ninja");
    EXPECT_EQ(panels[26]->cost, 1000);
    // 12 and 13 swap their texts.
    EXPECT_EQ(panel(13)->caption, u"Weapons Rush");
    EXPECT_EQ(panel(13)->hint, u"All weapons become available from the very first wave.");
    EXPECT_EQ(ContextCareerUnlockables::nameTextId(12), int(STR_UNLOCKABLEWAVE0SATELLITES));
    EXPECT_EQ(ContextCareerUnlockables::hintTextId(0), int(STR_UNLOCKABLEDIFFICULTY2HINT));
    // Slid into place with slot 1 in the centre.
    EXPECT_EQ(screen->centerIndex, 1);
    EXPECT_FLOAT_EQ(screen->scroll.value, 250.0f);
    EXPECT_FLOAT_EQ(screen->panelList->camera->eye.x, 250.0f);
}

TEST_F(CareerUnlockablesTest, APanelsDescriptionIsLargeEnoughToReadAndStandsOut)
{
    open();
    // Drawn every frame from here: a panel draws its texts once a drawn frame has found it in view.
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    UnlockablePanel* centre = nullptr;
    for (ChildIterator it(screen->panelList); !it.bDone; it.next())
        if (auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()); p && p->position.x == 250.0f) centre = p;
    ASSERT_NE(centre, nullptr);
    auto* description = childOf<TextBlock>(*centre);
    ASSERT_NE(description, nullptr);
    auto* firstLine = dynamic_cast<TextLabel*>(description->getFirstChild());
    ASSERT_NE(firstLine, nullptr);
    const double ppu = double(zeq->pZeqGraphics->backBufferHeight) / zeq->pZeqGraphics->screenHeight;
    // The whole description, and its first line alone: each drawn with and without it.
    auto hideLines = [&](bool bHidden) {
        for (ChildIterator it(description); !it.bDone; it.next())
            if (auto* label = dynamic_cast<TextLabel*>(it.get<ZeqBase>())) label->bHidden = bHidden;
    };
    const auto with = drawnFrame();
    hideLines(true);
    const testsupport::TextMeasure block = testsupport::measureText(*with, *drawnFrame());
    hideLines(false);
    firstLine->bHidden = true;
    const testsupport::TextMeasure line = testsupport::measureText(*with, *drawnFrame());
    firstLine->bHidden = false;
    ASSERT_GT(block.pixels, 0u);
    EXPECT_GE(block.ratio, 4.5);
    // Its letters from the top of the capitals to the foot of the descenders, in screen units (the
    // tiny font's reach about 7.5, the small one's over 9).
    EXPECT_GE(line.height() / ppu, 8.5) << line.height() << " pixels";
}

// On a full screen of 1024 x 768 pixels, as players judge it.
class CareerUnlockablesFullScreen : public CareerUnlockablesTest
{
protected:
    std::string settings() const override { return fullScreen1024x768(); }
};

// The three panels in view name their feature and describe it so that both read at a glance: the
// first letters' capitals 11 pixels high or more, the strokes at 7:1 or more on the panel's blue.
// The capitals are measured over black, without the panel, where the name's dark outline adds
// nothing to its height.
TEST_F(CareerUnlockablesFullScreen, TheNamesAndDescriptionsInViewReadAtAGlance)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    open();
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    keepPicture(*drawnFrame(), "unlockables-1024x768.tga");
    const double pixelsPerUnit = double(g->viewportHeight) / double(g->screenHeight);
    for (ChildIterator it(screen->panelList); !it.bDone; it.next()) {
        auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>());
        if (!p || p->position.x > 500.0f) continue;
        SCOPED_TRACE(N(p->caption));
        auto* name = childOf<TextLabel>(*p);
        auto* description = childOf<TextBlock>(*p);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(description, nullptr);
        std::vector<TextLabel*> lines;
        for (ChildIterator line(description); !line.bDone; line.next())
            if (auto* label = dynamic_cast<TextLabel*>(line.get<ZeqBase>())) lines.push_back(label);
        ASSERT_FALSE(lines.empty());
        const struct {
            const char* what;
            std::vector<TextLabel*> labels;
        } texts[] = {{"name", {name}}, {"description", lines}};
        for (const auto& text : texts) {
            SCOPED_TRACE(text.what);
            // Drawn with the texts and without them, on the panel or over black.
            const auto draw = [&](bool bShown, bool bOnPanel) {
                for (TextLabel* label : text.labels)
                    label->bHidden = !bShown;
                Skin* panel = p->pSkin;
                if (!bOnPanel) p->pSkin = nullptr;
                std::unique_ptr<CapturedImage> image = bOnPanel ? drawnFrame() : drawnWithoutBackdrop(screen);
                p->pSkin = panel;
                for (TextLabel* label : text.labels)
                    label->bHidden = false;
                return image;
            };
            const auto shown = draw(true, true);
            const testsupport::TextMeasure onPanel = testsupport::measureText(*shown, *draw(false, true));
            ASSERT_GT(onPanel.pixels, 0u);
            EXPECT_GE(onPanel.ratio, 7.0);

            const auto black = draw(true, false);
            const auto blackWithout = draw(false, false);
            const testsupport::TextMeasure all = testsupport::measureText(*black, *blackWithout);
            const TextLabel& first = *text.labels.front();
            // The first line alone: the box's top rows as high as a line.
            const int lineRows = int(float(first.pFont->fontHeight) * first.scale.y * float(pixelsPerUnit));
            const testsupport::TextMeasure firstLine =
                testsupport::measureText(*black, *blackWithout, all.left, all.top, all.right + 1, all.top + lineRows);
            const float letter =
                first.pFont->measureText(false, nullptr, 0, first.text.substr(0, 1)).width * first.scale.x;
            EXPECT_GE(
                testsupport::firstLetterHeight(*black, *blackWithout, firstLine, int(double(letter) * pixelsPerUnit)),
                11);
        }
    }
}

TEST_F(CareerUnlockablesTest, EachPanelShowsItsPictureBetweenItsNameAndItsDescription)
{
    open();
    // Every panel has its own frame of the pictures, between the name and the description.
    std::vector<const Skin*> seen;
    for (ChildIterator it(screen->panelList); !it.bDone; it.next()) {
        auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>());
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->unlockableIndex);
        ASSERT_NE(p->picture, nullptr);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), p->picture->pSkin), 0) << "a picture of its own";
        seen.push_back(p->picture->pSkin);
        const float half = p->picture->pSkin->height * p->picture->scale.y / 2.0f;
        const TextLabel* name = childOf<TextLabel>(*p);
        ASSERT_NE(name, nullptr);
        const float captionBottom = p->position.y + UnlockablePanel::CAPTION_Y -
                                    float(global->fontSmallOutline->fontHeight) * name->scale.y / 2.0f;
        EXPECT_LE(p->picture->position.y + half, captionBottom);
        EXPECT_GE(half, 20.0f) << "large enough to read";
        const TextBlock* hint = childOf<TextBlock>(*p);
        ASSERT_NE(hint, nullptr);
        EXPECT_GE(p->picture->position.y - half, p->position.y + UnlockablePanel::HINT_Y + hint->height / 2.0f);
    }
    // The centre panel drawn: its picture's gold rim in the room between its name and its
    // description, where the bare panel shows nothing.
    UnlockablePanel* centre = nullptr;
    for (ChildIterator it(screen->panelList); !it.bDone; it.next())
        if (auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()); p && p->position.x == 250.0f) centre = p;
    ASSERT_NE(centre, nullptr);
    // Every frame drawn again, from the next on.
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    std::unique_ptr<CapturedImage> image = drawnWithoutBackdrop(screen);
    ZeqGraphics* g = zeq->pZeqGraphics;
    const float toPixels = float(image->width) / float(g->screenWidth);
    const float rowsPerUnit = float(image->height) / float(g->screenHeight);
    const float half = centre->picture->pSkin->height * centre->picture->scale.y / 2.0f;
    const int cy = int((float(g->screenHeight) / 2.0f - centre->picture->position.y) * rowsPerUnit);
    const int cx = image->width / 2, r = int(half * toPixels), rows = int(half * rowsPerUnit);
    int gold = 0;
    for (int y = cy - rows; y <= cy + rows; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const uint32_t p = image->at(x, y);
            const unsigned red = (p >> 16) & 0xffu, green = (p >> 8) & 0xffu, blue = p & 0xffu;
            gold += red > 200u && green > 140u && green < 225u && blue < 120u ? 1 : 0;
        }
    EXPECT_GT(gold, 2 * r);
}

TEST_F(CareerUnlockablesTest, BuyingSpendsTheKeysAndTurnsTheFeatureOnWithoutAQuestion)
{
    profile().keyCount.counter = 29;
    open();
    UnlockablePanel* underwear = panel(14);
    ASSERT_NE(underwear, nullptr);
    EXPECT_EQ(underwear->state, UnlockablePanel::AFFORDABLE);
    ASSERT_NE(underwear->actionButton, nullptr);
    EXPECT_EQ(underwear->actionButton->caption, menuText(STR_UNLOCK));
    ASSERT_NE(price(*underwear), nullptr);
    EXPECT_EQ(price(*underwear)->text, u"\x0f 20");
    for (int index = 19; index <= 23; ++index) {
        UnlockablePanel* custom = panel(index);
        EXPECT_EQ(custom->state, UnlockablePanel::TOO_EXPENSIVE) << index;
        EXPECT_EQ(custom->actionButton, nullptr) << index;
        EXPECT_EQ(price(*custom)->text, u"\x0f 30") << index;
    }

    press(rowPoint(underwear->actionButton->position));
    EXPECT_EQ(profile().keyCount.counter.get(), 9);
    EXPECT_TRUE(profile().unlocked[14]);
    EXPECT_EQ(profile().unlockableOn[14], 1);
    frame();
    EXPECT_EQ(underwear->state, UnlockablePanel::BOUGHT);
    EXPECT_EQ(underwear->actionButton, nullptr);
    EXPECT_EQ(price(*underwear), nullptr);
    auto* choice = childOf<MenuChoice>(*underwear);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->shownText(), u"On");
    EXPECT_EQ(choice->position, V3(0.0f, -80.0f, 0.0f));
    // Nothing else is affordable now.
    for (ChildIterator it(screen->panelList); !it.bDone; it.next())
        if (auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()); p != underwear) {
            EXPECT_EQ(p->state, UnlockablePanel::TOO_EXPENSIVE) << p->unlockableIndex;
        }

    // Switched off with the choice's left arrow, and on again with its right.
    press(rowPoint(V3(-76.0f, -80.0f, 0.0f)));
    EXPECT_EQ(profile().unlockableOn[14], 0);
    EXPECT_EQ(choice->shownText(), u"Off");
    press(rowPoint(V3(76.0f, -80.0f, 0.0f)));
    EXPECT_EQ(profile().unlockableOn[14], 1);
    EXPECT_TRUE(profile().unlocked[14]);
}

TEST_F(CareerUnlockablesTest, ARarePaintJobSwitchedOnSwitchesTheOtherTwoOff)
{
    ProfileData& p = profile();
    p.unlocked[16] = p.unlocked[18] = true;
    p.unlockableOn[16] = 1;
    p.keyCount.counter = 600;
    open();
    UnlockablePanel* knight = panel(17);
    ASSERT_NE(knight->actionButton, nullptr);
    knight->actionButton->clicked = true;
    frame();
    EXPECT_EQ(p.keyCount.counter.get(), 100);
    EXPECT_EQ(p.unlockableOn[16], 0);
    EXPECT_EQ(p.unlockableOn[17], 1);
    EXPECT_EQ(p.unlockableOn[18], 0);
    // Gold Digger switched on with its choice wins over White Knight.
    screen->scroll.setValue(24 * 250.0f);
    frames(2);
    const V3 gold = panel(18)->position;
    press(rowPoint(V3(gold.x + 76.0f, gold.y - 100.0f, 0.0f)));
    EXPECT_EQ(p.unlockableOn[16], 0);
    EXPECT_EQ(p.unlockableOn[17], 0);
    EXPECT_EQ(p.unlockableOn[18], 1);
    // Switching it off leaves the others alone.
    press(rowPoint(V3(gold.x - 76.0f, gold.y - 100.0f, 0.0f)));
    EXPECT_EQ(p.unlockableOn[16] + p.unlockableOn[17] + p.unlockableOn[18], 0);
}

TEST_F(CareerUnlockablesTest, TheArrowsStopAtTheEnds)
{
    open();
    frame();
    EXPECT_TRUE(screen->previousButton->disabled);
    EXPECT_FALSE(screen->nextButton->disabled);
    for (int i = 0; i < 25; ++i)
        press(screen->nextButton->getNavigationPoint(0));
    EXPECT_EQ(screen->centerIndex, 26);
    seconds(0.5);
    EXPECT_FLOAT_EQ(screen->scroll.value, 6500.0f);
    EXPECT_TRUE(screen->nextButton->disabled);
    EXPECT_FALSE(screen->previousButton->disabled);
    press(screen->nextButton->getNavigationPoint(0));
    EXPECT_EQ(screen->centerIndex, 26);
    press(screen->previousButton->getNavigationPoint(0));
    EXPECT_EQ(screen->centerIndex, 25);
    seconds(0.5);
    EXPECT_FLOAT_EQ(screen->scroll.value, 6250.0f);
}

// Each stop of the arrows lights an item: a panel stops them at the two ends of its UNLOCK button
// or its Off/On choice, and a panel whose price is beyond the player's keys, with nothing below its
// price, not at all.
TEST_F(CareerUnlockablesTest, EveryArrowStopLightsAnItem)
{
    // In view: Underwear affordable (slot 0), the first custom colour bought (slot 1), the second
    // too expensive (slot 2).
    profile().keyCount.counter = 20;
    profile().unlocked[19] = true;
    open();
    ASSERT_EQ(panel(14)->state, UnlockablePanel::AFFORDABLE);
    ASSERT_EQ(panel(19)->state, UnlockablePanel::BOUGHT);
    ASSERT_EQ(panel(20)->state, UnlockablePanel::TOO_EXPENSIVE);
    // The items under the pointer: the screen's and those of every panel.
    const auto litItems = [&] {
        std::vector<MenuItem*> lit;
        for (ZeqBase* holder : {static_cast<ZeqBase*>(screen), static_cast<ZeqBase*>(screen->panelList)})
            for (ChildIterator it(holder); !it.bDone; it.next()) {
                if (auto* item = dynamic_cast<MenuItem*>(it.get<ZeqBase>()); item && item->hovered) lit.push_back(item);
                if (auto* p = dynamic_cast<UnlockablePanel*>(it.get<ZeqBase>()))
                    for (ChildIterator c(p); !c.bDone; c.next())
                        if (auto* item = dynamic_cast<MenuItem*>(c.get<ZeqBase>()); item && item->hovered)
                            lit.push_back(item);
            }
        return lit;
    };
    const int directions[] = {ContextMenu::NAV_UP, ContextMenu::NAV_DOWN, ContextMenu::NAV_LEFT,
                              ContextMenu::NAV_RIGHT};
    std::vector<V3> reached{screen->firstSelection(true)};
    for (size_t i = 0; i < reached.size(); ++i)
        for (int direction : directions) {
            const V3 next = screen->arrowDestination(reached[i], direction);
            if (std::find(reached.begin(), reached.end(), next) == reached.end()) reached.push_back(next);
        }
    int panelStops = 0;
    for (const V3& stop : reached) {
        pointAt(stop);
        frames(2);
        const std::vector<MenuItem*> lit = litItems();
        EXPECT_EQ(lit.size(), 1u) << "at (" << stop.x << ", " << stop.y << ")";
        if (stop.y > screen->nextButton->getNavigationPoint(0).y + 10.0f) ++panelStops;
    }
    EXPECT_EQ(panelStops, 4) << "two on the UNLOCK button, two on the choice";
}

TEST_F(CareerUnlockablesTest, ADragScrollsTheRowUnlessItStartsOnAnUnlockButton)
{
    profile().keyCount.counter = 20;
    open();
    const V3 button = rowPoint(panel(14)->actionButton->position);
    const V3 empty = rowPoint(V3(250.0f, 130.0f, 0.0f));
    using platform::WindowEvent;
    auto drag = [&](const V3& from, float dx) {
        mouse(WindowEvent::MOUSE_MOVE, from);
        frame();
        mouse(WindowEvent::MOUSE_DOWN, from);
        frame();
        for (int i = 1; i <= 10; ++i) {
            mouse(WindowEvent::MOUSE_MOVE, V3(from.x + dx * float(i) / 10.0f, from.y, 0.0f));
            frame();
        }
        mouse(WindowEvent::MOUSE_UP, V3(from.x + dx, from.y, 0.0f));
        frame();
    };
    drag(button, -200.0f);
    EXPECT_FLOAT_EQ(screen->scroll.value, 250.0f) << "the button claimed the pointer";
    EXPECT_EQ(ContextCareerUnlockables::flickVelocity, 0.0f);
    EXPECT_EQ(profile().keyCount.counter.get(), 20) << "a press dragged off the button buys nothing";

    drag(empty, -200.0f);
    EXPECT_GT(screen->scroll.value, 400.0f);
    EXPECT_GT(screen->centerIndex, 1);
    // Released while moving: the row keeps gliding at that speed until it stops at the end.
    ASSERT_LT(ContextCareerUnlockables::flickVelocity, 0.0f);
    const float released = screen->scroll.value;
    frames(5);
    EXPECT_GT(screen->scroll.value, released);
    frames(600);
    EXPECT_FLOAT_EQ(screen->scroll.value, 6500.0f);
    EXPECT_EQ(screen->centerIndex, 26);
    // A press stops it.
    mouse(WindowEvent::MOUSE_DOWN, empty);
    frame();
    EXPECT_EQ(ContextCareerUnlockables::flickVelocity, 0.0f);
    mouse(WindowEvent::MOUSE_UP, empty);
    frame();
}

} // namespace career_unlockables_test
