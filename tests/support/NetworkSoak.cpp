// The network soak.
#include "support/NetworkSoak.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/GameHelpers.h"
#include "game/session/MyRootObject.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/shell/Global.h"
#include "support/ManifestResources.h"
#include "support/PeerGame.h"
#include "support/TestWorld.h"
#include "support/WorldDigest.h"
#include "tests/tools/content/ContentManifest.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace
{

// Where the server's mark reaches a peer: every peer that holds the world takes its digest there.
std::function<void(NetRole&, int32_t)> checkpointReached;

} // namespace

// The server's checkpoint mark: its body runs on every peer at the same place in the command
// stream.
class RPCSoakCheckpoint : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSoakCheckpoint(ZeqBase* root = nullptr, int32_t mark = 0) : RPC(true, true, false, root), number(mark) {}
    // The same calls write the mark on the server and read it on a client, so the order, base
    // first and then the number, has to be the same for both.
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(number);
    }
    void execute() override
    {
        // Does nothing outside a soak, when the hook is empty, or without a current role. The role
        // passed on tells the hook which peer is running the mark.
        if (checkpointReached && THEROLE) checkpointReached(*THEROLE, number);
    }
    int32_t number;
};

ZEQ_REGISTER_CLASS(RPCSoakCheckpoint, RPC);

namespace testsupport
{

namespace
{

// One mark as the server saw it. `server` stays empty until the server runs the mark itself, and
// clients are compared against it, so the server's turn has to come first.
struct Checkpoint {
    int32_t wave = 0;
    std::string where;
    WorldDigest server;
};

// Only what the score table and the kill counts hold.
WorldDigest scoresOf(const WorldDigest& all)
{
    // Entries keep their order, so two filtered digests can be compared just as whole ones are.
    WorldDigest scores;
    for (const DigestEntry& e : all.entries)
        if (e.className == "PlayerInfo" || e.className == "GameController") scores.entries.push_back(e);
    return scores;
}

// Plays one game with a server and several clients and checks that their worlds stay equal. run()
// steps the game frame by frame and calls mark() on the server. The mark travels as an RPC, and
// each peer that executes it comes back through checkpointReached into onCheckpoint(), which keeps
// the server's digest or compares a client's with it. Between frames run() also makes clients
// join, leave and come back, and retryLost() replaces those whose link broke. Findings gather in
// `result`.
class Soak
{
public:
    Soak(NetTestEngine& e, const SoakOptions& o) : engine(e), options(o) {}
    SoakResult run();

private:
    struct Pilot {
        // Points at the owning pointer inside the PeerGame, not at the client, so it stays good
        // when the client is replaced. The PeerGame must therefore not move its slots while pilots
        // exist.
        std::unique_ptr<PeerClient>* slot = nullptr;
        std::string name;
        // Traffic of this pilot's earlier clients, as the statistics belong to a connection and go
        // with it.
        int64_t bytesBefore = 0;
        // Checkpoints compared since the client last (re)joined; -1 while it is away.
        int32_t comparedSinceJoin = -1;
        // Number of the last mark this client ran, 0 before the first.
        int32_t lastReached = 0;
        bool bPlanted = false;
    };

    PeerClient* connect(std::unique_ptr<PeerClient>& slot, const std::string& name);
    bool joined(const PeerClient& c) const;
    void mark(const std::string& where);
    void onCheckpoint(NetRole& role, int32_t number);
    std::string nameOf(const NetRole& role) const;
    int64_t bytesOf(const PeerClient& c) const;
    // A client that lost its server (its link broke) connects again, as its player would.
    void retryLost(double t);
    void prepareViews();
    // On the server: players down to their last lives get some more (`refillLivesAt`).
    void refillLives();
    // Controllers whose camera is already set up, so that the per-frame call does the work once
    // for each.
    std::set<const GameController*> prepared;

    NetTestEngine& engine;
    SoakOptions options;
    SoakResult result;
    std::unique_ptr<PeerGame> game;
    std::vector<Pilot> pilots;
    std::map<int32_t, Checkpoint> checkpoints;
    int32_t lastNumber = 0;
    // The mark after the last wave, at which the score tables are compared.
    int32_t endNumber = -1;
    // Which clients, by name, ran each mark; the wait at the end of the run reads it.
    std::map<int32_t, std::map<std::string, bool>> reached;
};

// Destroys whatever client the slot still holds, so a caller that wants its traffic counted must
// read that first. The connection is opened before start(), which then addresses the server over
// it. No role is left current on return.
PeerClient* Soak::connect(std::unique_ptr<PeerClient>& slot, const std::string& name)
{
    slot = std::make_unique<PeerClient>(NetRole::GAME_LAN, utf8ToWide(name));
    NetRoleBase::setCurrent(nullptr);
    openConnection(*slot, options.link);
    slot->start(game->server->connection->address);
    NetRoleBase::setCurrent(nullptr);
    return slot.get();
}

// A client counts as in the game only when it has a link, its initial state has arrived and its
// own world lists a player for its hostUID. A link alone comes earlier than that.
bool Soak::joined(const PeerClient& c) const
{
    auto* root = dynamic_cast<MyRootObject*>(c.root);
    return c.firstNode() && !c.bAwaitingInitialState && root && root->gameController &&
           root->findPlayerInfoByConnection(c.hostUID);
}

int64_t Soak::bytesOf(const PeerClient& c) const
{
    if (!c.connection) return 0;
    const NetStats& total = c.connection->statsTotal;
    // The cast stands before the addition so that the sum is formed in 64 bits.
    return static_cast<int64_t>(total.bytesIn) + total.bytesOut;
}

void Soak::prepareViews()
{
    // A camera takes its aspect from the graphics device; here the screen gives it, as on the
    // creature bench.
    std::vector<NetRole*> roles{game->server.get()};
    for (const Pilot& p : pilots)
        if (*p.slot) roles.push_back(p.slot->get());
    for (NetRole* role : roles) {
        auto* root = dynamic_cast<MyRootObject*>(role->root);
        GameController* gc = root ? root->gameController : nullptr;
        // A role whose world or camera is not there yet is passed over and picked up by a later
        // call, which is why this runs every frame.
        if (!gc || !gc->worldContext || !gc->worldContext->camera || prepared.count(gc)) continue;
        prepared.insert(gc);
        NetRoleBase::setCurrent(role);
        // Height over width, 0.75, in step with the 800 by 600 screen that run() sets.
        gc->worldContext->camera->aspect = 600.0f / 800.0f;
        gc->local_setCameraZoom(gc->zoom, 1000.0f);
        NetRoleBase::setCurrent(nullptr);
    }
}

void Soak::retryLost(double t)
{
    for (Pilot& p : pilots) {
        PeerClient* c = p.slot->get();
        // A quit reason of 0 means the client is still running.
        if (!c || c->quitReason == 0) continue;
        std::ostringstream line;
        line << p.name << " lost its server (quit reason " << c->quitReason << ") after " << static_cast<int>(t) << " s"
             << (joined(*c) ? "" : " before it joined") << "; it connects again";
        result.reconnects.push_back(line.str());
        // Both this sum and joined() above need the old client, so they come before the reset.
        p.bytesBefore += bytesOf(*c);
        NetRoleBase::setCurrent(nullptr);
        p.slot->reset();
        connect(*p.slot, p.name);
        // Zero and not -1: the client is expected back, and run() reports it if it compares
        // nothing until the end.
        p.comparedSinceJoin = 0;
    }
}

void Soak::refillLives()
{
    MyRootObject* root = game->root(Peer::SERVER);
    if (!root) return;
    game->on(Peer::SERVER, [&] {
        root->forEachPlayer([&](PlayerInfo* p) {
            // With refillLivesAt 1 and refillLivesTo 5, a player with one life is set to five and
            // a player with two is left alone. A player already out of lives is not brought back.
            if (p->bOutOfLives || p->lives.get() > options.refillLivesAt) return;
            p->setLives(options.refillLivesTo);
            // Counts the refills, not the lives.
            ++result.livesRefilled;
        });
    });
}

std::string Soak::nameOf(const NetRole& role) const
{
    if (&role == game->server.get()) return "server";
    for (const Pilot& p : pilots)
        if (p.slot->get() == &role) return p.name;
    return "a peer that left";
}

void Soak::mark(const std::string& where)
{
    // Numbers start at 1, which leaves 0 free to mean "none" in firstMismatch and lastReached.
    const int32_t number = ++lastNumber;
    // The entry has to exist before the call goes out, because onCheckpoint() ignores numbers it
    // does not know.
    Checkpoint& c = checkpoints[number];
    c.wave = game->controller(Peer::SERVER)->wave;
    c.where = where;
    ++result.checkpoints;
    game->on(Peer::SERVER, [&] {
        RPCSoakCheckpoint call(game->server->root, number);
        call.call();
    });
}

// Runs inside the mark's execution on each peer, so the digest shows that peer's world at the
// mark's place in the command stream. The server's turn only stores its digest; a client's turn is
// counted and compared.
void Soak::onCheckpoint(NetRole& role, int32_t number)
{
    auto it = checkpoints.find(number);
    if (it == checkpoints.end()) return;
    if (&role == game->server.get()) {
        it->second.server = WorldDigest::take(role);
        return;
    }
    auto* client = dynamic_cast<PeerClient*>(&role);
    // A client still waiting for its initial state has no full world to compare, so the mark does
    // not count for it.
    if (!client || client->bAwaitingInitialState) return;
    const std::string name = nameOf(role);
    reached[number][name] = true;
    ++result.comparisons;
    for (Pilot& p : pilots)
        if (p.slot->get() == &role) {
            p.lastReached = number;
            // Left at -1 for a client that is marked as away.
            if (p.comparedSinceJoin >= 0) ++p.comparedSinceJoin;
        }
    const WorldDigest digest = WorldDigest::take(role);
    // The full comparison below reports just its first difference, which could hide one in the
    // scores. At the end mark the scores are therefore compared on their own as well.
    if (number == endNumber) {
        const std::string scores =
            WorldDigest::firstDifference(scoresOf(it->second.server), "server", scoresOf(digest), name);
        if (!scores.empty()) result.endDifferences.push_back(scores);
    }
    const std::string difference = WorldDigest::firstDifference(it->second.server, "server", digest, name);
    if (difference.empty()) return;
    // Keeps the earliest mismatch; later ones only add lines.
    if (result.firstMismatch == 0) result.firstMismatch = number;
    std::ostringstream line;
    line << "checkpoint " << number << " (wave " << it->second.wave << ", " << it->second.where << "): " << difference;
    result.mismatches.push_back(line.str());
}

SoakResult Soak::run()
{
    gameRandom.seed(0);
    global->testSwitches.autoplay = 1;
    global->testSwitches.startWave = options.firstWave;
    // The bed holds no pictures for the planets' screen overlays: the lowest detail shows none.
    global->configuration.detail = 0;
    // Held through a shared pointer because the feed is copied into a static std::function and
    // needs the map for as long as it lives there.
    auto pilotFor = std::make_shared<std::map<const NetRoleBase*, PlayerInfo::KeyFeed>>();
    // One pilot per client, each with its own memory of the world it sees.
    PlayerInfo::keyFeed = [pilotFor](const PlayerInfo& player) {
        // Keyed by the current role, since all peers live in one process and share this one feed.
        // The first lookup gives an empty function, which is then filled with a new pilot.
        PlayerInfo::KeyFeed& feed = (*pilotFor)[NetRoleBase::current()];
        if (!feed) feed = Autopilot::newPilot();
        return feed(player);
    };
    checkpointReached = [this](NetRole& role, int32_t number) { onCheckpoint(role, number); };

    PeerGameOptions peerOptions;
    peerOptions.gameType = NetRole::GAME_LAN;
    peerOptions.link = options.link;
    peerOptions.maxClients = options.clients;
    setScreenSizeWithoutDevice(800, 600);
    game = std::make_unique<PeerGame>(engine, false, peerOptions);
    // The campaign's own waves, with everything the content build makes.
    GameController::waveFactory = nullptr;
    // A group brings its numbered members with it.
    const std::vector<contentmanifest::Line> lines = contentmanifest::read();
    // True for a group's file name followed by digits alone: with a group "boom", "boom12" is a
    // member, while "boom" and "boomer" are not.
    auto member = [&lines](const std::string& name) {
        for (const contentmanifest::Line& g : lines)
            if (g.kind == "group" && name.size() > g.file.size() && name.compare(0, g.file.size(), g.file) == 0 &&
                name.find_first_not_of("0123456789", g.file.size()) == std::string::npos)
                return true;
        return false;
    };
    // Only sounds are dropped as group members; a line of another kind is kept whatever its name.
    std::vector<std::string> names;
    for (const contentmanifest::Line& l : lines)
        if (l.kind != "sound" || !member(l.name)) names.push_back(l.name);
    addManifestResources(*game, names);

    // Sized before the pilots take addresses of its elements, as a later resize could move them.
    game->others.resize(static_cast<size_t>(std::max(options.clients - 1, 0)));
    pilots.push_back(Pilot{&game->client, "client 1"});
    for (size_t i = 0; i < game->others.size(); ++i)
        pilots.push_back(Pilot{&game->others[i], "client " + std::to_string(i + 2)});
    for (Pilot& p : pilots)
        p.comparedSinceJoin = 0;
    // All but the late one join before play.
    for (size_t i = 1; i + 1 < pilots.size(); ++i)
        connect(*pilots[i].slot, pilots[i].name);
    // The last client joins late and the one before it leaves and returns. Four clients give late
    // 3 and leaving 2; two give late 1 and leaving 2, which is not below late and so means nobody
    // leaves. With one client late is 0 and nobody joins late.
    const size_t late = pilots.size() - 1;
    const size_t leaving = pilots.size() >= 3 ? pilots.size() - 2 : pilots.size();
    // Marked as away until it connects, so its absence is not reported.
    if (late > 0) pilots[late].comparedSinceJoin = -1;
    // The late joiner is not waited for, and with a single client nothing is. Clients whose link
    // breaks on the way in are replaced within the wait. A time-out is noted as a problem, but the
    // run goes on.
    if (!game->runUntil(
            [&] {
                retryLost(0.0);
                prepareViews();
                for (size_t i = 0; i < late; ++i)
                    if (!joined(**pilots[i].slot)) return false;
                return true;
            },
            120.0))
        result.problems.push_back("the first clients did not join");

    GameController* server = game->controller(Peer::SERVER);
    int32_t lastState = -1;
    int32_t lastWave = server->wave;
    int32_t lastTick = game->server->netTickCount;
    bool bLateJoined = late == 0;
    bool bLeft = false, bBack = false;
    double leftAt = 0.0;
    // The wave already told to end early, so that the order is given once per wave even if the
    // state takes some frames to change.
    int32_t endedWave = -1;
    double t = 0.0;
    for (; t < options.maxSeconds; t += PeerGame::FRAME) {
        game->frame();
        server = game->controller(Peer::SERVER);
        if (options.refillLivesAt > 0) refillLives();
        if (server->state == GameController::STATE_GAME_OVER ||
            server->state == GameController::STATE_GAME_OVER_MESSAGE) {
            result.problems.push_back("the game was lost in wave " + std::to_string(server->wave));
            break;
        }
        // The campaign's last wave keeps its number when it ends: the game is won instead, and
        // every peer's game then ends (its role's quit reason says so); nobody connects again.
        if (server->wave != lastWave || server->bGameWon) {
            ++result.wavesEnded;
            if (options.progress)
                options.progress("wave " + std::to_string(lastWave) + " ended after " + std::to_string(int(t)) +
                                 " s; checkpoints " + std::to_string(result.checkpoints) + ", mismatches " +
                                 std::to_string(result.mismatches.size()) +
                                 (server->bGameWon ? "; the campaign is won" : ""));
            if (server->bGameWon) {
                result.bCampaignWon = true;
                break;
            }
            lastWave = server->wave;
            // The wave after the last one has begun: with lastWave 3 the run stops when the number
            // becomes 4, and wave 3 has been counted as ended.
            if (lastWave > options.lastWave) break;
        }
        if (server->state != lastState) {
            lastState = server->state;
            // Only on entering the state, so one mark per wave start however many frames it lasts.
            if (lastState == GameController::STATE_WAVE_START) mark("wave start");
        }
        // Counted from the last periodic mark; wave start marks do not shift it. Both kinds can
        // fall in one frame and then get numbers of their own.
        if (options.checkpointTicks > 0 && game->server->netTickCount - lastTick >= options.checkpointTicks) {
            lastTick = game->server->netTickCount;
            mark("tick " + std::to_string(lastTick));
        }
        const bool bPlaying = server->state == GameController::STATE_PLAYING;
        // Joining over the poor link takes a few seconds or many, as its losses fall: the first
        // wave is not ended under a late joiner that is still on its way in.
        const bool bLateJoinerIn = !bLateJoined || server->wave != options.firstWave || joined(**pilots[late].slot);
        // With endWavesAfter at 0 the waves run until the game itself ends them.
        if (options.endWavesAfter > 0.0 && bPlaying && server->timeInState >= options.endWavesAfter &&
            endedWave != server->wave && bLateJoinerIn) {
            endedWave = server->wave;
            game->on(Peer::SERVER, [&] { server->netGotoState(GameController::STATE_WAVE_END, 0.0); });
        }
        // Happens in the first wave or not at all, so endWavesAfter, when set, has to leave room
        // for lateJoinAfter.
        if (!bLateJoined && bPlaying && server->wave == options.firstWave &&
            server->timeInState >= options.lateJoinAfter) {
            connect(*pilots[late].slot, pilots[late].name);
            pilots[late].comparedSinceJoin = 0;
            bLateJoined = true;
        }
        // The leaver goes in the second wave of the run, without its slot being filled again until
        // rejoinAfter seconds have passed.
        if (leaving < late && !bLeft && bPlaying && server->wave == options.firstWave + 1 &&
            server->timeInState >= options.leaveAfter) {
            Pilot& p = pilots[leaving];
            p.bytesBefore += bytesOf(**p.slot);
            NetRoleBase::setCurrent(nullptr);
            p.slot->reset();
            // Away on purpose: -1 keeps the end of the run from reporting it if it never returns.
            p.comparedSinceJoin = -1;
            bLeft = true;
            leftAt = t;
        }
        if (bLeft && !bBack && t - leftAt >= options.rejoinAfter) {
            connect(*pilots[leaving].slot, pilots[leaving].name);
            pilots[leaving].comparedSinceJoin = 0;
            bBack = true;
        }
        if (options.plantWave >= 0 && options.plantClient >= 0 &&
            options.plantClient < static_cast<int32_t>(pilots.size())) {
            Pilot& p = pilots[static_cast<size_t>(options.plantClient)];
            PeerClient* c = p.slot->get();
            auto* root = c ? dynamic_cast<MyRootObject*>(c->root) : nullptr;
            GameController* gc = root ? root->gameController : nullptr;
            if (!p.bPlanted && gc && gc->wave == options.plantWave && gc->state == GameController::STATE_PLAYING) {
                // One extra draw puts this client's generator a step ahead. plantedAfter keeps the
                // last mark it had run by then, so a mismatch that follows from the draw carries a
                // higher number.
                c->netRandom.next();
                p.bPlanted = true;
                result.plantedAfter = p.lastReached;
            }
        }
        retryLost(t);
        prepareViews();
        if (options.bStopAtMismatch && !result.mismatches.empty()) break;
    }
    // Only true when the loop ran out of time, as each break leaves t below the limit.
    if (t >= options.maxSeconds)
        result.problems.push_back("the run was still in wave " + std::to_string(server->wave) + " after " +
                                  std::to_string(int(options.maxSeconds)) + " s");

    // A last mark for the score tables: every client still in the game must reach it.
    if (!(options.bStopAtMismatch && !result.mismatches.empty())) {
        const int32_t last = lastNumber + 1;
        // Set before the mark goes out, so that onCheckpoint() recognises it and compares the
        // scores.
        endNumber = last;
        mark("end");
        // Only clients in the game at this moment are waited for. The wait does not reconnect
        // anyone, so a client that loses its link now lets the 30 seconds run out.
        std::vector<std::string> present;
        for (const Pilot& p : pilots)
            if (*p.slot && joined(**p.slot)) present.push_back(p.name);
        const bool bAll = game->runUntil(
            [&] {
                for (const std::string& n : present)
                    if (!reached[last][n]) return false;
                return true;
            },
            30.0);
        if (!bAll) result.problems.push_back("not every client reached the last checkpoint");
    }
    // A client that was away to the end holds -1, reported here as 0.
    if (late > 0) result.lateJoinerCompared = std::max(pilots[late].comparedSinceJoin, 0);
    if (leaving < late) result.rejoinerCompared = std::max(pilots[leaving].comparedSinceJoin, 0);
    for (Pilot& p : pilots) {
        result.clientBytes.push_back(p.bytesBefore + (*p.slot ? bytesOf(**p.slot) : 0));
        // Zero means joined but never compared, which would otherwise pass as a run without
        // mismatches; -1 means away and is no problem.
        if (p.comparedSinceJoin == 0)
            result.problems.push_back(p.name + " compared no checkpoint since it last joined");
    }
    result.lastWave = server->wave;
    result.gameSeconds = t;

    // The hook captures this object and must not outlive it. Both hooks go before the game does,
    // so tearing the peers down cannot call them.
    checkpointReached = nullptr;
    PlayerInfo::keyFeed = nullptr;
    NetRoleBase::setCurrent(nullptr);
    game.reset();
    // `result` is a member, so it would be copied without the move. It is spent afterwards, and a
    // Soak runs only once.
    return std::move(result);
}

} // namespace

std::string SoakResult::summary() const
{
    // Everything goes on one line; the byte counts at its end follow the order of the pilots,
    // client 1 first.
    std::ostringstream out;
    out << "waves ended " << wavesEnded << " (last reached " << lastWave << "), " << static_cast<int>(gameSeconds)
        << " s of game time, checkpoints " << checkpoints << ", digests compared " << comparisons << ", mismatches "
        << mismatches.size() << ", clients that connected again " << reconnects.size() << ", lives given "
        << livesRefilled << (bCampaignWon ? ", the campaign won" : "") << ", traffic per client (bytes):";
    for (int64_t b : clientBytes)
        out << " " << b;
    return out.str();
}

// A new Soak for each call. The key feed and the checkpoint hook are shared by the whole process,
// so two soaks must not run at the same time.
SoakResult runNetworkSoak(NetTestEngine& engine, const SoakOptions& options)
{
    return Soak(engine, options).run();
}

} // namespace testsupport
