// What the space-ship boss's tests share: the creature bench at the boss waves' zoom (2.0) with,
// besides the creatures' names, the pictures and sounds the boss, its attacks, its stage hook and
// its wreck look up, each sized as the content manifest draws it; helpers to spawn a fight, hit it
// and read the server's state lines.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/GameRandom.h"
#include "game/enemies/bosses/mothership/BossMothership.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/bosses/mothership/BossMothershipWreck.h"
#include "game/shell/ResourceLookup.h"
#include "support/ManifestResources.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace mothershiptest
{

using creaturetest::CreatureTest;
using testsupport::EnemyBench;
using testsupport::Peer;
using testsupport::PeerGameOptions;

constexpr float PI = 3.14159265358979f;

inline const std::vector<std::string>& mothershipResources()
{
    static const std::vector<std::string> names = {
        // the boss, its hits, stages and wreck
        "bossMothershipFront", "bossMothershipBack", "engineMothership", "explosionSmall", "explosionBoss",
        "explosionMetalLarge", "debrisNut", "debrisScrew", "debrisPanel", "spark", "flareBig", "flareSmall",
        // the attacks
        "chargeWarning2", "energyPull5", "electroBeam5", "beam1", "featherLarge", "featherImpact", "tubePop", "zap9",
        "zap5", "warningBeam", "taperBeamPink", "beam2a", "sun", "mothershipCannon",
        // the satellites of the stage hook
        "satelliteFlamethrower", "satelliteFlugun", "satelliteMicrogun", "satelliteRocket", "satelliteMicrogunAmmo",
        "satelliteFlamethrowerAmmo", "satelliteMicrogunMuzzle", "satelliteFlugunAmmo", "negativeBeep", "ringA", "ringC",
        "godcorona1", "sparkB", "explosionPlayer"};
    return names;
}

// The boss's looks draw the game's own generator many times: a test leaves it as it found it, so
// that the tests after it in the program see the sequence they would see without it.
struct KeepsGameRandom {
    KeepsGameRandom() : saved(gameRandom.state) {}
    ~KeepsGameRandom() { gameRandom.state = saved; }
    uint32_t saved;
};

struct MothershipTest : KeepsGameRandom, CreatureTest {
    explicit MothershipTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        addMothershipResources();
        bench->setZoom(2.0f);
        bench->step();
        lookUpsFromHereOn();
        linesAtStart = engine.logLines().size();
    }

    // The stage explosion starts the music stream "soundSuspense", which the bench cannot hold (it
    // has no stream files): its look-up is expected to fail, every other one to succeed.
    void TearDown() override
    {
        std::vector<std::string> missing;
        for (const std::string& line : missingResources())
            if (line.find("'soundSuspense'") == std::string::npos) missing.push_back(line);
        EXPECT_EQ(missing, std::vector<std::string>{});
    }

    void addMothershipResources() { testsupport::addManifestResources(*bench->game, mothershipResources()); }

    // The creation protocol of a boss wave: register, construct call, post-replicate, enemy layer.
    template <class T> T* spawnBoss() { return bench->spawn<T>(); }

    // A player's shot of that damage hits the boss at its position; every peer takes the hit.
    void damage(Enemy* boss, int32_t amount) { bench->hit(boss, bench->playerShot(1.0f, amount), boss->position); }

    // The state lines logged since the test began, as (class, state, seconds).
    struct StateLine {
        std::string boss;
        int32_t state = 0;
        double seconds = 0.0;
    };
    std::vector<StateLine> stateLines() const
    {
        std::vector<StateLine> found;
        const std::vector<std::string> lines = engine.logLines();
        static const std::regex pattern("Boss (\\w+): state (\\d+) at ([0-9.]+) s");
        for (size_t i = linesAtStart; i < lines.size(); ++i) {
            std::smatch m;
            if (std::regex_search(lines[i], m, pattern))
                found.push_back({m[1].str(), std::stoi(m[2].str()), std::stod(m[3].str())});
        }
        return found;
    }

    size_t linesAtStart = 0;
};

// Children of a node of one class.
template <class T> std::vector<T*> childrenOf(const ZeqBase* node)
{
    std::vector<T*> found;
    for (ZeqBase* c = node ? node->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

} // namespace mothershiptest
