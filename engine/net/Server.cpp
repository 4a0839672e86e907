// The server role.
#include "engine/net/Server.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Node.h"

Server::Server(int32_t type, int32_t nodes, const UString& tag, double programVersion, const UString& name,
               double period)
    : NetRole(type, true, tag, programVersion, name, period)
{
    maxNodes = nodes;
    // The server's datagrams open with each link's own key (`Node::localKey`); this id names the
    // server itself, in its statistics and its recordings.
    hostUID = Node::drawUID();
}

Server::~Server()
{
    ZEQ_LOG(u"SERVER stop");
}

void Server::start()
{
    ZEQ_ASSERT_TEXT(connection != nullptr, "connection!=NULL");
    NetRoleState* state = createRootObject();
    NetRoleBase* previous = current();
    setCurrent(this);
    registerObject(state, 1);
    state->start();
    state->netPostReplicate();
    setCurrent(previous);
}

void Server::onConnect(Node* node)
{
    Packet snapshot(PACKET_NETWORK);
    writeInitialState(&snapshot);
    sendPacket(snapshot, node);
    // Peers that come and go as fast as they can write one line a second.
    inputLine(LINE_INITIAL_STATE, "Server::onConnect", false,
              formatString(u"Sending initial client state: %d bytes", snapshot.getLength()));
    if (root) root->server_playerConnected(node);
}

void Server::onDisconnect(Node* node)
{
    if (root) root->server_playerDisconnected(node);
}
