// The players screen.
#include "game/frontend/startup/ContextPlayers.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/startup/ContextPlayerName.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

namespace
{
bool rightToLeft()
{
    // Without the language service the answer is false, so the rows are laid out left to right.
    return zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft == 1;
}

// The symbol glyph of the current profile's mark.
constexpr const char16_t* CURRENT_MARK = u"\x01";

// The question DELETE asks, naming the player it deletes; the name is the player's, never a format.
UString deleteQuestion(const UString& name)
{
    UString text = menuText(STR_DELETEPLAYERQUESTION);
    const size_t at = text.find(u"%s");
    // Only the first "%s" is replaced, and the inserted name is not scanned again, so a name that
    // itself contains "%s" appears as typed. A translation without the mark is shown unchanged.
    if (at != UString::npos) text.replace(at, 2, name);
    return text;
}
} // namespace

// Gives the left end of a row's middle line: index 2 yields x -150 and y 150 - 60 - 15 = 75. That
// x is still inside the row, because rowAt includes the left edge. Indices past the last profile
// yield no point, so empty rows cannot be reached.
V3 ProfileListTarget::getNavigationPoint(int index)
{
    const int count = global ? global->profiles.countProfiles() : 0;
    if (index < 0 || index >= count) return NO_NAVIGATION_POINT;
    const V3 point(-ContextPlayers::ROW_HALF_WIDTH, ContextPlayers::rowTextY(index), 0.0f);
    auto* screen = dynamic_cast<ContextMenu*>(parent);
    // If the parent is not a menu, the point stays in screen units, unconverted.
    return screen ? screen->worldToPointer(point) : point;
}

ContextPlayers::ContextPlayers()
{
    bDeleteWhenDone = true;
    background = nullptr;
    playOptionalSound(u"bling", 1.0f);
    addChild(new MenuPanel(V3(), true, menuText(STR_PLAYERS), PANEL_WIDTH, PANEL_HEIGHT));
    // A negative mirror sign swaps ADD and DONE; DELETE stays in the middle.
    const float side = menuLayout.mirrorSignF * BUTTON_SIDE_X;
    addButton = new MenuButton(V3(-side, BUTTON_Y, 0.0f), menuText(STR_ADDPLAYER), UString());
    addButton->setWidth(BUTTON_WIDTH);
    addItem(addButton);
    deleteButton = new MenuButton(V3(0.0f, BUTTON_Y, 0.0f), menuText(STR_DELETEPLAYER), UString());
    deleteButton->setWidth(BUTTON_WIDTH);
    deleteButton->confirmText =
        deleteQuestion(global ? global->profiles.getProfileName(global->profiles.current) : UString());
    addItem(deleteButton);
    auto* done = new MenuBackButton(V3(side, BUTTON_Y, 0.0f), menuText(STR_DONE), UString());
    done->setWidth(BUTTON_WIDTH);
    addItem(done);
    setSafeItem(done);
    addItem(new ProfileListTarget());
}

// The half-open ranges give a shared edge to one row only: y 120 fails row 0, which needs more
// than 120, and matches row 1, whose top it is.
int ContextPlayers::rowAt(const V3& p)
{
    // Written as a negated test so that a NaN x is also rejected.
    if (!(p.x >= -ROW_HALF_WIDTH && p.x < ROW_HALF_WIDTH)) return -1;
    for (int i = 0; i < PROFILE_SLOT_COUNT; ++i) {
        const float top = FIRST_ROW_TOP - ROW_STEP * float(i);
        if (p.y > top - ROW_STEP && p.y <= top) return i;
    }
    return -1;
}

void ContextPlayers::tickContents(double time, double dt)
{
    ProfileManager* profiles = global ? &global->profiles : nullptr;
    if (!profiles) return ContextMenu::tickContents(time, dt);
    // Both disabled flags are set from the present count before the base tick, and the clicked
    // flags are read after it. The test is >= because the list may already hold more than eight
    // profiles.
    addButton->disabled = profiles->countProfiles() >= MAX_PROFILES;
    deleteButton->disabled = profiles->countProfiles() <= 1;
    // The question is asked in this tick when DELETE is pressed: it names the player current now.
    deleteButton->confirmText = deleteQuestion(profiles->getProfileName(profiles->current));
    ContextMenu::tickContents(time, dt);
    if (addButton->clicked) {
        // The flag is cleared by hand; left set, it would open another name entry on the next
        // tick.
        addButton->clicked = false;
        global->contextManager->addChildContext(new ContextPlayerName(true));
    } else if (deleteButton->clicked) {
        deleteButton->clicked = false;
        profiles->deleteProfile(profiles->current);
        // The profile now current is applied and logged as after any change of profile.
        profiles->onCurrentProfileChanged();
    }
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input || !input->isAnyPointerDown()) return;
    const int row = rowAt(pointerPosition);
    // rowAt also answers for unfilled rows: with three profiles, a press on row 5 gives 5 and must
    // be ignored here.
    if (row >= 0 && row < profiles->countProfiles()) {
        // The index changes first, so that the handler already sees the new current profile.
        profiles->current = row;
        profiles->onCurrentProfileChanged();
    }
}

void ContextPlayers::renderScreenBelow(const Context& screen)
{
    // The cast gives null when the neighbour before this screen is not a context, and then nothing
    // is drawn below.
    auto* below = dynamic_cast<Context*>(static_cast<ZeqBase*>(screen.prev));
    if (!below) return;
    if (below->bShowBackground && below->background) below->background->render();
    below->renderEntry();
}

void ContextPlayers::renderContents()
{
    // Drawn back to front: the screen below, this panel with its buttons, then the names over the
    // panel.
    renderScreenBelow(*this);
    ContextMenu::renderContents();
    FontQuad* medium = global ? global->fontMedium : nullptr;
    if (!medium) return;
    const bool bRtl = rightToLeft();
    const int count = global->profiles.countProfiles();
    for (int i = 0; i < count; ++i) {
        const bool bCurrent = i == global->profiles.current;
        const float y = rowTextY(i);
        // Right-to-left names start from the right edge of the row, and the mark moves to that
        // side too: it stands at -160, ten units outside the names' edge, or at 165, fifteen
        // outside.
        const V3 at(bRtl ? ROW_HALF_WIDTH : -ROW_HALF_WIDTH, y, 0.0f);
        medium->drawText(at, bCurrent ? CURRENT_COLOUR : OTHER_COLOUR, bRtl ? 0x218 : 0x212,
                         global->profiles.getProfileName(i));
        if (bCurrent)
            medium->drawText(V3(bRtl ? MARK_X_RIGHT_TO_LEFT : MARK_X_LEFT_TO_RIGHT, y, 0.0f), CURRENT_COLOUR, 0x14,
                             CURRENT_MARK);
    }
}
