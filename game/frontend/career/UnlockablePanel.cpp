// An unlockable's panel.
#include "game/frontend/career/UnlockablePanel.h"

#include "engine/language/LanguageStringId.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/images/Skin.h"
#include "game/frontend/career/ContextStartGame.h"
#include "game/frontend/gui/MenuChoice.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/session/ProfileData.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <string>

namespace
{
// Stands in for the profile where the game's global object is missing.
ProfileData& unlockProfile()
{
    // One static object serves all callers, so what is written while there is no profile stays
    // readable, and the address onStateChange() takes from it remains valid. The profile is looked
    // up again on each call.
    static ProfileData none;
    ProfileData* profile = currentCareerProfile();
    return profile ? *profile : none;
}

// Items are made at the origin and moved, so that the menus' mirroring of new items does not move
// them a second time: the panel's position is already mirrored.
void placeItem(MenuItem* item, const V3& at)
{
    // The highlight sprite has a position of its own; moving only the item would leave it at the
    // origin.
    item->setPosition(at);
    item->highlightSprite.setPosition(at);
}
} // namespace

// Makes only the frame. The texts, picture and action item come from onStateChange(), which places
// them by the position set here.
UnlockablePanel::UnlockablePanel(const V3& position, int unlockableIndex, int cost, const UString& caption,
                                 const UString& hint)
    : caption(caption), hint(hint), unlockableIndex(unlockableIndex), cost(cost)
{
    if (NinePatchQuad* panel = makeMenuNinePatch(u"gui-game-panel", 1)) {
        panel->setInsets(25, 50, 25, 25);
        panel->setSize(WIDTH, HEIGHT);
        setSkin(panel);
        bOwnsSkin = true;
    }
    setPosition(position);
}

int UnlockablePanel::wantedState() const
{
    const ProfileData& profile = unlockProfile();
    // Tested before the keys, so a bought unlockable stays BOUGHT however few keys are left after
    // paying.
    if (profile.unlocked[unlockableIndex]) return BOUGHT;
    // Having exactly the price is enough: at a cost of 30, 30 keys give AFFORDABLE and 29 give
    // TOO_EXPENSIVE.
    return profile.keyCount.counter.get() >= cost ? AFFORDABLE : TOO_EXPENSIVE;
}

void UnlockablePanel::tick(double time, double dt)
{
    const int wanted = wantedState();
    // Compared on each tick because the keys are shared: with 50 keys, a purchase for 30 leaves
    // 20, and a panel costing 25 then turns TOO_EXPENSIVE on its own next tick.
    if (wanted != state) gotoState(wanted, 0.0);
    ZeqBase::tick(time, dt);
    if (!actionButton || !actionButton->clicked) return;
    // Reset by hand so that one click is charged only once.
    actionButton->clicked = false;
    // Bought at once, without a question; the panel shows its choice from the next tick on.
    ProfileData& profile = unlockProfile();
    profile.keyCount.counter.set(profile.keyCount.counter.get() - cost);
    profile.unlocked[unlockableIndex] = true;
    // 1 is the upper value of the Off/On choice, so a new purchase starts switched on.
    profile.unlockableOn[unlockableIndex] = 1;
    playOptionalSound(u"keyCollect");
}

void UnlockablePanel::onStateChange()
{
    // actionButton and picture point at children, so both are cleared along with them; tick()
    // relies on a null actionButton in the states without a button.
    deleteChildren();
    actionButton = nullptr;
    picture = nullptr;
    const V3 p = position;

    FontQuad* outline = global ? global->fontSmallOutline : nullptr;
    auto* title = new TextLabel(V3(p.x, p.y + CAPTION_Y, p.z), caption, outline, TEXT_COLOUR);
    title->flags = 0x15;
    title->setScaleXY(TEXT_SCALE);
    // Fitted after scaling, so the enlarged text is what must fit into 224 units. The picture's
    // room below is computed from the scale that results.
    fitLabelToWidth(*title, float(int(WIDTH - 16.0f)));
    addChild(title);

    float hintTop = HINT_Y;
    if (FontQuad* small = global ? global->fontSmall : nullptr) {
        TextLabel templ(V3(p.x, p.y + HINT_Y, p.z), hint, small, TEXT_COLOUR);
        templ.flags = 0x14;
        templ.bShadow = false;
        templ.setScaleXY(TEXT_SCALE);
        auto* block = new TextBlock(templ, HINT_WIDTH);
        // HINT_Y is the middle of the text block, so its top lies half its height above: a block
        // 60 high gives 5 + 30 = 35.
        hintTop += block->height / 2.0f;
        addChild(block);
    }

    if (Skin* frame = findOptionalSkin(u"unlockablePictures:" + utf8ToWide(std::to_string(unlockableIndex)))) {
        const float captionBottom = CAPTION_Y - (outline ? float(outline->fontHeight) * title->scale.y / 2.0f : 0.0f);
        const float top = captionBottom - PICTURE_MARGIN, bottom = hintTop + PICTURE_MARGIN;
        // With a caption 26 high after scaling and hintTop at 35, top is 120 - 13 - 6 = 101 and
        // bottom is 41, so the picture gets 60 instead of PICTURE_SIZE.
        const float size = std::min(PICTURE_SIZE, top - bottom);
        // A long description can use up the room; the picture is then left out and the pointer
        // stays null.
        if (size > 0.0f && frame->width > 0.0f) {
            picture = new Renderable;
            picture->bSkipVisibility = true;
            picture->setSkin(frame);
            picture->setPosition(V3(p.x, p.y + (top + bottom) / 2.0f, p.z));
            // Dividing by the longer side keeps the proportions: a 128 x 64 frame at size 60 is
            // drawn 60 x 30.
            picture->setScaleXY(size / std::max(frame->width, frame->height));
            addChild(picture);
        }
    }

    if (state == TOO_EXPENSIVE || state == AFFORDABLE) {
        auto* price = new TextLabel(V3(p.x, p.y + COST_Y, p.z), UString(1, KEY_GLYPH) + formatString(u" %d", cost),
                                    outline, 0xffffffffu);
        price->flags = 0x24;
        addChild(price);
    }
    const V3 action(p.x, p.y + ACTION_Y, p.z);
    if (state == AFFORDABLE) {
        actionButton = new MenuButton(V3(), menuText(STR_UNLOCK), UString());
        placeItem(actionButton, action);
        actionButton->setWidth(ACTION_WIDTH);
        addChild(actionButton);
    } else if (state == BOUGHT) {
        // The choice is given the address of the profile's own value, so tick() has nothing to
        // copy back.
        auto* choice =
            new MenuChoice(V3(), &unlockProfile().unlockableOn[unlockableIndex], 0, 1, STR_OFF, UString(), UString());
        placeItem(choice, action);
        choice->setWidth(ACTION_WIDTH);
        addChild(choice);
    }
}

void UnlockablePanel::render()
{
    Renderable::render();
    if (!bHidden && bVisible) ZeqBase::render();
}

V3 UnlockablePanel::getNavigationPoint(int index)
{
    // A panel beyond the player's keys has nothing below its price to light.
    if ((index != 0 && index != 1) || (state != AFFORDABLE && state != BOUGHT)) return NO_NAVIGATION_POINT;
    // Index 0 is the left end of the action row and 1 the right: a panel at x = 100 gives 24 and
    // 176.
    const V3 point(position.x + (index == 0 ? -ACTION_ENDS_X : ACTION_ENDS_X), position.y + ACTION_Y, position.z);
    if (auto* list = dynamic_cast<ContextMenu*>(parent)) return list->worldToPointer(point);
    return NO_NAVIGATION_POINT;
}
