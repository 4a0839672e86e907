// A small replicated world for the role tests: a root object that numbers on where the server
// is, pieces made by bodies every peer runs (each carries a shared random number), and one record
// per connected player with calls of every kind a game has: the player's own input (only the
// server runs it, a client may send it; likewise a chat line), a score award (every peer, never from a client) and the
// ship's colour (every peer, a client may send it). The root refuses calls on a record from any
// connection but the record's own.
#pragma once

#include "engine/net/Client.h"
#include "engine/net/NetRoleState.h"
#include "engine/net/Server.h"
#include "support/NetHarness.h"

#include <functional>
#include <memory>
#include <vector>

namespace testsupport
{

class Shard : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void netPostReplicateTree() override { ++postReplicateTrees; }
    uint32_t luck = 0;
    int postReplicateTrees = 0;
};

class PlayerRecord : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void netSerializeState(Packet& packet) override;
    void setInput(int32_t value);
    void addScore(int32_t points);
    void setColour(uint32_t value);
    // A chat line of at most MAX_CHAT characters, for the server to read.
    void say(const UString& line);
    static constexpr int32_t MAX_CHAT = 40;

    uint32_t connectionId = 0;
    int32_t score = 0;
    int32_t input = 0;
    uint32_t colour = 0;
    int inputCalls = 0;
    UString lastLine;
};

class TestWorld : public NetRoleState
{
    ZEQ_DECLARE_CLASS();

public:
    void spawnShards(int32_t count);
    void local_spawnShards(int32_t count);
    void local_addPlayer(uint32_t connectionId);
    void netSerializeState(Packet& packet) override;
    void netPostReplicateTree() override { ++postReplicateTrees; }
    // A new player: every peer reseeds its shared generator and makes the player's record.
    void server_playerConnected(Node* peer) override;
    void server_playerDisconnected(Node* peer) override { ++disconnections; }
    bool server_acceptsCall(const RPC& call, Node* sender) override;

    std::vector<Shard*> shards() const;
    std::vector<PlayerRecord*> players() const;
    PlayerRecord* playerOf(uint32_t connectionId) const;

    int bodyRuns = 0;
    int postReplicateTrees = 0;
    int disconnections = 0;
};

class TestServer : public Server
{
public:
    explicit TestServer(double tickPeriod = 0.05, int32_t maxNodes = 4)
        : Server(NetRole::GAME_LAN, maxNodes, u"KZ5", 0.01, u"host", tickPeriod)
    {
    }
    NetRoleState* createRootObject() override { return new TestWorld; }
};

TestWorld* worldOf(const NetRole& role);

// The same objects under the same ids, of the same classes, with the same states and tree.
void expectSameWorld(const NetRole& a, const NetRole& b);

// Opens a connection at 127.0.0.1 (an emulated port, or a real one the system picks) and gives
// it to the host, which owns it. False when none can be opened.
bool openConnection(NetHost& host, const LinkConditions& conditions = {});

// A server and its clients in one process, each on its own connection, ticked frame by frame
// on the test engine's clock the way the game ticks its roles.
class LocalGame
{
public:
    explicit LocalGame(NetTestEngine& engine, double tickPeriod = 0.05, int32_t maxNodes = 4);
    ~LocalGame();

    // A started client on its own connection; it connects over the next frames.
    Client& addClient(double tickPeriod = 0.05);
    // One frame of dt seconds: the server ticks, then each client.
    void frame(double dt = 0.05);
    bool runUntil(const std::function<bool()>& done, double seconds = 10.0, double dt = 0.05);
    // Runs until every client has its snapshot and the server knows them all.
    bool connectAll();
    // Runs the code as the server's world outside any received body.
    void asServer(const std::function<void()>& code);
    void asClient(Client& client, const std::function<void()>& code);
    // Destroys a client now; the frames go on without it.
    void removeClient(Client& client);

    NetTestEngine& engine;
    std::unique_ptr<TestServer> server;
    std::vector<std::unique_ptr<Client>> clients;
};

} // namespace testsupport
