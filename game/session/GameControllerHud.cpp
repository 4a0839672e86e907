// The game controller's drawing and the message lines it puts on the HUD.
#include "game/session/GameController.h"

#include "game/level/LevelView.h"
#include "game/level/model/EditorLevelDebug.h"

#include "game/session/ContextHud.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/net/NetRole.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameConfiguration.h"
#include "game/session/MyRootObject.h"
#include "game/shell/Global.h"

namespace controllercalls
{

// Carries one HUD message line to the controller on each peer that receives it. The constructor
// fills the fields on the calling side, serialize moves them through the packet, and execute hands
// them to local_setMessage, which does the real work.
class RPCGameControllerSetMessage : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerSetMessage(ZeqBase* gc = nullptr, int32_t m = 0, int32_t id = 0, float d = 0.0f,
                                const UString& t = UString())
        : RPC(false, true, false, gc), messenger(m), textId(id), duration(d), text(t)
    {
    }
    // One function both writes and reads, so the order of the fields is the wire format: a field
    // added or moved here changes what both ends expect. The text is bounded by MAX_MESSAGE on the
    // way through.
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doVarInt(messenger);
        packet.doVarInt(textId);
        packet.doUString(text, GameController::MAX_MESSAGE);
        packet.doFloat16(duration);
        // A line the HUD does not have is damaged data: the call is refused.
        if (packet.isReading() && !GameController::isMessenger(messenger)) packet.setReadError();
    }
    void execute() override
    {
        // The cast has no check of its own; it relies on the target being a GameController, the
        // type serializeTarget is told to expect.
        static_cast<GameController*>(target)->local_setMessage(messenger, textId, duration, text);
    }
    int32_t messenger;
    int32_t textId;
    float duration;
    UString text;
};

// The same message addressed to one connection. The connection id travels with the call and the
// receiver decides: local_setMessageForPlayer compares the id with its own and drops the message
// when they differ.
class RPCGameControllerSetMessageForPlayer : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameControllerSetMessageForPlayer(ZeqBase* gc = nullptr, uint32_t c = 0, int32_t m = 0, int32_t id = 0,
                                         float d = 0.0f, const UString& t = UString())
        : RPC(false, true, false, gc), connectionId(c), messenger(m), textId(id), duration(d), text(t)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<GameController>(packet);
        packet.doInt32(connectionId);
        packet.doVarInt(messenger);
        packet.doVarInt(textId);
        packet.doUString(text, GameController::MAX_MESSAGE);
        packet.doFloat16(duration);
        // A line the HUD does not have is damaged data: the call is refused.
        if (packet.isReading() && !GameController::isMessenger(messenger)) packet.setReadError();
    }
    void execute() override
    {
        static_cast<GameController*>(target)->local_setMessageForPlayer(connectionId, messenger, textId, duration,
                                                                        text);
    }
    uint32_t connectionId;
    int32_t messenger;
    int32_t textId;
    float duration;
    UString text;
};

} // namespace controllercalls

using namespace controllercalls;

ZEQ_REGISTER_CLASS(RPCGameControllerSetMessage, RPC);
ZEQ_REGISTER_CLASS(RPCGameControllerSetMessageForPlayer, RPC);

// Sends a text id or a literal text. With a positive id the receiver looks the string up in its
// own language table, so players with different languages each read their own; the literal text
// counts just when the id is zero or negative.
void GameController::setMessage(int32_t messenger, int32_t textId, float duration, const UString& text)
{
    RPCGameControllerSetMessage(this, messenger, textId, duration, text).call();
}

void GameController::setMessageForPlayer(uint32_t connectionId, int32_t messenger, int32_t textId, float duration,
                                         const UString& text)
{
    RPCGameControllerSetMessageForPlayer(this, connectionId, messenger, textId, duration, text).call();
}

// Maps a messenger number to its slot: 1, 2 and 3 go to slots 0, 1 and 2, and MESSENGER_TIPS to
// slot 3. Other numbers give null, which the caller has to test. The pointer leads into the
// controller's own array, so it must not be deleted.
GameController::HudMessage* GameController::hudMessage(int32_t messenger)
{
    switch (messenger) {
    case 1:
    case 2:
    case 3:
        return &hudMessages[messenger - 1];
    case MESSENGER_TIPS:
        return &hudMessages[3];
    default:
        return nullptr;
    }
}

void GameController::local_setMessage(int32_t messenger, int32_t textId, float duration, const UString& text)
{
    HudMessage* line = hudMessage(messenger);
    // The lines below use the pointer without another test, so they count on control not coming
    // back from this error.
    if (!line) ZEQ_ERROR(u"Unknown messenger.");
    const UChar* languageText = textId > 0 && zeq && zeq->pLanguage ? zeq->pLanguage->getString(textId) : nullptr;
    // A positive id wins over the literal text even when the language has no such string; the line
    // is then blank instead of falling back to the text.
    line->text = textId > 0 ? UString(languageText ? languageText : u"") : text;
    line->duration = line->timeLeft = duration;
    // The HUD is told the slot and not the messenger number: subtracting the array's start from
    // the line turns messenger 2 into 1.
    if (auto* hud = dynamic_cast<ContextHud*>(hudContext))
        hud->showMessage(static_cast<int32_t>(line - hudMessages), line->text, duration);
}

void GameController::local_setMessageForPlayer(uint32_t connectionId, int32_t messenger, int32_t textId, float duration,
                                               const UString& text)
{
    NetRole* role = THEROLE;
    // Runs on each peer the call reaches; the one whose hostUID matches shows the line, and a peer
    // without a role shows nothing.
    if (role && role->hostUID == connectionId) local_setMessage(messenger, textId, duration, text);
}

// Ages the controller's own copy of the lines. With 0.01 s left and a step of 0.016 s the time
// falls below zero, is set to zero and the text is cleared.
void GameController::tickMessages(double dt)
{
    for (HudMessage& line : hudMessages) {
        // Expired lines are passed over, and so is a line set with a duration of zero or less: its
        // text stays until another message replaces it.
        if (line.timeLeft <= 0.0) continue;
        line.timeLeft -= dt;
        if (line.timeLeft <= 0.0) {
            line.timeLeft = 0.0;
            line.text.clear();
        }
    }
}

void GameController::showTip(int32_t textId, const UString& text, double duration)
{
    NetRole* role = THEROLE;
    // Tips are for a plain local game with the tutorial switched on; in other game types the
    // request is dropped without a message.
    if (!role || role->gameType != NetRole::GAME_LOCAL || !global || !global->configuration.bTutorial) return;
    setMessage(MESSENGER_TIPS, textId, static_cast<float>(duration), text);
}

void GameController::soloPlayerSay(int32_t textId, const UString& text, double duration)
{
    NetRole* role = THEROLE;
    auto* root = MyRootObject::current();
    if (!role || role->gameType != NetRole::GAME_LOCAL || !root) return;
    // Resolves the text by the same rule as local_setMessage, but here on the calling side, before
    // shipSay gets it.
    const UChar* languageText = textId > 0 && zeq && zeq->pLanguage ? zeq->pLanguage->getString(textId) : nullptr;
    shipSay(root->findSoloPlayerInfo(), textId > 0 ? UString(languageText ? languageText : u"") : text, duration);
}

void GameController::playNamedSound(const UString& name, float volume)
{
    ZeqBase* resource = zeq && zeq->pResourceManager ? zeq->pResourceManager->find(false, name) : nullptr;
    // The volume applies to a Sound; a SoundStream is started without it. A name that finds no
    // resource leaves both casts null, and nothing plays.
    if (auto* sound = dynamic_cast<Sound*>(resource))
        playSoundWithVolume(sound, volume);
    else if (auto* stream = dynamic_cast<SoundStream*>(resource))
        playStreamFromStart(stream);
}

void GameController::renderContents()
{
    NetRole* role = THEROLE;
    // The first client of a two-player machine has drawn the world already.
    if (role && role->gameType == NetRole::GAME_LOCAL2 && role->bSecondaryClient) {
        // This client adds just its HUD over the picture already there; running the full drawing
        // again would cover it.
        if (hudContext) hudContext->render();
        return;
    }
    Context::renderContents();
    // The level's own drawing (rail outlines, trigger crosses) is a debugging view.
    if (currentLevel && zeq && (zeq->debugLevel & DEBUG_EDITOR_VIEW))
        if (ZeqBase* level = currentLevel->levelObject()) level->render();
}
