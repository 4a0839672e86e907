// The chat line of a network game: the chat key opens it as it goes up, with what was typed while
// the key was held.
#include "game/session/MyRootObject.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRole.h"
#include "game/session/GameConfiguration.h"
#include "game/session/GameController.h"
#include "game/shell/Global.h"
#include "platform/KeyCodes.h"

#include <string_view>

void MyRootObject::tickChatEntry(double time, double dt)
{
    NetRole* role = THEROLE;
    const bool bNetworkGame = role && (role->gameType == NetRole::GAME_LAN || role->gameType == NetRole::GAME_INTERNET);
    if (ClientScope scope; scope.runs() && bNetworkGame) {
        ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
        const int32_t key = global ? global->configuration.chatKey : 0;
        const bool bKnown = input && key > 0 && key < ZeqInput::CODE_COUNT;
        const bool bHeld = bKnown && input->isKeyDown(key);
        const bool bWasHeld = bKnown && (input->previousKeyState[key] & 0x80);
        if (!chatEntry && bKnown) gatherChatTypedAhead(*input, key, bHeld, bWasHeld);
        if (!chatEntry && bWasHeld && !bHeld && chatEntryFactory) {
            chatEntry = chatEntryFactory(chatTypedAhead);
            chatTypedAhead.clear();
        }
        if (chatEntry && chatEntry->bDone) {
            delete chatEntry;
            chatEntry = nullptr;
        }
    }
    if (chatEntry) chatEntry->tick(time, dt);
    // The ship does not read the keys typed into the chat line.
    if (gameController) gameController->bChatEntryOpen = chatEntry != nullptr;
}

namespace
{
// The character a letter or digit key types on the common keyboard layout, lower case; 0 for the
// other keys.
char16_t keyCharacter(int32_t code)
{
    static const struct {
        int32_t first;
        std::u16string_view keys;
    } rows[] = {{DIK_1, u"1234567890"}, {DIK_Q, u"qwertyuiop"}, {DIK_A, u"asdfghjkl"}, {DIK_Z, u"zxcvbnm"}};
    for (const auto& row : rows)
        if (code >= row.first && code < row.first + int32_t(row.keys.size())) return row.keys[size_t(code - row.first)];
    return 0;
}
} // namespace

void MyRootObject::gatherChatTypedAhead(ZeqInput& input, int32_t key, bool bHeld, bool bWasHeld)
{
    // The frame the key goes up is the line's own: the strip opens and reads it.
    if (!bHeld) {
        if (!bWasHeld) chatTypedAhead.clear();
        return;
    }
    // The key's own character (T types "t"): it cannot be typed again while the key is held, so any
    // more of it are the key's repeats.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    const char16_t own = keyCharacter(key);
    const UString typed = input.typedCharacters();
    size_t from = 0;
    if (!bWasHeld) {
        chatTypedAhead.clear();
        // What came before the key's character in its frame was typed before the key.
        for (size_t i = 0; i < typed.size(); ++i)
            if (own != 0 && lower(typed[i]) == own) {
                from = i + 1;
                break;
            }
    }
    // The keys that typed what the line takes are the line's, not the ship's.
    for (size_t i = from; i < typed.size() && chatTypedAhead.size() < CHAT_TYPED_AHEAD_LIMIT; ++i)
        if (own == 0 || lower(typed[i]) != own) {
            chatTypedAhead.push_back(typed[i]);
            input.takeTypedKey(i);
        }
}
