// The pop-up message box.
#include "game/frontend/gui/ContextPopup.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/fonts/TextMarkup.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <vector>

namespace
{
V3 at(const V3& origin, float dx, float dy)
{
    return V3(origin.x + dx, origin.y + dy, origin.z);
}

// The lines of a title wrapped to `room` (the font's raw units), as even as that many lines allow,
// so that a wrapped title does not leave one word alone on its last line.
std::vector<UString> wrapTitle(FontQuad& font, const UString& title, float room)
{
    // The words of each line are joined from its segments and copied into strings, so the result
    // outlives the paragraph, which exists only for the duration of one call.
    const auto wrap = [&](float width) {
        std::vector<UString> lines;
        const TextParagraph paragraph(&font, title, width, float(font.fontHeight));
        for (auto* line = paragraph.firstLine(); line;
             line = static_cast<TextLine*>(static_cast<ZeqBase*>(line->next))) {
            UString shown;
            for (auto* segment = line->firstSegment(); segment;
                 segment = static_cast<TextSegment*>(static_cast<ZeqBase*>(segment->next)))
                shown += segment->text;
            lines.push_back(shown);
        }
        return lines;
    };
    std::vector<UString> lines = wrap(room);
    const size_t count = lines.size();
    // A title that fits on one line, or yields no line, has nothing to even out.
    if (count < 2) return lines;
    float fits = room, tooNarrow = 0.0f;
    // Bisects for the narrowest width that still needs no more than `count` lines. `fits` holds a
    // width known to be enough, so the final wrap cannot gain a line. With a room of 800 the first
    // try is 400; if that takes too many lines the next is 600. Twelve halvings leave an error of
    // 800 / 4096, about 0.2 units.
    for (int i = 0; i < 12; ++i) {
        const float middle = (fits + tooNarrow) / 2.0f;
        (wrap(middle).size() > count ? tooNarrow : fits) = middle;
    }
    return wrap(fits);
}
} // namespace

ContextPopup::ContextPopup() : okCaption(menuText(STR_OK))
{
    bDeleteWhenDone = true;
}

// Measures everything first, since the panel's size and the starting height depend on the total,
// then places title, text and buttons from the top down with `y` as the falling cursor. The fields
// must be set before the call, and an empty caption means no button. Each call adds its children
// anew, so a second one would double the contents.
void ContextPopup::buildLayout()
{
    // Written before any answer is possible, so every way of closing other than a button leaves
    // -1.
    if (result) *result = -1;
    FontQuad* medium = global ? global->fontMedium : nullptr;
    FontQuad* large = global ? global->fontLarge : nullptr;
    const float mediumHeight = medium ? float(medium->fontHeight) : 0.0f;
    const float largeHeight = large ? float(large->fontHeight) : 0.0f;
    // The line pitch of the text, which also serves as the gap between the blocks. It is cut to a
    // whole number: a font height of 30 gives 37.
    const float L = float(int(mediumHeight * 1.25f));

    const float room = 0.75f * screenWidth();
    TextParagraph* paragraph = nullptr;
    float paragraphWidth = 0.0f, paragraphHeight = 0.0f;
    if (medium) {
        paragraph = new TextParagraph(medium, text, room, L);
        paragraphWidth = paragraph->width;
        paragraphHeight = paragraph->height;
    }

    // A title wider than the text's room wraps in its own font as the text does, so that a long
    // one (the key-binding prompt) stays whole on the screen instead of widening the panel past it.
    std::vector<UString> titleLines;
    float width = 192.0f, titleHeight = 0.0f;
    if (!title.empty()) {
        // wrapTitle measures in the font's raw units while `room` is in screen units, hence the
        // division: at a scale of 0.5 a room of 600 becomes 1200. A scale of zero or less counts
        // as 1.
        if (large) titleLines = wrapTitle(*large, title, room / (large->scale.x > 0.0f ? large->scale.x : 1.0f));
        for (const UString& line : titleLines) {
            const float lineWidth = large->measureText(false, nullptr, 0, line).width;
            if (lineWidth >= 192.0f) width = std::max(width, lineWidth);
        }
        titleHeight = largeHeight * float(std::max<size_t>(titleLines.size(), 1)) + L;
    }
    width = std::max(width, paragraphWidth);
    float contentHeight = paragraphHeight + titleHeight;
    const int buttons = (okCaption.empty() ? 0 : 1) + (cancelCaption.empty() ? 0 : 1);
    if (buttons > 0) {
        // One gap above the buttons and 50 units for their row. Two buttons of 160 centred at -85
        // and 85 reach from -165 to 165, which is the minimum width of 330.
        contentHeight += L + 50.0f;
        width = std::max(width, 330.0f);
    }
    // Without a question to decide, input may close the box; with two buttons the flag is left as
    // it was.
    if (buttons <= 1) bCloseOnInput = true;
    // Keeps the panel from being taller than it is wide.
    width = std::max(width, contentHeight);
    // The top edge of the contents relative to panelPosition, as y points up. The 100 added to the
    // panel's size leaves a margin of 50 on each side.
    float y = contentHeight / 2.0f;

    panelWidth = width + 100.0f;
    panelHeight = contentHeight + 100.0f;
    addChild(new MenuPanel(panelPosition, true, UString(), panelWidth, panelHeight));
    if (!titleLines.empty()) {
        for (const UString& line : titleLines) {
            auto* label = new TextLabel(at(panelPosition, 0.0f, y), line, large, 0xFFFFFFFFu);
            label->bShadow = false;
            addChild(label);
            y -= largeHeight;
        }
        y -= L;
    }
    if (paragraph) {
        for (auto* line = paragraph->firstLine(); line;
             line = static_cast<TextLine*>(static_cast<ZeqBase*>(line->next))) {
            // Half the line's width to the left of the centre, cut to a whole unit: a width of 101
            // starts at -50. Each segment then begins where the one before it ended, so
            // differently coloured pieces read as one centred line.
            float x = float(int(-line->width / 2.0f));
            for (auto* segment = line->firstSegment(); segment;
                 segment = static_cast<TextSegment*>(static_cast<ZeqBase*>(segment->next))) {
                // Text without a colour code carries the marker colour, which is replaced by
                // opaque white here.
                const UColor colour = segment->colour == MARKUP_DEFAULT_COLOUR ? UColor(0xFFFFFFFFu) : segment->colour;
                auto* label = new TextLabel(at(panelPosition, x, y), segment->text, medium, colour);
                label->flags = 3;
                label->bShadow = false;
                addChild(label);
                x = float(int(x + segment->width));
            }
            y -= L;
        }
        delete paragraph;
    }
    if (buttons > 0) {
        y -= L;
        if (!okCaption.empty()) {
            const float x = buttons == 2 ? -85.0f : 0.0f;
            okButton = new MenuButton(at(panelPosition, x, y - 25.0f), okCaption, UString());
            okButton->setWidth(160);
            addItem(okButton);
        }
        if (!cancelCaption.empty()) {
            cancelButton = new MenuButton(at(panelPosition, 85.0f, y - 25.0f), cancelCaption, UString());
            cancelButton->setWidth(160);
            addItem(cancelButton);
        }
    }
    // Has to come after the buttons exist, as it makes the default one the opening selection;
    // without buttons it passes null.
    setSafeItem(defaultButton());
}

// A defaultChoice of 1 without a second button falls back to the first, and a lone second button
// is the default whatever defaultChoice says.
MenuButton* ContextPopup::defaultButton() const
{
    if (defaultChoice == 1 && cancelButton) return cancelButton;
    return okButton ? okButton : cancelButton;
}

bool ContextPopup::isOnButton(const V3& world) const
{
    for (MenuButton* button : {okButton, cancelButton})
        if (button && !button->bHidden && button->containsPoint(world)) return true;
    return false;
}

// The sound belongs to the first opening only; returning from a screen that covered the box is
// silent.
void ContextPopup::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    if (!bFirstTime) return;
    playOptionalSound(u"bling", 1.0f);
}

void ContextPopup::tickContents(double time, double dt)
{
    // Enter clicks where the pointer is; from a pointer on no button it answers the default, and an
    // arrow moves on from the default, the button shown lit.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    MenuButton* preset = defaultButton();
    // Must run before the base tick, so that the base handles the same key with the pointer
    // already on the default button. A pointer on either button is left alone, so Enter there
    // answers that button.
    if (input && preset && readsKeys() && !isOnButton(pointerPosition)) {
        const NavigationKeys keys = readNavigationKeys(*input);
        // Releasing Enter counts only while confirmArmed is set; the press alone does not move the
        // pointer.
        if (keys.anyDirection() || (confirmArmed && keys.confirmReleased))
            input->setPointerPosition(preset->getNavigationPoint(0));
    }
    ContextMenu::tickContents(time, dt);
    const MenuButton* other = preset == okButton ? cancelButton : okButton;
    // The default stays lit unless the other button is hovered; with a single button there is no
    // other, so it is lit on every tick.
    if (preset && !(other && other->hovered)) preset->showFullHighlight();
    // The click is consumed, the answer stored, and the box marked as done. Should both buttons be
    // clicked in one tick, the second is handled last and its 1 stands.
    if (okButton && okButton->clicked) {
        okButton->clicked = false;
        if (result) *result = 0;
        bDone = true;
    }
    if (cancelButton && cancelButton->clicked) {
        cancelButton->clicked = false;
        if (result) *result = 1;
        bDone = true;
    }
}

void ContextPopup::renderContents()
{
    // The screen that opened it, with the backdrop the screen manager draws behind it.
    if (auto* below = dynamic_cast<Context*>(static_cast<ZeqBase*>(prev))) {
        if (below->bShowBackground && below->background) below->background->render();
        below->renderEntry();
    }
    ContextMenu::renderContents();
}
