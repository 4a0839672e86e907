// The level planet's wave on the two-peer bench, over levels written from the level tool's text:
// the triggers of the wave's section fire on every peer in list order as the rail passes them,
// the wave is a boss fight when one of them names a boss, the client's tick sends nothing, a
// client whose level lacks a trigger logs it and plays on, a fire call from a client is refused,
// the solid circles that come into view get their twins (again after one is destroyed), and a
// client that joins during the wave reads the level and follows the later triggers under the
// server's ids.
#include "game/waves/level/WavePlayLevel.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/levelbound/EnemyTargetArea.h"
#include "game/level/model/EditorCollisionCircle.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/session/Campaign.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"
#include "support/TestSupport.h"
#include "tools/level/LevelText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wave_play_level_test
{

using namespace testsupport;

// The wave's section starts at the second node, 100 units along the rail; the next section at
// 1000. The rail stands still (adoptLevel sets its speeds to 0, which no level file may hold): the
// tests move the camera's distance themselves. The
// triggers: one before the section (never fired in it), one at its start, two at one length and
// two further on; the circle sits where each test puts it.
const char* const LEVEL_TEXT =
    R"(EditorLevel layers[LAYER_REARPARALLAX]=LAYER_REARPARALLAX layers[LAYER_REAR]=LAYER_REAR layers[LAYER_FRONT]=LAYER_FRONT layers[LAYER_FRONTPARALLAX]=LAYER_FRONTPARALLAX terrainList=terrainList triggerList=triggerList collisionList=collisionList cameraRailNodeList=cameraRailNodeList bezierList=bezierList miscList=miscList
  ZeqBase terrainList
  EditorLayer LAYER_REARPARALLAX
  EditorLayer LAYER_REAR
  EditorLayer LAYER_FRONT
  EditorLayer LAYER_FRONTPARALLAX
  ZeqBase cameraRailNodeList
    EditorCameraRailNode 10
    EditorCameraRailNode 11 position.y=100 nodeType=2
    EditorCameraRailNode 12 position.y=1000 nodeType=2
    EditorCameraRailNode 13 position.y=2000
  ZeqBase miscList
    EditorQuobling 20 position.x=-100 position.y=200
    EditorQuoblin 21 position.x=100 position.y=200
    EditorQuobling 22 position.y=300
    EditorQuoblin 23 position.y=400
  ZeqBase collisionList
    EditorCollisionCircle 30 position.x=5000 circleRadius=40
  ZeqBase triggerList
    EditorTriggerPoint 44 railActivationLength=50 pSpawned0=@22
    EditorTriggerPoint 40 railActivationLength=100 pSpawned0=@20
    EditorTriggerPoint 41 railActivationLength=150 pSpawned0=@21
    EditorTriggerPoint 42 railActivationLength=150 pSpawned0=@22
    EditorTriggerPoint 43 railActivationLength=400 pSpawned0=@23
    EditorTriggerPoint 45 railActivationLength=500
  ZeqBase bezierList
)";

constexpr int32_t CIRCLE_UID = 30;
const char* const FIRE_CALL = "_1c80b8ca";

// The level file's bytes of a text (the text without the lines that hold `drop`, and with `add`
// after the line of each list it names).
std::vector<uint8_t> levelFileOf(const std::string& drop = "", const std::map<std::string, std::string>& add = {})
{
    std::string text;
    std::string line;
    for (const char* p = LEVEL_TEXT; *p; ++p) {
        line += *p;
        if (*p != '\n') continue;
        if (drop.empty() || line.find(drop) == std::string::npos) text += line;
        for (const auto& [list, lines] : add)
            if (line == "  ZeqBase " + list + "\n") text += lines;
        line.clear();
    }
    leveltext::LevelGraph graph;
    std::vector<std::string> errors;
    EXPECT_TRUE(leveltext::parseText(text, graph, errors)) << (errors.empty() ? "" : errors[0]);
    return leveltext::writeFile(graph);
}

std::string varint(int32_t value)
{
    Packet p(PACKET_NETWORK);
    p.doVarInt(value);
    return std::string(reinterpret_cast<const char*>(p.data()), p.getLength());
}

size_t linesWith(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
{
    return static_cast<size_t>(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                                             lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

struct WavePlayLevelTest : ::testing::Test {
    explicit WavePlayLevelTest(const PeerGameOptions& options = {})
        : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // Written before the bench's pictures exist: the editor objects' own pictures are then
        // none, as in the level tool, which knows no pictures but by name.
        levelBytes = levelFileOf();
        clientLevelBytes = levelFileOf("EditorTriggerPoint 45");
        bench = std::make_unique<EnemyBench>(engine, options);
        addCreatureResources(*bench->game);
        bench->addContent({"editor_icons"});
    }
    ~WavePlayLevelTest() override { bench.reset(); }

    // Each peer reads its level from the file's bytes, as the controller reads the planet's.
    void adoptLevel(Peer peer, const std::vector<uint8_t>& bytes)
    {
        bench->game->on(peer, [&] {
            LevelView* level = GameController::readLevel(bytes.data(), static_cast<int32_t>(bytes.size()));
            ASSERT_NE(level, nullptr);
            for (CameraRailNode& node : level->cameraRail.nodes)
                node.cameraSpeed = 0.0f;
            bench->gc(peer)->adoptLevel(level);
        });
    }
    // The server starts the level wave as the controller creates a campaign wave.
    void startWave()
    {
        bench->onServer([&] {
            GameController* gc = bench->gc(Peer::SERVER);
            auto* wave = new WavePlayLevel;
            NetRoleBase::current()->registerObject(wave, 0);
            wave->controllerLink.set(gc);
            wave->setVariant(0);
            wave->netCallPostReplicate();
            wave->netCallPostReplicateTree();
        });
        bench->step(2);
        for (Peer peer : bench->peers())
            ASSERT_NE(dynamic_cast<WavePlayLevel*>(bench->gc(peer)->currentWave), nullptr);
    }
    void setRail(float distance)
    {
        for (Peer peer : bench->peers())
            bench->gc(peer)->cameraRailDistanceTravelledTotal = distance;
    }
    EditorLevel* level(Peer peer) const { return dynamic_cast<EditorLevel*>(bench->gc(peer)->currentLevel); }
    EditorCollisionCircle* circle(Peer peer) const
    {
        return EditorLevel::findEditorObjectByUID<EditorCollisionCircle>(level(peer)->collisionList, CIRCLE_UID);
    }
    // The fire calls the server sent so far, as their UIDs' bytes.
    std::vector<std::string> fired() const
    {
        std::vector<std::string> out;
        for (const SentCall& call : bench->game->sentCalls(Peer::SERVER, FIRE_CALL))
            out.push_back(call.arguments);
        return out;
    }

    NetTestEngine engine;
    std::vector<uint8_t> levelBytes;
    // The client's level lacks the last trigger.
    std::vector<uint8_t> clientLevelBytes;
    std::unique_ptr<EnemyBench> bench;
};

TEST(WavePlayLevelCampaignTest, PlaysEveryWaveOfTheFourLevelPlanets)
{
    for (int32_t wave = 0; wave < Campaign::WAVE_COUNT; ++wave) {
        const int32_t planet = wave / 10;
        const bool bLevel = planet == 3 || planet == 5 || planet == 7 || planet == 10;
        EXPECT_EQ(Campaign::findWaveClass(wave) == WavePlayLevel::staticClass(), bLevel) << wave;
    }
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    EXPECT_EQ(registry->findClassId(0xa4b08f8du)->getReadableName(), UString(u"RPCWavePlayLevelCreateWave"));
    EXPECT_EQ(registry->findClassId(0x1c80b8cau)->getReadableName(), UString(u"RPCWavePlayLevelFireTrigger"));
    WavePlayLevel wave;
    EXPECT_EQ(wave.nameTextId, 0) << "no title";
}

TEST_F(WavePlayLevelTest, TriggersOfTheSectionFireOnEveryPeerInListOrderAsTheRailPassesThem)
{
    adoptLevel(Peer::SERVER, levelBytes);
    // The client's level lacks the last trigger: the server's call for it costs one line there.
    adoptLevel(Peer::CLIENT, clientLevelBytes);
    startWave();
    bench->game->clearSentCalls();
    const size_t from = engine.logLines().size();

    struct Row {
        float rail;
        std::vector<int32_t> fired; // in this frame, in order
    };
    const Row rows[] = {
        {100.0f, {}},       // a trigger at the camera's distance waits
        {150.0f, {40}},     // the one at the section's start, not the one before it
        {151.0f, {41, 42}}, // two passed in one frame, in file order
        {400.0f, {}},       //
        {400.5f, {43}},     //
        {600.0f, {45}},     // unknown to the client
        {2000.0f, {}},      // nothing fires twice
    };
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rail);
        setRail(row.rail);
        bench->step();
        for (int32_t uid : row.fired)
            expected.push_back(varint(uid));
        EXPECT_EQ(fired(), expected);
    }
    bench->step(3);
    EXPECT_TRUE(bench->game->sentCalls(Peer::CLIENT, FIRE_CALL).empty()) << "the client's tick sends nothing";

    const std::vector<std::string> lines = engine.logLines();
    for (int32_t uid : {40, 41, 42})
        EXPECT_EQ(linesWith(lines, "Trigger " + std::to_string(uid) + " fired at rail", from), 2u) << uid;
    EXPECT_EQ(linesWith(lines, "Trigger 40 fired at rail 100", from), 2u);
    EXPECT_EQ(linesWith(lines, "Trigger 43 fired at rail 400", from), 2u);
    EXPECT_EQ(linesWith(lines, "Trigger 45 fired at rail 500", from), 1u);
    EXPECT_EQ(linesWith(lines, "Cannot find editor UID 45", from), 1u);
    EXPECT_EQ(linesWith(lines, "Trigger 44", from), 0u);
    for (Peer peer : bench->peers()) {
        EXPECT_FALSE(EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level(peer)->triggerList, 44)->bFired);
        EXPECT_TRUE(EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level(peer)->triggerList, 42)->bFired);
    }
    // What the triggers spawned: the same objects under the same ids on both.
    ASSERT_FALSE(bench->game->objectsOf<Quobling>(Peer::SERVER).empty());
    ASSERT_EQ(bench->game->objectsOf<Quoblin>(Peer::SERVER).size(), 2u);
    bench->game->expectSameObjects();
    EXPECT_EQ(bench->game->objectsOf<Quoblin>(Peer::CLIENT).back()->objectUID,
              bench->game->objectsOf<Quoblin>(Peer::SERVER).back()->objectUID);
}

TEST_F(WavePlayLevelTest, AFireCallFromAClientIsRefused)
{
    for (Peer peer : bench->peers())
        adoptLevel(peer, levelBytes);
    startWave();
    const size_t from = engine.logLines().size();
    bench->game->on(Peer::CLIENT, [&] {
        ClassRecord* record = RuntimeClassManager::getInstance()->findClassId(0x1c80b8cau);
        ASSERT_NE(record, nullptr);
        std::unique_ptr<RPC> call(record->create<RPC>());
        call->target = bench->gc(Peer::CLIENT)->currentWave;
        // Past the stub, which would refuse to send it.
        bench->game->client->sendRPC(*call);
    });
    bench->step(4);
    EXPECT_EQ(linesWith(engine.logLines(), "'_1c80b8ca' may not be called by a client", from), 1u);
    EXPECT_EQ(linesWith(engine.logLines(), "fired at rail", from), 0u);
}

TEST_F(WavePlayLevelTest, ACircleThatComesIntoViewGetsItsTwinAgainAfterItIsDestroyed)
{
    for (Peer peer : bench->peers())
        adoptLevel(peer, levelBytes);
    startWave();
    Camera* camera = level(Peer::SERVER)->levelCamera();
    ASSERT_NE(camera, nullptr);
    const V3 c = camera->eye;
    const float w = -c.z / bench->gc(Peer::SERVER)->viewScale;
    const float h = w * camera->aspect;
    ASSERT_GT(w, 0.0f);
    const float r = circle(Peer::SERVER)->circleRadius;

    struct Row {
        const char* where;
        V3 at;
        bool bTwin;
    };
    const Row rows[] = {
        {"touching the right edge", V3(c.x + w + r, c.y, 0.0f), true},
        {"touching the top edge", V3(c.x, c.y + h + r, 0.0f), true},
        {"just beyond the left edge", V3(c.x - w - r - 1.0f, c.y, 0.0f), false},
        {"just below the bottom", V3(c.x, c.y - h - r - 1.0f, 0.0f), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        bench->game->clearSentCalls();
        for (Peer peer : bench->peers())
            circle(peer)->position = row.at;
        bench->step();
        const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCEnemyTargetAreaConstruct");
        if (!row.bTwin) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].arguments, varint(CIRCLE_UID));
        // Let the twin leave before the next row.
        for (Peer peer : bench->peers())
            circle(peer)->position = V3(5000.0f, 0.0f, 0.0f);
        bench->step(3);
    }

    // In the middle of the view: one twin, in layer 3 on both peers, with the level icon.
    for (Peer peer : bench->peers())
        circle(peer)->position = V3(c.x, c.y, 0.0f);
    bench->step(2);
    auto* twin = circle(Peer::SERVER)->targetArea.as<EnemyTargetArea>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->parent, bench->gc(Peer::SERVER)->layer(3));
    EXPECT_NE(twin->pSkin, nullptr);
    bench->onServer([&] { EXPECT_EQ(twin->pSkin, findOptionalSkin(u"editor_icons:19")); });
    ASSERT_NE(bench->twin(twin), nullptr);
    const int32_t first = twin->objectUID;
    bench->step(3);
    EXPECT_EQ(circle(Peer::SERVER)->targetArea.as<EnemyTargetArea>(), twin) << "one twin while it lives";

    bench->onServer([&] { twin->netDelete(); });
    bench->step(3);
    auto* again = circle(Peer::SERVER)->targetArea.as<EnemyTargetArea>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->objectUID, first);
    ASSERT_NE(bench->twin(again), nullptr);
    EXPECT_EQ(bench->twin(again)->getCircle(), circle(Peer::CLIENT));
    bench->game->expectSameObjects();
}

TEST(WavePlayLevelBossTest, TheWaveIsABossFightWhenATriggerOfItsSectionNamesABossPlacement)
{
    // The autopilot gives a boss fight longer, an arena as long as the first mothership: the level
    // says which of its waves hold one.
    struct Case {
        const char* name;
        std::string placement;
        std::string trigger;
        bool bBossFight;
    };
    const Case cases[] = {
        {"no boss", "", "", false},
        {"the cave boss in the section", "EditorBossCave 24", "railActivationLength=700 pSpawned0=@24", true},
        {"the jellyfish at the section's start, second in its trigger", "EditorBossJellyfish 24",
         "railActivationLength=100 pSpawned0=@22 pSpawned1=@24", true},
        {"a boss before the section", "EditorBossCave 24", "railActivationLength=50 pSpawned0=@24", false},
        {"a boss in the next section", "EditorBossCave 24", "railActivationLength=1000 pSpawned0=@24", false},
        {"a boss no trigger names", "EditorBossCave 24", "", false},
    };
    // Written before the bench's pictures exist, as the fixture's level.
    std::vector<std::vector<uint8_t>> levels;
    for (const Case& c : cases) {
        std::map<std::string, std::string> add;
        if (!c.placement.empty()) add["miscList"] = "    " + c.placement + " position.y=500\n";
        if (!c.trigger.empty()) add["triggerList"] = "    EditorTriggerPoint 46 " + c.trigger + "\n";
        levels.push_back(levelFileOf("", add));
    }
    NetTestEngine engine("wave-play-level-boss");
    EnemyBench bench(engine);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        bench.onServer([&] {
            GameController* gc = bench.gc(Peer::SERVER);
            ASSERT_EQ(gc->waveInPlanet, 0);
            LevelView* read = GameController::readLevel(levels[i].data(), static_cast<int32_t>(levels[i].size()));
            ASSERT_NE(read, nullptr);
            WavePlayLevel wave;
            wave.controllerLink.set(gc);
            EXPECT_FALSE(wave.isBossFight()) << "no level loaded";
            gc->currentLevel = read;
            EXPECT_EQ(wave.isBossFight(), cases[i].bBossFight);
            // An arena's limit is above a boss wave's usual one.
            Wave* playing = gc->currentWave;
            gc->currentWave = &wave;
            EXPECT_EQ(gc->autoplayWaveLimit(), cases[i].bBossFight ? 1200.0 : 180.0);
            gc->currentWave = playing;
            gc->currentLevel = nullptr;
            read->levelObject()->netDelete();
        });
    }
}

namespace
{

PeerGameOptions lanGame()
{
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    return options;
}

} // namespace

struct WavePlayLevelJoinTest : WavePlayLevelTest {
    WavePlayLevelJoinTest() : WavePlayLevelTest(lanGame()) {}
};

TEST_F(WavePlayLevelJoinTest, AClientJoiningDuringTheWaveReadsTheLevelAndFollowsLaterTriggers)
{
    // A level planet, whose level file a joining peer reads from disk.
    bench->addContent({"waterCaustics", "airBubble"});
    bench->setPlanet(3);
    bench->step();
    const std::vector<uint8_t>& bytes = levelBytes;
    for (Peer peer : bench->peers())
        adoptLevel(peer, bytes);
    const std::string folder = makeTempDir("wave-play-level-join");
    std::filesystem::create_directories(folder + "/levels");
    writeBytes(folder + "/levels/editorstate.lev", std::string(bytes.begin(), bytes.end()));
    startWave();
    setRail(151.0f);
    bench->step(3);
    ASSERT_EQ(bench->game->objectsOf<Quoblin>(Peer::SERVER).size(), 1u);

    FileManager* files = zeq->pFileManager;
    const UString keptRoot = files->rootFolder;
    const bool keptForce = files->bForceDisk;
    files->rootFolder = utf8ToWide(folder + "/");
    files->bForceDisk = true;
    const bool joined = bench->game->join();
    files->rootFolder = keptRoot;
    files->bForceDisk = keptForce;
    ASSERT_TRUE(joined);
    bench->step(2);

    EditorLevel* joinerLevel = level(Peer::JOINER);
    ASSERT_NE(joinerLevel, nullptr) << "the joiner read the level";
    EXPECT_EQ(bench->gc(Peer::JOINER)->cameraRailDistanceTravelledTotal, 151.0f) << "and kept the rail's place";
    ASSERT_NE(dynamic_cast<WavePlayLevel*>(bench->gc(Peer::JOINER)->currentWave), nullptr);

    // A later trigger spawns on the joiner under the server's ids.
    setRail(401.0f);
    bench->step(3);
    EXPECT_TRUE(EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(joinerLevel->triggerList, 43)->bFired);
    const std::vector<Quoblin*> onServer = bench->game->objectsOf<Quoblin>(Peer::SERVER);
    const std::vector<Quoblin*> onJoiner = bench->game->objectsOf<Quoblin>(Peer::JOINER);
    ASSERT_EQ(onServer.size(), 2u);
    ASSERT_FALSE(onJoiner.empty());
    EXPECT_EQ(onJoiner.back()->objectUID, onServer.back()->objectUID);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace wave_play_level_test
