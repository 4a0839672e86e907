// What the tests of the crystals and the cave boss share: the boss bench with the pictures and
// sounds they, their shots and the boss's death look up, each as large as the content build draws
// it (the crystal's length is the width of its first frame), and a stand-in for the level's
// crystal placement that the scenery crystal follows.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "game/enemies/crystals/Crystal.h"
#include "game/shell/ResourceLookup.h"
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
        const std::vector<contentmanifest::Line> lines = contentmanifest::read();
        auto line = [&](const std::string& name) -> const contentmanifest::Line* {
            for (const auto& l : lines)
                if (l.name == name) return &l;
            return nullptr;
        };
        for (const std::string& name : caveResources()) {
            const contentmanifest::Line* l = line(name);
            ASSERT_NE(l, nullptr) << name << " is not made by the content build";
            const std::u16string wide(name.begin(), name.end());
            if (findOptionalResource(wide)) continue;
            if (l->kind == "sound") {
                bench->game->addSound(wide);
            } else if (l->kind == "group") {
                int32_t members = 0;
                while (line(l->file + std::to_string(members + 1)))
                    ++members;
                bench->game->addSoundGroup(wide, std::u16string(l->file.begin(), l->file.end()), members);
            } else {
                // Frames as wide and high as the content draws them.
                int32_t w = 64, h = 64, frames = 1;
                const std::string cells = l->key("cells", l->key("size"));
                if (!cells.empty()) std::sscanf(cells.c_str(), "%dx%d", &w, &h);
                if (!l->key("count").empty()) frames = std::atoi(l->key("count").c_str());
                if (name == "crystal") frames = crystalFrames;
                bench->game->addSprite(wide, w * frames, h, frames);
            }
        }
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
