// The hurled creatures: their reach, spin and feathers, and their creation by class id.
#include "game/projectiles/BulletLaunchCreature.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "support/TestGlobal.h"
#include "tests/game/projectiles/EnemyShotTestBed.h"

using namespace projectiletest;
using testsupport::Peer;

namespace
{

using BulletLaunchCreatureTest = EnemyShotTest;

TEST_F(BulletLaunchCreatureTest, TheGrownCreatureReachesTwentyUnitsAndTheYoungOneTen)
{
    struct Case {
        bool bGrown;
        float distance;
        bool bHit;
    };
    // The ship's radius of 10 adds to the creature's reach. The grown one hits below 20 + 10 = 30,
    // so 29 hits and 31 misses; the young one hits below 10 + 10 = 20. Each pair brackets its
    // limit by one unit.
    const Case cases[] = {{true, 29.0f, true}, {true, 31.0f, false}, {false, 19.0f, true}, {false, 21.0f, false}};
    std::vector<Target*> ships;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Columns 150 units apart keep every creature well out of reach of its neighbours' ships,
        // so a hit can come only from the creature of the same case.
        const float x = -300.0f + 150.0f * static_cast<float>(i);
        ships.push_back(addShip(V3(x + cases[i].distance, 100.0f, 0.0f), 10.0f));
        if (cases[i].bGrown)
            launch<BulletLaunchQuoblin>([&](BulletLaunchQuoblin* q) { q->launch(V3(x, 100.0f, 0.0f), 0.0f, 0.0f); });
        else
            launch<BulletLaunchQuobling>([&](BulletLaunchQuobling* q) { q->launch(V3(x, 100.0f, 0.0f), 0.0f, 0.0f); });
    }
    game->frames(3);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(hitsOn(Peer::CLIENT, ships[i]), cases[i].bHit ? 1u : 0u) << i;
}

TEST_F(BulletLaunchCreatureTest, CreaturesAreMadeByClassIdSpinOnTheirOwnAndShedFeathersAtDetailOne)
{
    testsupport::TestGlobal shell;
    shell.configuration.detail = 1;
    ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(classIdOf(u"BulletLaunchQuobling"));
    ASSERT_NE(record, nullptr);
    // This object is never registered with a game, so the test owns it and deletes it itself.
    auto* made = record->tryCreate<BulletLaunchQuobling>();
    ASSERT_NE(made, nullptr);
    delete made;

    auto* a = launch<BulletLaunchQuobling>([](BulletLaunchQuobling* q) { q->launch(V3(), 1.0f, 10.0f); });
    auto* b = launch<BulletLaunchQuobling>([](BulletLaunchQuobling* q) { q->launch(V3(), 1.0f, 10.0f); });
    game->frames(2);
    // Both were launched with identical arguments, so the difference has to come from the
    // creatures themselves.
    EXPECT_NE(game->copyOn(Peer::CLIENT, a)->spin, game->copyOn(Peer::CLIENT, b)->spin);
    for (BulletLaunchQuobling* q : {a, b}) {
        // The sign is dropped because a creature may turn either way; the size lies between one
        // and two full turns.
        const float spin = std::fabs(game->copyOn(Peer::CLIENT, q)->spin);
        EXPECT_GE(spin, 2.0f * std::numbers::pi_v<float>);
        EXPECT_LT(spin, 4.0f * std::numbers::pi_v<float>);
    }
    const float before = game->copyOn(Peer::CLIENT, a)->rotation.z;
    ZeqBase* low = gc(Peer::CLIENT)->lowEffectLayer;
    game->frames(180);
    EXPECT_NE(game->copyOn(Peer::CLIENT, a)->rotation.z, before);
    // The chance that 60 such checks all fail is (7/8)^60, about 1 in 3000, so an empty layer is
    // very unlikely to be bad luck.
    EXPECT_GT(low->countChildren(), 0) << "60 checks at 1 in 8 each";
    // Rotation on the server stays at its starting value, so code that runs there must not rely on
    // it to know how the creature is drawn.
    EXPECT_EQ(game->copyOn(Peer::SERVER, a)->rotation.z, 0.0f) << "the spin is only drawn";
}

} // namespace
