// What the tests of the overlord and the elite creature bosses share: the creature bench with the
// pictures and sounds these bosses, their shots and their deaths look up, the server's boss state
// lines read back from the log, and the layers' children by class.
#pragma once

#include "engine/core/text/GameRandom.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace puppetbosstest
{

using creaturetest::CreatureTest;
using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

inline const std::vector<std::string>& puppetBossResources()
{
    static const std::vector<std::string> names = {
        // the overlord and its attacks
        "overlordBody", "overlordLimbs", "ironchefApron", "overlordBreathe1", "overlordBreathe2", "warningBeam",
        "chargeWarning1", "energyPull5", "electroBeam1", "beam3", "beam4", "speechBeep",
        // the elite puppets and their attacks
        "specialForcesBody", "specialForcesHead", "specialForcesLimbs", "specialNeedsBody", "specialNeedsHead",
        "specialNeedsLimbs", "specialForces1", "specialForces2", "specialForcesGrunt1", "specialForcesGrunt2",
        "specialForcesGrunt3", "knifeThrow", "specialNeedsCry", "grenadeBounce", "sparkB", "explosionMedium",
        // what a joiner's own world looks up, and the ship's death under the bosses' shots
        "ringA", "debrisPanel", "debrisNut", "debrisScrew", "explosionPlayer",
        // the deaths (the creatures bring the plucks, ricochets and droppings)
        "ringC", "ringD", "flareBig", "explosionFeathers", "quoblingBossDie", "specialNeedsDie"};
    return names;
}

// A boss state line of the server's log: the class, the state and the game seconds.
struct StateLine {
    std::string className;
    int state = 0;
    double seconds = 0.0;
};

// Keeps the process's local generator as it found it, from before the engine of a test is built
// until after it is gone: the tests after these draw what they would without them. (A base, so
// that it is built first and goes last.)
struct GameRandomKeeper {
    GameRandomKeeper() : saved(gameRandom.state) {}
    ~GameRandomKeeper() { gameRandom.state = saved; }
    uint32_t saved;
};

struct PuppetBossTest : GameRandomKeeper, CreatureTest {
    explicit PuppetBossTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        bench->addContent(puppetBossResources());
        bench->setDetailLevel(1);
        lookUpsFromHereOn();
        logFrom = engine.logLines().size();
    }
    ~PuppetBossTest() override { bench->setDetailLevel(1); }

    // The boss state lines logged since the fixture was built (or since `forgetStateLines`).
    std::vector<StateLine> stateLines() const
    {
        std::vector<StateLine> found;
        const std::vector<std::string> lines = engine.logLines();
        for (size_t i = logFrom; i < lines.size(); ++i) {
            const size_t at = lines[i].find("Boss ");
            if (at == std::string::npos) continue;
            char name[64] = {};
            StateLine l;
            if (std::sscanf(lines[i].c_str() + at, "Boss %63[A-Za-z0-9]: state %d at %lf s", name, &l.state,
                            &l.seconds) == 3) {
                l.className = name;
                found.push_back(l);
            }
        }
        return found;
    }
    void forgetStateLines() { logFrom = engine.logLines().size(); }
    // Steps until the server logs the boss entering `state`; that line's seconds, or -1.
    double stepUntilState(int state, double seconds)
    {
        double at = -1.0;
        bench->stepUntil(
            [&] {
                for (const StateLine& l : stateLines())
                    if (l.state == state) at = l.seconds;
                return at >= 0.0;
            },
            seconds);
        forgetStateLines();
        return at;
    }

    template <class T> static std::vector<T*> childrenOf(ZeqBase* layer)
    {
        std::vector<T*> found;
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return found;
    }
    // Whether any object the role holds is the boss or belongs to it (its circles, its
    // navigator and commands).
    bool holdsAnythingOf(Peer peer, int32_t bossId, const std::vector<int32_t>& partIds) const
    {
        NetRole& role = bench->game->role(peer);
        if (role.lookupObject(bossId)) return true;
        for (int32_t id : partIds)
            if (role.lookupObject(id)) return true;
        return false;
    }

    size_t logFrom = 0;
};

// A network game that a second client can join.
struct PuppetBossNetworkTest : PuppetBossTest {
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    PuppetBossNetworkTest() : PuppetBossTest(network()) {}
};

} // namespace puppetbosstest
