// A language's flag.
#include "game/frontend/gui/LanguageFlag.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"
#include "game/frontend/gui/ContextLanguageSelect.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"

// Shows a language as a flag with a highlight over it and turns a press into a choice. Each tick
// tests the pointer against the flag and sets the highlight's strength; a press hands the index to
// a ContextLanguageSelect parent or, without one, stores it as the default language and ends the
// top context. The highlight keeps its own position, so the flag is moved through placeAt, or the
// two come apart.
LanguageFlag::LanguageFlag(int languageIndex_, int skinIndex) : languageIndex(languageIndex_)
{
    bHasInvXform = true;
    auto* tex = zeq->pResourceManager->find<Texture>(true, u"languageFlags");
    ZEQ_ASSERT_TEXT(skinIndex >= 0, "skinIndex>=0");
    // A flag takes two neighbouring frames: skinIndex 3 uses 6 and 7, so the set must hold at
    // least 8.
    ZEQ_ASSERT_TEXT(size_t(2 * skinIndex + 1) < tex->skins.size(), "2*skinIndex+1<tex->skins.size()");
    setSkin(tex->skins[size_t(2 * skinIndex)]);
    flagOverlay = new Renderable();
    flagOverlay->setSkin(tex->skins[size_t(2 * skinIndex + 1)]);
    flagOverlay->color = 0x80FFFFFFu;
    // The highlight lies on the flag and must not take the pointer from it.
    flagOverlay->bInputDisabled = true;
    addChild(flagOverlay);
}

void LanguageFlag::placeAt(const V3& p)
{
    setPosition(p);
    flagOverlay->setPosition(p);
}

void LanguageFlag::tick(double, double)
{
    Context* context = zeq->currentContext;
    hovered = context && isPointInside(context->pointerPosition);
    // Just the alpha byte changes, so a tint given to the highlight survives.
    flagOverlay->color = (uint32_t(flagOverlay->color) & 0x00FFFFFFu) | (hovered ? 0xFF000000u : 0x80000000u);
    if (!hovered || !zeq->pZeqInput || !zeq->pZeqInput->isAnyPointerDown()) return;
    if (auto* screen = dynamic_cast<ContextLanguageSelect*>(parent)) {
        screen->choose(languageIndex);
        return;
    }
    zeq->defaultLanguage = languageIndex;
    Context* top = nullptr;
    if (global && global->contextManager) top = static_cast<Context*>(global->contextManager->getLastChild());
    // With no child context to end, the current one is ended instead.
    if (!top) top = context;
    if (top) top->bDone = true;
}

void LanguageFlag::render()
{
    Renderable::render();
    if (!bHidden) flagOverlay->render();
}

V3 LanguageFlag::getNavigationPoint(int index)
{
    if (index != 0 || !navigable) return NO_NAVIGATION_POINT;
    if (auto* menu = dynamic_cast<ContextMenu*>(parent)) return menu->worldToPointer(position);
    // Without a menu parent the origin moves from the screen's centre to its corner: at width 800,
    // x = -100 becomes 300.
    const float w = float(gameScreenWidth());
    const float h = zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : 480.0f;
    return V3(position.x + w / 2.0f, position.y + h / 2.0f, position.z);
}
