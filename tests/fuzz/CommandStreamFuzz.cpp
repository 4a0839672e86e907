// Fuzz target "commands": the input is data a client role received from its server. Commands may
// create objects of any registered class, copy states into them, link them into the world and run
// remote calls on them; whatever the bytes, the role must neither crash nor corrupt its tree, and
// deleting it must free every object the data made.
#include "FuzzTarget.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/net/Client.h"
#include "engine/net/NetRandom.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Server.h"

namespace
{

class FuzzServer : public Server
{
public:
    FuzzServer() : Server(NetRole::GAME_LOCAL, 1, u"KZ5", 0.01, u"seed", 0.05) {}
    NetRoleState* createRootObject() override { return new NetRoleState; }
};

std::vector<uint8_t> bytesOf(const Packet& p)
{
    return std::vector<uint8_t>(p.data(), p.data() + p.getLength());
}

// What a server sends: its snapshot, then a stream with every kind of command and call.
void seedCommands(std::vector<fuzz::Input>& seeds)
{
    RuntimeClassManager::getInstance()->sortClasses();
    FuzzServer server;
    NetRoleBase::setCurrent(&server);
    // Registered as Server::start would, without the connection a started server needs.
    server.registerObject(server.createRootObject(), 1);
    NetRoleState* root = server.root;
    auto* pointer = new ZeqBasePointer(root);
    server.registerObject(pointer, 0);
    root->netAddChild(pointer);
    auto* plain = new ZeqBase;
    server.registerObject(plain, 0);
    root->netAddChild(plain);
    Packet snapshot(PACKET_NETWORK);
    server.writeInitialState(&snapshot);
    seeds.push_back(bytesOf(snapshot));

    RPCSeedRandom(root, 12345u).call();
    root->netGotoState(3, 0.25);
    root->netSetState(2);
    plain->netRemoveChild(pointer);
    pointer->netAddChild(plain);
    root->netCallPostReplicateTree();
    plain->netDelete();
    root->netDeleteChildren();
    seeds.push_back(bytesOf(server.commandStream));
    NetRoleBase::setCurrent(nullptr);
}

// The receiving client: made once and reused by every input, since a role holds two stream
// buffers of 256 KiB that would otherwise be allocated and cleared for every input. Kept to the end
// of the process.
Client& sharedClient()
{
    static Client* client = nullptr;
    if (!client) {
        client = new Client(NetRole::GAME_LOCAL, u"KZ5", 0.01, u"fuzz", 0.05);
        NetRoleBase::setCurrent(nullptr);
    }
    return *client;
}

// Back to the state of a new client: no world (what the last input made is deleted as a client
// going away deletes it), nothing waiting to be sent, the clock and generator fresh.
void startInput(Client& client)
{
    client.clearWorld();
    client.flush();
    client.quitReason = 0;
    client.netRandom = NetRandom();
    client.nextObjectUID = 2;
    client.netTickCount = 0;
    client.netTime = 0.0;
    client.lastDelta = 0.0;
    client.nextNetTick = 0.0;
    client.nextConnectAttempt = 0.0;
    client.refusedMessages = 0;
    client.bAwaitingInitialState = true;
}

void runCommands(const uint8_t* data, size_t size)
{
    RuntimeClassManager::getInstance()->sortClasses();
    Client& client = sharedClient();
    startInput(client);
    NetRoleBase::setCurrent(&client);
    Packet received(PACKET_NETWORK, data, static_cast<int32_t>(size));
    client.onMessage(received);
    // Once more with the same bytes: the second pass meets the objects of the first.
    Packet again(PACKET_NETWORK, data, static_cast<int32_t>(size));
    client.onMessage(again);
    client.tick(0.0, 0.1);
    NetRoleBase::setCurrent(nullptr);
}

} // namespace

KZ5_FUZZ_TARGET(commands, seedCommands, runCommands);
