// The bench the grid waves' tests share: the plain waves' bench (a global wave started through the
// start-wave switch on the two-peer enemy bench), a stand-in class for a wave's global number and
// repeat index, the shared generator noted around each peer's build, and the checks that every
// peer (and a late joiner) holds the same objects at the same places.
#pragma once

#include "engine/net/NetRandom.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/level/GameObject.h"
#include "tests/game/waves/plain/PlainWaveBench.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace gridwavetest
{

using namespace plainwavetest;

// A grown creature's construct call draws twice from the shared generator (its rare coin drop and
// its flap phase); nothing else the grid waves make draws while they are built.
constexpr int32_t DRAWS_PER_GROWN_CREATURE = 2;

// The shared generator before and after the build, per role that built.
struct BuildRecord {
    NetRandom before;
    NetRandom after;
};
inline std::map<NetRoleBase*, BuildRecord>& builds()
{
    static std::map<NetRoleBase*, BuildRecord> record;
    return record;
}
// Runs the build and notes the generator around it for the current role.
inline void recordBuild(const std::function<void()>& build)
{
    NetRandom& random = THEROLE->netRandom;
    const NetRandom before = random;
    build();
    builds()[NetRoleBase::current()] = {before, random};
}

// How many words take `from` to `to` (at most `limit`), or -1.
inline int32_t drawsBetween(NetRandom from, const NetRandom& to, int32_t limit = 20000)
{
    for (int32_t n = 0; n <= limit; ++n) {
        if (from.index == to.index && std::equal(std::begin(from.state), std::end(from.state), std::begin(to.state)))
            return n;
        from.next();
    }
    return -1;
}

// Draws as a body that every peer runs would, on the server's role.
template <class F> void drawShared(NetRole& role, F&& draw)
{
    const bool bOnServer = role.bExecutesOnServer, bOnClient = role.bExecutesOnClient;
    role.bExecutesOnServer = role.bExecutesOnClient = true;
    draw();
    role.bExecutesOnServer = bOnServer;
    role.bExecutesOnClient = bOnClient;
}

class GridWaveTest : public PlainWaveTest
{
public:
    GridWaveTest() { builds().clear(); }
    ~GridWaveTest() override { GameController::waveFactory = nullptr; }

    // The bench with `probe` playing global wave `wave` at `repeatIndex`, up to both peers' logs
    // of the formation line that begins with `formation`.
    void startProbe(ClassRecord* probe, int32_t wave, int32_t repeatIndex, const std::string& formation,
                    int32_t gameType = NetRole::GAME_LOCAL)
    {
        makeBench(wave, 800, 480, gameType);
        addBombContent();
        GameController::waveFactory = [probe, repeatIndex](int32_t, int32_t& repeat) {
            repeat = repeatIndex;
            return probe;
        };
        ASSERT_TRUE(
            bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), formation) == 2; }, 30.0))
            << formationLines();
        ASSERT_EQ(builds().size(), 2u) << "both roles built";
    }

    // What a bomb and its blast look up (the creatures' are the bench's own).
    void addBombContent() { bench->addContent({"bomb", "ringC", "explosionMissile", "glint"}); }

    // Every role started its build from the same generator and ended on the same one; the words
    // drawn between, less the grown creatures' own.
    int32_t ownDraws()
    {
        const BuildRecord& first = builds().begin()->second;
        for (const auto& [role, build] : builds()) {
            EXPECT_EQ(drawsBetween(first.before, build.before, 0), 0) << "the same generator before";
            EXPECT_EQ(drawsBetween(first.after, build.after, 0), 0) << "the same generator after";
        }
        const int32_t words = drawsBetween(first.before, first.after);
        const auto grown = static_cast<int32_t>(all<Quoblin>(Peer::SERVER).size());
        return words < 0 ? -1 : words - DRAWS_PER_GROWN_CREATURE * grown;
    }

    // Every world object of class T stands at the same place on the other peer, within the little
    // that a peer moves in the frame by which it begins a command after the server (so best just
    // after the build, before the formation is under way).
    template <class T> void expectSamePlaces(Peer other = Peer::CLIENT, float tolerance = 1.0f)
    {
        const std::vector<T*> here = all<T>(Peer::SERVER);
        const std::vector<T*> there = all<T>(other);
        ASSERT_EQ(here.size(), there.size());
        for (size_t i = 0; i < here.size(); ++i) {
            ASSERT_EQ(here[i]->objectUID, there[i]->objectUID);
            EXPECT_NEAR(here[i]->position.x, there[i]->position.x, tolerance) << "object " << here[i]->objectUID;
            EXPECT_NEAR(here[i]->position.y, there[i]->position.y, tolerance) << "object " << here[i]->objectUID;
        }
    }

    // A second player joins after the build and logs the same line; once the calls under way at
    // the join have reached it (the ship may just be taking a wave's power-up), it holds the same
    // objects and generator as the server.
    void expectJoinerAgrees(const std::string& formation)
    {
        const int before = plainwavetest::countLines(engine.logLines(), formation);
        ASSERT_TRUE(bench->game->join());
        EXPECT_EQ(plainwavetest::countLines(engine.logLines(), formation), before + 1) << "the joiner's too\n"
                                                                                       << formationLines();
        bench->step(2);
        for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
            SCOPED_TRACE(static_cast<int>(peer));
            bench->game->expectSameObjects(peer);
            bench->game->expectSameRandom(peer);
        }
    }

    // The formation line as the server logged it, from `prefix` on.
    std::string loggedLine(const std::string& prefix) const
    {
        for (const std::string& l : engine.logLines())
            if (l.find(prefix) != std::string::npos) return l.substr(l.find(prefix));
        return std::string();
    }
};

} // namespace gridwavetest
