// The pause menu.
#include "game/frontend/ingame/ContextPauseMenu.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MenuCheckbox.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/gui/ReadableColour.h"
#include "game/player/PlayerInfo.h"
#include "game/session/ContextHud.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ContextManager.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

ZEQ_REGISTER_CLASS_ID(ContextPauseMenu, ContextGameMenu, 0x058a88f5);

ContextPauseMenu::ContextPauseMenu()
{
    const float step = float(itemSpacing);
    addChild(new MenuPanel(V3(), false, menuText(STR_PAUSED), PANEL_WIDTH, PANEL_WIDTH - step));
    resumeButton = new MenuButton(V3(0.0f, step, 0.0f), menuText(STR_RESUME), menuText(STR_RESUMEHINT));
    addItem(resumeButton);
    // The hint tells what leaving costs: a solo game keeps what its last finished wave saved.
    const bool bSaved = !THEROLE || GameController::savesProgress(THEROLE->gameType);
    quitButton =
        new MenuButton(V3(), menuText(STR_QUITGAME), menuText(bSaved ? STR_QUITGAMEHINT : STR_QUITUNSAVEDGAMEHINT));
    addItem(quitButton);
    setSafeItem(resumeButton);
    // Without the game's global object there is no configuration to mute.
    static bool noConfiguration = false;
    bool* mute = global ? &global->configuration.bMuteAudio : &noConfiguration;
    muteBox = new MenuConfigCheckbox(V3(MUTE_X, -2.0f * step, 0.0f), mute, menuText(STR_MUTEAUDIO),
                                     menuText(STR_MUTEAUDIOHINT));
    addItem(muteBox);
    muteBox->captionLocation = menuLayout.captionEnd;
}

void ContextPauseMenu::onActivate(bool bFirstTime)
{
    // Taken before the menu's key navigation puts the pointer on Resume, so that closing the menu
    // hands the game back the pointer it steered with.
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (bFirstTime && input) {
        savedPointerPosition = input->pointerPosition;
        savedInputMode = input->inputMode;
    }
    ContextMenu::onActivate(bFirstTime);
}

void ContextPauseMenu::onDeactivate(bool bClosing)
{
    ContextMenu::onDeactivate(bClosing);
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!bClosing || savedInputMode == INPUT_MODE_TOUCH || !input) return;
    input->setPointerPosition(savedPointerPosition);
    if (global && global->contextManager && global->contextManager->pointerLayer)
        global->contextManager->pointerLayer->updatePointerPosition();
}

void ContextPauseMenu::tickContents(double time, double dt)
{
    ContextGameMenu::tickContents(time, dt);
    if (resumeButton->clicked) {
        resumeButton->clicked = false;
        // Closed on every peer from a later network step.
        bDone = true;
    }
    if (quitButton->clicked) {
        quitButton->clicked = false;
        // A click in the menu's first moments (the key that opened it still held) is dropped.
        if (this->time > closeDelay && THEROLE) THEROLE->quitReason = NetRole::QUIT_USER;
    }
}

void ContextPauseMenu::renderContents()
{
    // The game as it stood when it was paused, behind the panel.
    MyRootObject* root = MyRootObject::current();
    if (root && root->gameController) root->gameController->render();
    ContextMenu::renderContents();
    if (global && global->contextManager && global->contextManager->pointerLayer)
        global->contextManager->pointerLayer->renderEntry();
    renderOtherPointers();
}

UColor ContextPauseMenu::nameColour(uint32_t colourKey)
{
    for (const auto& [key, lifted] : nameColours)
        if (key == colourKey) return lifted;
    const UColor lifted = liftedToContrast(UColor(colourKey), MenuPanel::FILL_COLOUR, NAME_CONTRAST);
    // Room for every player's colour and a few changes; a player who keeps changing his only starts
    // the list again.
    if (nameColours.size() >= NAME_COLOURS_KEPT) nameColours.clear();
    nameColours.emplace_back(colourKey, lifted);
    return lifted;
}

float ContextPauseMenu::hintBottom() const
{
    MyRootObject* root = MyRootObject::current();
    GameController* gc = root ? root->gameController : nullptr;
    auto* hud = gc ? dynamic_cast<ContextHud*>(gc->hudContext) : nullptr;
    const float bottom = ContextMenu::hintBottom();
    return hud ? std::max(bottom, hud->lowestClearYAboveTip() + HINT_GAP) : bottom;
}

void ContextPauseMenu::renderOtherPointers()
{
    NetRole* role = THEROLE;
    MyRootObject* root = MyRootObject::current();
    if (!role || !root) return;
    if (role->gameType == NetRole::GAME_LOCAL || role->gameType == NetRole::GAME_LOCAL2) return;
    const bool bReplay = role->gameType == NetRole::GAME_PLAYBACK;
    Skin* pointerSkin = findOptionalSkin(u"mousePointer:0");
    FontQuad* tiny = global ? global->fontTiny : nullptr;
    root->forEachPlayer([&](PlayerInfo* player) {
        if (!bReplay && player->connectionId == role->hostUID) return;
        if (!hasPointerMoved(*player)) return;
        const V3 at = player->remotePointerPosition;
        if (pointerSkin) {
            Renderable sprite;
            sprite.bSkipVisibility = true;
            sprite.setSkin(pointerSkin);
            sprite.setPosition(at);
            sprite.render();
            sprite.setSkin(nullptr);
        }
        // A player whose ship look has not arrived yet is named in white.
        const UColor colour = player->colourKey != 0 ? nameColour(player->colourKey) : UColor(0xFFFFFFFFu);
        if (tiny)
            tiny->drawText(V3(at.x + NAME_OFFSET.x, at.y + NAME_OFFSET.y, at.z + NAME_OFFSET.z), colour, NAME_FLAGS,
                           player->name);
    });
}

bool ContextPauseMenu::hasPointerMoved(const PlayerInfo& player)
{
    const V3 at = player.remotePointerPosition;
    for (SeenPointer& seen : seenPointers) {
        if (seen.connectionId != player.connectionId) continue;
        seen.bMoved = seen.bMoved || at.x != seen.first.x || at.y != seen.first.y;
        return seen.bMoved;
    }
    seenPointers.push_back(SeenPointer{player.connectionId, at, false});
    return false;
}
