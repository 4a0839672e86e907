// The two-peer bed.
#include "support/PeerGame.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBasePointer.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/media/graphics/PixelRect.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetConnection.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace testsupport
{

namespace
{

// Splits a call into header and arguments by serializing it twice: the whole through the virtual
// method, then the base part alone through the qualified call. If the whole takes 30 bytes and the
// base part 10, the arguments are bytes 10 to 29. This holds as long as a call class writes its
// base part first.
SentCall record(RPC& call)
{
    SentCall sent;
    sent.className = N(call.getClass()->name);
    // A call without a target gets id 0.
    sent.targetId = call.target ? call.target->objectUID : 0;
    Packet whole(PACKET_NETWORK, 4096);
    call.serialize(whole);
    Packet head(PACKET_NETWORK, 64);
    call.RPC::serialize(head);
    const auto* bytes = reinterpret_cast<const char*>(whole.data());
    sent.arguments.assign(bytes + head.getLength(), bytes + whole.getLength());
    return sent;
}

} // namespace

std::unique_ptr<Packet> SentCall::readArguments() const
{
    return std::make_unique<Packet>(PACKET_NETWORK, arguments.data(), static_cast<int32_t>(arguments.size()));
}

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of object lists shows
// entries such as "12:SomeClass" instead of raw bytes.
void PrintTo(const ObjectEntry& entry, std::ostream* os)
{
    *os << entry.id << ":" << entry.className;
}

// The solo game's server takes its one client; a network game's two.
PeerServer::PeerServer(int32_t gameType, int32_t maxClients)
    : MyServer(gameType,
               maxClients > 0                    ? maxClients
               : gameType == NetRole::GAME_LOCAL ? 1
                                                 : 2,
               nullptr, u"KZ5", 0.01, u"host")
{
}

// The record is taken before the call is handed on, so it holds the arguments as the caller gave
// them. With recording off the extra serialization is skipped too.
void PeerServer::sendRPC(RPC& call)
{
    if (bRecordCalls) sent.push_back(record(call));
    MyServer::sendRPC(call);
}

// Whether the creation was written for the clients is seen from the command stream: if the base
// method made it longer, the object is noted, otherwise it is not.
void PeerServer::registerObject(ZeqBase* o, int32_t id)
{
    const int32_t before = commandStream.getLength();
    MyServer::registerObject(o, id);
    // The id is read from the object after the base call, not from the parameter, since `create`
    // passes 0 there.
    if (commandStream.getLength() != before) spawned.push_back(ObjectEntry{o->objectUID, N(o->getClass()->name)});
}

PeerClient::PeerClient(int32_t gameType, const UString& name) : MyClient(gameType, nullptr, u"KZ5", 0.01, name) {}

void PeerClient::sendRPC(RPC& call)
{
    if (bRecordCalls) sent.push_back(record(call));
    MyClient::sendRPC(call);
}

// The server is built, connected and started first because the client's start needs the address of
// the server's connection. The current role is cleared between the steps, so that no step runs
// under the role of the one before.
PeerGame::PeerGame(NetTestEngine& e, bool bPlaying, const PeerGameOptions& o) : engine(e), options(o)
{
    RuntimeClassManager::getInstance()->sortClasses();
    server = std::make_unique<PeerServer>(options.gameType, options.maxClients);
    NetRoleBase::setCurrent(nullptr);
    openConnection(*server, options.link);
    server->start();
    NetRoleBase::setCurrent(nullptr);
    client = std::make_unique<PeerClient>(options.gameType);
    NetRoleBase::setCurrent(nullptr);
    openConnection(*client, options.link);
    client->start(server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    const bool joined = runUntil([this] {
        // The order of the checks matters: the controller is tested for null before its shot layer
        // is read. The limit is `runUntil`'s default of 30 s of game time.
        return client->firstNode() && !client->bAwaitingInitialState && player(Peer::SERVER) && player(Peer::CLIENT) &&
               controller(Peer::CLIENT) && controller(Peer::CLIENT)->playerShotLayer;
    });
    EXPECT_TRUE(joined) << "the client did not join the solo game";
    // A failed expectation does not stop the test, so the constructor returns here itself; the
    // wait below reads the client's controller without a null check.
    if (!joined || !bPlaying) return;
    EXPECT_TRUE(runUntil([this] {
        return controller(Peer::SERVER)->state == GameController::STATE_PLAYING &&
               controller(Peer::CLIENT)->state == GameController::STATE_PLAYING;
    })) << "the game did not reach play";
}

// Takes the bed down in reverse: the clients first, then the server they connect to, then the
// resources that game objects may still have used.
PeerGame::~PeerGame()
{
    NetRoleBase::setCurrent(nullptr);
    others.clear();
    joiner.reset();
    client.reset();
    server.reset();
    // The bed's resources leave the resource manager before they are deleted.
    if (zeq && zeq->pResourceManager) {
        ResourceManager* resources = zeq->pResourceManager;
        // Removes one resource from both maps and keeps the count in step; one that was never
        // registered is passed over. The name map is erased first because the name is read from
        // the reverse map's entry, which the next line destroys.
        auto forget = [resources](const ZeqBase* r) {
            auto it = resources->reverseMap.find(r);
            if (it == resources->reverseMap.end()) return;
            resources->map.erase(it->second);
            resources->reverseMap.erase(it);
            --resources->resourceCount;
        };
        // Undoes `addSprite`: a sprite of 3 cells takes out 4 entries, the texture and its three
        // skins.
        for (auto& t : sprites) {
            forget(t.get());
            for (Skin* s : t->skins)
                forget(s);
        }
        for (auto& g : soundGroups)
            forget(g.get());
        for (auto& sound : sounds)
            forget(sound.get());
    }
    sprites.clear();
    // The groups go before the sounds that their nodes point at.
    soundGroups.clear();
    sounds.clear();
    // The engine's pointer is cleared only while it still points at the bed's own manager; one the
    // engine had from elsewhere stays in place.
    if (ownResources && engine.engine->pResourceManager == ownResources.get())
        engine.engine->pResourceManager = nullptr;
    ownResources.reset();
    if (ownFiles && engine.engine->pFileManager == ownFiles.get()) engine.engine->pFileManager = nullptr;
    ownFiles.reset();
}

void PeerGame::frame(double dt)
{
    // An engine frame counts itself: objects that act once a frame compare this number.
    ++engine.engine->frameCount;
    engine.frame(dt);
    // Read once after the engine's frame, so every role ticks with the same time.
    const double now = engine.now();
    server->tick(now, dt);
    if (client) client->tick(now, dt);
    if (joiner) {
        if (beforeJoinerTick) beforeJoinerTick();
        joiner->tick(now, dt);
    }
    for (auto& other : others)
        if (other) other->tick(now, dt);
    NetRoleBase::setCurrent(nullptr);
}

void PeerGame::frames(int n, double dt)
{
    for (int i = 0; i < n; ++i)
        frame(dt);
}

// A joiner that fails to get in within the time limit stays in place, so a second call returns
// false at once instead of trying again.
bool PeerGame::join()
{
    EXPECT_NE(options.gameType, NetRole::GAME_LOCAL) << "only a network game takes a second client";
    // Repeats the check because the expectation above only reports the failure and lets the code
    // run on.
    if (options.gameType == NetRole::GAME_LOCAL || joiner) return false;
    joiner = std::make_unique<PeerClient>(options.gameType, u"Joiner");
    NetRoleBase::setCurrent(nullptr);
    openConnection(*joiner, options.link);
    joiner->start(server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    return runUntil([this] {
        return joiner->firstNode() && !joiner->bAwaitingInitialState && player(Peer::SERVER, Peer::JOINER) &&
               player(Peer::JOINER, Peer::JOINER) && controller(Peer::JOINER);
    });
}

// The condition is tested before the first frame, so one that already holds costs no game time,
// and once more after the last frame. With `seconds` at 0 no frame runs and the present value is
// returned.
bool PeerGame::runUntil(const std::function<bool()>& done, double seconds)
{
    for (double t = 0.0; t < seconds; t += FRAME) {
        if (done()) return true;
        frame();
    }
    return done();
}

// Returns a reference and so cannot report a missing joiner as null: it fails the test and falls
// back to the client, which lets the test run on to its end.
NetRole& PeerGame::role(Peer peer) const
{
    if (peer == Peer::SERVER) return *server;
    if (peer == Peer::JOINER) {
        EXPECT_NE(joiner, nullptr) << "no client has joined";
        if (joiner) return *joiner;
    }
    return *client;
}

// Null when the role has no root yet or one of another class; `controller` and `player` pass that
// null on, so they can be polled while a peer is still joining.
MyRootObject* PeerGame::root(Peer peer) const
{
    return dynamic_cast<MyRootObject*>(role(peer).root);
}

GameController* PeerGame::controller(Peer peer) const
{
    MyRootObject* r = root(peer);
    return r ? r->gameController : nullptr;
}

// A missing joiner is caught before `root`, since `role` would count it as a test failure. The
// record is looked up by the owning client's host id, whichever peer's world is searched.
PlayerInfo* PeerGame::player(Peer peer, Peer whose) const
{
    if (peer == Peer::JOINER && !joiner) return nullptr;
    MyRootObject* r = root(peer);
    PeerClient* owner = whose == Peer::JOINER ? joiner.get() : client.get();
    return r && owner ? r->findPlayerInfoByConnection(owner->hostUID) : nullptr;
}

// Leaves no role current afterwards rather than restoring the earlier one, so after a nested call
// the rest of the outer code runs without a role.
void PeerGame::on(Peer peer, const std::function<void()>& code)
{
    NetRoleBase::setCurrent(&role(peer));
    code();
    NetRoleBase::setCurrent(nullptr);
}

std::vector<ObjectEntry> PeerGame::objects(Peer peer, const ClassRecord* kind) const
{
    std::vector<ObjectEntry> result;
    for (const auto& [id, o] : role(peer).objectMap) {
        if (kind && !o->getClass()->isKindOf(kind)) continue;
        result.push_back(ObjectEntry{id, N(o->getClass()->name)});
    }
    // Sorting by id lets the lists of two peers be compared entry by entry.
    std::sort(result.begin(), result.end(), [](const ObjectEntry& a, const ObjectEntry& b) { return a.id < b.id; });
    return result;
}

void PeerGame::expectSameObjects(Peer other) const
{
    EXPECT_EQ(objects(Peer::SERVER), objects(other));
    // Equal lists are not enough: with different next ids, the next object created would get a
    // different id on each peer.
    EXPECT_EQ(server->nextObjectUID, role(other).nextObjectUID);
}

// Both the position and the whole state are compared, since equal states read from different
// positions would give different numbers.
void PeerGame::expectSameRandom(Peer other) const
{
    const NetRole& copy = role(other);
    EXPECT_EQ(server->netRandom.index, copy.netRandom.index);
    EXPECT_TRUE(std::equal(std::begin(server->netRandom.state), std::end(server->netRandom.state),
                           std::begin(copy.netRandom.state)))
        << "the shared generators differ";
}

std::vector<SentCall> PeerGame::sentCalls(Peer peer, const std::string& className) const
{
    // Gives the reference below something to bind to when there is no joiner; the result is then
    // empty, without the test failure `role` would raise.
    static const std::vector<SentCall> none;
    const std::vector<SentCall>& all = peer == Peer::SERVER   ? server->sent
                                       : peer == Peer::CLIENT ? client->sent
                                       : joiner               ? joiner->sent
                                                              : none;
    std::vector<SentCall> result;
    for (const SentCall& c : all)
        if (className.empty() || c.className == className) result.push_back(c);
    return result;
}

// Clears the calls of the server, the client and the joiner; the server's `spawned` list and the
// calls of `others` are kept.
void PeerGame::clearSentCalls()
{
    server->sent.clear();
    client->sent.clear();
    if (joiner) joiner->sent.clear();
}

// A width of 96 with 3 frames gives cells of 32 pixels, spanning 0 to 32, 32 to 64 and 64 to 96.
// The division rounds down, so a width of 100 leaves the last pixel column unused. A count of 0 is
// treated as one cell.
void PeerGame::addSprite(const std::u16string& name, int32_t width, int32_t height, int32_t frames)
{
    auto t = std::make_unique<Texture>(width, height, 0);
    const int32_t cell = width / std::max(frames, 1);
    // The texture comes with its first skin, which is narrowed to the first cell; the loop adds
    // the others.
    static_cast<Quad*>(t->skins[0])->setSourceRect(PixelRect{0, 0, height, cell});
    for (int32_t i = 1; i < frames; ++i) {
        auto* q = new Quad();
        q->texture = t.get();
        q->setSourceRect(PixelRect{cell * i, 0, height, cell * (i + 1)});
        t->skins.push_back(q);
    }
    ResourceManager& resources = this->resources();
    resources.addResource(t.get(), name);
    for (size_t i = 0; i < t->skins.size(); ++i)
        resources.addResource(t->skins[i], name + u":" + utf8ToWide(std::to_string(i)));
    // Moving the owner does not move the texture, so the pointers registered above stay valid.
    sprites.push_back(std::move(t));
}

// Makes a manager only when the engine has none, and keeps it in `ownResources`, by which the
// destructor knows that it must detach it.
ResourceManager& PeerGame::resources()
{
    if (!engine.engine->pResourceManager) {
        ownResources = std::make_unique<ResourceManager>();
        engine.engine->pResourceManager = ownResources.get();
    }
    return *engine.engine->pResourceManager;
}

Sound* PeerGame::addSound(const std::u16string& name)
{
    // A sound asks the files for its file only while they are verified, and for its sample only
    // with an audio device: neither happens here.
    if (!engine.engine->pFileManager) {
        ownFiles = std::make_unique<FileManager>();
        engine.engine->pFileManager = ownFiles.get();
    }
    const bool bVerify = engine.engine->bVerifyFiles;
    engine.engine->bVerifyFiles = false;
    auto sound = std::make_unique<Sound>(0, 1, u"sfx/" + name + u".ogg");
    // Put back at once, so that verification is off for this one constructor alone.
    engine.engine->bVerifyFiles = bVerify;
    resources().addResource(sound.get(), name);
    sounds.push_back(std::move(sound));
    return sounds.back().get();
}

// Numbers start at 1: base "hit" with a count of 3 adds "hit1", "hit2" and "hit3". A count of 0 or
// less registers an empty group.
SoundGroup* PeerGame::addSoundGroup(const std::u16string& name, const std::u16string& base, int32_t count)
{
    auto group = std::make_unique<SoundGroup>(0.0);
    for (int32_t i = 1; i <= count; ++i)
        group->addSound(addSound(base + utf8ToWide(std::to_string(i))));
    resources().addResource(group.get(), name);
    soundGroups.push_back(std::move(group));
    return soundGroups.back().get();
}

std::string PeerGame::resourceName(const ZeqBase* resource) const
{
    ResourceManager* resources = engine.engine->pResourceManager;
    if (!resources) return {};
    auto it = resources->reverseMap.find(resource);
    return it == resources->reverseMap.end() ? std::string() : N(it->second);
}

// A group's children are pointer nodes, not the sounds themselves, so the comparison is with what
// each node points at. If several groups hold the sound, the one added first is named.
std::string PeerGame::groupOf(const Sound* sound) const
{
    for (const auto& group : soundGroups)
        for (ZeqBase* c = group->sounds.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (static_cast<ZeqBasePointer*>(c)->pObject == sound) return resourceName(group.get());
    return {};
}

} // namespace testsupport
