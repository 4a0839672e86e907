// The level's scenery: where a terrain decoration's strip starts on its terrain, the counts it
// raises and the level check's words about them, its death with its terrain; the vase's
// travelling convulsions; the cave plant's stem, fruit and fronds from its seed.
#include "engine/core/stream/ObjectPacket.h"
#include "engine/media/images/Skin.h"
#include "game/effects/MeshSkin.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/scenery/EditorCavePlant.h"
#include "game/level/scenery/EditorTerrain.h"
#include "game/level/scenery/SceneryTerrainDeco.h"
#include "game/level/scenery/SceneryVase.h"
#include "support/EffectFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scenery_decoration_test
{

struct SceneryDecorationTest : effecttest::EffectFixture {
    // A level with a terrain of 11 points 10 apart (x from -50 to 50) at x = 200, top 20, bottom 0.
    SceneryDecorationTest()
    {
        level = std::make_unique<EditorLevel>();
        level->createLayers();
        terrain = new EditorTerrain;
        terrain->editorObjectUID = 1;
        terrain->position = V3(200.0f, 0.0f, 0.0f);
        terrain->updateXform();
        terrain->resizeTerrain(11, 10);
        for (int32_t i = 0; i < 11; ++i)
            terrain->setHeights(20.0f + float(i), 0.0f, i);
        level->terrainList->addChild(terrain);
    }
    SceneryTerrainDeco* decoAt(float anchorX, int32_t segments = 4)
    {
        auto* deco = new SceneryTerrainDeco;
        deco->editorObjectUID = nextUid++;
        deco->local_construct(terrain, quad(u"beam:0"), segments, 0);
        deco->anchorPosition = V3(anchorX, 0.0f, 0.0f);
        level->layers[EditorLevel::LAYER_FRONT]->addChild(deco);
        deco->netPostReplicate();
        deco->netPostReplicateTree();
        return deco;
    }
    std::unique_ptr<EditorLevel> level;
    EditorTerrain* terrain = nullptr;
    int32_t nextUid = 10;
};

TEST_F(SceneryDecorationTest, TheAnchorChoosesTheStartPointAndTheStripSitsOnThatPoint)
{
    const struct {
        float anchorX;
        int32_t start;
    } rows[] = {{-1000.0f, 0}, {150.0f, 0}, {200.0f, 5}, {222.0f, 7}, {250.0f, 10}, {1000.0f, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.anchorX);
        SceneryTerrainDeco* deco = decoAt(row.anchorX);
        EXPECT_EQ(deco->skinStartingSegmentX, row.start);
        // Its place is the terrain's point there, in the terrain's space: its transform follows it.
        EXPECT_EQ(deco->position.x, -50.0f + 10.0f * float(row.start));
        EXPECT_EQ(deco->position.y, 20.0f + float(row.start));
        EXPECT_EQ(deco->postMatrix[3][0], 200.0f);
        ASSERT_NE(deco->strip(), nullptr);
        EXPECT_EQ(deco->strip()->_knotsX, 4);
        EXPECT_EQ(deco->strip()->_knotsY, 2);
    }
    // Moving the decoration slides its anchor along the terrain.
    SceneryTerrainDeco* deco = decoAt(150.0f);
    deco->moveBy(30.0f, 0.0f, 0.0f);
    EXPECT_EQ(deco->skinStartingSegmentX, 3);
}

TEST_F(SceneryDecorationTest, ASkinMadeAfterLoadingIsNoPartOfTheRecordWritten)
{
    // Written after loading (the editor's save, a copy through a packet), a decoration's record
    // holds no skin: it made its own, which names no resource.
    SceneryTerrainDeco* deco = decoAt(200.0f);
    Skin* made = deco->pSkin;
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(deco->bOwnsSkin);
    ObjectPacket out(PACKET_FILEFORM, 1 << 16);
    ZeqBase* written = deco;
    out.doPointer2(written);
    EXPECT_EQ(deco->pSkin, made) << "still shown";
    out.rewindToRead();
    ZeqBase* read = nullptr;
    out.doPointer2(read);
    ASSERT_FALSE(out.hasReadError());
    std::unique_ptr<ZeqBase> copy(read);
    auto* back = dynamic_cast<SceneryTerrainDeco*>(copy.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pSkin, nullptr);
    EXPECT_EQ(back->pSkinRefQuad, deco->pSkinRefQuad);
    EXPECT_EQ(back->skinStartingSegmentX, deco->skinStartingSegmentX);
    // The file form writes the terrain the decoration stands on whole: the copy has its own.
    EditorTerrain* copiedTerrain = back->terrain() != deco->terrain() ? back->terrain() : nullptr;
    copy.reset();
    delete copiedTerrain;
}

TEST_F(SceneryDecorationTest, CountsBelowTwoAreRaisedToTwoAndTheCheckWarnsOfThem)
{
    SceneryTerrainDeco* deco = decoAt(200.0f, 1);
    deco->skinSegmentsY = 0;
    deco->refresh();
    ASSERT_NE(deco->strip(), nullptr);
    EXPECT_EQ(deco->strip()->_knotsX, 2);
    EXPECT_EQ(deco->strip()->_knotsY, 2);
    std::vector<UString> errors, warnings;
    deco->checkLevelData({}, errors, warnings);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(wideToUtf8(warnings[0]), "skinSegmentsX is 1; the strip takes 2");
    deco->skinSegmentsX = SceneryTerrainDeco::MAX_SEGMENTS + 1;
    deco->pTerrain.set(nullptr);
    errors.clear();
    deco->checkLevelData({}, errors, warnings);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SceneryDecorationTest, DeletingTheTerrainRemovesItsDecorations)
{
    SceneryTerrainDeco* first = decoAt(160.0f);
    SceneryTerrainDeco* second = decoAt(240.0f);
    ZeqBase* layer = level->layers[EditorLevel::LAYER_FRONT];
    delete terrain;
    terrain = nullptr;
    EXPECT_TRUE(first->bDead);
    EXPECT_TRUE(second->bDead);
    EXPECT_FALSE(first->pTerrain.isSet());
    EXPECT_FALSE(first->constructCall.terrain.isSet());
    // The layer's next pass deletes them.
    layer->tick(1.0, 0.016);
    EXPECT_EQ(layer->getFirstChild(), nullptr);
}

TEST_F(SceneryDecorationTest, AConvulsionSwellsTheVaseAsItTravelsAndEndsAfterOneOverItsTimeFactor)
{
    SceneryVase vase;
    vase.pRefQuad = quad(u"beam:0");
    vase.netPostReplicate();
    MeshSkin* mesh = vase.mesh();
    ASSERT_NE(mesh, nullptr);
    // The lowest detail level.
    EXPECT_EQ(mesh->_knotsX, SceneryVase::KNOTS_X_LOW);
    EXPECT_EQ(mesh->_knotsY, SceneryVase::KNOTS_Y_LOW);
    vase.addConvulsion(0.5f, 0.25f);
    EXPECT_EQ(vase.convulsionCount(), 1);
    // At progress 0.5 the swelling is centred on the middle: about 1.5 times as thick there.
    static_cast<VaseConvulsion*>(vase.convulsions.getFirstChild())->progress = 0.5f;
    vase.bend();
    float thickest = 0.0f;
    int at = -1;
    for (int c = 0; c < mesh->_knotsX; ++c)
        if (mesh->thicknessTop[size_t(c)] > thickest) {
            thickest = mesh->thicknessTop[size_t(c)];
            at = c;
        }
    // The raised cosine of amplitude 0.5 peaks between columns 3 and 4 of the eight.
    EXPECT_GT(thickest, 1.4f);
    EXPECT_LE(thickest, 1.5f);
    EXPECT_TRUE(at == 3 || at == 4) << at;
    // From progress 0 it lasts 4 seconds at the time factor 0.25.
    static_cast<VaseConvulsion*>(vase.convulsions.getFirstChild())->progress = 0.0f;
    double time = 0.0;
    int frames = 0;
    while (vase.convulsionCount() > 0 && frames < 1000) {
        time += 0.05;
        vase.tick(time, 0.05);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.05, 4.0, 0.051);
    for (int c = 0; c < mesh->_knotsX; ++c)
        EXPECT_EQ(mesh->thicknessTop[size_t(c)], 1.0f) << c;
}

// ---- the cave plant ----

struct CavePlantTest : SceneryDecorationTest {
    // A straight curve along x of that length, and a plant on it.
    EditorCavePlant* plantAlong(float length, uint32_t seed = 77)
    {
        auto* curve = new EditorBezierPath;
        curve->editorObjectUID = nextUid++;
        curve->appendVertex(V3(0.0f, 0.0f, 0.0f));
        curve->appendVertex(V3(length, 0.0f, 0.0f));
        level->bezierList->addChild(curve);
        curve->netPostReplicateTree();
        auto* plant = new EditorCavePlant;
        plant->editorObjectUID = nextUid++;
        plant->randomSeed = int32_t(seed);
        plant->pBezier.set(curve);
        level->layers[EditorLevel::LAYER_FRONT]->addChild(plant);
        plant->netPostReplicate();
        plant->netPostReplicateTree();
        return plant;
    }
    struct Frond {
        V3 position, rotation, scale;
        Skin* skin;
    };
    static std::vector<Frond> frondsOf(const EditorCavePlant& plant)
    {
        std::vector<Frond> out;
        for (ZeqBase* c = plant.fronds.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* r = static_cast<Renderable*>(c);
            out.push_back({r->position, r->rotation, r->scale, r->pSkin});
        }
        return out;
    }
};

TEST_F(CavePlantTest, TheSameSeedGivesTheSameFrondsAndAShortStemNone)
{
    EditorCavePlant* plant = plantAlong(800.0f);
    const std::vector<Frond> first = frondsOf(*plant);
    ASSERT_GE(first.size(), 3u);
    plant->refresh();
    const std::vector<Frond> again = frondsOf(*plant);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].position.x, first[i].position.x) << i;
        EXPECT_EQ(again[i].rotation.z, first[i].rotation.z) << i;
        EXPECT_EQ(again[i].scale.y, first[i].scale.y) << i;
        EXPECT_EQ(again[i].skin, first[i].skin) << i;
        // Along the stem, each frond between the base and 100 units short of the tip.
        EXPECT_LT(first[i].position.x, 700.5f) << i;
        EXPECT_GT(first[i].position.x, -0.5f) << i;
        EXPECT_TRUE(first[i].skin == quad(u"cavePlant:2") || first[i].skin == quad(u"cavePlant:3")) << i;
    }
    // Another seed, other fronds.
    plant->randomSeed = 78;
    plant->refresh();
    const std::vector<Frond> other = frondsOf(*plant);
    EXPECT_TRUE(other.size() != first.size() || other[0].scale.y != first[0].scale.y ||
                other[0].rotation.z != first[0].rotation.z);

    // A stem shorter than 100 x the scaling has none; the fruit sits at the tip.
    const struct {
        float length;
        float scaling;
    } bare[] = {{99.0f, 1.0f}, {180.0f, 2.0f}};
    for (const auto& row : bare) {
        EditorCavePlant* small = plantAlong(row.length);
        small->overallScaling = row.scaling;
        small->refresh();
        EXPECT_EQ(small->frondCount(), 0) << row.length;
        EXPECT_NEAR(small->getTipPosition().x, row.length, 0.5f) << row.length;
        EXPECT_NEAR(small->fruit.position.x, row.length, 0.5f) << row.length;
        EXPECT_EQ(small->fruit.pSkin, quad(u"cavePlant:1"));
    }
}

TEST_F(CavePlantTest, WithoutAPathTheTipIsTheOriginAndThereIsNoFruit)
{
    auto* plant = new EditorCavePlant;
    plant->editorObjectUID = nextUid++;
    plant->position = V3(300.0f, 40.0f, 0.0f);
    level->layers[EditorLevel::LAYER_FRONT]->addChild(plant);
    plant->netPostReplicate();
    plant->netPostReplicateTree();
    const V3 tip = plant->getTipPosition();
    EXPECT_EQ(tip.x, 0.0f);
    EXPECT_EQ(tip.y, 0.0f);
    EXPECT_EQ(tip.z, 0.0f);
    EXPECT_EQ(plant->getEndHeading(), 0.0f);
    EXPECT_EQ(plant->fruit.pSkin, nullptr);
    EXPECT_EQ(plant->frondCount(), 0);
    // A stem as long as its image, laid straight.
    ASSERT_NE(plant->stem(), nullptr);
    EXPECT_EQ(plant->stem()->_knotsX, 2);
    // A scaling that would never end the walk down the stem is refused by the check.
    plant->overallScaling = 0.0f;
    std::vector<UString> errors, warnings;
    plant->checkLevelData({}, errors, warnings);
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace scenery_decoration_test
