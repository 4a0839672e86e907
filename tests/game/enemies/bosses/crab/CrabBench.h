// What the crab tests share: the creature bench with the pictures and sounds the crab, its arms
// and claws (and what they fire and leave) look up, each made after its line of the content
// manifest, the fielded boss spawned by its construct call, and small helpers to find what a
// peer holds.
#pragma once

#include "game/enemies/bosses/crab/BossCrab5Launcher.h"
#include "game/enemies/bosses/crab/CrabSegment5.h"
#include "game/enemies/bosses/crab/CrabSegment5Launch.h"
#include "game/enemies/bosses/crab/CrabTentacle5Launch.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <string>
#include <vector>

namespace crabtest
{

using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

constexpr float PI = 3.14159265358979f;

inline const std::vector<std::string>& crabResources()
{
    static const std::vector<std::string> names = {// the body, arms and claws
                                                   "bossCrab5Body", "bossCrab5Tentacle", "bossCrab5Attachments",
                                                   "energyBallLaunch", "engineCrab", "swish",
                                                   // breaks and the death
                                                   "glassShatterHeavy", "explosionGlass", "particleVent", "debrisPanel",
                                                   "debrisNut", "debrisScrew", "debrisGlass", "debrisGlass2", "sparkB",
                                                   // the energy balls and the golden beam
                                                   "sun", "beam4", "taperBeamGold", "ringA", "explosionPlayer"};
    return names;
}

inline PeerGameOptions network()
{
    PeerGameOptions o;
    o.gameType = NetRole::GAME_LAN;
    return o;
}

struct CrabTest : creaturetest::CreatureTest {
    explicit CrabTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        bench->addContent(crabResources());
        lookUpsFromHereOn();
    }

    // The fielded boss as the boss wave makes it; steps once.
    BossCrab5Launcher* spawnBoss() { return bench->spawn<BossCrab5Launcher>(); }

    // The arm's members in order: its segments, then the claw.
    static std::vector<CrabSegment5*> segmentsOf(const ZeqBase* arm)
    {
        std::vector<CrabSegment5*> found;
        for (ZeqBase* c = arm ? arm->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (auto* s = dynamic_cast<CrabSegment5*>(c)) found.push_back(s);
        return found;
    }
    template <class T> static std::vector<T*> childrenOf(const ZeqBase* layer)
    {
        std::vector<T*> found;
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return found;
    }
    // The log lines written since the test began that hold `text`.
    std::vector<std::string> logLinesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line : engine.logLines())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
};

} // namespace crabtest
