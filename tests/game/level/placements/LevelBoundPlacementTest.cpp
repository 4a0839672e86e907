// The placements that put the level's own objects into play, on the two-peer bench: a trigger
// fires one placement of each kind on every peer, and every peer builds the same objects under the
// same ids, each bound to its placement; the plain kinds take the placement's fire timing and the
// thunder does not. The polyp spawner convulses its vase on the client only. Then the level
// checks that keep a placement without its curve from being fired.
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/crystals/Crystal.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/levelbound/CavePlant.h"
#include "game/enemies/levelbound/Submarine.h"
#include "game/enemies/levelbound/Tentacle.h"
#include "game/enemies/levelbound/Thunder.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/level/CameraRail.h"
#include "game/level/PolypSpawner.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/placements/EditorCrystal.h"
#include "game/level/placements/EditorJellyfish.h"
#include "game/level/placements/EditorSubmarine.h"
#include "game/level/placements/EditorTentacle.h"
#include "game/level/placements/EditorThunder.h"
#include "game/level/placements/EditorUfoPilots.h"
#include "game/level/scenery/EditorCavePlant.h"
#include "game/level/scenery/EditorPolypSpawner.h"
#include "game/level/scenery/SceneryVase.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EffectFixture.h"
#include "support/EnemyBench.h"
#include "support/LevelFireCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace level_bound_placement_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// The editor UIDs in a built level must differ, because the tests find the vase, the trigger and
// the placements by UID. The rail nodes take 10 and 11, these constants 20 to 22, and the nine
// placements 30 to 38.
constexpr int32_t CURVE_UID = 20;
constexpr int32_t VASE_UID = 21;
constexpr int32_t TRIGGER_UID = 22;
// The placements, in the trigger's slots.
constexpr int32_t FIRST_PLACEMENT_UID = 30;
// Used as both the minimum and the maximum, so the range holds one value. 0.75 is exact in binary,
// which lets the tests compare it with EXPECT_EQ.
constexpr double PLACEMENT_FIRE_SEPARATION = 0.75;

// A level with a rail, a curve, a vase and one placement of each kind named by one trigger; every
// peer builds its own.
EditorLevel* buildLevel(const std::function<void(EditorLevel&, EditorTriggerPoint&)>& adjust = {})
{
    // The caller takes over this raw pointer: adopt() hands it to the peer's controller,
    // refusalWithoutCurve() keeps it in a unique_ptr.
    auto* level = new EditorLevel;
    // The layers come first because the vase and the cave plant are added to layers[LAYER_FRONT]
    // further down.
    level->createLayers();
    for (int i = 0; i < 2; ++i) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(10000.0f * float(i), 0.0f, 0.0f);
        // Zero speed keeps the camera where it is during the play tests. A level reader refuses
        // such a rail, so refusalWithoutCurve() replaces the speed before it writes the level.
        node->cameraSpeed = 0.0f;
        node->editorObjectUID = 10 + i;
        level->cameraRailNodeList->addChild(node);
    }
    auto* curve = new EditorBezierPath;
    curve->editorObjectUID = CURVE_UID;
    curve->appendVertex(V3(-200.0f, 0.0f, 0.0f));
    // The two ends lie 400 apart in x and 50 in y, about 403 in a straight line, which leaves room
    // above the 300 the thunder's path length is tested against.
    curve->appendVertex(V3(200.0f, 50.0f, 0.0f));
    level->bezierList->addChild(curve);
    auto* vase = new SceneryVase;
    vase->editorObjectUID = VASE_UID;
    level->layers[EditorLevel::LAYER_FRONT]->addChild(vase);
    auto* trigger = new EditorTriggerPoint;
    trigger->editorObjectUID = TRIGGER_UID;
    level->triggerList->addChild(trigger);

    int32_t uid = FIRST_PLACEMENT_UID;
    int32_t slot = 0;
    // Gives a placement the next UID and the next trigger slot together, so UID =
    // FIRST_PLACEMENT_UID + slot. The order of the calls below is therefore fixed by the tests:
    // the thunder is slot 4 (UID 34), the tentacle 5, the polyp spawner 7 and the plant 8. A new
    // kind belongs at the end, or the slot numbers in the tests shift.
    auto place = [&](A99Object* placement, ZeqBase* list) {
        placement->editorObjectUID = uid++;
        list->addChild(placement);
        // The timing fields belong to EditorEnemy; for any other placement the cast gives null and
        // no timing is set.
        if (auto* enemy = dynamic_cast<EditorEnemy*>(placement)) {
            enemy->autofire_minFireSeparation = PLACEMENT_FIRE_SEPARATION;
            enemy->autofire_maxFireSeparation = PLACEMENT_FIRE_SEPARATION;
        }
        trigger->pSpawned[slot++].set(placement);
    };
    place(new EditorJellyfish, level->miscList);
    place(new EditorSubmarine, level->miscList);
    place(new EditorUfoPilot2, level->miscList);
    place(new EditorUfoPilot4, level->miscList);
    auto* thunder = new EditorThunder;
    thunder->pBezier.set(curve);
    place(thunder, level->miscList);
    auto* tentacle = new EditorTentacle;
    tentacle->pBezier.set(curve);
    place(tentacle, level->miscList);
    place(new EditorCrystal, level->miscList);
    // Three convulsions with no initial delay and one second between them fall due at about 0, 1
    // and 2 seconds after the spawner starts, the times the convulsion test measures.
    auto* spawner = new EditorPolypSpawner;
    spawner->pScenery.set(vase);
    spawner->numConvulsions = 3;
    spawner->initialDelay = 0.0;
    spawner->separationDelay = 1.0;
    place(spawner, level->miscList);
    auto* plant = new EditorCavePlant;
    plant->pBezier.set(curve);
    // Each peer builds its level separately, so the seed is a constant to be the same on both.
    plant->randomSeed = 4242;
    place(plant, level->layers[EditorLevel::LAYER_FRONT]);
    // Runs last, when every UID, link and trigger slot is set, so a callback can look placements
    // up by UID and undo single links.
    if (adjust) adjust(*level, *trigger);
    return level;
}

// The pictures and sounds of everything the trigger puts into play.
std::vector<std::string> placementResources()
{
    // The set drops a name listed twice, so a resource shared by several kinds can be added
    // without checking for it.
    const std::set<std::string> names = {"editor_icons",    "velmorans",           "jellyfish",
                                         "impactSquishes",  "explosionUnderwater", "airBubble",
                                         "engineJellyfish", "submarine",           "torpedo",
                                         "torpedoLaunch",   "debrisNut",           "debrisScrew",
                                         "debrisPanel",     "ufoSaucer",           "ufoPilot",
                                         "engineUfo",       "engineUfoDamaged",    "glassShatterLight",
                                         "impactMetal2s",   "engineSputter",       "explosionMedium",
                                         "debrisGlass",     "debrisGlass2",        "sparkB",
                                         "warningBeam",     "taperBeamBlue",       "beam2a",
                                         "bulletBolt1Back", "bulletBolt1Front",    "zap4",
                                         "electroBeam1",    "flareSmall",          "flareBig",
                                         "thunder2",        "tentacleRoar",        "tentaclePain",
                                         "crystal",         "debrisCrystal",       "glassShatterHeavy",
                                         "impactCrystals",  "cavePlant",           "plantDamage",
                                         "plantDie",        "plantCollect",        "ringC",
                                         "vasePolypSpawn"};
    return {names.begin(), names.end()};
}

// A test calls adopt() once, then fire(), and only then looks at the spawned objects with built(),
// which reads whichever peer it is given.
struct LevelBoundPlacementTest : EnemyBenchTest {
    // Every peer reads the same level, and the rail stands still.
    void adopt(const std::function<void(EditorLevel&, EditorTriggerPoint&)>& adjust = {})
    {
        // The resources go in before the levels are built and before the trigger spawns the
        // objects that use them.
        testsupport::addCreatureResources(*bench->game, 0);
        bench->addContent(placementResources());
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            bench->game->on(peer, [&] {
                // One level per peer: the pointers differ between server and client, and only the
                // UIDs are common to both.
                EditorLevel* level = buildLevel(adjust);
                level->postLoad();
                bench->gc(peer)->adoptLevel(level);
                // As a level file gives them: the skins and the curve's length after loading.
                for (ZeqBase* list : {level->bezierList, static_cast<ZeqBase*>(level->layers[EditorLevel::LAYER_FRONT]),
                                      level->miscList})
                    for (ZeqBase* c = list->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
                        // The bezier list is walked first, so the curve has been through this
                        // before the plant in the front layer and the thunder and tentacle in
                        // miscList, which refer to it.
                        c->netPostReplicate();
                        c->netPostReplicateTree();
                    }
            });
    }
    void fire()
    {
        // Only the server makes the call. It names the trigger by UID because each peer has its
        // own trigger object, and the step after it gives the call time to reach the client.
        bench->onServer([&] { RPCTestLevelFire(bench->gc(Peer::SERVER), TRIGGER_UID).call(); });
        bench->step();
    }
    // Looks up every object id the peer knows and keeps those that are a T or derive from it. The
    // tests expect a size of 1, which shows both that the object exists and that it was not built
    // twice.
    template <class T> std::vector<T*> built(Peer peer) const
    {
        std::vector<T*> out;
        for (const testsupport::ObjectEntry& e : bench->game->objects(peer))
            if (auto* o = dynamic_cast<T*>(bench->game->role(peer).lookupObject(e.id))) out.push_back(o);
        return out;
    }
    // Gives null when the peer has no EditorLevel or the level has no such vase, so a test checks
    // the result before using it.
    SceneryVase* vase(Peer peer) const
    {
        EditorLevel* level = dynamic_cast<EditorLevel*>(bench->gc(peer)->currentLevel);
        return level ? dynamic_cast<SceneryVase*>(level->findSceneryByUID(VASE_UID)) : nullptr;
    }
};

TEST_F(LevelBoundPlacementTest, OneTriggerBuildsTheSameBoundObjectsOnEveryPeer)
{
    adopt();
    fire();
    bench->game->expectSameObjects();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        GameController* gc = bench->gc(peer);
        // Searches the level of the peer under test, so an object is compared with its own peer's
        // placement and not with the other's.
        auto placement = [&](int32_t slot) {
            return dynamic_cast<A99Object*>(
                dynamic_cast<EditorLevel*>(gc->currentLevel)->findReferencedObject(FIRST_PLACEMENT_UID + slot));
        };
        // Each placement recorded what it made under sequence 0, in the list it names.
        const struct {
            const char* kind;
            ZeqBase* list;
        } slots[] = {{"Jellyfish", gc->enemyLayer},      {"Submarine", gc->enemyLayer},
                     {"UfoPilotZapper", gc->enemyLayer}, {"UfoPilotBomber", gc->enemyLayer},
                     {"Thunder", gc->enemyLayer},        {"Tentacle", gc->enemyLayer},
                     {"CrystalScenery", gc->enemyLayer}, {"PolypSpawner", gc->polypSpawnerList},
                     {"CavePlant", gc->cavePlantList}};
        // The rows above stand in the order of the place() calls in buildLevel(). Row 7, for
        // example, is UID 37, the polyp spawner, whose object must be in polypSpawnerList.
        for (int32_t i = 0; i < 9; ++i) {
            A99Object* p = placement(i);
            ASSERT_NE(p, nullptr) << i;
            ZeqBase* made = p->findSpawnedObject(0);
            ASSERT_NE(made, nullptr) << slots[i].kind;
            // Compares the name of the exact class, so a base class or a subclass in its place
            // would fail.
            EXPECT_EQ(wideToUtf8(made->getClass()->getReadableName()), slots[i].kind);
            EXPECT_EQ(made->getParent(), slots[i].list) << slots[i].kind;
        }
        // Bound to their placements.
        ASSERT_EQ(built<Submarine>(peer).size(), 1u);
        EXPECT_EQ(built<Submarine>(peer)[0]->getPlacement(), dynamic_cast<SubmarinePlacement*>(placement(1)));
        ASSERT_EQ(built<Tentacle>(peer).size(), 1u);
        EXPECT_EQ(built<Tentacle>(peer)[0]->getPlacement(), dynamic_cast<TentaclePlacement*>(placement(5)));
        EXPECT_FALSE(built<Tentacle>(peer)[0]->path.totalLength <= 0.0f);
        ASSERT_EQ(built<CrystalScenery>(peer).size(), 1u);
        EXPECT_EQ(built<CrystalScenery>(peer)[0]->placement.get(), placement(6));
        ASSERT_EQ(built<PolypSpawner>(peer).size(), 1u);
        // The field called vase holds the EditorPolypSpawner placement, not the SceneryVase; the
        // scenery is what that placement's pScenery names.
        EXPECT_EQ(built<PolypSpawner>(peer)[0]->vase.get(), placement(7));
        ASSERT_EQ(built<CavePlant>(peer).size(), 1u);
        // The thunder runs along the curve, without the placement's fire timing; the others take it.
        ASSERT_EQ(built<Thunder>(peer).size(), 1u);
        Thunder* thunder = built<Thunder>(peer)[0];
        EXPECT_GT(thunder->path.totalLength, 300.0f);
        EXPECT_NE(thunder->fireIntervalMin, PLACEMENT_FIRE_SEPARATION);
        ASSERT_EQ(built<Jellyfish>(peer).size(), 1u);
        EXPECT_EQ(built<Jellyfish>(peer)[0]->fireIntervalMin, PLACEMENT_FIRE_SEPARATION);
        ASSERT_EQ(built<UfoPilotBomber>(peer).size(), 1u);
        EXPECT_EQ(built<UfoPilotBomber>(peer)[0]->fireIntervalMin, PLACEMENT_FIRE_SEPARATION);
    }
}

TEST_F(LevelBoundPlacementTest, ThePolypSpawnerConvulsesItsVaseOnTheClientOnlyAtItsIntervals)
{
    adopt();
    fire();
    // Convulsions, with their sound, at the first tick and then every second, three in all.
    std::vector<double> heardAt;
    double elapsed = 0.0;
    // fire() has already run one step, so the first convulsion may have sounded by now; it is then
    // entered as time 0.
    size_t heard = bench->sounds(Peer::CLIENT, "vasePolypSpawn").size();
    if (heard > 0) heardAt.push_back(0.0);
    // Four seconds run well past the third convulsion at about 2, so a fourth one at 3 would be
    // counted and fail the test.
    while (elapsed < 4.0) {
        bench->step();
        elapsed += testsupport::EnemyBench::STEP;
        const size_t now = bench->sounds(Peer::CLIENT, "vasePolypSpawn").size();
        // The sound list grows over the run, so only the entries added in this step are new. Each
        // gets its own time, and two in one step still count as two.
        for (; heard < now; ++heard)
            heardAt.push_back(elapsed);
    }
    ASSERT_EQ(heardAt.size(), 3u);
    const double step = testsupport::EnemyBench::STEP;
    // A sound is noticed only at the end of the step it falls in, hence the tolerance of one step;
    // 1e-9 absorbs the rounding from adding up the steps.
    EXPECT_LE(heardAt[0], step + 1e-9);
    EXPECT_NEAR(heardAt[1] - heardAt[0], 1.0, step + 1e-9);
    // Measured from the first convulsion and not from the second, so the tolerance stays one step
    // instead of adding up.
    EXPECT_NEAR(heardAt[2] - heardAt[0], 2.0, step + 1e-9);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "vasePolypSpawn").empty());
    ASSERT_NE(vase(Peer::SERVER), nullptr);
    EXPECT_EQ(vase(Peer::SERVER)->convulsionCount(), 0);
}

TEST_F(LevelBoundPlacementTest, EmptyingTheControllersListsLeavesNothingBoundToTheLevel)
{
    adopt();
    fire();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        // Both lists must hold something beforehand, or finding them empty afterwards would prove
        // nothing.
        EXPECT_NE(bench->gc(peer)->polypSpawnerList->getFirstChild(), nullptr);
        EXPECT_NE(bench->gc(peer)->cavePlantList->getFirstChild(), nullptr);
    }
    // A new planet's level: the old one's spawned objects go first; the server's deletions reach
    // the client.
    bench->onServer([&] { bench->gc(Peer::SERVER)->emptyLevelLists(); });
    bench->step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(bench->gc(peer)->polypSpawnerList->getFirstChild(), nullptr);
        EXPECT_EQ(bench->gc(peer)->cavePlantList->getFirstChild(), nullptr);
    }
    // Compares all objects of the two peers, so one deleted on the server but left on the client
    // would show here too.
    bench->game->expectSameObjects();
}

// ---- the level checks ----

// The level's bytes with the curve taken from one kind, and the first reason a reader refuses it.
std::string refusalWithoutCurve(const std::function<void(EditorLevel&)>& unlink)
{
    // The unlinking happens inside buildLevel(), after everything is linked, so the level written
    // below differs from the good one only by what the callback changed and by the rail speed.
    std::unique_ptr<EditorLevel> level(buildLevel([&](EditorLevel& l, EditorTriggerPoint&) { unlink(l); }));
    // A file's rail moves: the standing rail of the play tests is no level a reader takes.
    for (ZeqBase* c = level->cameraRailNodeList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        static_cast<EditorCameraRailNode*>(c)->cameraSpeed = CameraRail::MIN_SPEED;
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    UString reason;
    // load() returns no level when it refuses the bytes and puts the cause in reason. An empty
    // result from this function therefore means the level was accepted.
    std::unique_ptr<EditorLevel> read(LevelFile::load(file.data(), file.getLength(), reason));
    return read ? std::string() : wideToUtf8(reason);
}

// These checks only write and read a level, so they do without the two-peer bench.
struct LevelBoundPlacementCheckTest : effecttest::EffectFixture {
};

TEST_F(LevelBoundPlacementCheckTest, APlacementWithoutItsCurveIsRefusedOnlyWhenSomethingFiresIt)
{
    // The unchanged level must pass first; otherwise a refusal below could come from something
    // other than the missing curve.
    EXPECT_EQ(refusalWithoutCurve([](EditorLevel&) {}), "");
    const struct {
        const char* kind;
        int32_t slot;
    } rows[] = {{"EditorThunder", 4}, {"EditorTentacle", 5}, {"EditorCavePlant", 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // The row's UID finds one placement, and of the three casts only the one for its class
        // gives a pointer, so a single curve link is cleared per row.
        auto unlink = [&](EditorLevel& level) {
            auto* p = level.findReferencedObject(FIRST_PLACEMENT_UID + row.slot);
            if (auto* t = dynamic_cast<EditorThunder*>(p)) t->pBezier.set(nullptr);
            if (auto* t = dynamic_cast<EditorTentacle*>(p)) t->pBezier.set(nullptr);
            if (auto* c = dynamic_cast<EditorCavePlant*>(p)) c->pBezier.set(nullptr);
        };
        const std::string reason = refusalWithoutCurve(unlink);
        // The reason must name both the field and the placement's kind, so a refusal on other
        // grounds does not pass for this one.
        EXPECT_NE(reason.find("pBezier names no curve"), std::string::npos) << reason;
        EXPECT_NE(reason.find(row.kind), std::string::npos) << reason;
        // Nothing fires it: the level is taken.
        EXPECT_EQ(refusalWithoutCurve([&](EditorLevel& level) {
                      unlink(level);
                      auto* trigger =
                          EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level.triggerList, TRIGGER_UID);
                      // Empties only this row's slot and leaves the other eight as they are. For
                      // the thunder that makes a gap at slot 4 between used slots, which the
                      // reader must accept as well.
                      trigger->pSpawned[row.slot].set(nullptr);
                  }),
                  "");
    }
}

} // namespace level_bound_placement_test
