// Terrain: the default terrain of the construct call, the strict inside test with its degenerate
// pieces, the height edits and the resize, a terrain read from a level file, and the server's
// crash test of a ship inside a collision terrain or on its edge.
#include "game/level/scenery/EditorTerrain.h"

#include "engine/core/stream/ObjectPacket.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/player/PlayerObject.h"
#include "support/EffectFixture.h"
#include "support/EnemyBench.h"

#include <gtest/gtest.h>

#include <memory>

namespace editor_terrain_test
{

using testsupport::Peer;

struct EditorTerrainTest : effecttest::EffectFixture {
    // A terrain of n points w apart, every top at `top` and bottom at `bottom`.
    static std::unique_ptr<EditorTerrain> flat(int32_t n, int32_t w, float top, float bottom)
    {
        auto t = std::make_unique<EditorTerrain>();
        t->updateXform();
        t->resizeTerrain(n, w);
        for (int32_t i = 0; i < n; ++i)
            t->setHeights(top, bottom, i);
        return t;
    }
};

TEST_F(EditorTerrainTest, TheConstructCallMakesTheDefaultCosineTerrain)
{
    EditorTerrain t;
    t.updateXform();
    t.local_construct();
    ASSERT_EQ(t.segments, 256);
    EXPECT_EQ(t.segmentWidth, 32);
    EXPECT_EQ(t.totalWidth, 8160.0f);
    EXPECT_NEAR(t.heights[0][0], 700.0f, 1e-3f);
    EXPECT_NEAR(t.heights[0][255], 700.0f, 1e-3f);
    EXPECT_NEAR(t.heights[0][127], 100.0f, 0.1f);
    EXPECT_NEAR(t.heights[0][128], 100.0f, 0.1f);
    for (int32_t i = 0; i < t.segments; ++i)
        ASSERT_EQ(t.heights[1][i], 0.0f) << i;
    EXPECT_NEAR(t.totalHeight, 700.0f, 1e-3f);
    // The points are centred on the origin.
    EXPECT_EQ(t.getPoint(EditorTerrain::EDGE_TOP, 0).x, -4080.0f);
    EXPECT_EQ(t.getPoint(EditorTerrain::EDGE_TOP, 255).x, 4080.0f);
    // An edited flat bottom has the normal straight down-up and heading 0.
    EXPECT_NEAR(t.normals[1][100].y, 1.0f, 1e-6f);
    EXPECT_NEAR(t.headings[1][100], 0.0f, 1e-6f);
}

TEST_F(EditorTerrainTest, APointCountsAsInsideOnlyStrictlyBetweenTheEdges)
{
    // Three points 100 apart (x from -100 to 100), top 50, bottom -50.
    auto t = flat(3, 100, 50.0f, -50.0f);
    const struct {
        const char* name;
        V3 at;
        bool bInside;
    } rows[] = {
        {"middle", V3(0.0f, 0.0f, 0.0f), true},
        {"just below the top", V3(30.0f, 49.99f, 0.0f), true},
        {"on the top edge", V3(30.0f, 50.0f, 0.0f), false},
        {"on the bottom edge", V3(-70.0f, -50.0f, 0.0f), false},
        {"above", V3(0.0f, 60.0f, 0.0f), false},
        {"left of the terrain", V3(-100.5f, 0.0f, 0.0f), false},
        {"right of the terrain", V3(100.5f, 0.0f, 0.0f), false},
        {"at the right end", V3(100.0f, 0.0f, 0.0f), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(t->isPointInside(row.at), row.bInside) << row.name;
    // Moved by its place: the same local point is inside.
    t->setPosition(V3(1000.0f, 500.0f, 0.0f));
    EXPECT_TRUE(t->isPointInside(V3(1000.0f, 500.0f, 0.0f)));
    EXPECT_FALSE(t->isPointInside(V3(0.0f, 0.0f, 0.0f)));

    // Pieces that make no band answer "not inside" (one point divided by zero).
    auto one = flat(1, 100, 50.0f, -50.0f);
    EXPECT_FALSE(one->isPointInside(V3(0.0f, 0.0f, 0.0f)));
    auto none = flat(3, 0, 50.0f, -50.0f);
    EXPECT_FALSE(none->isPointInside(V3(0.0f, 0.0f, 0.0f)));
    EditorTerrain empty;
    empty.updateXform();
    EXPECT_FALSE(empty.isPointInside(V3(0.0f, 0.0f, 0.0f)));
}

TEST_F(EditorTerrainTest, HeightEditsKeepTheBottomBelowTheTopAndResizingKeepsTheHeights)
{
    auto t = flat(4, 10, 100.0f, 0.0f);
    // A bottom above the top stores the top; KEEP_HEIGHT keeps an edge; indices are clamped.
    t->setHeights(80.0f, 120.0f, 1);
    EXPECT_EQ(t->heights[0][1], 80.0f);
    EXPECT_EQ(t->heights[1][1], 80.0f);
    t->setHeights(EditorTerrain::KEEP_HEIGHT, 10.0f, 99);
    EXPECT_EQ(t->heights[0][3], 100.0f);
    EXPECT_EQ(t->heights[1][3], 10.0f);
    t->setHeights(90.0f, EditorTerrain::KEEP_HEIGHT, -5);
    EXPECT_EQ(t->heights[0][0], 90.0f);
    EXPECT_EQ(t->heights[1][0], 0.0f);

    const float before = t->totalHeight;
    t->resizeTerrain(6, 20);
    ASSERT_EQ(t->segments, 6);
    EXPECT_EQ(t->totalWidth, 100.0f);
    const float tops[] = {90.0f, 80.0f, 100.0f, 100.0f, 256.0f, 256.0f};
    const float bottoms[] = {0.0f, 80.0f, 0.0f, 10.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(t->heights[0][i], tops[i]) << i;
        EXPECT_EQ(t->heights[1][i], bottoms[i]) << i;
    }
    EXPECT_EQ(t->normals[1][5].y, -1.0f);
    EXPECT_EQ(t->totalHeight, before);
    t->resizeTerrain(2, 20);
    ASSERT_EQ(t->segments, 2);
    EXPECT_EQ(t->heights[0][1], 80.0f);
}

TEST_F(EditorTerrainTest, ALevelFileKeepsTheTerrainAndItsResizeArgumentsAndRefusesAScaleOfZero)
{
    auto write = [](float scaleX) {
        auto level = std::make_unique<EditorLevel>();
        level->createLayers();
        for (int i = 0; i < 2; ++i) {
            auto* node = new EditorCameraRailNode;
            node->position = V3(0.0f, 100.0f * i, 0.0f);
            node->editorObjectUID = 1 + i;
            level->cameraRailNodeList->addChild(node);
        }
        auto* t = new EditorTerrain;
        t->editorObjectUID = 5;
        t->resizeTerrain(3, 100);
        t->setHeights(50.0f, -50.0f, 1);
        // As a damaged or hand-made file may hold it.
        t->scale.x = scaleX;
        t->resizeCall.segments = 40;
        t->resizeCall.segmentWidth = 16;
        level->terrainList->addChild(t);
        ObjectPacket file(PACKET_FILEFORM);
        ZeqBase* root = level.get();
        file.doPointer2(root);
        return std::vector<uint8_t>(file.data(), file.data() + file.getLength());
    };
    const std::vector<uint8_t> bytes = write(1.0f);
    UString reason;
    std::unique_ptr<EditorLevel> read(LevelFile::load(bytes.data(), int32_t(bytes.size()), reason));
    ASSERT_NE(read, nullptr) << wideToUtf8(reason);
    auto* t = EditorLevel::findEditorObjectByUID<EditorTerrain>(read->terrainList, 5);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->segments, 3);
    EXPECT_EQ(t->heights[0][1], 50.0f);
    EXPECT_EQ(t->heights[1][1], -50.0f);
    EXPECT_EQ(t->resizeCall.segments, 40);
    EXPECT_EQ(t->resizeCall.segmentWidth, 16);
    EXPECT_TRUE(t->isPointInside(V3(0.0f, 0.0f, 0.0f)));

    const std::vector<uint8_t> flattened = write(0.0f);
    std::unique_ptr<EditorLevel> refused(LevelFile::load(flattened.data(), int32_t(flattened.size()), reason));
    EXPECT_EQ(refused, nullptr);
    // Every placed object's scale is checked first; the terrain's own check says it too.
    EXPECT_NE(wideToUtf8(reason).find("@5 (EditorTerrain): scale.x is 0"), std::string::npos) << wideToUtf8(reason);
    EditorTerrain flat;
    flat.scale.x = 0.0f;
    std::vector<UString> errors, warnings;
    flat.checkLevelData({}, errors, warnings);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(wideToUtf8(errors[0]).find("cannot be undone"), std::string::npos) << wideToUtf8(errors[0]);
}

// ---- the crash test ----

using TerrainCrashTest = testsupport::EnemyBenchTest;

TEST_F(TerrainCrashTest, AShipInsideACollisionTerrainCrashesAndOneOnItsEdgeDoesNot)
{
    const struct {
        const char* name;
        float above; // the terrain's top above the ship's point in the level
        bool bCollisions;
        bool bCrash;
    } rows[] = {
        {"inside", 40.0f, true, true},
        {"on the top edge", 0.0f, true, false},
        {"inside, not used for collisions", 40.0f, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bench = std::make_unique<testsupport::EnemyBench>(engine);
        bench->placeShip(V3(0.0f, -100.0f, 0.0f));
        bench->onServer([&] {
            GameController* gc = bench->gc(Peer::SERVER);
            auto* level = new EditorLevel;
            level->createLayers();
            level->postLoad();
            gc->adoptLevel(level);
            PlayerObject* ship = bench->ship(Peer::SERVER);
            const V3 at = gc->worldToLevel(ship->position);
            auto* t = new EditorTerrain;
            t->editorObjectUID = 1;
            t->position = V3(at.x, 0.0f, at.z);
            t->bUseForCollisions = row.bCollisions;
            t->updateXform();
            t->resizeTerrain(3, 400);
            for (int32_t i = 0; i < 3; ++i)
                t->setHeights(at.y + row.above, at.y - 200.0f, i);
            level->terrainList->addChild(t);
            ship->attachedObjects->netDeleteChildren();
            ship->netGotoState(PlayerObject::ACTIVE, 0.0);
        });
        bench->step(3);
        EXPECT_EQ(bench->ship(Peer::SERVER)->state == PlayerObject::DESTROYED, row.bCrash);
        EXPECT_EQ(bench->ship(Peer::CLIENT)->state == PlayerObject::DESTROYED, row.bCrash);
        bench.reset();
    }
}

} // namespace editor_terrain_test
