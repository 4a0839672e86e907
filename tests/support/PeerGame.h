// The two-peer bed of the game's tests: a solo game as the program runs it, a server role and a
// client role in one process joined over the emulated local network, with the game's own root
// object, controller and player record on each side. Frames run in lockstep (1/60 s unless a
// frame says otherwise): the engine frame, then the server's tick, then each client's. Work that
// starts a test runs on one role at a time (`on`), and calls made there go through the call
// machinery as any other: a body that runs on every peer reaches the client over the network.
// Each role records the calls it sends, by class name and argument bytes, and the helpers list
// and compare what the peers hold. Instead of the solo pair the bed may run a network game on
// the emulated network (loss, duplication and lag settable) that a second client joins later,
// taking copies of the objects' states as any joining player does.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "support/NetHarness.h"
#include "support/TestWaves.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClassRecord;
class FileManager;
class GameController;
class MyRootObject;
class PlayerInfo;
class ResourceManager;
class Sound;
class SoundGroup;
class Texture;

namespace testsupport
{

// The joiner is the network game's second client, there once `join` has run.
enum class Peer { SERVER, CLIENT, JOINER };

struct PeerGameOptions {
    // GAME_LOCAL: the solo pair; GAME_LAN: a network game.
    int32_t gameType = NetRole::GAME_LOCAL;
    // Of every connection, the joiner's too.
    LinkConditions link;
    // The players a network game's server takes (0: two, the client and the joiner).
    int32_t maxClients = 0;
};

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
    // `maxClients` 0: the solo game's one, a network game's two.
    explicit PeerServer(int32_t gameType = NetRole::GAME_LOCAL, int32_t maxClients = 0);
    void sendRPC(RPC& call) override;
    // Notes the objects whose creation went into the command stream.
    void registerObject(ZeqBase* o, int32_t id) override;
    std::vector<SentCall> sent;
    // Off: calls are sent without being recorded (a long run's measurements).
    bool bRecordCalls = true;
    // The objects whose creation the server wrote for its clients, in order.
    std::vector<ObjectEntry> spawned;
};

class PeerClient : public MyClient
{
public:
    explicit PeerClient(int32_t gameType = NetRole::GAME_LOCAL, const UString& name = u"Ace");
    void sendRPC(RPC& call) override;
    std::vector<SentCall> sent;
    bool bRecordCalls = true;
};

class PeerGame
{
public:
    static constexpr double FRAME = 1.0 / 60.0;

    // Connects the client; with `bPlaying` also runs the game's flow until both peers play.
    explicit PeerGame(NetTestEngine& engine, bool bPlaying = true, const PeerGameOptions& options = {});
    ~PeerGame();
    PeerGame(const PeerGame&) = delete;
    PeerGame& operator=(const PeerGame&) = delete;

    void frame(double dt = FRAME);
    void frames(int n, double dt = FRAME);
    // A network game only: the second client connects and runs until it holds the world and its
    // own player record; false when it did not get there.
    bool join();
    // Frames until `done` holds or `seconds` of game time pass; the value of `done` at the end.
    bool runUntil(const std::function<bool()>& done, double seconds = 30.0);

    NetRole& role(Peer peer) const;
    MyRootObject* root(Peer peer) const;
    GameController* controller(Peer peer) const;
    // The record of the client's player (or of the joiner's, `whose`) on that peer.
    PlayerInfo* player(Peer peer, Peer whose = Peer::CLIENT) const;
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
    // The same objects under the same ids and classes, and the same next free id, on the server
    // and the client (or the joiner).
    void expectSameObjects(Peer other = Peer::CLIENT) const;
    // The shared generators are in the same state.
    void expectSameRandom(Peer other = Peer::CLIENT) const;

    // The creation pattern of the server's code: a new object, registered, set up by `setUp`
    // (its construct or launch call), given the two post-replication calls and added to
    // `container` when there is one.
    template <class T> T* create(const std::function<void(T*)>& setUp, ZeqBase* container)
    {
        T* object = nullptr;
        on(Peer::SERVER, [&] {
            object = new T;
            server->registerObject(object, 0);
            if (setUp) setUp(object);
            object->netCallPostReplicate();
            object->netCallPostReplicateTree();
            if (container) container->netAddChild(object);
        });
        return object;
    }

    // Copies of the calls a role sent since the last clear, of one class (empty: every class).
    std::vector<SentCall> sentCalls(Peer peer, const std::string& className = "") const;
    void clearSentCalls();

    // Adds a texture of `frames` equal cells side by side to the resources as "name" and
    // "name:i" (each cell width / frames by height pixels; a world unit spans two pixels).
    void addSprite(const std::u16string& name, int32_t width, int32_t height, int32_t frames = 1);
    // Adds a silent sound (no file, no sample: the world has no audio device) as "name".
    Sound* addSound(const std::u16string& name);
    // Adds sounds "base1" to "baseN" and the group "name" holding them.
    SoundGroup* addSoundGroup(const std::u16string& name, const std::u16string& base, int32_t count);
    // The resource name of a sound, group or texture the bed added ("" for others).
    std::string resourceName(const ZeqBase* resource) const;
    // The name of the group the bed added that holds the sound ("" when none does).
    std::string groupOf(const Sound* sound) const;

    NetTestEngine& engine;
    PeerGameOptions options;
    // Called in every frame just before the joiner's tick: a test may take the joiner's datagrams
    // off the emulated network there.
    std::function<void()> beforeJoinerTick;
    // Every wave is one that holds until the test ends it.
    testwaves::WaveClassForTest waves{TestWaveHolds::staticClass()};
    std::unique_ptr<PeerServer> server;
    std::unique_ptr<PeerClient> client;
    std::unique_ptr<PeerClient> joiner;
    // More clients a test connects itself (a network game of more players): frames tick them
    // after the joiner, and they go before it.
    std::vector<std::unique_ptr<PeerClient>> others;
    std::vector<std::unique_ptr<Texture>> sprites;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<std::unique_ptr<SoundGroup>> soundGroups;
    // The engine's resources and files when it had none.
    std::unique_ptr<ResourceManager> ownResources;
    std::unique_ptr<FileManager> ownFiles;

private:
    ResourceManager& resources();
};

} // namespace testsupport
