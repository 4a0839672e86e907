// What the obstacle tests share: the enemy bench with the pictures and sounds the obstacles, the
// creatures they hold and what they release look up (each after its line of the content
// manifest), and the small steps the tests repeat: making each kind, hurting it, and finding what
// a peer shows.
#pragma once

#include "engine/media/images/Texture.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/enemies/obstacles/Portal.h"
#include "game/enemies/obstacles/Safebox.h"
#include "game/shell/ResourceLookup.h"
#include "support/EnemyBench.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace obstacletest
{

using testsupport::EnemyBench;
using testsupport::HeardSound;
using testsupport::Peer;
using testsupport::PeerGameOptions;

constexpr float PI = 3.14159265358979f;

// The names the obstacles and what they release look up.
inline const std::vector<std::string>& obstacleResources()
{
    static const std::vector<std::string> names = {
        // the obstacles
        "barrierSphere", "barrier5", "barrier5damageLeds", "eggShell", "safebox", "portal",
        // their hits, stages, deaths and departures
        "impactIrons", "impactMetal1", "explosionMedium", "explosionMetalLarge", "yolkCracks", "eggShellCrack",
        "eggShellBreak", "vanish", "sparkB", "spark", "flareBig", "debrisNut", "debrisScrew", "debrisPanel",
        "debrisEggshell",
        // the satellites a safebox lets out
        "godcorona1", "satelliteMicrogun", "satelliteMicrogunAmmo", "satelliteMicrogunMuzzle", "satelliteFlamethrower",
        "satelliteFlamethrowerAmmo", "satelliteFlugun", "satelliteFlugunAmmo", "satelliteRocket"};
    return names;
}

// How a test makes each kind: by the creation protocol of the waves, with the kind's own
// construct call (no parent, health factor 1, scale 1, straight).
struct Kind {
    const char* name;
    std::function<Enemy*(EnemyBench&)> spawn;
};

template <class T> Enemy* spawnBarrier(EnemyBench& bench)
{
    return bench.spawn<T>([](T* e) { e->construct(nullptr, 1.0f, 1.0f, 0.0f, 0.0f); });
}

inline Enemy* spawnShell(EnemyBench& bench)
{
    return bench.spawn<EggShell>([](EggShell* e) { e->construct(1.0f, 0); });
}

template <class T> Enemy* spawnPlain(EnemyBench& bench)
{
    return bench.spawn<T>();
}

inline const Kind kSphere{"BarrierSphere", spawnBarrier<BarrierSphere>};
inline const Kind kType0{"Barrier5Type0", spawnBarrier<Barrier5Type0>};
inline const Kind kType1{"Barrier5Type1", spawnBarrier<Barrier5Type1>};
inline const Kind kType2{"Barrier5Type2", spawnBarrier<Barrier5Type2>};
inline const Kind kType3{"Barrier5Type3", spawnBarrier<Barrier5Type3>};
inline const Kind kType4{"Barrier5Type4", spawnBarrier<Barrier5Type4>};
inline const Kind kShell{"EggShell", spawnShell};
inline const Kind kSafebox{"Safebox", spawnPlain<Safebox>};
inline const Kind kPortal{"Portal", spawnPlain<Portal>};

// The index of the skin within the sheet of that name, or -1.
inline int32_t frameIn(const Skin* skin, const char16_t* sheet)
{
    const Texture* t = findOptionalTexture(sheet);
    if (!t) return -1;
    for (size_t i = 0; i < t->skins.size(); ++i)
        if (t->skins[i] == skin) return static_cast<int32_t>(i);
    return -1;
}

template <class T> std::vector<T*> childrenOf(ZeqBase* layer)
{
    std::vector<T*> found;
    for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// The effects of that kind that the last step added to the layer: they have lived one step at most.
template <class T> std::vector<T*> addedInTheLastStep(ZeqBase* layer)
{
    std::vector<T*> result;
    for (T* t : childrenOf<T>(layer))
        if (t->timeInState <= EnemyBench::STEP) result.push_back(t);
    return result;
}

struct ObstacleTest : ::testing::Test {
    // `frames` gives the named sheets that many frames instead of the manifest's.
    explicit ObstacleTest(const PeerGameOptions& options = {}, const std::map<std::string, int32_t>& frames = {})
        : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        bench = std::make_unique<EnemyBench>(engine, options);
        std::vector<std::string> names = testsupport::creatureResources();
        names.insert(names.end(), obstacleResources().begin(), obstacleResources().end());
        bench->addContent(names, frames);
        // The player's ship waits at the bottom left, out of the obstacles' way.
        bench->placeShip(V3(-300.0f, -250.0f, 0.0f));
        bench->setDetailLevel(1);
        linesBefore = engine.logLines().size();
    }
    ~ObstacleTest() override { bench.reset(); }

    // Whatever the obstacles looked up is there: each missing name is logged once in the process,
    // by the test that first asked for it.
    void TearDown() override { EXPECT_EQ(bench->missingResources(linesBefore), std::vector<std::string>{}); }

    // The kind, held at the point from the next step on.
    Enemy* spawnAt(const Kind& kind, const V3& at, float heading = 0.0f)
    {
        Enemy* e = kind.spawn(*bench);
        bench->place(e, at, heading);
        bench->step();
        return e;
    }
    // Whether the object of that id is still there on the peer.
    bool alive(Peer peer, int32_t id) const { return bench->game->role(peer).lookupObject(id) != nullptr; }

    testsupport::NetTestEngine engine;
    std::unique_ptr<EnemyBench> bench;
    size_t linesBefore = 0;
};

} // namespace obstacletest
