// What the tests of the corn, the fireworks, the football and the astronaut share: the creature
// bench with, besides the creatures' resources, the pictures and sounds these look up, each made
// after its line of the content manifest at the size of the generated frames, so that sizes taken
// from a skin (the pop ring) are those the game shows.
#pragma once

#include "game/level/GameControllerView.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace toytest
{

using creaturetest::CreatureTest;
using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

inline const std::vector<std::string>& toyResources()
{
    static const std::vector<std::string> names = {
        // the cob, its popcorn and its burst
        "corn", "popcorn", "ringC", "flareBig", "flareSmall", "featherImpact", "cornPop", "explosionSmall",
        // the firework's trail and warning ring
        "glint", "warningStrip",
        // the football
        "football", "footballKick", "pop",
        // the astronaut, its bolts, its stages and its death
        "astronaut5", "bulletBolt3", "zap8", "glassShatterLight", "explosionMetals", "explosionMedium", "debrisGlass",
        "debrisGlass2", "debrisNut", "debrisScrew", "debrisPanel"};
    return names;
}

struct ToyTest : CreatureTest {
    explicit ToyTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        addToyResources();
        lookUpsFromHereOn();
    }

    void addToyResources()
    {
        const std::vector<contentmanifest::Line> lines = contentmanifest::read();
        auto line = [&](const std::string& name) -> const contentmanifest::Line* {
            for (const auto& l : lines)
                if (l.name == name) return &l;
            return nullptr;
        };
        for (const std::string& name : toyResources()) {
            const contentmanifest::Line* l = line(name);
            ASSERT_NE(l, nullptr) << name << " is not made by the content build";
            const std::u16string wide(name.begin(), name.end());
            if (l->kind == "sound") {
                bench->game->addSound(wide);
            } else if (l->kind == "group") {
                int32_t members = 0;
                while (line(l->file + std::to_string(members + 1)))
                    ++members;
                ASSERT_GT(members, 0) << name;
                bench->game->addSoundGroup(wide, std::u16string(l->file.begin(), l->file.end()), members);
            } else {
                // The frame's size in pixels: a cell, or the whole picture, or a stand-in.
                int32_t w = 64, h = 64;
                if (std::sscanf(l->key("cells").c_str(), "%dx%d", &w, &h) != 2)
                    std::sscanf(l->key("size").c_str(), "%dx%d", &w, &h);
                const int32_t frames = std::atoi(l->key("count", "1").c_str());
                bench->game->addSprite(wide, w * frames, h, frames);
            }
        }
    }

    // The creation protocol of the waves for a class whose construct call takes arguments: the
    // call `construct` makes, then into the enemy layer; steps once.
    template <class T> T* spawnWith(const std::function<void(T*)>& construct)
    {
        T* made = bench->game->create<T>(construct, bench->gc(Peer::SERVER)->enemyLayer);
        bench->step();
        return made;
    }

    // The object of that id on the peer, or none once it is gone.
    ZeqBase* alive(int32_t id, Peer peer) const { return bench->game->role(peer).lookupObject(id); }

    // The children of that class in a layer, in order.
    template <class T> static std::vector<T*> childrenOf(ZeqBase* layer)
    {
        std::vector<T*> found;
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        return found;
    }
};

// Tests of a late joiner: a network game that a second client can join.
struct ToyNetworkTest : ToyTest {
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    ToyNetworkTest() : ToyTest(network()) {}
};

} // namespace toytest
