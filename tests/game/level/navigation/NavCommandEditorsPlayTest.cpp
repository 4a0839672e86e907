// A trigger of grids and of a creature stream that glues to them and then flies a curve, played on
// the two-peer bench: every peer builds the same grids, knots and flights itself from the one
// firing, and the peers still hold the same objects and draw the same numbers as the creatures fly.
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/navigation/EditorNavGlueToGrid.h"
#include "game/level/navigation/EditorNavGotoBezier.h"
#include "game/level/placements/EditorGrid.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "tests/game/level/navigation/NavCommandEditorBench.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace nav_command_editors_test
{

// Every object a peer holds, and for commands and grids what the spawn gave them.
std::string navState(testsupport::EnemyBench& bench, Peer peer)
{
    std::ostringstream out;
    for (const testsupport::ObjectEntry& e : bench.game->objects(peer)) {
        out << e.id << ' ' << e.className;
        ZeqBase* o = bench.game->role(peer).lookupObject(e.id);
        if (auto* glue = dynamic_cast<NavGlueToGrid*>(o))
            out << " grid=" << (glue->grid.get() ? glue->grid.get()->objectUID : 0) << " knot=" << glue->column << ','
                << glue->row;
        if (auto* curve = dynamic_cast<NavBezier*>(o)) {
            out << " segments=" << curve->curve.segmentCount() << " length=" << curve->curve.totalLength;
            if (!curve->curve.isEmpty()) {
                V3 p;
                curve->curve.getVertex(0, &p, nullptr);
                out << " from=" << p.x << ',' << p.y;
            }
        }
        if (auto* grid = dynamic_cast<GridFormation*>(o))
            out << " knots=" << grid->settings.knotsX << 'x' << grid->settings.knotsY;
        if (auto* enemy = dynamic_cast<Enemy*>(o))
            if (Navigator* nav = enemy->getNavigator())
                for (ZeqBase* c = nav->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                    out << " cmd=" << c->objectUID;
        out << '\n';
    }
    return out.str();
}

using NavCommandEditorsPlayTest = EnemyBenchTest;

TEST_F(NavCommandEditorsPlayTest, ATriggerOfGridsAndCreaturesThatGlueThenFlyPlaysAlikeOnBothPeers)
{
    int32_t triggerUid = 0, gridUid = 0, glueUid = 0, flightUid = 0, creatureUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        // Three grids of 4 x 3 knots, each standing where its navigator puts it.
        auto* grid = b.add<EditorGrid>(V3(0.0f, 60.0f, 0.0f));
        grid->values.knotsY = 3;
        grid->values.gridWidth = 120.0f;
        grid->values.gridHeight = 60.0f;
        b.navigatorFor(grid, {});
        auto* grids = b.add<EditorEnemySpawner>();
        grids->pContainedEnemy.set(grid);
        grids->instancesToSpawn = 3;
        grids->initialDelay = 0.0;
        grids->separationDelayMin = grids->separationDelayMax = 0.0;
        // Six creatures, two to each grid, on opposite knots; after a second each flies a curve.
        auto* glue = b.add<EditorNavGlueToGrid>();
        glue->pGrid.set(grid);
        glue->gridSpawnSequenceDivider = 2;
        glue->bSpawnOppositePairs = true;
        glue->duration = 1.0;
        EditorBezierPath* curve = b.curve(V3(-80.0f, 40.0f, 0.0f), {V3(0, 0, 0), V3(80, 60, 0), V3(160, -40, 0)});
        auto* flight = b.add<EditorNavGotoBezierGlue>();
        flight->pBezier.set(curve);
        flight->speed = 2.0f;
        auto* creature = b.add<EditorQuobling>();
        b.navigatorFor(creature, {glue, flight});
        auto* creatures = b.add<EditorEnemySpawner>();
        creatures->pContainedEnemy.set(creature);
        creatures->instancesToSpawn = 6;
        creatures->initialDelay = 0.0;
        creatures->separationDelayMin = 0.25;
        creatures->separationDelayMax = 0.5;
        triggerUid = b.trigger({grids, creatures})->editorObjectUID;
        gridUid = grid->editorObjectUID;
        glueUid = glue->editorObjectUID;
        flightUid = flight->editorObjectUID;
        creatureUid = creature->editorObjectUID;
    });
    const size_t before = bench->game->objects(Peer::SERVER).size();
    bench->game->clearSentCalls();
    world.fire(triggerUid);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    EXPECT_EQ(navState(*bench, Peer::SERVER), navState(*bench, Peer::CLIENT));
    // 3 grids, 6 creatures with 2 commands each, two queues, the navigators: all made by each peer.
    EXPECT_GE(bench->game->objects(Peer::SERVER).size(), before + 3 + 6 * 3 + 2);
    for (const char* cls : {"RPCGridFormationSetupFromEditor", "RPCNavProgressSetSpeed", "RPCEnemyConstruct"})
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, cls).empty()) << cls;
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCNavEditorTestFire").size(), 1u);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "server" : "client");
        auto* placement = world.object<EditorGrid>(i, gridUid);
        for (int32_t s = 0; s < 6; ++s) {
            auto* glued = world.made<NavGlueToGrid>(i, glueUid, s);
            ASSERT_NE(glued, nullptr) << s;
            // Two to a grid: a knot and its mirror on the 4 x 3 lattice.
            EXPECT_EQ(glued->grid.get(), placement->findSpawnedObject(s / 2)) << s;
            const int32_t k = s / 2;
            EXPECT_EQ(glued->column, s % 2 == 0 ? k : 3 - k) << s;
            EXPECT_EQ(glued->row, s % 2 == 0 ? 0 : 2) << s;
            auto* flown = world.made<NavGotoBezierGlued>(i, flightUid, s);
            ASSERT_NE(flown, nullptr) << s;
            EXPECT_EQ(flown->curve.segmentCount(), 2) << s;
        }
        EXPECT_EQ(world.object<EditorQuobling>(i, creatureUid)->spawnedCount(), 6);
    }

    // The queues release the grids and the creatures, which sit on their knots and then fly: the
    // peers still hold the same objects and draw the same numbers.
    bench->step(40);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    for (int i = 0; i < 2; ++i) {
        auto* flown = world.made<NavGotoBezierGlued>(i, flightUid, 0);
        ASSERT_NE(flown, nullptr) << i;
        EXPECT_GT(flown->progress, 0.0f) << i;
    }
}

} // namespace nav_command_editors_test
