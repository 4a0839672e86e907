// The game's own roles. Both tick the network on every frame in games on one machine and 20
// times a second in network games; both keep master-server datagrams that arrive on the game's
// socket away from the host. The server creates the game's root object and tells the matchmaking
// screen when players come and go; the client keeps the connection and system messages, and tells
// what its game came to when it ends.
#pragma once

#include "engine/net/Client.h"
#include "engine/net/Server.h"

#include <cstdint>

class Context;
class MessageViewer;

// What the roles need of the matchmaking screen that owns them.
class NetManagerLink
{
public:
    virtual ~NetManagerLink() = default;
    virtual void onInGameMasterServerPacket(Packet& datagram) = 0;
    virtual void addMessage(const UString& text) = 0;
    // On the engine's running clock.
    double nextHeartbeatTime = 0.0;
};

// 0.001 s for games on one machine, else 0.05 s.
double tickPeriodForGameType(int32_t gameType);
// Whether a datagram comes from the configured master server.
bool isFromMasterServer(const Packet& datagram);
// In debug mode (the engine's release flag clear), whether the key is held.
bool debugKeyHeld(int32_t code);

class MyServer : public Server
{
public:
    MyServer(int32_t gameType, int32_t maxNodes, NetManagerLink* manager, const UString& productTag, double version,
             const UString& playerName);

    NetRoleState* createRootObject() override;
    // The server's world and its statistics overlay (when that is on) are drawn only in debug
    // mode while F3 is held: the client's world is the one seen.
    void render() override;
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    void onFailure(UString text) override;
    void servicePacket(Packet* p) override;

    NetManagerLink* netManager;
};

class MyClient : public Client
{
public:
    MyClient(int32_t gameType, NetManagerLink* manager, const UString& productTag, double version,
             const UString& playerName);
    ~MyClient() override;

    void tick(double time, double dt) override;
    // Nothing in debug mode while F2 is held; otherwise the client's world, then, not on a
    // secondary client, the statistics overlay when it is on and the messages.
    void render() override;
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
    void onFailure(UString text) override;
    void servicePacket(Packet* p) override;
    // Once the initial state is in, the game hears that this peer joined with it.
    void onMessage(Packet& data) override;

    // What the game this client showed came to: whether it had reached its end (a game over or the
    // won campaign) and was won, and the local player's score (-1 without the player's record).
    struct Outcome {
        bool bEnded = false;
        bool bWon = false;
        int32_t score = -1;
    };
    Outcome outcome() const;

    MessageViewer* messageViewer = nullptr;
    // Where the statistics overlay is drawn: the middle of the top edge.
    V3 statisticsPosition;
    NetManagerLink* netManager;
    Context* messageContext = nullptr;
};
