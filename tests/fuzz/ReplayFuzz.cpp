// Fuzz target "replay": the input is a traffic file. A client replays it for a bounded number of
// network ticks; whatever the bytes, the replay must end or wait without crashing, leaking or
// allocating more than one record's length, and the role must stay whole.
#include "FuzzTarget.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/Client.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRandom.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

std::string trafficPath()
{
    static const std::string path = "/tmp/kz5-fuzz-replay-" + std::to_string(getpid()) + ".net";
    return path;
}

void seedReplay(std::vector<fuzz::Input>& seeds)
{
    const std::string path = trafficPath();
    {
        NetPlayback writer(utf8ToWide(path), NetPlayback::RECORD);
        NetRandom fresh;
        writer.recordHeader(7u, 0.05, fresh);
        // Two records: an empty one and a SPAWNNAMED of no class with id 1.
        const uint8_t bytes[] = {0x01, 0x7F, 0x01};
        Packet empty(PACKET_NETWORK, bytes, 0);
        writer.record(empty);
        Packet spawn(PACKET_NETWORK, bytes, 3);
        writer.record(spawn);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    fuzz::Input seed;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        seed.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    std::remove(path.c_str());
    seeds.push_back(seed);
}

// The replaying client: made once and reused by every input, since a role holds two stream buffers
// of 256 KiB that would otherwise be allocated and cleared for every input. Kept to the end of the
// process.
Client& sharedReplay()
{
    static Client* replay = nullptr;
    if (!replay) {
        replay = new Client(NetRole::GAME_PLAYBACK, u"KZ5", 0.01, u"fuzz", 0.05);
        NetRoleBase::setCurrent(nullptr);
    }
    return *replay;
}

// Back to the state of a new playback client: no world, no replay, the clock and generator fresh.
void startInput(Client& replay)
{
    replay.clearWorld();
    replay.netPlayback.reset();
    replay.quitReason = 0;
    replay.netRandom = NetRandom();
    replay.nextObjectUID = 2;
    replay.netTickCount = 0;
    replay.netTime = 0.0;
    replay.lastDelta = 0.0;
    replay.nextNetTick = 0.0;
    replay.refusedMessages = 0;
    replay.bAwaitingInitialState = true;
}

void runReplay(const uint8_t* data, size_t size)
{
    RuntimeClassManager::getInstance()->sortClasses();
    const std::string path = trafficPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    Client& replay = sharedReplay();
    startInput(replay);
    replay.startPlayback(utf8ToWide(path));
    NetRoleBase::setCurrent(nullptr);
    for (int i = 0; i < 64 && replay.quitReason == 0; ++i)
        replay.tick(0.0, 0.05);
    if (replay.netRandom.index < 0 || replay.netRandom.index > NetRandom::UNSEEDED) std::abort();
    NetRoleBase::setCurrent(nullptr);
    std::remove(path.c_str());
}

} // namespace

KZ5_FUZZ_TARGET(replay, seedReplay, runReplay);
