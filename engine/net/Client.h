// The client role: connects to a server, executes what it sends, and finishes the first data
// (the snapshot) by running every object's post-replication once.
#pragma once

#include "engine/net/NetRole.h"

class Client : public NetRole
{
public:
    Client(int32_t gameType, const UString& productTag, double version, const UString& playerName, double tickPeriod);
    ~Client() override;

    // Seconds between two connect requests while the server has not accepted: short enough that a
    // search whose requests or answers a busy network drops in part still gets through in a few
    // seconds, long enough that a waiting client sends a handful of small datagrams a second.
    static constexpr double CONNECT_RETRY_SECONDS = 0.25;

    // Begins connecting: a request goes on the next tick, then one every CONNECT_RETRY_SECONDS
    // until accepted. The role needs its connection.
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
