// Language selection.
#include "game/frontend/gui/ContextLanguageSelect.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/gui/LanguageFlag.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/shell/Global.h"

namespace
{
// BACK in the bottom-left corner, as on the other options pages.
constexpr float BACK_INSET = 80.0f;
constexpr int BACK_WIDTH = 160;
} // namespace

const UChar* const ContextLanguageSelect::flagIsoCodes[FLAG_COUNT] = {u"en", u"fr", u"de", u"it", u"es", u"ru", u"he",
                                                                      u"el", u"pl", u"ro", u"pt", u"ja", u"ko"};

// Builds one of two screens from the sign of languageInUse. Zero or more gives the options page,
// with title, BACK and Escape; a negative value gives the loader's screen, which has only flags
// and can be left only by choosing one.
ContextLanguageSelect::ContextLanguageSelect(int languageInUse_) : languageInUse(languageInUse_)
{
    bDeleteWhenDone = true;
    const bool bOptionsPage = languageInUse >= 0;
    bEscapeCloses = bOptionsPage;
    bHideFrameRate = !bOptionsPage;
    // The loader's choice on dark blue; the options' page over the menus' starfield.
    clearColour = bOptionsPage ? 0u : 0xff001030u;
    background = nullptr;
    if (bOptionsPage && global) {
        background = global->background;
        postHook = global->foreground;
    }
    // k is both the engine's language number and the position in the mask. The flag carries it
    // along and its skin is looked up separately, because the flags have an order of their own.
    for (int k = 0; k < LANGUAGE_MAX; ++k) {
        if (isLanguageAllowed(k)) addFlag(k, zeq->pLanguage->getStringOfLanguage(k, STR_LANGUAGEISOCODE));
    }
    layoutFlags();
    if (bOptionsPage) {
        auto* title = new TextLabel(V3(0.0f, float(layoutHalfHeight), 0.0f), menuText(STR_CHANGELANGUAGE),
                                    global ? global->fontLarge : nullptr, 0xFFFFFFFFu);
        title->flags |= TEXT_CENTER_Y;
        addChild(title);
        backButton = new MenuBackButton(V3(BACK_INSET - float(layoutHalfWidth), -float(layoutHalfHeight), 0.0f),
                                        menuText(STR_BACK), UString());
        backButton->setWidth(BACK_WIDTH);
        addItem(backButton);
        return;
    }
    // World coordinates have their origin at the screen's centre, so a 1000 by 600 screen parks
    // the pointer at (400, -240). The options page has returned above and keeps the pointer
    // placement inherited from ContextMenu.
    if (zeq->pZeqInput)
        zeq->pZeqInput->setPointerPosition(worldToPointer(V3(0.4f * screenWidth(), -0.4f * screenHeight(), 0.0f)));
}

ContextLanguageSelect::~ContextLanguageSelect() = default;

void ContextLanguageSelect::tickContents(double time, double dt)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    // Read before the menu's tick, which starts the key navigation's mode in this frame.
    const bool bReadsKeys = input && readsKeys();
    ContextMenu::tickContents(time, dt);
    if (!bReadsKeys) return;
    const NavigationKeys keys = readNavigationKeys(*input);
    if (!keys.anyDirection() && !keys.confirmPressed) return;
    // The base tick may already have moved the pointer to a flag or to BACK. Correcting it again
    // would undo that move.
    if (isOnItem(input->pointerPosition)) return;
    const V3 nearest = findNavigationTarget(input->pointerPosition, NAV_NEAREST);
    input->setInputMode(INPUT_MODE_MOUSE);
    input->setPointerPosition(nearest);
    // The base tick armed the confirm key on this same press. Left armed, its release would click
    // the flag the pointer has just been brought to.
    if (keys.confirmPressed) confirmArmed = false;
}

bool ContextLanguageSelect::isOnItem(const V3& pointer)
{
    // pointerToWorld() projects onto the plane of the z it is given, and the flags lie at z 0.
    const V3 world = pointerToWorld(V3(pointer.x, pointer.y, 0.0f));
    if (backButton && !backButton->bHidden && backButton->containsPoint(world)) return true;
    for (ChildIterator it(this); !it.bDone; it.next()) {
        auto* flag = dynamic_cast<LanguageFlag*>(it.get<ZeqBase>());
        if (flag && !flag->bHidden && flag->isPointInside(world)) return true;
    }
    return false;
}

// The screen closes in every case. The loader's choice is just stored, since the texts are still
// to be loaded, while a different choice from the options also sets bRestartRequested.
void ContextLanguageSelect::choose(int language)
{
    bDone = true;
    if (!zeq) return;
    if (languageInUse < 0) {
        zeq->defaultLanguage = language;
        return;
    }
    // Reloading the same texts would only cost the player the whole start-up again.
    if (language == languageInUse) return;
    ZEQ_LOG(u"Language %d chosen; restarting to load it.", language);
    zeq->defaultLanguage = language;
    bRestartRequested = true;
}

LanguageFlag* ContextLanguageSelect::addFlag(int language, const UString& iso)
{
    int skinIndex = -1;
    // The loop stops at the first match, and the index found becomes the skin number, so
    // flagIsoCodes must stay in the order of the skins.
    for (int i = 0; i < FLAG_COUNT && skinIndex < 0; ++i) {
        if (iso == flagIsoCodes[i]) skinIndex = i;
    }
    if (skinIndex < 0) ZEQ_ERROR(u"Could not find flag for ISO code '%s'", iso.c_str());
    auto* flag = new LanguageFlag(language, skinIndex);
    addChild(flag);
    (navigationHost ? navigationHost : this)->addNavigationTarget(flag);
    return flag;
}

V3 ContextLanguageSelect::gridPosition(int index, int count)
{
    // For 13 flags this gives 4 columns and, with the remainder, 4 rows. Flag 0 lands at (-150,
    // 150) and flag 12 at (-150, -150): a short last row starts at the left and is not centred.
    // The added 1 also keeps the divisor above zero when count is 0.
    const int cols = count / 4 + 1;
    const int rows = count / cols + (count % cols ? 1 : 0);
    const int c = index % cols, r = index / cols;
    return V3(float(100 * c - (100 * cols - 100) / 2), float((100 * rows - 100) / 2 - 100 * r), 0.0f);
}

void ContextLanguageSelect::layoutFlags()
{
    // The flags are counted first because each position depends on the total. Other children, such
    // as the title, take no cell.
    int count = 0;
    for (ChildIterator it(this); !it.bDone; it.next())
        count += dynamic_cast<LanguageFlag*>(it.get<ZeqBase>()) != nullptr;
    int index = 0;
    for (ChildIterator it(this); !it.bDone; it.next()) {
        if (auto* flag = dynamic_cast<LanguageFlag*>(it.get<ZeqBase>())) flag->placeAt(gridPosition(index++, count));
    }
}

bool ContextLanguageSelect::isLanguageAllowed(int language)
{
    const UString& mask = zeq->languageMask;
    // A mask shorter than the language number forbids that language: "101" allows 0 and 2 and
    // nothing from 3 on.
    return mask.empty() || (size_t(language) < mask.size() && mask[size_t(language)] == u'1');
}

int ContextLanguageSelect::autodetectLanguage()
{
    const UString code = getUserLanguageCode();
    ZEQ_LOG(u"Trying to autodetect system language '%s'...", code.c_str());
    int first = -1;
    for (int k = 0; k < LANGUAGE_MAX; ++k) {
        if (!isLanguageAllowed(k)) continue;
        if (first < 0) first = k;
        // The whole strings must match, so a locale code with a region suffix would not match a
        // plain two-letter one.
        if (code == zeq->pLanguage->getStringOfLanguage(k, STR_LANGUAGEISOCODE)) {
            ZEQ_LOG(u"Found match.");
            return k;
        }
    }
    ZEQ_LOG(u"Not found.");
    return first < 0 ? 0 : first;
}
