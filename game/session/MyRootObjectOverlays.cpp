// The root object's overlays and system messages: the pause menu and the testers' comment overlay
// that a player's key asks for, and the remote calls that show and close an overlay and add a system
// message on every peer.
#include "game/session/MyRootObject.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/ReceivedText.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetRole.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/level/GameObject.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"

#include <algorithm>

namespace rootcalls
{

// Common base of the four calls below. Each one pairs a public method of the root object, which
// builds and sends it, with a local_ method that execute() runs on the receiving side.
class RPCMyRootObjectBase : public RPC
{
public:
    using RPC::RPC;
    // The cast is unchecked, so the target has to be a MyRootObject by the time execute() runs;
    // each serialize() names that type when it handles the target.
    MyRootObject* root() const { return static_cast<MyRootObject*>(target); }
};

class RPCMyRootObjectSetOverlay : public RPCMyRootObjectBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCMyRootObjectSetOverlay(ZeqBase* r = nullptr, ZeqBase* o = nullptr)
        : RPCMyRootObjectBase(true, true, false, r), overlay(o)
    {
    }
    void serialize(Packet& packet) override
    {
        // The same function writes and reads, so the order here is the format: the target first,
        // then the call's own values. A reordering has to reach every peer at once.
        serializeTarget<MyRootObject>(packet);
        packet.doPointer(overlay);
    }
    void execute() override { root()->local_setOverlay(overlay); }
    ZeqBase* overlay;
};

class RPCMyRootObjectRemoveOverlay : public RPCMyRootObjectBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCMyRootObjectRemoveOverlay(ZeqBase* r = nullptr) : RPCMyRootObjectBase(true, true, false, r) {}
    void serialize(Packet& packet) override { serializeTarget<MyRootObject>(packet); }
    void execute() override { root()->local_removeOverlay(); }
};

// Carries the overlay's id instead of a pointer, so that the receiver can compare it with whatever
// overlay is showing when the call arrives.
class RPCMyRootObjectCloseOverlay : public RPCMyRootObjectBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCMyRootObjectCloseOverlay(ZeqBase* r = nullptr, int32_t id = 0)
        : RPCMyRootObjectBase(true, false, true, r), overlayId(id)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<MyRootObject>(packet);
        packet.doVarInt(overlayId);
    }
    void execute() override { root()->local_closeOverlay(overlayId); }
    int32_t overlayId;
};

class RPCMyRootObjectAddSystemMessage : public RPCMyRootObjectBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCMyRootObjectAddSystemMessage(ZeqBase* r = nullptr, const UString& t = u"", bool b = false)
        : RPCMyRootObjectBase(false, true, false, r), text(t), beep(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<MyRootObject>(packet);
        // The bound of 256 characters goes with the text in both directions, as packing and
        // unpacking share this line.
        packet.doUString(text, MyRootObject::MAX_SYSTEM_MESSAGE);
        packet.doBool(beep);
    }
    void execute() override { root()->local_addSystemMessage(text, beep); }
    UString text;
    bool beep;
};

} // namespace rootcalls

using namespace rootcalls;

// The overlay calls travel under fixed class ids that every peer knows.
ZEQ_REGISTER_CLASS_ID(RPCMyRootObjectSetOverlay, RPC, 0xc730e76f);
ZEQ_REGISTER_CLASS_ID(RPCMyRootObjectRemoveOverlay, RPC, 0x71539314);
ZEQ_REGISTER_CLASS_ID(RPCMyRootObjectCloseOverlay, RPC, 0x3454081d);
ZEQ_REGISTER_CLASS(RPCMyRootObjectAddSystemMessage, RPC);

// Players are tried in list order. The walk has no early exit, so the test on asking keeps the
// first match: if the second and third players both press a listed key, the second is returned.
PlayerInfo* MyRootObject::firstPlayerPressing(std::initializer_list<int32_t> keys) const
{
    PlayerInfo* asking = nullptr;
    forEachPlayer([&](PlayerInfo* p) {
        if (!asking && std::find(keys.begin(), keys.end(), p->pressedKey) != keys.end()) asking = p;
    });
    return asking;
}

// While an overlay is up the request is dropped, not queued. The menu is registered before it is
// handed on, because setPlayersOverlay notes its object id.
void MyRootObject::openPauseMenuOnRequest()
{
    ServerScope scope;
    if (!scope.runs() || contextOverlay || !pauseMenuFactory) return;
    PlayerInfo* asking = firstPlayerPressing({KEY_ESCAPE, KEY_PAUSE});
    if (!asking) return;
    ZeqBase* menu = pauseMenuFactory();
    if (!menu) return;
    THEROLE->registerObject(menu, 0);
    setPlayersOverlay(menu, *asking);
}

void MyRootObject::openCommentOverlayOnRequest()
{
    // Only testers' debug builds: the release flag is set in every build given to players.
    ServerScope scope;
    if (!scope.runs() || contextOverlay || !zeq || zeq->bRelease) return;
    PlayerInfo* asking = firstPlayerPressing({KEY_F4});
    if (!asking) return;
    // Looked up by id, so this code needs no knowledge of the dialog's type; where no such class
    // is registered, the key does nothing.
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(COMMENT_OVERLAY_CLASS_ID);
    ZeqBase* overlay = record ? record->create<ZeqBase>() : nullptr;
    if (!overlay) return;
    THEROLE->registerObject(overlay, 0);
    setPlayersOverlay(overlay, *asking);
}

void MyRootObject::setOverlay(ZeqBase* overlay)
{
    // Zero marks the overlay as the game's own, so the check in server_playerDisconnected does not
    // match it to a leaving player.
    openedOverlayId = 0;
    RPCMyRootObjectSetOverlay(this, overlay).call();
}

void MyRootObject::setPlayersOverlay(ZeqBase* overlay, const PlayerInfo& opener)
{
    setOverlay(overlay);
    // Has to follow setOverlay, which resets the id to 0; the other way round the opener would be
    // forgotten and the menu would stay up after he left.
    openedOverlayId = overlay->objectUID;
    overlayOpener = opener.connectionId;
}

void MyRootObject::removeOverlay()
{
    RPCMyRootObjectRemoveOverlay(this).call();
}

// Closing takes two steps: this call only asks, and local_closeOverlay answers a matching id with
// removeOverlay, which does the removal.
void MyRootObject::closeOverlay(int32_t overlayObjectId)
{
    RPCMyRootObjectCloseOverlay(this, overlayObjectId).call();
}

void MyRootObject::addSystemMessage(bool beep, const UString& text)
{
    RPCMyRootObjectAddSystemMessage(this, text, beep).call();
}

namespace
{
// The peer that draws the overlay names it in the log of a scripted run.
bool logsOverlays()
{
    return global && global->testSwitches.bLogScreens && (!THEROLE || !THEROLE->bSecondaryClient);
}
} // namespace

// Activation and the transition belong to the client side; the pointer, its guard and the
// controller's flag are set whatever the role. A null overlay leaves the flag false.
void MyRootObject::local_setOverlay(ZeqBase* overlay)
{
    if (ClientScope scope; scope.runs()) {
        if (logsOverlays() && overlay) ZEQ_LOG(u"Overlay: %s", TestSwitches::classNameOf(*overlay).c_str());
        openTransitionRings();
        if (auto* screen = dynamic_cast<Context*>(overlay)) {
            // The screen is told whether this is its first showing before the flag is cleared, so
            // a screen shown again gets false.
            screen->onActivate(screen->bFirstActivation);
            screen->bFirstActivation = false;
        }
    }
    contextOverlay = overlay;
    overlayGuard.set(overlay);
    if (gameController) gameController->bMenuOverlayOpen = overlay != nullptr;
}

void MyRootObject::local_removeOverlay()
{
    if (ClientScope scope; scope.runs()) {
        if (logsOverlays() && contextOverlay) ZEQ_LOG(u"Overlay closed");
        openTransitionRings();
        // Deactivated while the pointer is still valid; the deletion follows below.
        if (auto* screen = dynamic_cast<Context*>(contextOverlay)) screen->onDeactivate(true);
    }
    if (contextOverlay) {
        // Pointer and guard are cleared before the deletion, so code that runs during it finds no
        // overlay on the root object.
        ZeqBase* overlay = contextOverlay;
        contextOverlay = nullptr;
        overlayGuard.set(nullptr);
        overlay->netDelete();
    }
    if (gameController) gameController->bMenuOverlayOpen = false;
    if (ServerScope scope; scope.runs()) forEachPlayer([](PlayerInfo* p) { p->bInputConsumed = true; });
}

void MyRootObject::local_closeOverlay(int32_t overlayObjectId)
{
    // If two players close overlay 40 at nearly the same time, the later call finds no overlay or
    // one with another id, say 52, and changes nothing.
    if (contextOverlay && contextOverlay->objectUID == overlayObjectId) removeOverlay();
}

void MyRootObject::local_addSystemMessage(const UString& text, bool beep)
{
    ZEQ_ASSERT_TEXT(THEROLE && THEROLE->isClient(), "THEROLE->isClient()");
    // Counts each message that arrives, even where the role is not a MyClient and nothing is
    // displayed.
    ++systemMessages;
    // The server wrote it, with a player's name or chat inside: shown and logged as plain text.
    if (auto* client = dynamic_cast<MyClient*>(THEROLE))
        client->messageViewer->addMessage(stripControlCharacters(text));
    if (beep && zeq && zeq->pResourceManager)
        playSoundWithVolume(zeq->pResourceManager->find<Sound>(false, u"messageBeep"), 1.0f);
}
