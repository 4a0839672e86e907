// The client role: connects to a server, executes what it sends, and finishes the first data
// (the snapshot) by running every object's post-replication once.
#pragma once

#include "engine/net/NetRole.h"

class Client : public NetRole
{
public:
    Client(int32_t gameType, const UString& productTag, double version, const UString& playerName, double tickPeriod);
    ~Client() override;

    // Begins connecting: a request goes on the next tick, then one a second until accepted. The
    // role needs its connection.
    void start(const NetAddress& address);

    // The network tick, then the connection requests and the emergency exit (Ctrl+Alt+X).
    void tick(double time, double dt) override;
    void onConnect(Node* node) override;
    // Losing the server ends the role, with the reason the link ended for: the host's game ended,
    // the connection was lost, or the link was dropped. An earlier reason stays.
    void onDisconnect(Node* node) override;
    void onMessage(Packet& data) override;
    void onFailure(UString text) override {}

    // On the clock of the time the owner passes to tick.
    double nextConnectAttempt = 0.0;
    bool bAwaitingInitialState = true;
};
