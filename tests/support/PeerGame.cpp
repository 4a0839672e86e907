// The two-peer bed.
#include "support/PeerGame.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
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

SentCall record(RPC& call)
{
    SentCall sent;
    sent.className = N(call.getClass()->name);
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

void PrintTo(const ObjectEntry& entry, std::ostream* os)
{
    *os << entry.id << ":" << entry.className;
}

PeerServer::PeerServer() : MyServer(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host") {}

void PeerServer::sendRPC(RPC& call)
{
    sent.push_back(record(call));
    MyServer::sendRPC(call);
}

PeerClient::PeerClient() : MyClient(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace") {}

void PeerClient::sendRPC(RPC& call)
{
    sent.push_back(record(call));
    MyClient::sendRPC(call);
}

PeerGame::PeerGame(NetTestEngine& e, bool bPlaying) : engine(e)
{
    RuntimeClassManager::getInstance()->sortClasses();
    server = std::make_unique<PeerServer>();
    NetRoleBase::setCurrent(nullptr);
    openConnection(*server);
    server->start();
    NetRoleBase::setCurrent(nullptr);
    client = std::make_unique<PeerClient>();
    NetRoleBase::setCurrent(nullptr);
    openConnection(*client);
    client->start(server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    const bool joined = runUntil([this] {
        return client->firstNode() && !client->bAwaitingInitialState && player(Peer::SERVER) && player(Peer::CLIENT) &&
               controller(Peer::CLIENT) && controller(Peer::CLIENT)->playerShotLayer;
    });
    EXPECT_TRUE(joined) << "the client did not join the solo game";
    if (!joined || !bPlaying) return;
    EXPECT_TRUE(runUntil([this] {
        return controller(Peer::SERVER)->state == GameController::STATE_PLAYING &&
               controller(Peer::CLIENT)->state == GameController::STATE_PLAYING;
    })) << "the game did not reach play";
}

PeerGame::~PeerGame()
{
    NetRoleBase::setCurrent(nullptr);
    client.reset();
    server.reset();
    // The sprites leave the resources before they are deleted.
    if (zeq && zeq->pResourceManager) {
        ResourceManager* resources = zeq->pResourceManager;
        auto forget = [resources](const ZeqBase* r) {
            auto it = resources->reverseMap.find(r);
            if (it == resources->reverseMap.end()) return;
            resources->map.erase(it->second);
            resources->reverseMap.erase(it);
            --resources->resourceCount;
        };
        for (auto& t : sprites) {
            forget(t.get());
            for (Skin* s : t->skins)
                forget(s);
        }
    }
    sprites.clear();
    if (ownResources && engine.engine->pResourceManager == ownResources.get())
        engine.engine->pResourceManager = nullptr;
    ownResources.reset();
}

void PeerGame::frame()
{
    // An engine frame counts itself: objects that act once a frame compare this number.
    ++engine.engine->frameCount;
    engine.frame(FRAME);
    const double now = engine.now();
    server->tick(now, FRAME);
    client->tick(now, FRAME);
    NetRoleBase::setCurrent(nullptr);
}

void PeerGame::frames(int n)
{
    for (int i = 0; i < n; ++i)
        frame();
}

bool PeerGame::runUntil(const std::function<bool()>& done, double seconds)
{
    for (double t = 0.0; t < seconds; t += FRAME) {
        if (done()) return true;
        frame();
    }
    return done();
}

NetRole& PeerGame::role(Peer peer) const
{
    if (peer == Peer::SERVER) return *server;
    return *client;
}

MyRootObject* PeerGame::root(Peer peer) const
{
    return dynamic_cast<MyRootObject*>(role(peer).root);
}

GameController* PeerGame::controller(Peer peer) const
{
    MyRootObject* r = root(peer);
    return r ? r->gameController : nullptr;
}

PlayerInfo* PeerGame::player(Peer peer) const
{
    MyRootObject* r = root(peer);
    return r && client ? r->findPlayerInfoByConnection(client->hostUID) : nullptr;
}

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
    std::sort(result.begin(), result.end(), [](const ObjectEntry& a, const ObjectEntry& b) { return a.id < b.id; });
    return result;
}

void PeerGame::expectSameObjects() const
{
    EXPECT_EQ(objects(Peer::SERVER), objects(Peer::CLIENT));
    EXPECT_EQ(server->nextObjectUID, client->nextObjectUID);
}

void PeerGame::expectSameRandom() const
{
    EXPECT_EQ(server->netRandom.index, client->netRandom.index);
    EXPECT_TRUE(std::equal(std::begin(server->netRandom.state), std::end(server->netRandom.state),
                           std::begin(client->netRandom.state)))
        << "the shared generators differ";
}

std::vector<SentCall> PeerGame::sentCalls(Peer peer, const std::string& className) const
{
    const std::vector<SentCall>& all = peer == Peer::SERVER ? server->sent : client->sent;
    std::vector<SentCall> result;
    for (const SentCall& c : all)
        if (className.empty() || c.className == className) result.push_back(c);
    return result;
}

void PeerGame::clearSentCalls()
{
    server->sent.clear();
    client->sent.clear();
}

void PeerGame::addSprite(const std::u16string& name, int32_t width, int32_t height, int32_t frames)
{
    auto t = std::make_unique<Texture>(width, height, 0);
    const int32_t cell = width / std::max(frames, 1);
    static_cast<Quad*>(t->skins[0])->setSourceRect(PixelRect{0, 0, height, cell});
    for (int32_t i = 1; i < frames; ++i) {
        auto* q = new Quad();
        q->texture = t.get();
        q->setSourceRect(PixelRect{cell * i, 0, height, cell * (i + 1)});
        t->skins.push_back(q);
    }
    if (!engine.engine->pResourceManager) {
        ownResources = std::make_unique<ResourceManager>();
        engine.engine->pResourceManager = ownResources.get();
    }
    ResourceManager* resources = engine.engine->pResourceManager;
    resources->addResource(t.get(), name);
    for (size_t i = 0; i < t->skins.size(); ++i)
        resources->addResource(t->skins[i], name + u":" + utf8ToWide(std::to_string(i)));
    sprites.push_back(std::move(t));
}

} // namespace testsupport
