// What the tests of the level's own hazards share: placements that stand in for the level's
// editor objects (each spawning its hazard as the level's do, on every peer), the same small
// level built on every peer and adopted by its controller, the call that spawns a placement on
// every peer as a trigger does, the camera rail set alike everywhere, and the pictures and sounds
// the hazards look up.
#pragma once

#include "engine/core/files/FileManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/images/Quad.h"
#include "game/enemies/levelbound/CavePlant.h"
#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/enemies/levelbound/Submarine.h"
#include "game/enemies/levelbound/Tentacle.h"
#include "game/enemies/levelbound/Thunder.h"
#include "game/level/BezierPath.h"
#include "game/level/CameraRail.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/Scenery.h"
#include "game/session/GameController.h"
#include "support/LevelFireCall.h"
#include "support/TestSupport.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace levelboundtest
{

using creaturetest::ShipStandIn;
using testsupport::EnemyBench;
using testsupport::Peer;
using testsupport::PeerGameOptions;

// A curve through points, each vertex's tangent a third of the way to the next point.
inline void fillCurve(BezierPath& path, const std::vector<V3>& points)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const V3& a = points[i];
        const V3& b = points[i + 1 < points.size() ? i + 1 : i];
        const V3& before = points[i > 0 ? i - 1 : 0];
        const V3 towards =
            i + 1 < points.size() ? V3(b.x - a.x, b.y - a.y, 0.0f) : V3(a.x - before.x, a.y - before.y, 0.0f);
        path.addVertex(a, V3(towards.x / 3.0f, towards.y / 3.0f, 0.0f));
    }
}

// Where the spawned hazards go: the enemy layer, as a level's placements put them.
inline ZeqBase* hazardList()
{
    GameController* gc = GameController::current();
    return gc ? gc->enemyLayer : nullptr;
}

// The registration protocol of a placement's spawn, on every peer.
template <class T> T* spawnHazard(A99Object* placement, int32_t sequence, const std::function<void(T*)>& construct)
{
    auto* made = new T;
    NetRoleBase::current()->registerObject(made, 0);
    construct(made);
    made->netCallPostReplicate();
    made->netCallPostReplicateTree();
    placement->runtime_addSpawnedObject(sequence, made);
    return made;
}

// A tentacle's placement: a 256-unit texture along a straight 400-unit curve to the right.
class TestTentaclePlacement : public A99Object, public TentaclePlacement
{
    ZEQ_DECLARE_CLASS();

public:
    TestTentaclePlacement()
    {
        quad.width = 256.0f;
        quad.height = 32.0f;
        curve = {V3(0.0f, 0.0f, 0.0f), V3(400.0f, 0.0f, 0.0f)};
    }
    TentacleSettings tentacleSettings() const override
    {
        TentacleSettings s = settings;
        s.pRefQuad = const_cast<Quad*>(&quad);
        return s;
    }
    bool fillTentaclePath(BezierPath& path) const override
    {
        if (curve.size() < 2) return false;
        fillCurve(path, curve);
        return true;
    }
    ZeqBase* spawnInGameObject(int32_t& sequence) override
    {
        return spawnHazard<Tentacle>(this, sequence, [this](Tentacle* t) { t->construct(editorObjectUID); });
    }
    ZeqBase* getSpawnedObjectList() override { return hazardList(); }
    bool canSpawn() const override { return true; }

    Quad quad;
    TentacleSettings settings;
    std::vector<V3> curve;
};

class TestSubmarinePlacement : public A99Object, public SubmarinePlacement
{
    ZEQ_DECLARE_CLASS();

public:
    bool isFlippedHorizontally() const override { return bFlip; }
    ZeqBase* spawnInGameObject(int32_t& sequence) override
    {
        return spawnHazard<Submarine>(this, sequence, [this](Submarine* s) { s->construct(editorObjectUID); });
    }
    ZeqBase* getSpawnedObjectList() override { return hazardList(); }
    bool canSpawn() const override { return true; }
    bool bFlip = false;
};

// A thunder's placement: it copies its curve into the strike before the construct call.
class TestThunderPlacement : public A99Object, public ThunderPlacement
{
    ZEQ_DECLARE_CLASS();

public:
    bool fillThunderPath(BezierPath& path) const override
    {
        if (curve.size() < 2) return false;
        fillCurve(path, curve);
        return true;
    }
    ZeqBase* spawnInGameObject(int32_t& sequence) override
    {
        return spawnHazard<Thunder>(this, sequence, [this](Thunder* t) {
            fillThunderPath(t->path);
            t->construct(editorObjectUID);
        });
    }
    ZeqBase* getSpawnedObjectList() override { return hazardList(); }
    bool canSpawn() const override { return true; }
    std::vector<V3> curve;
};

// A drawn cave plant among the scenery, its tip where it says.
class TestCavePlantPlacement : public Scenery, public CavePlantPlacement
{
    ZEQ_DECLARE_CLASS();

public:
    V3 getTipPosition() const override { return tip; }
    float getEndHeading() const override { return heading; }
    float getOverallScaling() const override { return overallScaling; }
    UColor getFruitColor() const override { return fruitColor; }
    ZeqBase* spawnInGameObject(int32_t& sequence) override
    {
        return spawnHazard<CavePlant>(this, sequence, [this](CavePlant* p) { p->construct(editorObjectUID); });
    }
    ZeqBase* getSpawnedObjectList() override { return hazardList(); }
    bool canSpawn() const override { return true; }
    V3 tip;
    float heading = 0.0f;
    float overallScaling = 1.0f;
    UColor fruitColor = 0xff40c080u;
};

// The UIDs of the standard level's objects.
constexpr int32_t TENTACLE_UID = 100;
constexpr int32_t SUBMARINE_UID = 101;
constexpr int32_t THUNDER_UID = 102;
constexpr int32_t PLANT_UID = 103;
constexpr int32_t CIRCLE_UID = 104;

// A level with a still rail (speed 0) from the origin far to the right, one placement of each
// kind, and a collision circle; `adjust` changes it before its post-load steps.
inline EditorLevel* buildLevel(const std::function<void(EditorLevel&)>& adjust = {})
{
    auto* level = new EditorLevel;
    level->createLayers();
    for (int i = 0; i < 2; ++i) {
        auto* node = new EditorCameraRailNode;
        node->position = V3(10000.0f * float(i), 0.0f, 0.0f);
        node->cameraSpeed = 0.0f;
        node->editorObjectUID = 10 + i;
        level->cameraRailNodeList->addChild(node);
    }
    auto* tentacle = new TestTentaclePlacement;
    tentacle->editorObjectUID = TENTACLE_UID;
    tentacle->position = V3(-300.0f, 100.0f, 0.0f);
    level->miscList->addChild(tentacle);
    auto* submarine = new TestSubmarinePlacement;
    submarine->editorObjectUID = SUBMARINE_UID;
    level->miscList->addChild(submarine);
    auto* thunder = new TestThunderPlacement;
    thunder->editorObjectUID = THUNDER_UID;
    thunder->curve = {V3(-200.0f, 0.0f, 0.0f), V3(200.0f, 0.0f, 0.0f)};
    level->miscList->addChild(thunder);
    auto* plant = new TestCavePlantPlacement;
    plant->editorObjectUID = PLANT_UID;
    plant->tip = V3(100.0f, 50.0f, 0.0f);
    level->layers[EditorLevel::LAYER_FRONT]->addChild(plant);
    auto* circle = new EditorCollisionCircle;
    circle->editorObjectUID = CIRCLE_UID;
    circle->position = V3(0.0f, 0.0f, 0.0f);
    circle->circleRadius = 60.0f;
    level->collisionList->addChild(circle);
    if (adjust) adjust(*level);
    level->postLoad();
    return level;
}

// The placement of that UID in a level built above.
template <class T> T* placementIn(EditorLevel* level, int32_t uid)
{
    return dynamic_cast<T*>(level ? level->findReferencedObject(uid) : nullptr);
}

// The names the level's hazards and their effects look up.
inline const std::vector<std::string>& levelboundResources()
{
    static const std::vector<std::string> names = {
        "editor_icons",  "tentacleRoar",        "tentaclePain", "airBubble",   "submarine",   "torpedo",
        "torpedoLaunch", "explosionUnderwater", "debrisNut",    "debrisScrew", "debrisPanel", "warningBeam",
        "electroBeam1",  "flareSmall",          "flareBig",     "thunder2",    "cavePlant",   "plantDamage",
        "plantDie",      "plantCollect",        "ringC"};
    return names;
}

// A network game, which a second client may join.
inline PeerGameOptions lanGame()
{
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    return options;
}

struct LevelboundTest : creaturetest::CreatureTest {
    explicit LevelboundTest(const PeerGameOptions& options = {}) : CreatureTest(options)
    {
        bench->addContent(levelboundResources());
        lookUpsFromHereOn();
    }
    ~LevelboundTest() override { dropLevels(); }

    // Every peer there is builds the level (adjusted alike) and its controller takes it, in place
    // of the one it had.
    void adoptLevels(const std::function<void(EditorLevel&)>& adjust = {})
    {
        dropLevels();
        for (Peer peer : bench->peers())
            bench->game->on(peer, [&] { bench->gc(peer)->adoptLevel(buildLevel(adjust)); });
    }
    // The controllers let their levels go, as a new planet's scenery does.
    void dropLevels()
    {
        if (!bench) return;
        for (Peer peer : bench->peers())
            bench->game->on(peer, [&] {
                GameController* gc = bench->gc(peer);
                if (!gc || !gc->currentLevel) return;
                for (int32_t n : {1, 2, 15, 16})
                    if (ZeqBase* layer = gc->layer(n)) layer->deleteChildren();
                ZeqBase* old = gc->currentLevel->levelObject();
                gc->currentLevel = nullptr;
                gc->levelCamera = nullptr;
                if (old) old->netDelete();
            });
    }
    // How many objects of the class the layer holds.
    template <class T> static size_t countOf(ZeqBase* layer)
    {
        size_t n = 0;
        for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            if (dynamic_cast<T*>(c)) ++n;
        return n;
    }
    bool alive(Peer peer, int32_t id) const { return bench->game->role(peer).lookupObject(id) != nullptr; }
    EditorLevel* level(Peer peer) const { return dynamic_cast<EditorLevel*>(bench->gc(peer)->currentLevel); }

    // What a trigger naming the placement does, then a step: the newest hazard of the class on the
    // server, or none.
    template <class T> T* spawnFrom(int32_t uid)
    {
        const size_t before = bench->game->objectsOf<T>(Peer::SERVER).size();
        bench->onServer([&] { RPCTestLevelFire(bench->gc(Peer::SERVER), uid).call(); });
        bench->step();
        const std::vector<T*> all = bench->game->objectsOf<T>(Peer::SERVER);
        return all.size() > before ? all.back() : nullptr;
    }

    // The camera rail's distance (the camera itself stays at the first node) on every peer.
    void setRailDistance(float distance)
    {
        for (Peer peer : bench->peers())
            bench->gc(peer)->cameraRailDistanceTravelledTotal = distance;
    }
    // Moves the level camera along the rail by `distance` on every peer (x grows).
    void moveCamera(float distance)
    {
        for (Peer peer : bench->peers()) {
            bench->gc(peer)->cameraRailDistanceTravelledSegment = distance;
            bench->gc(peer)->cameraRailDistanceTravelledTotal = distance;
        }
    }

    // A level planet (the first with water) whose level every peer holds and whose level file, the
    // same level, a joining peer reads itself as every peer does.
    void preparePlanetLevel(const std::string& folderName)
    {
        bench->addContent({"waterCaustics"});
        bench->setPlanet(3);
        bench->step();
        adoptLevels();
        levelFolder = testsupport::makeTempDir(folderName);
        std::unique_ptr<EditorLevel> level(buildLevel());
        // A rail that stands still is no level a reader takes; the joiner's camera follows the
        // server's anyway.
        for (ZeqBase* c = level->cameraRailNodeList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            static_cast<EditorCameraRailNode*>(c)->cameraSpeed = CameraRail::MIN_SPEED;
        ObjectPacket file(PACKET_FILEFORM);
        ZeqBase* root = level.get();
        file.doPointer2(root);
        std::filesystem::create_directories(levelFolder + "/levels");
        testsupport::writeBytes(levelFolder + "/levels/editorstate.lev",
                                std::string(reinterpret_cast<const char*>(file.data()), file.getLength()));
    }
    // The second client joins, reading the level file of preparePlanetLevel from disk.
    bool joinReadingTheLevel()
    {
        FileManager* files = zeq->pFileManager;
        const UString keptRoot = files->rootFolder;
        const bool keptForce = files->bForceDisk;
        files->rootFolder = utf8ToWide(levelFolder + "/");
        files->bForceDisk = true;
        const bool joined = bench->game->join();
        files->rootFolder = keptRoot;
        files->bForceDisk = keptForce;
        // The joiner's own world looks up the ships' and the screen's pictures, which this bench lacks.
        lookUpsFromHereOn();
        return joined;
    }

    // The lines of the log since `from` that hold `text`.
    std::vector<std::string> logLinesWith(const std::string& text, size_t from = 0) const
    {
        std::vector<std::string> found;
        const std::vector<std::string> lines = engine.logLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) found.push_back(lines[i]);
        return found;
    }

    std::string levelFolder;
};

} // namespace levelboundtest
