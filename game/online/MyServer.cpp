// The game's server and client roles.
#include "game/online/MyServer.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Node.h"
#include "game/frontend/gui/MessageViewer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/shell/Global.h"
#include "platform/KeyCodes.h"

namespace
{

// Builds the game's network roles on the engine's Server and Client and ties them to the
// matchmaking screen through NetManagerLink. Each incoming datagram is sorted in servicePacket:
// those from the configured master server go to the link, the rest to the base role. Connection
// changes reschedule the link's heartbeat on the server and add a line to the client's message
// viewer, which sits in a context the client ticks itself. Both roles also work with a null link.
UString languageText(int32_t id)
{
    if (!zeq || !zeq->pLanguage) return UString();
    const UChar* s = zeq->pLanguage->getString(id);
    return s ? UString(s) : UString();
}

// The overlay's place: the server's on the left half of the screen, the client's on the right.
float screenHalfHeight()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) / 2.0f : 240.0f;
}

} // namespace

double tickPeriodForGameType(int32_t gameType)
{
    return gameType == NetRole::GAME_LOCAL || gameType == NetRole::GAME_LOCAL2 ? 0.001 : 0.05;
}

bool isFromMasterServer(const Packet& datagram)
{
    if (!global) return false;
    const SocketAddressIPv4& master = global->configuration.masterServer;
    // An address of 0 means no master server is set and matches nothing. The port must match too,
    // so a game peer on the master server's machine is still served as a peer.
    return master.address != 0 && datagram.address.address == master.address && datagram.address.port == master.port;
}

MyServer::MyServer(int32_t type, int32_t nodes, NetManagerLink* manager, const UString& tag, double programVersion,
                   const UString& name)
    : Server(type, nodes, tag, programVersion, name, tickPeriodForGameType(type)), netManager(manager)
{
}

NetRoleState* MyServer::createRootObject()
{
    return new MyRootObject;
}

void MyServer::onConnect(Node* node)
{
    Server::onConnect(node);
    // Each arrival sets the time anew rather than adding to it: joins at 100.0 and 100.6 leave one
    // heartbeat due at 101.6.
    if (netManager) netManager->nextHeartbeatTime = engineTime() + 1.0;
}

void MyServer::onDisconnect(Node* node)
{
    Server::onDisconnect(node);
    if (netManager && gameType == GAME_INTERNET) {
        netManager->nextHeartbeatTime = engineTime() + 1.0;
        int64_t held = 0;
        if (auto* root = dynamic_cast<MyRootObject*>(this->root);
            root && root->admitLine(MyRootObject::LINE_INVITING, held)) {
            // The message is added with this server as the current role, and the previous role is
            // put back afterwards because the caller may be running under another one.
            NetRoleBase* previous = current();
            setCurrent(this);
            root->addSystemMessage(false, languageText(STR_INVITINGPLAYERS));
            setCurrent(previous);
        }
    }
}

bool debugKeyHeld(int32_t code)
{
    return zeq && !zeq->bRelease && zeq->pZeqInput && zeq->pZeqInput->isKeyDown(code);
}

void MyServer::render()
{
    // In a local game the visible world is the client's; the server's own is a debugging aid.
    if (!debugKeyHeld(DIK_F3)) return;
    NetRole::render();
    if (root)
        drawStatistics(V3(-float(gameScreenWidth()) / 2.0f, screenHalfHeight(), 0.0f),
                       global ? global->fontTiny : nullptr);
}

void MyClient::render()
{
    if (debugKeyHeld(DIK_F2)) return;
    NetRole::render();
    if (bSecondaryClient) return;
    if (root) drawStatistics(statisticsPosition, global ? global->fontTiny : nullptr);
    messageContext->render();
}

void MyServer::onFailure(UString text)
{
    if (netManager) netManager->addMessage(formatString(u"%s failure: %s", u"SERVER", text.c_str()));
}

void MyServer::servicePacket(Packet* p)
{
    if (isFromMasterServer(*p)) {
        // Without a link the datagram is still swallowed here, so it never reaches the base server
        // as player traffic.
        if (netManager) netManager->onInGameMasterServerPacket(*p);
        return;
    }
    Server::servicePacket(p);
}

MyClient::MyClient(int32_t type, NetManagerLink* manager, const UString& tag, double programVersion,
                   const UString& name)
    : Client(type, tag, programVersion, name, tickPeriodForGameType(type)), netManager(manager)
{
    statisticsPosition = V3(0.0f, screenHalfHeight(), 0.0f);
    messageContext = new Context;
    messageViewer = new MessageViewer;
    // The destructor deletes only the context, so the viewer must stay its child and not be
    // deleted separately.
    messageContext->addChild(messageViewer);
    // Shown nowhere: the messages reach the log that the viewer writes.
    messageViewer->hidden = true;
    if (global) messageViewer->font = global->fontSmall;
    const float width = static_cast<float>(gameScreenWidth());
    const float height = zeq && zeq->pZeqGraphics ? static_cast<float>(zeq->pZeqGraphics->screenHeight) : 480.0f;
    const bool bRightToLeft = zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft != 0;
    // The origin is the screen's centre with y upwards: at 640 by 480 the log starts at (-320,
    // -240), or at (320, -240) for a right-to-left language.
    messageViewer->position = V3(bRightToLeft ? width / 2.0f : -width / 2.0f, -height / 2.0f, 0.0f);
    messageViewer->align = bRightToLeft ? 34 : 40;
    messageViewer->fadeTime = 4.0;
    messageViewer->maxLines = 4;
    messageViewer->growUpward = true;
    messageViewer->dimOlder = true;
}

MyClient::~MyClient()
{
    delete messageContext;
}

void MyClient::tick(double time, double dt)
{
    Client::tick(time, dt);
    messageContext->tick(time, dt);
}

void MyClient::onConnect(Node* node)
{
    Client::onConnect(node);
    // The translated text is itself the format string, so a translation may take no argument but
    // the one address string.
    messageViewer->addMessage(formatString(languageText(STR_CONNECTEDTO).c_str(), node->address.toString().c_str()));
}

void MyClient::onDisconnect(Node* node)
{
    Client::onDisconnect(node);
    messageViewer->addMessage(
        formatString(languageText(STR_DISCONNECTEDFROM).c_str(), node->address.toString().c_str()));
}

void MyClient::onFailure(UString text)
{
    messageViewer->addMessage(text);
    if (netManager) netManager->addMessage(formatString(u"%s failure: %s", u"CLIENT", text.c_str()));
}

void MyClient::onMessage(Packet& data)
{
    // Read before the base class handles the message, since that handling may end the wait. A
    // state that did not read whole is not announced to the game controller.
    const bool bInitial = bAwaitingInitialState;
    Client::onMessage(data);
    if (!bInitial || data.hasReadError()) return;
    if (GameController* gc = GameController::current()) gc->onJoinedWithState();
}

MyClient::Outcome MyClient::outcome() const
{
    Outcome out;
    auto* game = dynamic_cast<MyRootObject*>(root);
    if (!game) return out;
    // The record is looked up by this client's own connection id; if there is none, the score
    // stays -1.
    if (const PlayerInfo* own = game->findPlayerInfoByConnection(hostUID)) out.score = own->score.get();
    if (const GameController* gc = game->gameController) {
        out.bEnded = gc->bGameFinalized;
        out.bWon = gc->bGameWon;
    }
    return out;
}

void MyClient::servicePacket(Packet* p)
{
    if (isFromMasterServer(*p)) {
        if (netManager) netManager->onInGameMasterServerPacket(*p);
        return;
    }
    Client::servicePacket(p);
}
