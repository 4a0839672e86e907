// Grid placements: the preview lattice (knot counts raised to 2, the thickness shifted off centre,
// deformations only when switched on, the debug lines and points through every knot), and on the
// two-peer bench the runtime grid each peer makes from the placement: the protocol calls in order,
// the placement's settings copied (its disabled groups left at the grid's own values) into knots
// that match the preview, and a spawner's instances recorded by sequence.
#include "game/level/placements/EditorGrid.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "game/session/GameController.h"
#include "support/EnemyBench.h"
#include "support/LevelFireCall.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace editor_grid_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// The tolerance is absolute and applies per axis. The checks don't stop the test, so one bad knot
// still lets the remaining ones report.
void expectNear(const V3& got, const V3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Every preview knot, row by row.
std::vector<V3> previewKnots(EditorGrid& grid)
{
    // Knot (c, r) ends up at index r * knotsX + c. The counts come from the placement's values, so
    // call this after updatePreview, which may have raised them.
    std::vector<V3> out;
    for (int r = 0; r < grid.values.knotsY; ++r)
        for (int c = 0; c < grid.values.knotsX; ++c)
            out.push_back(grid.getPreviewKnot(c, r));
    return out;
}

// updatePreview writes the raised counts back into the placement's values, so the properties and
// the mesh agree afterwards. The axes are handled separately: 1 x 3 becomes 2 x 3, while 0 x -4
// becomes 2 x 2.
TEST(EditorGridTest, KnotCountsBelowTwoAreRaisedInThePropertiesAndThePreview)
{
    const struct {
        int32_t knotsX, knotsY;
        int32_t heldX, heldY;
    } rows[] = {{1, 3, 2, 3}, {0, -4, 2, 2}, {4, 1, 4, 2}, {3, 3, 3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.knotsX << " x " << row.knotsY);
        EditorGrid grid;
        grid.values.knotsX = row.knotsX;
        grid.values.knotsY = row.knotsY;
        grid.values.gridWidth = 100.0f;
        grid.values.gridHeight = 50.0f;
        // With a width of 100 and a height of 50, the edges lie at 10 - 50 = -40 and 10 + 50 = 60
        // across, and at 20 + 25 = 45 and 20 - 25 = -5 down.
        grid.position = V3(10.0f, 20.0f, 0.0f);
        grid.updateXform();
        // Comes last in these tests, once the values and the transform are set, because the knots
        // read below are those of the preview it builds.
        grid.updatePreview();
        EXPECT_EQ(grid.values.knotsX, row.heldX);
        EXPECT_EQ(grid.values.knotsY, row.heldY);
        EXPECT_EQ(grid.previewMesh._knotsX, row.heldX);
        EXPECT_EQ(grid.previewMesh._knotsY, row.heldY);
        // The lattice is centred on the placement: columns across the width from the left, rows
        // down the height from the top; indices outside clamp to the edge knots.
        expectNear(grid.getPreviewKnot(0, 0), V3(-40.0f, 45.0f, 0.0f), "top left");
        expectNear(grid.getPreviewKnot(row.heldX - 1, row.heldY - 1), V3(60.0f, -5.0f, 0.0f), "bottom right");
        // A column past the right edge and a row above the top must give the top right knot.
        expectNear(grid.getPreviewKnot(row.heldX + 5, -1), V3(60.0f, 45.0f, 0.0f), "clamped");
    }
}

// The shift multiplies the top thickness by 1 - factor and the bottom one by 1 + factor. A factor
// of 0.5 turns 1 and 1 into 0.5 and 1.5, and -1 gives 2 and 0.
TEST(EditorGridTest, OffCentreAndBulgeScaleTheThicknessArrays)
{
    const struct {
        const char* name;
        bool bOffCenter;
        float factor;
        bool bBulge;
        float first, second; // of every column, at column 0 with a bulge
    } rows[] = {
        {"off centre 0.5", true, 0.5f, false, 0.5f, 1.5f},
        {"off centre -1", true, -1.0f, false, 2.0f, 0.0f},
        {"off centre 0", true, 0.0f, false, 1.0f, 1.0f},
        {"switched off", false, 0.5f, false, 1.0f, 1.0f},
        // The profile from 2 at the left runs first; the shift then scales it.
        {"bulge then off centre", true, 0.5f, true, 1.0f, 3.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorGrid grid;
        grid.values.knotsX = 3;
        // With two rows, row 0 is the top edge and row 1 the bottom edge, so their distance shows
        // the whole thickness.
        grid.values.knotsY = 2;
        grid.values.gridHeight = 40.0f;
        grid.values.bOffCenterEnabled = row.bOffCenter;
        grid.values.offCenterFactor = row.factor;
        grid.values.bThicknessBulgeEnabled = row.bBulge;
        // Equal ends and no sine amplitude keep the profile flat at 2, so one expected pair holds
        // for all three columns: 2 * 0.5 = 1 on top and 2 * 1.5 = 3 below.
        grid.values.thicknessLeftValue = 2.0f;
        grid.values.thicknessRightValue = 2.0f;
        grid.values.thicknessSineAmplitude = 0.0f;
        grid.updateXform();
        grid.updatePreview();
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(grid.previewMesh.thicknessTop[size_t(c)], row.first) << c;
            EXPECT_FLOAT_EQ(grid.previewMesh.thicknessBottom[size_t(c)], row.second) << c;
        }
        // The top row stands the first array's share of half the height above the spine.
        const V3 top = grid.getPreviewKnot(0, 0), bottom = grid.getPreviewKnot(0, 1);
        // Half the height is 20. The shift alone moves the lattice but keeps its total, (0.5 +
        // 1.5) * 20 = 40, whereas the bulge doubles it to (1 + 3) * 20 = 80.
        EXPECT_NEAR(top.y - bottom.y, (row.first + row.second) * 20.0f, 1e-3f);
    }
}

TEST(EditorGridTest, WaveAndRippleShapeThePreviewOnlyWhenSwitchedOn)
{
    // Builds a new grid per call, so no setting carries over. The plain grid goes through the same
    // tick and updates as the changed ones, which leaves the change itself as the one cause of a
    // difference.
    auto knotsWith = [](const std::function<void(EditorGrid&)>& change) {
        EditorGrid grid;
        grid.values.knotsX = 5;
        grid.values.knotsY = 4;
        change(grid);
        grid.tick(0.0, 0.0);
        grid.updateXform();
        grid.updatePreview();
        return previewKnots(grid);
    };
    const std::vector<V3> plain = knotsWith([](EditorGrid&) {});
    const struct {
        const char* name;
        std::function<void(EditorGrid&)> change;
        bool bChanges;
    } rows[] = {
        {"wave values, wave off",
         [](EditorGrid& g) {
             // Values without their switch must leave the lattice where the plain grid has it.
             g.values.waveAmplitude = 30.0f;
             g.values.wavePhase = 1.0f;
         },
         false},
        {"wave on",
         [](EditorGrid& g) {
             g.values.bWaveEnabled = true;
             g.values.wavePhase = 1.0f;
         },
         true},
        {"ripple values, ripple off", [](EditorGrid& g) { g.values.rippleAmplitude = 30.0f; }, false},
        {"ripple on",
         [](EditorGrid& g) {
             g.values.bRippleEnabled = true;
             g.values.rippleCenter = V3(10.0f, 5.0f, 0.0f);
         },
         true},
        // A decay distance of 0 is no decay, as on the runtime grid: no knot loses its place.
        {"ripple on, decay 0",
         [](EditorGrid& g) {
             g.values.bRippleEnabled = true;
             g.values.rippleCenter = V3(-50.0f, 50.0f, 0.0f);
             g.values.rippleDecayDistance = 0.0f;
         },
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<V3> knots = knotsWith(row.change);
        bool bDiffers = false;
        // No row changes the knot counts, so both lists hold 5 * 4 = 20 knots and the same index
        // means the same knot.
        for (size_t i = 0; i < knots.size(); ++i) {
            // Checked before the comparison, because a NaN makes the > below false and would pass
            // for a knot that has not moved.
            ASSERT_TRUE(std::isfinite(knots[i].x) && std::isfinite(knots[i].y)) << i;
            // Accumulates over the lattice: one knot moved in x or y is enough, since a
            // deformation may leave others in place.
            bDiffers =
                bDiffers || std::fabs(knots[i].x - plain[i].x) > 1e-3f || std::fabs(knots[i].y - plain[i].y) > 1e-3f;
        }
        EXPECT_EQ(bDiffers, row.bChanges);
    }
}

TEST(EditorGridTest, TheDebugViewLinksEachKnotToItsRightAndLowerNeighbour)
{
    EditorGrid grid;
    grid.values.knotsX = 3;
    grid.values.knotsY = 2;
    grid.values.gridWidth = 60.0f;
    grid.values.gridHeight = 20.0f;
    grid.updateXform();
    grid.updatePreview();
    std::vector<Vertex> lines, points;
    grid.buildPreviewLines(lines, points);
    // Four vertices per knot make two line segments, 24 vertices for the 6 knots. Both sizes are
    // asserted because the loops below index straight into the vectors.
    ASSERT_EQ(lines.size(), 3u * 2u * 4u);
    ASSERT_EQ(points.size(), 6u);
    auto at = [](const Vertex& v) { return V3(v.x, v.y, v.z); };
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "knot " << c << ", " << r);
            // Knots are stored row by row: knot (1, 1) is number 1 * 3 + 1 = 4, and its line
            // vertices start at 16.
            const size_t k = size_t(r * 3 + c);
            const Vertex* l = &lines[k * 4];
            // Fading in from the knot: to the next column, then to the next row (the last column
            // and row link to themselves).
            expectNear(at(l[0]), grid.getPreviewKnot(c, r), "from");
            // On the last column the index stays at 2, so the segment has no length and the count
            // per knot stays the same at the edges.
            expectNear(at(l[1]), grid.getPreviewKnot(std::min(c + 1, 2), r), "right");
            expectNear(at(l[2]), grid.getPreviewKnot(c, r), "from");
            expectNear(at(l[3]), grid.getPreviewKnot(c, std::min(r + 1, 1)), "down");
            // Just the top byte differs along a line, 00 at the knot and 40 at the neighbour; the
            // points carry ff there.
            EXPECT_EQ(l[0].color, 0x00ffffffu);
            EXPECT_EQ(l[1].color, 0x40ffffffu);
            EXPECT_EQ(l[2].color, 0x00ffffffu);
            EXPECT_EQ(l[3].color, 0x40ffffffu);
            expectNear(at(points[k]), grid.getPreviewKnot(c, r), "point");
            EXPECT_EQ(points[k].color, 0xffffffffu);
        }
    }
}

// ---- On the bench ----

// Each peer's level, made alike by `fill` (placements in the misc list, UIDs from 100).
struct GridBench {
    // `fill` runs once per peer, inside that peer's own context, so variables it captures are
    // written twice. It has to make the same placements in the same order both times, or a UID
    // would name different objects on the two peers.
    GridBench(testsupport::EnemyBench& b, const std::function<void(EditorLevel*, int32_t&)>& fill) : bench(b)
    {
        for (int i = 0; i < 2; ++i)
            bench.game->on(PEERS[i], [&] {
                levels[i] = new EditorLevel;
                levels[i]->createLayers();
                // Restarts for each peer. The two rail nodes take 100 and 101, so the first
                // placement from `fill` gets 102 on both.
                int32_t uid = 100;
                for (int n = 0; n < 2; ++n) {
                    auto* node = new EditorCameraRailNode;
                    node->position = V3(0.0f, 100.0f * n, 0.0f);
                    node->nodeType = 2 * n;
                    node->editorObjectUID = uid++;
                    levels[i]->cameraRailNodeList->addChild(node);
                }
                fill(levels[i], uid);
                // Runs after the nodes and placements are in their lists and before the peer's
                // controller adopts the level.
                levels[i]->postLoad();
                bench.gc(PEERS[i])->adoptLevel(levels[i]);
            });
    }
    // Gives null when the UID is unknown or names an object of another type. The index is that of
    // PEERS: 0 for the server, 1 for the client.
    template <class T> T* object(int i, int32_t uid) const
    {
        return dynamic_cast<T*>(levels[i]->findReferencedObject(uid));
    }
    // Makes the call on the server, then steps the bench, so that tests can read the result on
    // both peers afterwards.
    void fire(int32_t uid)
    {
        bench.onServer([&] { RPCTestLevelFire(bench.gc(Peer::SERVER), uid).call(); });
        bench.step();
    }

    static constexpr Peer PEERS[2] = {Peer::SERVER, Peer::CLIENT};
    testsupport::EnemyBench& bench;
    EditorLevel* levels[2] = {};
};

// Takes the current UID and leaves the next free one in `uid`, so the order of the calls decides
// which placement gets which UID.
template <class T> T* addPlacement(EditorLevel* level, int32_t& uid)
{
    auto* o = new T;
    o->editorObjectUID = uid++;
    level->miscList->addChild(o);
    return o;
}

TEST_F(EnemyBenchTest, TheRuntimeGridIsMadePublishedAndThenToldWhichPlacementItCopies)
{
    int32_t gridUid = 0;
    GridBench world(*bench, [&](EditorLevel* level, int32_t& uid) {
        auto* grid = addPlacement<EditorGrid>(level, uid);
        grid->values.knotsX = 3;
        gridUid = grid->editorObjectUID;
    });
    // The server's creator outside any call, so that each of the spawn's calls travels.
    bench->game->clearSentCalls();
    // Declared outside the lambda because the sent calls are later picked out by this grid's
    // objectUID.
    GridFormation* made = nullptr;
    bench->onServer([&] {
        auto* placement = world.object<EditorGrid>(0, gridUid);
        int32_t sequence = 0;
        made = dynamic_cast<GridFormation*>(placement->spawnInGameObject(sequence));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(placement->findSpawnedObject(0), made);
        EXPECT_EQ(placement->getSpawnedObjectList(), bench->gc(Peer::SERVER)->enemyBackLayer);
        // Spawning records the grid but leaves attaching it to the layer to the caller.
        placement->getSpawnedObjectList()->netAddChild(made);
    });
    // Needed again here: a failed ASSERT inside the lambda leaves just the lambda, and the test
    // would go on with a null pointer.
    ASSERT_NE(made, nullptr);
    // Filled in step, so arguments[i] belongs to calls[i]. Calls aimed at other objects are left
    // out.
    std::vector<std::string> calls, arguments;
    for (const testsupport::SentCall& c : bench->game->sentCalls(Peer::SERVER))
        if (c.targetId == made->objectUID) {
            calls.push_back(c.className);
            arguments.push_back(c.arguments);
        }
    const std::vector<std::string> expected = {"RPCEnemyConstruct", N(RPCZeqBasePostReplicate::staticClass()->name),
                                               N(RPCZeqBasePostReplicateTree::staticClass()->name),
                                               "RPCGridFormationSetupFromEditor"};
    // Compares count and order at once, and stops the test on a mismatch, so that arguments[3]
    // below exists and belongs to the setup call.
    ASSERT_EQ(calls, expected);
    // The placement's UID, as a variable-length integer.
    Packet uid(PACKET_NETWORK, 16);
    uid.doVarInt(gridUid);
    // The whole argument string must match, so the call carries the UID and nothing after it. The
    // length is passed explicitly because the encoded bytes are not text that ends at a zero.
    EXPECT_EQ(arguments[3], std::string(reinterpret_cast<const char*>(uid.data()), size_t(uid.getLength())));
    // The server filed the settings under the UID, where its grid found them.
    EXPECT_NE(bench->gc(Peer::SERVER)->currentLevel->findEditorGrid(gridUid), nullptr);
    // An untouched placement has 4 columns, so 3 shows that the value came from this placement.
    EXPECT_EQ(made->settings.knotsX, 3);
}

TEST_F(EnemyBenchTest, EveryPeersRuntimeGridTakesTheEnabledSettingsAndMatchesThePreview)
{
    int32_t shapedUid = 0, plainUid = 0;
    GridBench world(*bench, [&](EditorLevel* level, int32_t& uid) {
        auto* shaped = addPlacement<EditorGrid>(level, uid);
        EditorGridSettings& v = shaped->values;
        v.knotsX = 6;
        v.knotsY = 3;
        v.gridWidth = 150.0f;
        v.gridHeight = 60.0f;
        v.bColumnMajorHeadings = true;
        // Phases that stand still, so that the runtime's ticks leave them where the preview has them.
        v.bWaveEnabled = true;
        v.waveTimeFactor = 0.0;
        v.wavePhase = 0.5f;
        v.waveAmplitude = 6.0f;
        // Changes one element of the array, so that copying the array's contents is checked as
        // well as the single fields.
        v.waveIntensity[2] = 0.5f;
        v.bRippleEnabled = true;
        v.rippleTimeFactor = 0.0;
        v.rippleCenter = V3(20.0f, -10.0f, 0.0f);
        v.ripplePhase = 1.0f;
        v.rippleAmplitude = 4.0f;
        v.bOffCenterEnabled = true;
        v.offCenterFactor = 0.5f;
        v.bThicknessBulgeEnabled = true;
        // Unequal ends vary the thickness from column to column, so the knot comparison below
        // would notice mirrored or shifted columns.
        v.thicknessLeftValue = 0.5f;
        v.thicknessRightValue = 1.5f;
        v.deformBezierAlignment = 0.75f;
        shapedUid = shaped->editorObjectUID;
        // Every group switched off, its values changed: the grid keeps its own.
        auto* plain = addPlacement<EditorGrid>(level, uid);
        // Odd values behind switches left off: if one were copied regardless of its switch, it
        // would differ from the defaults compared below.
        plain->values.waveAmplitude = 33.0f;
        plain->values.rippleAmplitude = 33.0f;
        plain->values.offCenterFactor = -1.0f;
        plain->values.thicknessLeftValue = 3.0f;
        plain->values.radialGridRadiusInner = 33.0f;
        plainUid = plain->editorObjectUID;
    });
    world.fire(shapedUid);
    world.fire(plainUid);
    // Lets the runtime grids tick further before they are compared with the preview, which would
    // show a phase that moves.
    bench->step(2);
    bench->game->expectSameObjects();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "server" : "client");
        auto* placement = world.object<EditorGrid>(i, shapedUid);
        auto* grid = dynamic_cast<GridFormation*>(placement->findSpawnedObject(0));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->parent, bench->gc(GridBench::PEERS[i])->enemyBackLayer);
        const EditorGridSettings& s = grid->settings;
        EXPECT_EQ(s.knotsX, 6);
        EXPECT_EQ(s.knotsY, 3);
        EXPECT_TRUE(s.bColumnMajorHeadings);
        EXPECT_TRUE(s.bWaveEnabled);
        EXPECT_FLOAT_EQ(s.waveIntensity[2], 0.5f);
        EXPECT_TRUE(s.bRippleEnabled);
        EXPECT_TRUE(s.bOffCenterEnabled);
        EXPECT_TRUE(s.bThicknessBulgeEnabled);
        EXPECT_FLOAT_EQ(s.deformBezierAlignment, 0.75f);
        // The runtime grid and the preview shape the same lattice.
        placement->updateXform();
        // The preview is refreshed on each peer before the comparison, since nothing earlier in
        // this test built it. All 18 knots are then compared.
        placement->tick(0.0, 0.0);
        placement->updatePreview();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                expectNear(grid->getKnotPosition(c, r, nullptr, true), placement->getPreviewKnot(c, r), "knot");

        auto* plain = dynamic_cast<GridFormation*>(world.object<EditorGrid>(i, plainUid)->findSpawnedObject(0));
        ASSERT_NE(plain, nullptr);
        // Default-made settings serve as the reference, so the checks don't repeat the default
        // numbers. They compare exactly, because a value left alone has had no arithmetic done to
        // it.
        const EditorGridSettings own;
        EXPECT_EQ(plain->settings.knotsX, 4);
        EXPECT_FALSE(plain->settings.bWaveEnabled);
        EXPECT_EQ(plain->settings.waveAmplitude, own.waveAmplitude);
        EXPECT_FALSE(plain->settings.bRippleEnabled);
        EXPECT_EQ(plain->settings.rippleAmplitude, own.rippleAmplitude);
        EXPECT_FALSE(plain->settings.bOffCenterEnabled);
        EXPECT_EQ(plain->settings.offCenterFactor, own.offCenterFactor);
        EXPECT_FALSE(plain->settings.bThicknessBulgeEnabled);
        EXPECT_EQ(plain->settings.thicknessLeftValue, own.thicknessLeftValue);
        EXPECT_FALSE(plain->settings.bRadialGrid);
        EXPECT_EQ(plain->settings.radialGridRadiusInner, own.radialGridRadiusInner);
    }
}

TEST_F(EnemyBenchTest, AGridInASpawnerOfThreeIsRecordedUnderSequencesZeroToTwo)
{
    int32_t spawnerUid = 0, gridUid = 0;
    GridBench world(*bench, [&](EditorLevel* level, int32_t& uid) {
        auto* grid = addPlacement<EditorGrid>(level, uid);
        auto* spawner = addPlacement<EditorEnemySpawner>(level, uid);
        spawner->pContainedEnemy.set(grid);
        spawner->instancesToSpawn = 3;
        // Long enough that none of the three grids has left the queue when its contents are read
        // below.
        spawner->initialDelay = 100.0;
        spawnerUid = spawner->editorObjectUID;
        gridUid = grid->editorObjectUID;
    });
    world.fire(spawnerUid);
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
    for (int i = 0; i < 2; ++i) {
        auto* placement = world.object<EditorGrid>(i, gridUid);
        EXPECT_EQ(placement->spawnedCount(), 3) << i;
        std::vector<ZeqBase*> grids;
        for (int32_t s = 0; s < 3; ++s) {
            // The contained placement records the grids itself, one per sequence, although the
            // trigger fired the spawner and not the grid.
            auto* g = dynamic_cast<GridFormation*>(placement->findSpawnedObject(s));
            ASSERT_NE(g, nullptr) << i << " sequence " << s;
            EXPECT_EQ(g->settings.knotsX, 4);
            grids.push_back(g);
        }
        // Compares all three pairs, so one grid filed under two sequences would fail.
        EXPECT_TRUE(grids[0] != grids[1] && grids[1] != grids[2] && grids[0] != grids[2]) << i;
        // The queue holds them, in sequence order.
        auto* queue = dynamic_cast<Enemy*>(world.object<EditorEnemySpawner>(i, spawnerUid)->findSpawnedObject(0));
        ASSERT_NE(queue, nullptr);
        std::vector<ZeqBase*> held;
        queue->forEachHeldObject([&](ZeqBase* o) { held.push_back(o); });
        // Compares pointers in order, so it fails on a missing grid, an extra one or a changed
        // order.
        EXPECT_EQ(held, grids) << i;
    }
}

} // namespace editor_grid_test
