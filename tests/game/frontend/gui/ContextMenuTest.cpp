// Menu screens: the navigation scoring and choice, the keys that drive it (through the system's
// event queue and real engine frames), the two-frame quiet time after a mode change, the confirm
// key that must be pressed on the screen it clicks, the first selection (a screen's safe item, and
// a pointer that selects nothing until it moves or presses) and the in-game overlay's close delay.
#include "game/frontend/gui/ContextMenu.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/language/LanguageStringId.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/frontend/info/ContextHighScoreOptions.h"
#include "game/frontend/info/ContextHighScores.h"
#include "game/frontend/startup/ContextPlayers.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{

using testsupport::pushKeyEvent;

// A navigation target at fixed pointer points.
class Spot : public NavigationTarget
{
public:
    explicit Spot(std::vector<V3> points) : points(std::move(points)) {}
    V3 getNavigationPoint(int index) override
    {
        return index < int(points.size()) ? points[size_t(index)] : NO_NAVIGATION_POINT;
    }
    bool isDisabled() override { return bDisabled; }
    std::vector<V3> points;
    bool bDisabled = false;
};

// 256 over the distance along the move plus the distance across it, weighed once for Up and Down,
// which reach the next row even where its items stand between those above, and thirty times for
// Left and Right, which keep to a row: from the bottom-left corner, Right reaches the far corner of
// the same row before an item half-way up the screen.
TEST(ContextMenuNavigation, ScoresByDistanceAlongTheMoveAndMoreAcrossIt)
{
    const V3 from(400.0f, 240.0f, 0.0f);
    struct Row {
        V3 to;
        int direction;
        float expected;
    } rows[] = {
        {{400, 243, 0}, ContextMenu::NAV_UP, -1.0f},       // 3 px: the current point
        {{400, 244, 0}, ContextMenu::NAV_UP, 64.0f},       // 4 px straight up: 256 / 4
        {{400, 140, 0}, ContextMenu::NAV_DOWN, 2.56f},     // 100 px straight down
        {{500, 240, 0}, ContextMenu::NAV_UP, 0.0f},        // beside: not ahead
        {{500, 243, 0}, ContextMenu::NAV_UP, 0.0f},        // 3 px up, 100 aside: in the same row
        {{300, 240, 0}, ContextMenu::NAV_LEFT, 2.56f},     //
        {{500, 340, 0}, ContextMenu::NAV_RIGHT, 0.0826f},  // 45 degrees off: 256 / (100 + 30 * 100)
        {{500, 340, 0}, ContextMenu::NAV_UP, 1.28f},       // the same for Up: 256 / (100 + 100)
        {{480, 120, 0}, ContextMenu::NAV_DOWN, 1.28f},     // the next row, between two below it...
        {{400, 0, 0}, ContextMenu::NAV_DOWN, 1.0667f},     // ...beats the row after, straight down
        {{1000, 240, 0}, ContextMenu::NAV_RIGHT, 0.4267f}, // 600 px along the row...
        {{600, 120, 0}, ContextMenu::NAV_RIGHT, 0.0674f},  // ...beats 200 along and 120 across
        {{400, 240, 0}, ContextMenu::NAV_NEAREST, 256.0f}, // nearest: 256 / max(d, 1)
        {{400, 340, 0}, ContextMenu::NAV_NEAREST, 2.56f},  //
        {{400, 300, 0}, 7, 0.0f},                          // no such direction
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(ContextMenu::scoreNavigationCandidate(from, row.to, row.direction), row.expected, 1e-3)
            << row.to.x << "," << row.to.y << " dir " << row.direction;
    }
}

TEST(ContextMenuNavigation, ChoosesTheBestOnScreenPointAndTheReadersFirstOnATie)
{
    ContextMenu menu;
    auto* offLine = new Spot({{403, 300, 0}}); // up and 3 px aside: worse than straight up
    auto* twinA = new Spot({{400, 340, 0}});
    auto* twinB = new Spot({{400, 340, 0}});
    auto* edge = new Spot({{800, 250, 0}, {400, 0, 0}, {390, 480, 0}});
    menu.addItem(edge);
    menu.addItem(twinA);
    menu.addItem(twinB);
    menu.addItem(offLine);
    const V3 from(400, 240, 0);
    EXPECT_EQ(menu.findNavigationTarget(from, ContextMenu::NAV_UP), V3(403, 300, 0));
    offLine->bHidden = true;
    EXPECT_EQ(menu.findNavigationTarget(from, ContextMenu::NAV_UP), V3(400, 340, 0));
    // Equal scores: the point a reader meets first, whichever target was registered first; the
    // higher line before the lower one, then the start of the line.
    twinA->points[0] = V3(420, 340, 0);
    twinB->points[0] = V3(380, 340, 0);
    EXPECT_EQ(menu.findNavigationTarget(from, ContextMenu::NAV_UP), V3(380, 340, 0));
    twinA->points[0] = V3(300, 240, 0);
    twinB->points[0] = V3(500, 240, 0);
    EXPECT_EQ(menu.findNavigationTarget(from, ContextMenu::NAV_NEAREST), V3(300, 240, 0));
    menuLayout.apply(1);
    EXPECT_EQ(menu.findNavigationTarget(from, ContextMenu::NAV_NEAREST), V3(500, 240, 0)) << "right to left";
    menuLayout.apply(0);
    // x = W and y = 0 are off the screen; y = H is on it.
    EXPECT_EQ(menu.findNavigationTarget(V3(390, 470, 0), ContextMenu::NAV_UP), V3(390, 480, 0));
    EXPECT_EQ(menu.findNavigationTarget(V3(700, 250, 0), ContextMenu::NAV_RIGHT), V3(700, 250, 0));
    EXPECT_EQ(menu.findNavigationTarget(V3(400, 200, 0), ContextMenu::NAV_DOWN), V3(400, 200, 0));
}

// The options hub's lower half: a column with a row of two beside it between SOUND and LANGUAGE, and
// BACK in the corner. Up and Down go to the next row however far across its items stand, its first
// item as read on a tie; a disabled item is passed over, and an item a few pixels off the row's line
// belongs to the row.
TEST(ContextMenuNavigation, UpAndDownGoToTheNextRowAndPassOverDisabledItems)
{
    ContextMenu menu;
    const V3 sound(400, 182, 0), wizard(315, 132, 0), help(485, 132, 0), language(400, 82, 0), back(95, 32, 0);
    for (const V3& p : {sound, wizard, help, language, back})
        menu.addItem(new Spot({p}));
    auto* locked = new Spot({{400, 157, 0}, {200, 132, 0}});
    locked->bDisabled = true;
    menu.addItem(locked);
    struct Row {
        V3 from;
        int direction;
        V3 expected;
    } rows[] = {
        {sound, ContextMenu::NAV_DOWN, wizard},  // not LANGUAGE straight below
        {help, ContextMenu::NAV_UP, sound},      // from the row back to the column
        {help, ContextMenu::NAV_DOWN, language}, //
        {language, ContextMenu::NAV_UP, wizard}, // not SOUND straight above
        {back, ContextMenu::NAV_UP, language},   // not the row above that, nearer across
        {wizard, ContextMenu::NAV_LEFT, back},   // past the disabled item in the row
    };
    for (const Row& row : rows)
        EXPECT_EQ(menu.findNavigationTarget(row.from, row.direction), row.expected)
            << row.from.x << "," << row.from.y << " dir " << row.direction;
    const V3 offLine(470, 125, 0);
    menu.addItem(new Spot({offLine}));
    EXPECT_EQ(menu.findNavigationTarget(sound, ContextMenu::NAV_DOWN), offLine);
    EXPECT_EQ(menu.findNavigationTarget(language, ContextMenu::NAV_UP), offLine);
}

TEST(ContextMenuNavigation, ATargetThatDiesLeavesTheListQuietly)
{
    ContextMenu menu;
    auto* a = new Spot({{400, 300, 0}});
    auto* b = new Spot({{400, 400, 0}});
    menu.addItem(a);
    menu.addNavigationTarget(b); // not adopted
    delete a;
    delete b;
    EXPECT_EQ(menu.findNavigationTarget(V3(400, 240, 0), ContextMenu::NAV_UP), V3(400, 240, 0));
    EXPECT_EQ(menu.navigationTargets.countChildren(), 0);
}

TEST(ContextMenuNavigation, RightToLeftLanguagesMirrorTheLayoutConstants)
{
    MenuLayoutMirror mirror;
    mirror.apply(1);
    EXPECT_EQ(mirror.mirrorSign, -1);
    EXPECT_EQ(mirror.alignMiddleStart, 24);
    EXPECT_EQ(mirror.captionStart, 6);
    mirror.apply(7); // neither: unchanged
    EXPECT_EQ(mirror.alignStart, 8);
    mirror.apply(0);
    EXPECT_EQ(mirror.alignStart, 2);
    EXPECT_EQ(mirror.captionEnd, 6);
    ContextMenu menu;
    EXPECT_EQ(menu.layoutHalfWidth, 385);
    EXPECT_EQ(menu.layoutHalfHeight, 200);
    EXPECT_NEAR(menu.pointerMemory.x, 400.0f, 1e-3);
    EXPECT_NEAR(menu.pointerMemory.y, 480.0f, 1e-3);
}

TEST(ContextMenuRegistry, MenuScreensAreCreatedByTheirClassIds)
{
    RuntimeClassManager* classes = RuntimeClassManager::getInstance();
    struct Row {
        uint32_t id;
        const char16_t* name;
        ClassRecord* parent;
    } rows[] = {
        {0x4229753au, u"_4229753a", Context::staticClass()},
        {0x7ecaa5e7u, u"_7ecaa5e7", ContextMenu::staticClass()},
    };
    for (const Row& row : rows) {
        ClassRecord* record = classes->findClassId(row.id);
        ASSERT_NE(record, nullptr) << std::hex << row.id;
        EXPECT_EQ(record->name, row.name);
        EXPECT_EQ(record->parent, row.parent);
        ZeqBase* made = record->create<ZeqBase>();
        EXPECT_EQ(made->getClass(), record);
        delete made;
    }
    EXPECT_EQ(ContextGameMenu::staticClass()->parent, ContextMenu::staticClass());
}

class ContextMenuTest : public testsupport::GameFixture
{
protected:
    // A menu with targets at the given pointer points, open on top of the others.
    ContextMenu* openMenu(std::vector<std::vector<V3>> targets)
    {
        auto* menu = new ContextMenu();
        menu->bDeleteWhenDone = true;
        for (auto& points : targets)
            menu->addItem(new Spot(points));
        game->contextManager->addChildContext(menu);
        frame();
        return menu;
    }
};

TEST_F(ContextMenuTest, ArrowKeysMoveThePointerAndTwoKeysInOneFrameMakeTwoMoves)
{
    openMenu({{{400, 340, 0}}, {{500, 340, 0}}, {{600, 100, 0}}});
    pointAt(V3(400, 240, 0));
    frame();
    pushKeyEvent(SDL_SCANCODE_UP, true);
    pushKeyEvent(SDL_SCANCODE_RIGHT, true);
    frame();
    EXPECT_EQ(menuNavigationMode, 2);
    EXPECT_EQ(input()->inputMode, INPUT_MODE_MOUSE);
    EXPECT_NEAR(input()->pointerPosition.x, 500.0f, 1.0f) << "up to (400, 340), then right";
    EXPECT_NEAR(input()->pointerPosition.y, 340.0f, 1.0f);
    pushKeyEvent(SDL_SCANCODE_UP, false);
    pushKeyEvent(SDL_SCANCODE_RIGHT, false);
    frame();
    const std::vector<std::string> lines = engine->logLines();
    EXPECT_GE(testsupport::findLine(lines, "ContextMenu::setMenuNavigationMode(): Setting menu navigation mode to 2"),
              0);
}

TEST_F(ContextMenuTest, KeysAreIgnoredInTheFrameOfAModeChangeAndTheNext)
{
    openMenu({{{400, 300, 0}}, {{400, 360, 0}}, {{400, 420, 0}}});
    pointAt(V3(400, 240, 0));
    frame();
    pushKeyEvent(SDL_SCANCODE_UP, true);
    frame(); // mode changes: one move
    pushKeyEvent(SDL_SCANCODE_UP, false);
    pushKeyEvent(SDL_SCANCODE_UP, true);
    frame(); // the frame after the change: ignored
    EXPECT_NEAR(input()->pointerPosition.y, 300.0f, 1.0f);
    pushKeyEvent(SDL_SCANCODE_UP, false);
    frame();
    pushKeyEvent(SDL_SCANCODE_UP, true);
    frame();
    EXPECT_NEAR(input()->pointerPosition.y, 360.0f, 1.0f);
    pushKeyEvent(SDL_SCANCODE_UP, false);
    frame();
}

TEST_F(ContextMenuTest, AMenuWithoutTargetsSwitchesModeAndLeavesThePointer)
{
    openMenu({});
    pointAt(V3(123, 234, 0));
    frame();
    tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(menuNavigationMode, 2);
    EXPECT_NEAR(input()->pointerPosition.x, 123.0f, 1.0f);
    EXPECT_NEAR(input()->pointerPosition.y, 234.0f, 1.0f);
}

TEST_F(ContextMenuTest, MouseMotionOfMoreThanTwoPixelsHandsTheMenusBackToThePointer)
{
    ContextMenu* menu = openMenu({{{400, 300, 0}}});
    struct Row {
        float motion;
        int mode;
    } rows[] = {{2.0f, 2}, {2.01f, 1}};
    for (const Row& row : rows) {
        ContextMenu::setMenuNavigationMode(2);
        input()->pointerMotion = V3(row.motion, 0.0f, 0.0f);
        menu->keyboardNavigation = false;
        menu->tickContents(menu->time, 0.0);
        EXPECT_EQ(menuNavigationMode, row.mode) << row.motion;
    }
}

// A button reached by the keys and clicked with Enter; Enter held over from a screen that closed
// clicks nothing on the screen below.
TEST_F(ContextMenuTest, EnterClicksOnlyWhenPressedAndReleasedOnTheSameScreen)
{
    auto* menu = new ContextMenu();
    menu->bDeleteWhenDone = true;
    auto* button = new MenuButton(V3(0, 60, 0), u"Go", u"");
    menu->addItem(button);
    game->contextManager->addChildContext(menu);
    frame();
    pointAt(V3(400, 150, 0));
    frame();
    tap(SDL_SCANCODE_UP);
    frames(2);
    tap(SDL_SCANCODE_RETURN);
    frames(3);
    EXPECT_TRUE(button->clicked);
    button->clicked = false;

    // Enter goes down on a screen on top, which then closes; it comes up on the menu.
    auto* cover = new ContextMenu();
    cover->bDeleteWhenDone = true;
    game->contextManager->addChildContext(cover);
    frames(3);
    pushKeyEvent(SDL_SCANCODE_RETURN, true);
    frame();
    cover->bDone = true;
    frames(3);
    pushKeyEvent(SDL_SCANCODE_RETURN, false);
    frames(4);
    EXPECT_FALSE(button->clicked);
}

TEST_F(ContextMenuTest, KeyNavigationPutsThePointerBackOnTheNearestTargetWhenTheMenuReturns)
{
    ContextMenu* menu = openMenu({{{200, 300, 0}}, {{600, 300, 0}}});
    pointAt(V3(400, 240, 0));
    frame();
    tap(SDL_SCANCODE_RIGHT);
    EXPECT_NEAR(input()->pointerPosition.x, 600.0f, 1.0f);
    frames(2);
    auto* cover = new ContextMenu();
    cover->bDeleteWhenDone = true;
    game->contextManager->addChildContext(cover);
    frame();
    EXPECT_NEAR(menu->pointerMemory.x, 600.0f, 1.0f) << "remembered when covered";
    // The pointer wanders off on the covering screen, by keys, so navigation stays in mode 2.
    input()->setPointerPosition(V3(150, 250, 0));
    cover->bDone = true;
    frames(2);
    EXPECT_EQ(menuNavigationMode, 2);
    EXPECT_NEAR(input()->pointerPosition.x, 600.0f, 1.0f);
    EXPECT_NEAR(input()->pointerPosition.y, 300.0f, 1.0f);
}

// A pointer that lies over an item when the screen opens (left there by the screen before, or by
// the game's steering) selects nothing by lying there: the screen's safe item is the selection,
// shown lit, answered by Enter and the start of the arrows, until the pointer moves more than two
// pixels or presses.
TEST_F(ContextMenuTest, APointerLeftOverAnItemSelectsItOnlyOnceItMovesOrPresses)
{
    enum { SAFE, UNDER, BELOW };
    struct Row {
        const char* name;
        float move;  // logical pixels the mouse moves after the screen opened
        bool bPress; // a click where the pointer lies, instead of the keys
        bool bDown;  // Down before Enter
        int clicked;
    } rows[] = {
        {"enter at once", 0.0f, false, false, SAFE},           {"a nudge of a pixel", 1.0f, false, false, SAFE},
        {"down from the selection", 0.0f, false, true, UNDER}, {"moved six pixels", 6.0f, false, false, UNDER},
        {"a press where it lies", 0.0f, true, false, UNDER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContextMenu::setMenuNavigationMode(1);
        menuNavigationModeFrame = -1;
        auto* menu = new ContextMenu();
        menu->bDeleteWhenDone = true;
        MenuButton* items[3] = {new MenuButton(V3(0, 60, 0), u"Safe", u""), new MenuButton(V3(0, 0, 0), u"Under", u""),
                                new MenuButton(V3(0, -60, 0), u"Below", u"")};
        for (MenuButton* item : items)
            menu->addItem(item);
        menu->setSafeItem(items[SAFE]);
        const V3 under = items[UNDER]->getNavigationPoint(0);
        pointAt(under);
        frames(2);
        game->contextManager->addChildContext(menu);
        frames(2);
        ASSERT_EQ(top(), menu);
        EXPECT_TRUE(items[SAFE]->hovered) << "the selection is shown";
        EXPECT_FALSE(items[UNDER]->hovered);
        if (row.move > 0.0f) {
            mouse(platform::WindowEvent::MOUSE_MOVE, V3(under.x + row.move, under.y, 0.0f));
            frames(2);
        }
        if (row.bPress) {
            click();
        } else {
            if (row.bDown) {
                tap(SDL_SCANCODE_DOWN);
                frames(2);
            }
            tap(SDL_SCANCODE_RETURN);
            frames(3);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(items[i]->clicked, i == row.clicked) << "item " << i;
        menu->bDone = true;
        frames(2);
    }
}

// The item with that caption among the screen's children.
MenuItem* itemCaptioned(ContextMenu* screen, const UString& caption)
{
    for (ZeqBase* c = screen->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* item = dynamic_cast<MenuItem*>(c); item && item->caption == caption) return item;
    return nullptr;
}

// Screens whose item nearest the top would do what cannot be taken back (the page that resets the
// scores, the reset itself, a link that closes the game) open on their way back: under the keys
// the pointer is put there, under a mouse it is the selection shown lit.
TEST_F(ContextMenuTest, ScreensOpenOnTheirWayBack)
{
    struct Row {
        const char* name;
        std::function<ContextMenu*()> make;
        int textId;
    } rows[] = {
        {"hall of fame", [] { return new ContextHighScores(); }, STR_OK},
        {"high-score options", [] { return new ContextHighScoreOptions(); }, STR_OK},
        {"players", [] { return new ContextPlayers(); }, STR_DONE},
        {"help", [] { return new ContextHelp(); }, STR_BACK},
    };
    for (const Row& row : rows) {
        for (int mode : {2, 1}) {
            SCOPED_TRACE(std::string(row.name) + (mode == 2 ? ", keys" : ", mouse"));
            ContextMenu::setMenuNavigationMode(mode);
            menuNavigationModeFrame = -1;
            pointAt(V3(400, 240, 0));
            frame();
            ContextMenu* screen = row.make();
            game->contextManager->addChildContext(screen);
            frames(2);
            ASSERT_EQ(top(), screen);
            MenuItem* way = itemCaptioned(screen, menuText(row.textId));
            ASSERT_NE(way, nullptr);
            const V3 at = way->getNavigationPoint(0);
            if (mode == 2) {
                EXPECT_NEAR(input()->pointerPosition.x, at.x, 1.0f);
                EXPECT_NEAR(input()->pointerPosition.y, at.y, 1.0f);
            } else {
                EXPECT_TRUE(way->hovered);
                EXPECT_NEAR(input()->pointerPosition.x, 400.0f, 1.0f) << "the mouse is not moved";
            }
            screen->bDone = true;
            frames(2);
        }
    }
}

TEST_F(ContextMenuTest, AnOverlayDropsCloseRequestsOfItsFirstTenthOfASecond)
{
    ContextGameMenu overlay;
    overlay.time = 0.05;
    overlay.bDone = true;
    overlay.tickContents(overlay.time, 0.0);
    EXPECT_FALSE(overlay.bDone) << "dropped, not postponed";
    overlay.time = 0.2;
    overlay.tickContents(overlay.time, 0.0);
    EXPECT_FALSE(overlay.bDone);
    overlay.bDone = true;
    overlay.tickContents(overlay.time, 0.0);
    EXPECT_TRUE(overlay.bDone);
}

} // namespace
