// The themed edit box: key rules applied in a fixed order, the cursor kept in view.
#include "game/frontend/editorgui/GUIeditBox.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "game/frontend/editorgui/GUItheme.h"

#include <algorithm>
#include <cmath>

// Edits one line of text in a working copy and shows it as the item's caption. While not editing,
// tick() refreshes the copy from the target; gaining focus stops that, and onKey() then changes
// the text and cursor. commit() ends editing, writes the copy back and sends the changed event.
// The caption is rebuilt on each tick, so the cursor glyph never enters the text itself.
GUIeditBox::GUIeditBox(GUItheme* theme_) : GUIitem(theme_, GUI_STYLE_EDITBOX)
{
    captionLocation = CAPTION_INSIDE_LEFT;
    setSize(WIDTH, theme->rowHeight);
}

bool GUIeditBox::hasFocus() const
{
    PointerDispatcher* d = zeq ? zeq->pPointerDispatcher : nullptr;
    return d && d->getFocus() == this;
}

void GUIeditBox::tick(double time, double dt)
{
    GUIitem::tick(time, dt);
    if (!editing && target) text = *target;
    // The text may have just been replaced by a shorter one, and the insert below needs a position
    // inside it.
    cursor = std::clamp<int32_t>(cursor, 0, int32_t(text.size()));
    if (!hasFocus()) {
        caption = text;
        return;
    }
    // The phase number is time * 8 rounded down: 1.0 s gives 8, the first glyph, and 1.125 s gives
    // 9, the second.
    const bool bEvenPhase = int64_t(std::floor(time * CURSOR_PHASES)) % 2 == 0;
    caption = text;
    caption.insert(size_t(cursor), 1, bEvenPhase ? CURSOR_GLYPH_A : CURSOR_GLYPH_B);
    if (!font) return;
    int32_t fit = width - 2 * theme->spacing;
    font->measureText(false, &fit, 0, text.substr(0, size_t(cursor)));
    // When the text before the cursor is too wide, the caption starts half a fitting length before
    // the cursor: with the cursor at 40 and 16 characters fitting, it shows "..." and then the
    // text from character 32.
    if (fit != cursor) caption = u"..." + caption.substr(size_t(std::max(0, cursor - fit / 2)));
}

bool GUIeditBox::onEvent(ObjectEvent* event)
{
    if (event) {
        switch (event->type) {
        case EVENT_FOCUS_GAINED:
            editing = true;
            cursor = int32_t(text.size());
            break;
        case EVENT_FOCUS_LOST:
            // Commits even if nothing was typed, so the owner may hear of a change that left the
            // text as it was.
            commit();
            break;
        case EVENT_KEY:
            onKey();
            return true;
        default:
            break;
        }
    }
    return delegate ? delegate->onEvent(event) : false;
}

void GUIeditBox::onKey()
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return;
    // Key codes and typed characters are tested in one chain, so a key handled by its code never
    // also inserts its character.
    const int32_t key = input->getRepeatedKey();
    const char16_t typed = input->lastChar;
    cursor = std::clamp<int32_t>(cursor, 0, int32_t(text.size()));
    if (key == DIK_DELETE) {
        text = UString(1, CLEAR_MARK);
        commit();
    } else if (key == DIK_LEFT) {
        cursor = std::max(0, cursor - 1);
    } else if (key == DIK_RIGHT) {
        cursor = std::min(int32_t(text.size()), cursor + 1);
    } else if (key == DIK_ESCAPE) {
        // Goes back to the target's text but keeps editing on; without a target the text stays.
        if (target) text = *target;
        cursor = std::min(cursor, int32_t(text.size()));
    } else if (typed == 13 || key == DIK_NUMPADENTER || key == DIK_TAB) {
        commit();
    } else if (typed == 8) {
        if (!text.empty() && cursor > 0) {
            text.erase(size_t(cursor - 1), 1);
            --cursor;
        }
    } else if (typed != 0) {
        // Control codes are the fonts' symbol glyphs, never text a key should type.
        if (typed >= 32 && typed != 0x7F && text.size() < MAX_TEXT) {
            text.insert(size_t(cursor), 1, typed);
            ++cursor;
        }
    }
}

void GUIeditBox::commit()
{
    editing = false;
    // Written before the event goes out, so that a receiver reading the target finds the new text.
    if (target) *target = text;
    PointerDispatcher* d = zeq ? zeq->pPointerDispatcher : nullptr;
    if (d)
        d->sendEvent(EVENT_OBJECT_CHANGED, this, this);
    else {
        ObjectEvent event;
        event.type = EVENT_OBJECT_CHANGED;
        event.sender = this;
        event.receiver = this;
        ZeqBase::deliverEvent(&event);
    }
}
