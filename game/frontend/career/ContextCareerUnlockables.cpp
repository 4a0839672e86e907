// The unlockables screen.
#include "game/frontend/career/ContextCareerUnlockables.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/career/UnlockablePanel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/GameHelpers.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shows the panel row through `panelList`, a child menu whose camera follows `scroll`, so
// scrolling moves the camera and not the panels. Touch writes `scroll` directly, while the arrows
// give it a target through `moveToCentre`; both keep `centerIndex` in step, which in turn enables
// or disables the arrows. Each tick copies the profile's switches before the base menu runs and
// compares them afterwards, which is how a newly chosen paint job is noticed. The key balance and
// the bought count are read from the profile on every render.
const ContextCareerUnlockables::Unlockable ContextCareerUnlockables::UNLOCKABLES[28] = {
    {40, 6},   {50, 9},   {50, 8}, {50, 7},   {250, 23}, {100, 13}, {75, 12},   {75, 11},  {200, 21}, {200, 22},
    {200, 19}, {200, 20}, {0, -1}, {150, 18}, {20, 0},   {50, 10},  {1000, 26}, {500, 25}, {300, 24}, {30, 1},
    {30, 2},   {30, 3},   {30, 4}, {30, 5},   {100, 14}, {100, 15}, {100, 16},  {100, 17}};

float ContextCareerUnlockables::flickVelocity = 0.0f;

namespace
{
// Returns a writable record even without a current profile, because `tickContents` changes
// switches through it. Such changes then land in the shared blank record, which lives as long as
// the program.
ProfileData& unlockablesProfile()
{
    static ProfileData none;
    ProfileData* profile = currentCareerProfile();
    return profile ? *profile : none;
}
} // namespace

int ContextCareerUnlockables::nameTextId(int index)
{
    // 25 - index swaps 12 and 13 and must leave other indices alone. Ids come in pairs, a name
    // followed by its hint: index 12 takes the name at offset 26, index 13 the one at offset 24.
    if (index == 12 || index == 13) index = 25 - index;
    return STR_UNLOCKABLEDIFFICULTY2 + 2 * index;
}

int ContextCareerUnlockables::hintTextId(int index)
{
    return nameTextId(index) + 1;
}

ContextCareerUnlockables::ContextCareerUnlockables()
{
    bDeleteWhenDone = true;
    if (global) {
        background = global->background;
        postHook = global->foreground;
    }
    panelList = new ContextMenu();
    panelList->navigationHost = this;
    // The keys are read by this screen alone: the row is navigated from here.
    panelList->keyboardNavigation = false;
    addChildContext(panelList);

    addChild(makeScreenTitle(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_CAREERUNLOCKABLES)));
    auto* back = new MenuBackButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                    menuText(STR_BACK), UString());
    back->setWidth(BACK_WIDTH);
    addItem(back);
    // A habitual Enter on a panel would spend keys.
    setSafeItem(back);
    previousButton = new MenuButton(V3(-ARROW_X, -float(layoutHalfHeight), 0.0f), UString(1, u'\x03'), UString());
    previousButton->setWidth(ARROW_WIDTH);
    addItem(previousButton);
    nextButton = new MenuButton(V3(ARROW_X, -float(layoutHalfHeight), 0.0f), UString(1, u'\x04'), UString());
    nextButton->setWidth(ARROW_WIDTH);
    addItem(nextButton);

    const bool bRtl = menuLayout.mirrorSign < 0;
    for (int slot = 0; slot < PANEL_COUNT; ++slot) {
        // Panels are made in slot order, so the table is searched backwards from slot to index:
        // slot 0 finds index 14. Every slot from 0 to 26 must occur in the table, otherwise the
        // search ends at 28 and the next lines read past the array.
        const int index = int(std::find_if(std::begin(UNLOCKABLES), std::end(UNLOCKABLES),
                                           [slot](const Unlockable& u) { return u.slot == slot; }) -
                              std::begin(UNLOCKABLES));
        // Left to right, slot 0 is at 0 and slot 26 at 6500. Right to left, slot 0 is at 6750 and
        // slot 26 at 250, so the same centre range of 250 to 6500 serves both.
        const float x = float(bRtl ? PANEL_COUNT - slot : slot) * PANEL_SPACING;
        panelList->addItem(new UnlockablePanel(V3(x, PANEL_Y, 0.0f), index, UNLOCKABLES[index].cost,
                                               menuText(nameTextId(index)), menuText(hintTextId(index))));
    }

    auto* keyIcon = new Renderable();
    keyIcon->setSkin(findOptionalSkin(u"keyIcon:0"));
    keyIcon->setPosition(V3(KEY_ICON_X, float(itemSpacing - layoutHalfHeight), 0.0f));
    addChild(keyIcon);

    // The row slides into place.
    if (bRtl) {
        // The target must equal `centerIndex * PANEL_SPACING`, here 26 * 250 = 6500, so that the
        // first arrow click moves by one panel. In both directions the row comes to rest on slot
        // 1.
        scroll.setValue(7000.0f);
        scroll.moveTo(6500.0f, 0.0f);
        centerIndex = LAST_CENTRE;
    } else {
        scroll.setValue(-250.0f);
        scroll.moveTo(250.0f, 0.0f);
        centerIndex = FIRST_CENTRE;
    }
}

void ContextCareerUnlockables::moveToCentre(int index)
{
    centerIndex = std::clamp(index, FIRST_CENTRE, LAST_CENTRE);
    scroll.moveTo(float(centerIndex) * PANEL_SPACING, 0.0f);
}

void ContextCareerUnlockables::tickContents(double time, double dt)
{
    ProfileData& profile = unlockablesProfile();
    int32_t switchesBefore[UNLOCKABLE_COUNT];
    // Has to be taken before `ContextMenu::tickContents`, or a switch changed in this tick would
    // look as if it had already been on.
    std::memcpy(switchesBefore, profile.unlockableOn, sizeof(switchesBefore));

    float delta = 0.0f;
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (TouchPoint* first = input ? input->getTouchPoint(0) : nullptr) {
        if (first->bDown) flickVelocity = 0.0f;
        // Only a touch that has moved far and that nothing else has claimed scrolls the row.
        const bool bFree = first->bMovedFar && !first->claimant;
        // The sign is reversed because the camera moves: a finger going left sends the camera
        // right, and the panels follow the finger.
        if (first->bPressed && bFree) delta = -first->motion.x;
        if (first->bUp && bFree) flickVelocity = first->velocity.x;
    }
    // The flick speed is not damped here; it acts every tick until a new touch clears it or
    // another free release replaces it.
    const float d = delta - flickVelocity * float(dt);
    if (d != 0.0f) {
        const float s =
            std::clamp(std::trunc(scroll.value + d), FIRST_CENTRE * PANEL_SPACING, LAST_CENTRE * PANEL_SPACING);
        scroll.setValue(s);
        scroll.progress = 1.0f;
        // Rounds to the nearest panel: 620 gives 2 and 630 gives 3. The row itself stays where it
        // was left; only the starting point of the next arrow click changes.
        centerIndex = std::clamp(int((s + PANEL_SPACING / 2.0f) / PANEL_SPACING), FIRST_CENTRE, LAST_CENTRE);
    }
    scroll.tick(time, dt);
    // Eye and target share the same x, so the camera slides sideways without turning.
    panelList->camera->eye.x = panelList->camera->target.x = scroll.value;
    panelList->camera->eye.y = panelList->camera->target.y = 0.0f;

    ContextMenu::tickContents(time, dt);

    previousButton->disabled = centerIndex <= FIRST_CENTRE;
    nextButton->disabled = centerIndex >= LAST_CENTRE;
    if (takeButtonClick(previousButton)) moveToCentre(centerIndex - 1);
    if (takeButtonClick(nextButton)) moveToCentre(centerIndex + 1);

    // Looks for a paint job that went from off to on in this tick, clears all three and sets that
    // one again: with 16 on, switching on 18 leaves only 18. Switching one off matches nothing
    // here, so having none on is allowed. If two came on together, the lower index would win.
    for (int j = FIRST_PAINT_JOB; j <= LAST_PAINT_JOB; ++j) {
        if (profile.unlockableOn[j] == 0 || switchesBefore[j] != 0) continue;
        for (int k = FIRST_PAINT_JOB; k <= LAST_PAINT_JOB; ++k)
            profile.unlockableOn[k] = 0;
        profile.unlockableOn[j] = 1;
        break;
    }
}

void ContextCareerUnlockables::renderContents()
{
    ContextMenu::renderContents();
    const ProfileData& profile = unlockablesProfile();
    if (FontQuad* medium = global ? global->fontMedium : nullptr)
        medium->drawText(V3(0.0f, float(itemSpacing - layoutHalfHeight), 0.0f), 0xffffffffu, 0x12,
                         formatThousands(profile.keyCount.counter.get()));
    const int bought =
        int(std::count_if(std::begin(profile.unlocked), std::end(profile.unlocked), [](bool b) { return b; }));
    // The translated text is itself the format string, so in every language it must take two
    // integers, the bought count first and the total second.
    if (FontQuad* outline = global ? global->fontSmallOutline : nullptr)
        outline->drawText(V3(0.0f, -float(layoutHalfHeight), 0.0f), COUNT_COLOUR, 0x14,
                          formatString(menuText(STR_UNLOCKED).c_str(), bought, UNLOCKABLE_COUNT));
}
