// The notice about files that were not used: its pages, their lines and its button.
#include "game/frontend/startup/ContextFileNotice.h"

#include "engine/core/files/UserDataFile.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>

namespace
{

float textWidth(FontQuad& font, const UString& text)
{
    return font.measureText(false, nullptr, 0, text).width;
}

// How many leading characters of `text` fit in `maxWidth`, at least one.
size_t fittingPrefix(FontQuad& font, const UString& text, float maxWidth)
{
    size_t fits = 1, tooMany = text.size() + 1;
    while (tooMany - fits > 1) {
        const size_t middle = fits + (tooMany - fits) / 2;
        if (textWidth(font, text.substr(0, middle)) <= maxWidth)
            fits = middle;
        else
            tooMany = middle;
    }
    return std::min(fits, text.size());
}

float halfHeight(const FontQuad* font)
{
    return font ? 0.5f * float(font->fontHeight) : 0.0f;
}

} // namespace

ContextFileNotice::ContextFileNotice(std::vector<UString> notices) : notices(std::move(notices))
{
    bDeleteWhenDone = true;
    FontQuad* large = global ? global->fontLarge : nullptr;
    FontQuad* medium = global ? global->fontMedium : nullptr;
    if (global) background = global->background;
    // Fixed texts, not language texts, like the messages below them.
    title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), u"FILES NOT USED", large, 0xffffffffu);
    title->flags = 5 + TEXT_CENTER_Y;
    addChild(title);
    const float pageY = float(layoutHalfHeight) - halfHeight(large) - TEXT_GAP - halfHeight(medium);
    pageLabel = new TextLabel(V3(0.0f, pageY, 0.0f), UString(), medium, 0xffc0c0c0u);
    pageLabel->flags = 5 + TEXT_CENTER_Y;
    addChild(pageLabel);
    lines = new ZeqBase;
    addChild(lines);
    okButton = new MenuButton(V3(0.0f, -float(layoutHalfHeight), 0.0f), u"OK", UString());
    okButton->setWidth(BUTTON_WIDTH);
    addItem(okButton);

    // The text fills the band between the page count and the button.
    lineStep = medium ? float(medium->fontHeight) : 1.0f;
    const float top = pageY - halfHeight(medium) - TEXT_GAP;
    const float bottom = okButton->position.y + 0.5f * okButton->frameHeight() + TEXT_GAP;
    firstLineY = top - 0.5f * lineStep;
    linesPerPage = std::max(1, int(std::floor((top - bottom) / lineStep)));
    const float maxWidth = screenWidth() - 2.0f * SIDE_MARGIN;
    for (const UString& notice : this->notices) {
        std::vector<UString> wrapped = medium ? wrap(*medium, notice, maxWidth) : std::vector<UString>{notice};
        for (size_t first = 0; first < wrapped.size(); first += size_t(linesPerPage)) {
            const size_t end = std::min(wrapped.size(), first + size_t(linesPerPage));
            pages.emplace_back(wrapped.begin() + long(first), wrapped.begin() + long(end));
        }
    }
    if (pages.empty()) pages.emplace_back();
    showPage(0);
}

void ContextFileNotice::openPending()
{
    if (!global || !global->contextManager || global->testSwitches.startGame >= 0) return;
    std::vector<UString> pending = takeUserFileNotices();
    if (!pending.empty()) global->contextManager->addChildContext(new ContextFileNotice(std::move(pending)));
}

std::vector<UString> ContextFileNotice::wrap(FontQuad& font, const UString& text, float maxWidth)
{
    std::vector<UString> out;
    UString line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(u' ', at);
        UString word = text.substr(at, space == UString::npos ? UString::npos : space - at);
        at = space == UString::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        const UString longer = line.empty() ? word : line + u" " + word;
        if (textWidth(font, longer) <= maxWidth) {
            line = longer;
            continue;
        }
        if (!line.empty() && textWidth(font, word) <= maxWidth) {
            out.push_back(line);
            line = word;
            continue;
        }
        // A word wider than a line (a path) is broken after a slash, its first part on the line
        // begun if it fits there; a part with no slash that fits is broken where the line ends.
        while (!word.empty()) {
            const UString before = line.empty() ? UString() : line + u" ";
            if (textWidth(font, before + word) <= maxWidth) {
                line = before + word;
                break;
            }
            const size_t fits = fittingPrefix(font, before + word, maxWidth);
            const size_t room = fits > before.size() ? fits - before.size() : 0;
            const size_t slash = room > 0 ? word.rfind(u'/', room - 1) : UString::npos;
            size_t cut = slash != UString::npos && slash > 0 ? slash + 1 : 0;
            if (cut == 0 && before.empty()) cut = std::max<size_t>(room, 1);
            if (cut == 0) {
                out.push_back(line);
                line.clear();
                continue;
            }
            out.push_back(before + word.substr(0, cut));
            word.erase(0, cut);
            line.clear();
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

void ContextFileNotice::onActivate(bool bFirstTime)
{
    ContextMenu::onActivate(bFirstTime);
    if (!bFirstTime) return;
    for (const UString& notice : notices)
        ZEQ_LOG(u"> %s", notice.c_str());
}

void ContextFileNotice::showPage(int index)
{
    page = std::clamp(index, 0, pageCount() - 1);
    FontQuad* medium = global ? global->fontMedium : nullptr;
    while (ZeqBase* line = static_cast<ZeqBase*>(lines->lastChild))
        delete line;
    float y = firstLineY;
    for (const UString& text : pages[size_t(page)]) {
        auto* label = new TextLabel(V3(0.0f, y, 0.0f), text, medium, 0xffffffffu);
        label->flags = 5 + TEXT_CENTER_Y;
        lines->addChild(label);
        y -= lineStep;
    }
    pageLabel->text = pageCount() > 1 ? formatString(u"%d of %d", page + 1, pageCount()) : UString();
    okButton->caption = page + 1 < pageCount() ? u"NEXT" : u"OK";
}

void ContextFileNotice::tickContents(double time, double dt)
{
    // The button is the notice's only item: Enter presses it wherever the pointer rests.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (input && readsKeys() && confirmArmed && readNavigationKeys(*input).confirmReleased &&
        !okButton->containsPoint(pointerPosition))
        input->setPointerPosition(okButton->getNavigationPoint(0));
    ContextMenu::tickContents(time, dt);
    if (okButton->clicked) {
        okButton->clicked = false;
        if (page + 1 < pageCount())
            showPage(page + 1);
        else
            bDone = true;
    }
}
