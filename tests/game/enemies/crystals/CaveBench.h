// What the tests of the crystals and the cave boss share: the boss bench with the pictures and
// sounds they, their shots and the boss's death look up, each as large as the content build draws
// it (the crystal's length is the width of its first frame), and a stand-in for the level's
// crystal placement that the scenery crystal follows.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "game/enemies/crystals/Crystal.h"
#include "game/shell/ResourceLookup.h"
#include "support/ManifestResources.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cavetest
{

using puppetbosstest::PuppetBossTest;
using testsupport::Peer;
using testsupport::PeerGameOptions;

constexpr float PI = 3.14159265358979f;

inline const std::vector<std::string>& caveResources()
{
    static const std::vector<std::string> names = {
        // the crystals
        "crystal", "debrisCrystal", "glassShatterLight", "glassShatterHeavy", "impactCrystals",
        // the boss, its attacks and its death
        "bossCave", "engineJellyfish", "vasePolypSpawn", "impactSquishes", "explosionBoss", "pollenSpit",
        "bulletPollen", "crystalThrust", "satelliteFlamethrower", "satelliteFlugun", "satelliteMicrogun",
        "satelliteRocket", "satelliteMicrogunAmmo", "satelliteFlamethrowerAmmo", "satelliteMicrogunMuzzle",
        "satelliteFlugunAmmo", "negativeBeep", "godcorona1"};
    return names;
}

// A level's crystal placement as the scenery crystal reads it.
class TestCrystalPlacement : public ZeqBase, public CrystalPlacement
{
public:
    V3 getCrystalPosition() const override { return position; }
    V3 getCrystalRotation() const override { return rotation; }
    V3 getCrystalScale() const override { return scale; }
    uint32_t getCrystalColour() const override { return colour; }
    float getDisappearRail() const override { return disappearRail; }
    V3 position;
    V3 rotation;
    V3 scale{1.0f, 1.0f, 1.0f};
    uint32_t colour = 0xFFFFFFFFu;
    float disappearRail = 0.0f;
};

struct CaveTest : PuppetBossTest {
    // `crystalFrames`: the frames of the crystal's sheet (the content build draws seven).
    explicit CaveTest(const PeerGameOptions& options = {}, int32_t crystalFrames = 7) : PuppetBossTest(options)
    {
        addCaveResources(crystalFrames);
        // The placements of the test's level, found by their editor object id.
        savedFind = CrystalScenery::findPlacement;
        CrystalScenery::findPlacement = [this](int32_t uid) -> ZeqBase* {
            auto it = placements.find(uid);
            return it == placements.end() ? nullptr : it->second.get();
        };
        lookUpsFromHereOn();
        forgetStateLines();
    }
    ~CaveTest() override { CrystalScenery::findPlacement = savedFind; }

    void addCaveResources(int32_t crystalFrames)
    {
        testsupport::addManifestResources(*bench->game, caveResources(), [&](const std::string& name) {
            return name == "crystal" ? crystalFrames : 0;
        });
    }

    // A placement of the test's level under an editor object id.
    TestCrystalPlacement* addPlacement(int32_t uid)
    {
        auto& p = placements[uid];
        p = std::make_unique<TestCrystalPlacement>();
        return p.get();
    }

    // A player's shot of that damage hits the enemy; every peer takes the hit.
    void damage(Enemy* enemy, int32_t amount) { bench->hit(enemy, bench->playerShot(1.0f, amount), enemy->position); }

    std::map<int32_t, std::unique_ptr<TestCrystalPlacement>> placements;
    std::function<ZeqBase*(int32_t)> savedFind;
};

struct CaveNetworkTest : CaveTest {
    CaveNetworkTest() : CaveTest(puppetbosstest::PuppetBossNetworkTest::network()) {}
};

} // namespace cavetest
