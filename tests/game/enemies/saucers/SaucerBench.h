// What the saucer and bubble tests share: the creature bench with, besides the creatures' names,
// the pictures and sounds the saucers, pilots, sphere ship and bubbles (and what they fire and
// leave) look up, each sized as the content manifest draws it, and small helpers to find what a
// peer holds.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/media/images/Texture.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace saucertest
{

using creaturetest::CreatureTest;
using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

constexpr float PI = 3.14159265358979f;

inline const std::vector<std::string>& saucerResources()
{
    static const std::vector<std::string> names = {
        // saucers and wrecks
        "ufoSaucer", "ufoPilot", "engineUfo", "engineUfoDamaged", "glassShatterLight", "impactMetal2s", "engineSputter",
        "explosionMedium", "debrisGlass", "debrisGlass2", "sparkB",
        // the pilots' attacks
        "warningBeam", "taperBeamBlue", "beam2a", "bulletBolt1Back", "bulletBolt1Front", "zap4",
        // the sphere ship
        "sphereship5", "particleExhaust", "bulletBolt5", "zap8", "impactIrons", "debrisPanel",
        // bubbles
        "bubble", "bubbleGlop", "bubblePop"};
    return names;
}

// The creature bench with the saucers' resources; `leaveOut` names resources the test goes
// without (their look-ups are then expected to fail).
struct SaucerTest : CreatureTest {
    explicit SaucerTest(const PeerGameOptions& options = {}, std::set<std::string> leaveOut = {})
        : CreatureTest(options), absent(std::move(leaveOut))
    {
        addSaucerResources();
        lookUpsFromHereOn();
    }

    void TearDown() override
    {
        std::vector<std::string> missing;
        for (const std::string& line : missingResources()) {
            bool bExpected = false;
            for (const std::string& name : absent)
                if (line.find("\"" + name) != std::string::npos || line.find(name + "\"") != std::string::npos ||
                    line.find(name + ":") != std::string::npos)
                    bExpected = true;
            if (!bExpected) missing.push_back(line);
        }
        EXPECT_EQ(missing, std::vector<std::string>{});
    }

    void addSaucerResources()
    {
        const std::vector<contentmanifest::Line> lines = contentmanifest::read();
        auto line = [&](const std::string& name) -> const contentmanifest::Line* {
            for (const auto& l : lines)
                if (l.name == name) return &l;
            return nullptr;
        };
        for (const std::string& name : saucerResources()) {
            if (absent.count(name)) continue;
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
                ASSERT_GT(members, 0) << name;
                bench->game->addSoundGroup(wide, std::u16string(l->file.begin(), l->file.end()), members);
            } else {
                // Frames as wide and high as the content draws them.
                int32_t w = 64, h = 64, frames = 1;
                const std::string cells = l->key("cells", l->key("size"));
                if (!cells.empty()) std::sscanf(cells.c_str(), "%dx%d", &w, &h);
                if (!l->key("count").empty()) frames = std::atoi(l->key("count").c_str());
                const std::string skins = l->key("skins");
                if (!skins.empty()) {
                    int32_t x = 0, y = 0;
                    std::sscanf(skins.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h);
                    frames = static_cast<int32_t>(std::count(skins.begin(), skins.end(), ';') + 1);
                }
                bench->game->addSprite(wide, w * frames, h, frames);
            }
        }
    }

    std::set<std::string> absent;
};

// The creation protocol with a construct call that takes arguments (`construct` sends it), into
// the enemy layer; steps once.
template <class T> T* spawnWith(EnemyBench& bench, const std::function<void(T*)>& construct)
{
    T* made = bench.game->create<T>(construct, bench.gc(Peer::SERVER)->enemyLayer);
    bench.step();
    return made;
}

template <class T> std::vector<T*> childrenOf(const ZeqBase* layer)
{
    std::vector<T*> found;
    for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// The index of the skin within the sheet of that name, or -1.
inline int32_t frameIn(const Skin* skin, const char16_t* sheet)
{
    const Texture* t = findOptionalTexture(sheet);
    if (!t) return -1;
    for (size_t i = 0; i < t->skins.size(); ++i)
        if (t->skins[i] == skin) return static_cast<int32_t>(i);
    return -1;
}

inline std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

} // namespace saucertest
