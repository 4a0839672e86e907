// The two-peer bed of the game's tests: a solo game as the program runs it, a server role and a
// client role in one process joined over the emulated local network, with the game's own root
// object, controller and player record on each side. Frames run in lockstep at 1/60 s: the engine
// frame, then the server's tick, then the client's. Work that starts a test runs on one role at
// a time (`on`), and calls made there go through the call machinery as any other: a body that
// runs on every peer reaches the client over the network. Each role records the calls it sends,
// by class name and argument bytes, and the helpers list and compare what the two peers hold.
#pragma once

#include "engine/core/stream/Packet.h"
#include "game/online/MyServer.h"
#include "support/NetHarness.h"
#include "support/TestWaves.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClassRecord;
class GameController;
class MyRootObject;
class PlayerInfo;
class ResourceManager;
class Texture;

namespace testsupport
{

enum class Peer { SERVER, CLIENT };

// One call as a role sent it.
struct SentCall {
    std::string className;
    int32_t targetId = 0;
    // What follows the target reference on the wire.
    std::string arguments;
    // A reader over the arguments (references resolve through the current role).
    std::unique_ptr<Packet> readArguments() const;
};

// An object as a peer lists it.
struct ObjectEntry {
    int32_t id = 0;
    std::string className;
    bool operator==(const ObjectEntry&) const = default;
};
void PrintTo(const ObjectEntry& entry, std::ostream* os);

class PeerServer : public MyServer
{
public:
    PeerServer();
    void sendRPC(RPC& call) override;
    std::vector<SentCall> sent;
};

class PeerClient : public MyClient
{
public:
    PeerClient();
    void sendRPC(RPC& call) override;
    std::vector<SentCall> sent;
};

class PeerGame
{
public:
    static constexpr double FRAME = 1.0 / 60.0;

    // Connects the client; with `bPlaying` also runs the game's flow until both peers play.
    explicit PeerGame(NetTestEngine& engine, bool bPlaying = true);
    ~PeerGame();
    PeerGame(const PeerGame&) = delete;
    PeerGame& operator=(const PeerGame&) = delete;

    void frame();
    void frames(int n);
    // Frames until `done` holds or `seconds` of game time pass; the value of `done` at the end.
    bool runUntil(const std::function<bool()>& done, double seconds = 30.0);

    NetRole& role(Peer peer) const;
    MyRootObject* root(Peer peer) const;
    GameController* controller(Peer peer) const;
    // The solo player's record on that peer.
    PlayerInfo* player(Peer peer) const;
    // Runs the code with the peer's role current, outside any received body.
    void on(Peer peer, const std::function<void()>& code);

    // Registered objects by ascending id, all or those of one class and its subclasses.
    std::vector<ObjectEntry> objects(Peer peer, const ClassRecord* kind = nullptr) const;
    template <class T> std::vector<T*> objectsOf(Peer peer) const
    {
        std::vector<T*> result;
        for (const ObjectEntry& e : objects(peer, T::staticClass()))
            result.push_back(static_cast<T*>(role(peer).lookupObject(e.id)));
        return result;
    }
    // The object with the same id on the other peer, if it is of the class.
    template <class T> T* copyOn(Peer peer, const T* object) const
    {
        return object ? dynamic_cast<T*>(role(peer).lookupObject(object->objectUID)) : nullptr;
    }
    // The same objects under the same ids and classes, and the same next free id.
    void expectSameObjects() const;
    // The shared generators are in the same state.
    void expectSameRandom() const;

    // Copies of the calls a role sent since the last clear, of one class (empty: every class).
    std::vector<SentCall> sentCalls(Peer peer, const std::string& className = "") const;
    void clearSentCalls();

    // Adds a texture of `frames` equal cells side by side to the resources as "name" and
    // "name:i" (each cell width / frames by height pixels; a world unit spans two pixels).
    void addSprite(const std::u16string& name, int32_t width, int32_t height, int32_t frames = 1);

    NetTestEngine& engine;
    // Every wave is one that holds until the test ends it.
    testwaves::WaveClassForTest waves{TestWaveHolds::staticClass()};
    std::unique_ptr<PeerServer> server;
    std::unique_ptr<PeerClient> client;
    std::vector<std::unique_ptr<Texture>> sprites;
    // The engine's resources when it had none.
    std::unique_ptr<ResourceManager> ownResources;
};

} // namespace testsupport
