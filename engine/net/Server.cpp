// The server role.
#include "engine/net/Server.h"

#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/Client.h"
#include "engine/net/NetRoleState.h"

Server::Server(int32_t type, int32_t nodes, const UString& tag, double programVersion, const UString& name,
               double period)
    : NetRole(type, true, tag, programVersion, name, period), maxNodes(nodes)
{
}

Server::~Server()
{
    // Every peer of a server in this process is a client role.
    for (NetRole* peer : std::vector<NetRole*>(localPeers))
        disconnectLocalClient(*static_cast<Client*>(peer));
    ZEQ_LOG(u"SERVER stop");
}

void Server::start()
{
    NetRoleState* state = createRootObject();
    NetRoleBase* previous = current();
    setCurrent(this);
    registerObject(state, 1);
    state->start();
    state->netPostReplicate();
    setCurrent(previous);
}

void Server::connectLocalClient(Client& client)
{
    NetRoleBase* previous = current();
    setCurrent(this);
    linkLocal(client);
    client.pLocalServer = this;
    Packet snapshot(PACKET_NETWORK);
    writeInitialState(&snapshot);
    sendTo(client, snapshot);
    ZEQ_LOG(u"Sending initial client state: %d bytes", snapshot.getLength());
    // A client of this process has no peer record of its own.
    if (root) root->server_playerConnected(nullptr);
    setCurrent(previous);
}

void Server::disconnectLocalClient(Client& client)
{
    if (root) {
        NetRoleBase* previous = current();
        setCurrent(this);
        root->server_playerDisconnected(nullptr);
        setCurrent(previous);
    }
    unlinkLocal(client);
    client.pLocalServer = nullptr;
    client.quitReason = QUIT_DISCONNECTED;
}
