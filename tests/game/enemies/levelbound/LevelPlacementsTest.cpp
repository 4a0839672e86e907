// What the level's hazards share: the look-up of a placement by UID (a missing or unfitting one
// is logged, never fatal), the tentacle mesh's columns, rows and taper, and the test placements'
// registrations.
#include "game/enemies/levelbound/LevelPlacements.h"

#include "game/effects/CavePlantFrond.h"
#include "game/effects/MeshSkin.h"
#include "game/enemies/levelbound/EnemyTargetArea.h"
#include "game/enemies/levelbound/TentacleSkin.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

#include <cmath>

namespace levelboundtest
{
// The four classes are defined in the bench header, and this one source registers them. The second
// argument repeats each class's first base: the cave plant's is Scenery, in keeping with its place
// in a drawn layer of the level, while the other three go into the level's misc list.
ZEQ_REGISTER_CLASS(TestTentaclePlacement, A99Object);
ZEQ_REGISTER_CLASS(TestSubmarinePlacement, A99Object);
ZEQ_REGISTER_CLASS(TestThunderPlacement, A99Object);
ZEQ_REGISTER_CLASS(TestCavePlantPlacement, Scenery);
} // namespace levelboundtest

namespace level_placements_test
{

using namespace levelboundtest;

using LevelPlacementsTest = LevelboundTest;

// Each case runs on the server alone, so a failed look-up leaves one log line and a successful one
// none.
TEST_F(LevelPlacementsTest, APlacementIsFoundByUidInItsListAndOnlyWhenItOffersTheView)
{
    struct Case {
        levelbound::PlacementList list;
        int32_t uid;
        bool bTentacleView;
        bool bFound;
    };
    const Case cases[] = {
        {levelbound::PlacementList::MISC, TENTACLE_UID, true, true},
        {levelbound::PlacementList::MISC, SUBMARINE_UID, true, false}, // another kind of placement
        {levelbound::PlacementList::MISC, 999, false, false},          // no such UID
        {levelbound::PlacementList::MISC, PLANT_UID, false, false},    // not in that list
        {levelbound::PlacementList::SCENERY, PLANT_UID, false, true},
        {levelbound::PlacementList::COLLISION, CIRCLE_UID, false, true},
    };
    adoptLevels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        // The log is never cleared between cases, so each one counts only from the length the log
        // has here; lines of earlier failures would otherwise be counted again.
        const size_t from = engine.logLines().size();
        EditorObject* found = nullptr;
        bench->onServer([&] {
            // The templated look-up also demands the tentacle view, so UID 101 fails although it
            // is in the misc list. The other form is given a test that accepts everything, which
            // leaves list and UID alone to decide: 103 fails in the misc list and is found in the
            // scenery.
            found = c.bTentacleView ? levelbound::findPlacement<TentaclePlacement>(c.list, c.uid)
                                    : levelbound::findPlacement(c.list, c.uid, [](EditorObject*) { return true; });
        });
        EXPECT_EQ(found != nullptr, c.bFound);
        if (found) {
            EXPECT_EQ(found->editorObjectUID, c.uid);
        }
        EXPECT_EQ(logLinesWith("Cannot find editor UID " + std::to_string(c.uid), from).size(), c.bFound ? 0u : 1u);
    }
    // Without a level nothing is found, and nothing stops.
    dropLevels();
    // dropLevels has set the server's currentLevel to null, so the same UID that was found above
    // now has no level to be sought in.
    bench->onServer([&] {
        EXPECT_EQ(levelbound::findPlacement<TentaclePlacement>(levelbound::PlacementList::MISC, TENTACLE_UID), nullptr);
    });
}

TEST_F(LevelPlacementsTest, TheTentacleMeshTakesItsColumnsAndRowsByDetailAndTapersOverItsLast256Units)
{
    struct Case {
        int32_t detail;
        float length;
        int columns;
        int rows;
    };
    // The detail level sets the column spacing, 32 units at 0 and 24 at 1, and the rows, 2 and 3.
    // The division truncates, so 300 / 24 = 12.5 gives 12 columns. The result is held between 2
    // and TENTACLE_MAX_COLUMNS, which covers a negative length and a huge one.
    const Case cases[] = {
        {0, 40.0f, 2, 2},   // 40 / 32 truncates to 1, raised to 2
        {1, 300.0f, 12, 3}, // 300 / 24
        {0, 640.0f, 20, 2}, // 640 / 32
        {0, -5.0f, 2, 2},   // no length at all
        {0, 1e9f, TENTACLE_MAX_COLUMNS, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The level has to be set before initTentacleSkin, whose grid depends on it.
        bench->setDetailLevel(c.detail);
        MeshSkin mesh;
        initTentacleSkin(mesh, nullptr, c.length, 1.0f, false, false, false);
        EXPECT_EQ(mesh._knotsX, c.columns);
        EXPECT_EQ(mesh._knotsY, c.rows);
    }
    // At spacing 32, 20 columns: full thickness up to column 11, then 1 - u^2 with u = (i - 11) / 8
    // down to 0 at column 19, times the 0.75-to-1.0 profile with its bulge of 0.5.
    bench->setDetailLevel(0);
    MeshSkin mesh;
    initTentacleSkin(mesh, nullptr, 640.0f, 2.0f, false, false, false);
    for (int i = 0; i < 20; ++i) {
        // The taper covers 256 / 32 = 8 column gaps, hence the start at 19 - 8 = 11. The clamp to
        // 0 matters because u is squared: without it the columns before 11 would grow thinner too.
        // For i = 15, u is 0.5 and the taper 0.75; t is 15 / 19 and the profile about 1.238, so
        // the thickness is 2 * 0.75 * 1.238, about 1.857.
        const float u = std::fmax(0.0f, (float(i) - 11.0f) / 8.0f);
        const float t = float(i) / 19.0f;
        const float profile = (0.75f + 0.25f * t) * (1.0f + 0.5f * std::sin(3.14159265f * t));
        EXPECT_NEAR(mesh.thicknessTop[size_t(i)], 2.0f * (1.0f - u * u) * profile, 1e-4f) << i;
        EXPECT_EQ(mesh.thicknessBottom[size_t(i)], mesh.thicknessTop[size_t(i)]) << i;
    }
}

TEST_F(LevelPlacementsTest, CallsThatNameAnotherClassOrEndEarlyAreRefusedAsDamagedData)
{
    adoptLevels();
    Tentacle* tentacle = spawnFrom<Tentacle>(TENTACLE_UID);
    ASSERT_NE(tentacle, nullptr);
    // The game controller serves as the object of a wrong class for every call below.
    ZeqBase* other = bench->gc(Peer::SERVER);
    auto uid = [](Packet& p) {
        int32_t id = TENTACLE_UID;
        p.doVarInt(id);
    };
    auto none = [](Packet&) {};
    for (const char16_t* call : {u"RPCEnemyTargetAreaConstruct", u"RPCTentacleConstruct", u"RPCSubmarineConstruct",
                                 u"RPCThunderConstruct", u"RPCCavePlantConstruct"}) {
        // Here the UID is complete and names a real placement, so the target's class is what is
        // wrong; the next check sends no arguments at all.
        EXPECT_TRUE(bench->clientRefuses(call, other, uid)) << wideToUtf8(call);
        EXPECT_TRUE(bench->clientRefuses(call, tentacle, none)) << "no UID: " << wideToUtf8(call);
    }
    for (const char16_t* call : {u"RPCTentacleOnStateChange", u"RPCThunderOnStateChange"})
        EXPECT_TRUE(bench->clientRefuses(call, other, none)) << wideToUtf8(call);
    // The same empty call is accepted on a tentacle, which shows that the refusal above came from
    // the target and not from the missing arguments.
    EXPECT_FALSE(bench->clientRefuses(u"RPCTentacleOnStateChange", tentacle, none));
    auto fromTo = [](Packet& p) {
        float from = 100.0f, to = 200.0f;
        p.doFloat16(from);
        p.doFloat16(to);
    };
    EXPECT_TRUE(bench->clientRefuses(u"RPCTentacleMoveExtension", other, fromTo));
    // The call needs two values and this packet ends after the first. The full pair is accepted
    // below on the same tentacle.
    EXPECT_TRUE(bench->clientRefuses(u"RPCTentacleMoveExtension", tentacle, [](Packet& p) {
        float from = 100.0f;
        p.doFloat16(from);
    }));
    EXPECT_FALSE(bench->clientRefuses(u"RPCTentacleMoveExtension", tentacle, fromTo));
}

// The game type must be known when the bench is built, and the test macro constructs its fixture
// without arguments, so the network game needs a fixture of its own.
struct LevelboundNetworkTest : LevelboundTest {
    LevelboundNetworkTest() : LevelboundTest(lanGame()) {}
};

TEST_F(LevelboundNetworkTest, ALateJoinerBindsEachHazardToItsOwnLevelsPlacementAndAgreesWithTheOthers)
{
    // This has to precede the spawns: it replaces the level on every peer, and the hazards bind to
    // placements of the level that is current. It also writes the file from which the joiner
    // builds its own copy.
    preparePlanetLevel("levelbound-joiner");
    Submarine* submarine = spawnFrom<Submarine>(SUBMARINE_UID);
    CavePlant* plant = spawnFrom<CavePlant>(PLANT_UID);
    EnemyTargetArea* area = nullptr;
    bench->onServer([&] {
        area = EnemyTargetArea::spawnFor(placementIn<EditorCollisionCircle>(level(Peer::SERVER), CIRCLE_UID),
                                         bench->gc(Peer::SERVER)->enemyLayer);
    });
    ASSERT_NE(submarine, nullptr);
    ASSERT_NE(plant, nullptr);
    // The plant is hit before the join, so the joiner never sees the shot and can learn the damage
    // only from the state sent to it.
    bench->hit(plant, bench->playerShot(1.0f, 120), plant->position);
    bench->step(4);
    ASSERT_TRUE(joinReadingTheLevel());
    bench->step();

    Submarine* lateSubmarine = bench->twin(submarine, Peer::JOINER);
    ASSERT_NE(lateSubmarine, nullptr);
    // The joiner has its own level objects, so a placement here means that the UID was resolved in
    // the level it read from disk.
    EXPECT_NE(lateSubmarine->getPlacement(), nullptr);
    EXPECT_FALSE(lateSubmarine->bHidden);
    EXPECT_EQ(lateSubmarine->health.get(), submarine->health.get());

    CavePlant* latePlant = bench->twin(plant, Peer::JOINER);
    ASSERT_NE(latePlant, nullptr);
    EXPECT_NE(latePlant->getPlacement(), nullptr);
    EXPECT_EQ(latePlant->fruitCount, plant->fruitCount);
    EXPECT_EQ(latePlant->damageStage, 2);
    // The count and the fronds themselves are checked separately, as a joiner could receive the
    // number without building the objects.
    EXPECT_EQ(countOf<CavePlantFrond>(&latePlant->fruitList), size_t(plant->fruitCount));
    EXPECT_NEAR(latePlant->scale.x, plant->scale.x, 0.05f) << "it goes on from the size it had";

    EnemyTargetArea* lateArea = bench->twin(area, Peer::JOINER);
    ASSERT_NE(lateArea, nullptr);
    // The comparison is with the circle in the joiner's level; the server's circle has the same
    // UID but is another object.
    EXPECT_EQ(lateArea->getCircle(), placementIn<EditorCollisionCircle>(level(Peer::JOINER), CIRCLE_UID));
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace level_placements_test
