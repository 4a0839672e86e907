// The network role of one peer (a server, a client, or a client that replays a recording): the
// registry of networked objects by 32-bit object id, the outgoing command stream, the reader that
// executes received commands, the network clock that paces the datagram host it is built on, and
// the shared random generator. The replicated world's root object (id 1) is the role's child, so
// ticking the role ticks the world. A solo game runs a server role and a client role in one
// process, joined through the emulated local network.
//
// Command stream (network packet, flags 1): commands back to back, no length or separator.
//   code   2 bits through the packet's bit writer (up to four codes share a bit byte)
//   0 SPAWNOBJ    class index (varuint), object id (varuint)
//   1 SPAWNNAMED  class index (varuint), object id (varuint)
//   2 COPYOBJ     object id (varuint), then the object's netSerializeState
//   3 RPC         class index of the call (varuint), then the call's serialize: target id, arguments
// For example SPAWNOBJ of class 5 as object 2 followed by a call of class 7 on it, with no
// arguments: 0C 05 02 07 02.
//
// Received data is outside input. A server takes from its clients only calls that a client may
// make, on objects the root object lets that client call; a client takes everything its server
// sends but runs no call that runs only on the server. Data that breaks these rules or cannot be
// read stops at the first bad command, is logged once, and ends the link with its sender: a server
// drops that client and goes on; a client stops as if its server were lost (quit reason 2).
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetRandom.h"

#include <memory>
#include <unordered_map>
#include <vector>

class FontQuad;
class NetPlayback;
class NetRoleState;
class Node;

// The current role as the networking layer and the game see it.
#define THEROLE (static_cast<NetRole*>(NetRoleBase::current()))

class NetRole : public NetHost, public NetRoleBase
{
public:
    // Length of the per-class call counters; the program must register fewer classes than this.
    static constexpr int RPCCOUNT = 1024;
    // Engine work counters a role keeps for its tick and its render.
    static constexpr int WORK_COUNTERS = 7;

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
        // The server said that its game ends.
        QUIT_HOST_ENDED = 8,
        // Nothing heard from the server, or nothing acknowledged, for the host's time-out.
        QUIT_CONNECTION_LOST = 9,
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
    // Deletes the world as the destructor does and leaves the registry empty, so that the role can
    // hold a new world (a replay started again on the same role). Nothing is sent.
    void clearWorld();

    using NetRoleBase::isClient;
    using NetRoleBase::isServer;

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
    // Executes every command in received data (recording it first when the role records).
    void onMessage(Packet& data) override;
    // Executes one command. A command that cannot be used marks the data with refuse().
    virtual void processCommand(Packet& data, int code);
    // Sends the command stream to every peer and empties it.
    void flush() override;

    // Replays a traffic file instead of using the network; the file's header sets the host id,
    // the tick period and the shared generator.
    void startPlayback(const UString& fileName);
    // Records every data packet this role receives into a traffic file, which starts with a header
    // taken now. False (and no recording) when the file cannot be created.
    bool startRecording(const UString& fileName);
    // The same into the traffic file of the data folder ("crash.KZ5.net"), which the beta-comment
    // upload sends; only one role of a process should record there.
    bool startRecording();
    // Ends a recording and closes its file.
    void stopRecording();
    // The text of quitReason in the current language.
    UString getQuitText() const;

    // The engine's debug-overlay bit that shows the network statistics.
    static constexpr int STATISTICS_OVERLAY_BIT = 0x200;
    struct StatisticsLine {
        V3 position;
        UString text;
    };
    // The overlay's text lines placed from `at` (screen units, y up).
    std::vector<StatisticsLine> statisticsLines(const V3& at) const;
    // Draws the overlay while the engine's debug level has the statistics bit; nothing otherwise.
    void drawStatistics(const V3& at, FontQuad* font);

    // Runs the network clock on the engine's frame time (the owner's delta where there is no
    // engine): on a network tick the host is serviced (or the replay read) first, then the world
    // ticks, then the command stream leaves; in the frames between, the host only takes in what
    // waits on its endpoints. The role is current only meanwhile.
    void tick(double time, double dt) override;
    void render() override;

    NetRoleState* root = nullptr;
    NetRandom netRandom;
    int32_t nextObjectUID;
    bool bSecondaryClient = false;
    int32_t quitReason = 0;
    int32_t tickCounters[WORK_COUNTERS] = {};
    int32_t renderCounters[WORK_COUNTERS] = {};
    std::unordered_map<int32_t, ZeqBase*> objectMap;
    std::unique_ptr<NetPlayback> netRecorder;
    std::unique_ptr<NetPlayback> netPlayback;
    Packet commandStream{PACKET_NETWORK};
    bool bNetTick = false;
    int32_t netTickCount = 0;
    double netTime = 0.0;
    double lastDelta = 0.0;
    double nextNetTick = 0.0;
    double tickPeriod;
    int32_t rpcCounts[RPCCOUNT] = {};
    int32_t rpcCountsLast[RPCCOUNT] = {};
    // Received data dropped because it broke the rules or could not be read.
    int32_t refusedMessages = 0;

protected:
    // Marks the data as unusable for the reason given; the first reason of a message is the one
    // logged when the message is dropped.
    void refuse(Packet& data, const UString& reason);
    // Ends the link with the sender of refused data.
    virtual void onRefusedData(Node* sender);

private:
    // Reads a class and creates an object of it; null (the data refused) when the data names no
    // creatable object class.
    ZeqBase* spawnFromStream(Packet& data, const char* command);
    void processCopy(Packet& data);
    void processCall(Packet& data);
    void resetCommandStream();
    // Takes every object out of the registry and deletes those without a parent.
    void releaseRegistry();
    void readWorkCounters(int32_t (&counters)[WORK_COUNTERS]) const;

    UString refusal;
    // The state of the object a COPYOBJ is being read into, as it was before.
    Packet copyBackup{PACKET_NETWORK};
};
