// A busy wave over the emulated network.
#include "support/BusyWave.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/runtime/Zeq.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/shell/Global.h"
#include "support/ManifestResources.h"
#include "support/TestWorld.h"
#include "tests/tools/content/ContentManifest.h"

#include <algorithm>
#include <map>

namespace testsupport
{

// Plays one wave of the game with a server and several self-piloted clients in a single process,
// and adds up what their connections carry. The constructor sets process-wide state first (random
// seed, autoplay switches, key feed), then builds the game and its resources. After that, start()
// connects the remaining clients and runs until all have joined and the server plays the wave; the
// caller then repeats frame() and asks waveOver() or gameLost(). The peers share one notion of the
// current role, so the methods here that switch it set it back to null.
Traffic Traffic::of(NetConnection& connection)
{
    // The current record joins the total only when it closes.
    NetStats all;
    all.add(connection.statsTotal);
    all.add(*connection.getStats());
    Traffic t;
    // The counters of one record wrap at 32 bits; a wave's traffic stays far below that.
    t.bytesOut = static_cast<uint32_t>(all.bytesOut);
    // Passing through an unsigned 32-bit value keeps a count above 2147483647 positive in the
    // signed 64-bit field.
    t.bytesIn = static_cast<uint32_t>(all.bytesIn);
    t.datagramsOut = static_cast<uint32_t>(all.packetsOut);
    t.datagramsIn = static_cast<uint32_t>(all.packetsIn);
    t.largestOut = all.largestOut;
    t.largestIn = all.largestIn;
    return t;
}

// Subtracts the counters only, since a maximum cannot be split by time: 5000 bytes out now and
// 3200 before give 1800. `before` must be an earlier reading of the same connection, or the
// differences turn negative.
Traffic Traffic::since(const Traffic& before) const
{
    Traffic t = *this;
    t.bytesOut -= before.bytesOut;
    t.bytesIn -= before.bytesIn;
    t.datagramsOut -= before.datagramsOut;
    t.datagramsIn -= before.datagramsIn;
    return t;
}

BusyWave::BusyWave(NetTestEngine& e, const BusyWaveOptions& o) : engine(e), options(o)
{
    keys = std::make_unique<HeldKeys>(engine);
    gameRandom.seed(0);
    global->testSwitches.autoplay = 1;
    global->testSwitches.startWave = options.wave;
    // The bed holds no pictures for the planets' screen overlays: the lowest detail shows none.
    global->configuration.detail = 0;
    // Shared ownership lets the map outlive this constructor, and every copy of the callable then
    // works on the same pilots.
    auto pilotFor = std::make_shared<std::map<const NetRoleBase*, PlayerInfo::KeyFeed>>();
    // One pilot per client, each with its own memory of the world it sees.
    PlayerInfo::keyFeed = [pilotFor](const PlayerInfo& player) {
        // The lookup inserts an empty feed for a role seen for the first time, which the next line
        // fills. The key is the role current at the moment of the call, not the player passed in.
        PlayerInfo::KeyFeed& feed = (*pilotFor)[NetRoleBase::current()];
        if (!feed) feed = Autopilot::newPilot();
        return feed(player);
    };
    PeerGameOptions peerOptions;
    peerOptions.gameType = NetRole::GAME_LAN;
    peerOptions.link = options.link;
    peerOptions.maxClients = options.maxClients > 0 ? options.maxClients : options.clients;
    setScreenSizeWithoutDevice(options.screenWidth, options.screenHeight);
    game = std::make_unique<PeerGame>(engine, false, peerOptions);
    // Nothing reads the calls sent; recording each would weigh on every tick and grow without end.
    game->server->bRecordCalls = false;
    game->client->bRecordCalls = false;
    // The campaign's own waves, with everything the content build makes; a sound group brings its
    // numbered members with it.
    GameController::waveFactory = nullptr;
    const std::vector<contentmanifest::Line> lines = contentmanifest::read();
    // True when the name is a group's file name followed by digits alone: with a group file "zap",
    // "zap3" matches, while "zap" and "zapLong" do not. Only sounds are dropped by this test; a
    // picture with such a name stays in the list.
    auto member = [&lines](const std::string& name) {
        for (const contentmanifest::Line& g : lines)
            if (g.kind == "group" && name.size() > g.file.size() && name.compare(0, g.file.size(), g.file) == 0 &&
                name.find_first_not_of("0123456789", g.file.size()) == std::string::npos)
                return true;
        return false;
    };
    std::vector<std::string> names;
    for (const contentmanifest::Line& l : lines)
        if (l.kind != "sound" || !member(l.name)) names.push_back(l.name);
    addManifestResources(*game, names);
}

// The key feed is static and would outlive this object, so it is cleared here. The explicit resets
// end the game while the held keys still exist; implicit destruction would take `keys` first, as
// it is declared last.
BusyWave::~BusyWave()
{
    PlayerInfo::keyFeed = nullptr;
    NetRoleBase::setCurrent(nullptr);
    game.reset();
    keys.reset();
}

// The server must already have its connection, whose address is read here. The returned reference
// stays valid when more clients join, because the list holds pointers and its growth does not move
// the clients themselves.
PeerClient& BusyWave::connect(const std::string& name)
{
    game->others.push_back(std::make_unique<PeerClient>(NetRole::GAME_LAN, utf8ToWide(name)));
    PeerClient& c = *game->others.back();
    c.bRecordCalls = game->client->bRecordCalls;
    NetRoleBase::setCurrent(nullptr);
    openConnection(c, options.link);
    c.start(game->server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    return c;
}

// The checks run from left to right, so a missing root or controller ends them before it is used.
// The last one wants the client's own player record, found by its host id in its own copy of the
// world.
bool BusyWave::joined(const PeerClient& c) const
{
    auto* root = dynamic_cast<MyRootObject*>(c.root);
    return c.firstNode() && !c.bAwaitingInitialState && root && root->gameController &&
           root->findPlayerInfoByConnection(c.hostUID);
}

bool BusyWave::start(double seconds)
{
    // The bed's first client is connected already.
    for (int32_t i = 1; i < options.clients; ++i)
        connect("Pilot " + std::to_string(i + 1));
    const bool bPlaying = game->runUntil(
        [this] {
            // Controllers and cameras appear while the run is under way, so they are looked for at
            // every check instead of once.
            prepareViews();
            for (PeerClient* c : clients())
                if (!joined(*c)) return false;
            const GameController* gc = game->controller(Peer::SERVER);
            return gc && gc->wave == options.wave && gc->state == GameController::STATE_PLAYING;
        },
        seconds);
    if (!bPlaying) problem = "wave " + std::to_string(options.wave) + " did not start with every client in it";
    return bPlaying;
}

void BusyWave::frame()
{
    game->frame();
    prepareViews();
}

bool BusyWave::gameLost() const
{
    const GameController* gc = game->controller(Peer::SERVER);
    return !gc || gc->state == GameController::STATE_GAME_OVER || gc->state == GameController::STATE_GAME_OVER_MESSAGE;
}

// gameLost() has to come first: it is true when the server has no controller, which keeps the
// later tests from reading through null. A state before STATE_PLAYING in the same wave does not
// count as over.
bool BusyWave::waveOver() const
{
    const GameController* gc = game->controller(Peer::SERVER);
    return gameLost() || gc->wave != options.wave || gc->state > GameController::STATE_PLAYING;
}

std::vector<PeerClient*> BusyWave::clients() const
{
    std::vector<PeerClient*> all{game->client.get()};
    for (const auto& c : game->others)
        if (c) all.push_back(c.get());
    return all;
}

int32_t BusyWave::objectCount() const
{
    return static_cast<int32_t>(game->server->objectMap.size());
}

int32_t BusyWave::largestDatagram() const
{
    int32_t largest = 0;
    std::vector<NetRole*> roles{game->server.get()};
    for (PeerClient* c : clients())
        roles.push_back(c);
    for (NetRole* role : roles)
        if (role->connection) {
            const Traffic t = Traffic::of(*role->connection);
            largest = std::max({largest, t.largestOut, t.largestIn});
        }
    return largest;
}

void BusyWave::prepareViews()
{
    if (zeq && zeq->pZeqGraphics) return;
    std::vector<NetRole*> roles{game->server.get()};
    for (PeerClient* c : clients())
        roles.push_back(c);
    for (NetRole* role : roles) {
        auto* root = dynamic_cast<MyRootObject*>(role->root);
        GameController* gc = root ? root->gameController : nullptr;
        if (!gc || !gc->worldContext || !gc->worldContext->camera ||
            std::find(prepared.begin(), prepared.end(), gc) != prepared.end())
            continue;
        prepared.push_back(gc);
        NetRoleBase::setCurrent(role);
        gc->worldContext->camera->aspect = float(options.screenHeight) / float(options.screenWidth);
        gc->local_setCameraZoom(gc->zoom, 1000.0f);
        NetRoleBase::setCurrent(nullptr);
    }
}

} // namespace testsupport
