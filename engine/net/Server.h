// The server role: it owns the world, creates its root object, and gives every client that joins
// a snapshot of every registered object before any later command reaches that client.
#pragma once

#include "engine/net/NetRole.h"

class Server : public NetRole
{
public:
    Server(int32_t gameType, int32_t maxNodes, const UString& productTag, double version, const UString& playerName,
           double tickPeriod);
    ~Server() override;

    // Creates and registers the root object (id 1), then starts it. The role needs its connection.
    void start();
    // The game's server supplies its root object.
    virtual NetRoleState* createRootObject() = 0;

    // A new client: its snapshot, then the root object hears of the player.
    void onConnect(Node* node) override;
    void onDisconnect(Node* node) override;
};
