// The menu screens driven by the keys alone, on the real engine and game: the main menu on top, a
// screen opened above it while the keys drive the menus, arrow presses through the system's event
// queue, the points of a screen that the arrows stop at, and where an arrow takes the selection
// from any point, named for the messages.
#pragma once

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/ObjectRefNode.h"
#include "game/frontend/career/MedalItem.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/MenuLinkButton.h"
#include "game/frontend/info/ContextHelp.h"
#include "game/session/ProfileData.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace menu_walks_test
{

using testsupport::pushKeyEvent;

// An item's caption, a medal's name, or the target's kind, for the messages.
inline std::string nameOf(NavigationTarget* target)
{
    if (!target) return "nothing";
    if (auto* item = dynamic_cast<MenuItem*>(target)) return wideToUtf8(item->caption);
    if (auto* medal = dynamic_cast<MedalItem*>(target)) return "medal " + wideToUtf8(medal->title);
    return "an item without a caption";
}

// Whether the target is the item captioned with that text.
inline bool captioned(NavigationTarget* target, int textId)
{
    auto* item = dynamic_cast<MenuItem*>(target);
    return item && item->caption == menuText(textId);
}

class MenuWalks : public testsupport::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        toMainMenu();
        // No pixel is read here.
        Zeq::get()->drawOneFrameIn = 100;
    }
    ProfileData& profile() { return game->profiles.getCurrentProfile(); }
    // The screen opened on top while the keys drive the menus.
    template <class T> T* open(T* screen)
    {
        ContextMenu::setMenuNavigationMode(2);
        menuNavigationModeFrame = -1;
        game->contextManager->addChildContext(screen);
        frames(3);
        return screen;
    }
    void close(ContextMenu* screen)
    {
        if (top() != screen) return;
        screen->bDone = true;
        frames(2);
    }
    NavigationTarget* selected(ContextMenu* screen) { return screen->selectedTarget(input()->pointerPosition); }
    void press(SDL_Scancode key)
    {
        tap(key);
        frame();
    }
    // Return, and the frames its click takes to reach the item and the item's screen.
    void confirm()
    {
        press(SDL_SCANCODE_RETURN);
        frames(3);
    }
    // Whether the screen's item captioned with that text is disabled.
    static bool isDisabled(ContextMenu& screen, int textId)
    {
        for (ChildIterator it(&screen.navigationTargets); !it.bDone; it.next()) {
            auto* target = dynamic_cast<NavigationTarget*>(it.get<ObjectRefNode>()->ref.get());
            if (captioned(target, textId)) return target->isDisabled();
        }
        return false;
    }
    // The screen's points that the arrows stop at (only those of enabled items with
    // `bEnabledOnly`).
    static std::vector<V3> keyStops(ContextMenu& screen, bool bEnabledOnly = false)
    {
        std::vector<V3> out;
        for (ChildIterator it(&screen.navigationTargets); !it.bDone; it.next()) {
            auto* target = dynamic_cast<NavigationTarget*>(it.get<ObjectRefNode>()->ref.get());
            if (!target || target->bHidden || !target->isKeyTarget()) continue;
            if (bEnabledOnly && target->isDisabled()) continue;
            for (int i = 0;; ++i) {
                const V3 p = target->getNavigationPoint(i);
                if (p == NO_NAVIGATION_POINT) break;
                if (p.x >= 0.0f && p.x < 800.0f && p.y > 0.0f && p.y <= 480.0f) out.push_back(p);
            }
        }
        return out;
    }
    // Every point that the arrows in those directions reach from `from`, `from` first.
    static std::vector<V3> walk(ContextMenu& screen, const V3& from, std::initializer_list<int> directions)
    {
        std::vector<V3> reached{from};
        for (size_t i = 0; i < reached.size(); ++i)
            for (int direction : directions) {
                const V3 next = screen.arrowDestination(reached[i], direction);
                if (std::find(reached.begin(), reached.end(), next) == reached.end()) reached.push_back(next);
            }
        return reached;
    }
    // What stands at a point of the screen, for the messages: the target with a point there (any
    // target, with what keeps the keys off it), or the point itself.
    static std::string describeAt(ContextMenu& screen, const V3& p)
    {
        for (ChildIterator it(&screen.navigationTargets); !it.bDone; it.next()) {
            auto* target = dynamic_cast<NavigationTarget*>(it.get<ObjectRefNode>()->ref.get());
            if (!target) continue;
            for (int i = 0;; ++i) {
                const V3 q = target->getNavigationPoint(i);
                if (q == NO_NAVIGATION_POINT) break;
                if (std::abs(q.x - p.x) >= 4.0f || std::abs(q.y - p.y) >= 4.0f) continue;
                std::string name = nameOf(target);
                if (target->isDisabled()) name += " (disabled)";
                if (target->bHidden) name += " (hidden)";
                if (!target->isKeyTarget()) name += " (passed over)";
                return name;
            }
        }
        return "nothing at (" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
    }
    // Closes the top screen; an overlay drops close requests of its first moments.
    void closeScreen(ContextMenu* screen)
    {
        for (int i = 0; i < 20 && top() == screen; ++i) {
            screen->bDone = true;
            frame();
        }
        frames(2);
    }
};

// The help screen with its documentation's link enabled as where the document is found, or disabled
// as where it is not, wherever the test program runs.
inline ContextHelp* withDocument(bool bFound)
{
    auto* help = new ContextHelp();
    help->documentationButton->disabled = !bFound;
    return help;
}

inline constexpr SDL_Scancode UP = SDL_SCANCODE_UP, DOWN = SDL_SCANCODE_DOWN, LEFT = SDL_SCANCODE_LEFT,
                              RIGHT = SDL_SCANCODE_RIGHT;

} // namespace menu_walks_test
