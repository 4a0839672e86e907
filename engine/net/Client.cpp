// The client role.
#include "engine/net/Client.h"

#include "engine/core/system/ConsoleOutput.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/Node.h"

// Keeps one link to a server: start() only stores the address, and tick() sends the connect
// requests until a node exists. The first message received then completes the initial state, and a
// lost link is turned into a quit reason.
Client::Client(int32_t type, const UString& tag, double programVersion, const UString& name, double period)
    : NetRole(type, false, tag, programVersion, name, period)
{
    maxNodes = 1;
}

Client::~Client()
{
    ZEQ_LOG(u"CLIENT stop");
}

void Client::start(const NetAddress& address)
{
    ZEQ_ASSERT_TEXT(connection != nullptr, "connection!=NULL");
    serverAddress = address;
    bHasServerAddress = true;
    const char* tag = !current() ? "???    " : current()->isServer() ? "S      " : "     C ";
    UString line = formatString(u"%s %s |   %s", W(tag).c_str(), u"Client::start",
                                formatString(u"Connecting to %s", address.toString().c_str()).c_str());
    if (ConsoleOutput* console = ConsoleOutput::current()) {
        console->printLine(line);
    } else {
        zeqLog(u"%s", line.c_str());
    }
}

void Client::tick(double time, double dt)
{
    NetRole::tick(time, dt);
    // Playback sends no requests, and an existing node stops the retries.
    if (time > nextConnectAttempt && gameType != GAME_PLAYBACK && bHasServerAddress && !firstNode()) {
        sendConnectRequest(serverAddress);
        nextConnectAttempt = time + CONNECT_RETRY_SECONDS;
    }
    if (zeq && zeq->pZeqInput && zeq->pZeqInput->wasKeyPressedWithModifiers(DIK_X, MODIFIERS_CTRL_ALT)) {
        // Unlike onDisconnect(), this replaces a reason already set.
        quitReason = QUIT_EMERGENCY;
    }
}

void Client::onConnect(Node* node)
{
    // Pushes the next attempt more than eleven days ahead, so losing the node later does not make
    // tick() start asking again.
    nextConnectAttempt += 999999.0;
}

void Client::onDisconnect(Node* node)
{
    // The first reason stands: data refused from the server has already said why.
    if (quitReason != 0) return;
    switch (node->linkEnd) {
    case LINK_PEER_LEFT:
        quitReason = QUIT_HOST_ENDED;
        break;
    case LINK_LOST:
        quitReason = QUIT_CONNECTION_LOST;
        break;
    default:
        quitReason = QUIT_DISCONNECTED;
        break;
    }
}

void Client::onMessage(Packet& data)
{
    // The base class handles the message first, since the check below needs its read result.
    NetRole::onMessage(data);
    if (bAwaitingInitialState) {
        // A snapshot that was refused ends the role; its objects are not finished.
        if (!data.hasReadError()) postReplicateAll();
        // Cleared after a refused snapshot too, so a later message never triggers
        // postReplicateAll() on unfinished objects.
        bAwaitingInitialState = false;
    }
}
