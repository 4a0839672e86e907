// The server role: it owns the world, creates its root object, and gives every client that joins
// a snapshot of every registered object before any later command reaches that client.
#pragma once

#include "engine/net/NetRole.h"

class Client;

class Server : public NetRole
{
public:
    Server(int32_t gameType, int32_t maxNodes, const UString& productTag, double version, const UString& playerName,
           double tickPeriod);
    ~Server() override;

    // Creates and registers the root object (id 1), then starts it.
    void start();
    // The game's server supplies its root object.
    virtual NetRoleState* createRootObject() = 0;

    // Accepts a client role of this process: commands written so far go to the clients of before,
    // then the new client receives the snapshot, then the root object hears of the new player (with
    // no peer record, which only a network connection has).
    void connectLocalClient(Client& client);
    void disconnectLocalClient(Client& client);

    int32_t maxNodes;
};
