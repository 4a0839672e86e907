// The network role of one peer (a server or a client): the registry of networked objects by
// 32-bit object id, the outgoing command stream, the reader that executes received commands, the
// network clock and the shared random generator. The replicated world's root object (id 1) is the
// role's child, so ticking the role ticks the world. A solo game runs a server role and a client
// role in one process; peers of this process are linked directly (`Server::connectLocalClient`).
//
// Command stream (network packet, flags 1): commands back to back, no length or separator.
//   code   2 bits through the packet's bit writer (up to four codes share a bit byte)
//   0 SPAWNOBJ    class index (varuint), object id (varuint)
//   1 SPAWNNAMED  class index (varuint), object id (varuint)
//   2 COPYOBJ     object id (varuint), then the object's netSerializeState
//   3 RPC         class index of the call (varuint), then the call's serialize: target id, arguments
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/NetRandom.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class NetRoleState;

// The current role as the networking layer and the game see it.
#define THEROLE (static_cast<NetRole*>(NetRoleBase::current()))

class NetRole : public ZeqBase, public NetRoleBase
{
public:
    // Length of the per-class call counters; the program must register fewer classes than this.
    static constexpr int RPCCOUNT = 1024;

    enum GameType : int32_t {
        GAME_LOCAL = 0,
        GAME_LOCAL2 = 1,
        GAME_LAN = 2,
        GAME_INTERNET = 3,
        GAME_PLAYBACK = 4,
    };
    // Why a role wants to end (quitReason); 0 while it runs.
    enum QuitReason : int32_t {
        QUIT_USER = 1,
        QUIT_DISCONNECTED = 2,
        QUIT_GAME_OVER = 3,
        QUIT_PLAYBACK_FINISHED = 4,
        QUIT_EMERGENCY = 7,
    };
    enum Command : int32_t {
        SPAWNOBJ = 0,
        SPAWNNAMED = 1,
        COPYOBJ = 2,
        COMMAND_RPC = 3,
    };

    // Needs the sorted class array (RuntimeClassManager::sortClasses); becomes the current role.
    NetRole(int32_t gameType, bool isServer, const UString& productTag, double version, const UString& playerName,
            double tickPeriod);
    // Deletes the world without the network delete: no role is current any more.
    ~NetRole() override;

    void registerObject(ZeqBase* o, int32_t id) override;
    void unregisterObject(ZeqBase* o) override;
    ZeqBase* findObject(int32_t id) override;
    ZeqBase* lookupObject(int32_t id) const override;
    void sendRPC(RPC& call) override;
    void netDeleteObject(ZeqBase* o) override;

    // SPAWNOBJ for an object created outside any body that clients run.
    void writeSpawn(ZeqBase* o);
    // SPAWNNAMED for every registered object by ascending id, then COPYOBJ for each; into the
    // given packet, or into the command stream.
    void writeInitialState(Packet* packet = nullptr);
    // netPostReplicateTree of every registered object.
    void postReplicateAll();
    // Executes every command in received data. Data that cannot be read is dropped with one log
    // line from the first command that fails.
    virtual void onMessage(Packet& data);
    virtual void processCommand(Packet& data, int code);
    // Sends the command stream to every peer and empties it.
    virtual void flush();

    // Runs the network clock: on a network tick the received data is executed first, then the
    // world ticks, then the command stream leaves. The role is current only meanwhile.
    void tick(double time, double dt) override;
    void render() override;

    int32_t gameType;
    NetRoleState* root = nullptr;
    NetRandom netRandom;
    int32_t nextObjectUID;
    bool bSecondaryClient = false;
    int32_t quitReason = 0;
    std::unordered_map<int32_t, ZeqBase*> objectMap;
    Packet commandStream{PACKET_NETWORK};
    bool bNetTick = false;
    int32_t netTickCount = 0;
    double netTime = 0.0;
    double lastDelta = 0.0;
    double nextNetTick = 0.0;
    double tickPeriod;
    int32_t rpcCounts[RPCCOUNT] = {};
    int32_t rpcCountsLast[RPCCOUNT] = {};

    UString productTag;
    double version;
    UString playerName;

    // Peers in this process and the data they sent that waits for this role's next network tick.
    std::vector<NetRole*> localPeers;
    std::deque<std::unique_ptr<Packet>> received;

protected:
    // Copies the data to the peer's queue of received data.
    void sendTo(NetRole& peer, const Packet& data);
    // Links two roles of this process; commands written before stay with the peers of before.
    void linkLocal(NetRole& peer);
    void unlinkLocal(NetRole& peer);
    // Takes the received data in order, as a host would deliver it.
    void serviceLocal();

private:
    // Reads a class and creates an object of it; null with one log line when the data names no
    // creatable object class.
    ZeqBase* spawnFromStream(Packet& data, const char* command);
    void resetCommandStream();
};
