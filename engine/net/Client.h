// The client role: executes what its server sends, finishing the first data (the snapshot) by
// running every object's post-replication once.
#pragma once

#include "engine/net/NetRole.h"

class Server;

class Client : public NetRole
{
public:
    Client(int32_t gameType, const UString& productTag, double version, const UString& playerName, double tickPeriod);
    ~Client() override;

    void onMessage(Packet& data) override;

    bool bAwaitingInitialState = true;
    // Set when the server went away; the owner ends the game.
    Server* pLocalServer = nullptr;

private:
    friend class Server;
};
