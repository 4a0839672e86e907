// The navigation-command editors: the glue-to-grid knot walk (wrap, bounce, spiral, opposite pairs,
// reverse, rectangles, the grid instance by divider); each kind's runtime command and its values;
// the goto-Bezier protocol in order and its four command classes; on the two-peer bench a trigger
// that fires grids and a creature stream that glues to them and then flies a curve, alike on
// both peers; and the level checks of the new kinds.
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/navigation/EditorNavGlueToGrid.h"
#include "game/level/navigation/EditorNavGotoBezier.h"
#include "game/level/navigation/EditorNavHoldCommands.h"
#include "game/level/navigation/EditorNavPointCommands.h"
#include "game/level/navigation/EditorNavigator.h"
#include "game/level/placements/EditorGrid.h"
#include "game/level/placements/EditorQuobling.h"
#include "game/level/placements/EditorSpawnerGroup.h"
#include "game/session/GameController.h"
#include "support/CreatureResources.h"
#include "support/EnemyBench.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nav_command_editors_test
{

using testsupport::EnemyBenchTest;
using testsupport::Peer;

// ---- The glue walk ----

struct WalkStep {
    int32_t sequence;
    int32_t column, row;
    int32_t sequenceAfter;
};

TEST(NavGlueWalkTest, TheWalkGivesEachSequenceItsKnot)
{
    const struct {
        const char* name;
        std::function<void(EditorNavGlueToGrid&)> set;
        int32_t knotsX, knotsY;
        std::vector<WalkStep> steps;
    } rows[] = {
        {"defaults: row by row, then the full rectangle again",
         [](EditorNavGlueToGrid&) {},
         4,
         3,
         {{0, 0, 0, 0},
          {1, 1, 0, 1},
          {3, 3, 0, 3},
          {4, 0, 1, 4},
          {7, 3, 1, 7},
          {8, 0, 2, 8},
          {11, 3, 2, 11},
          {12, 0, 0, 12}}},
        {"opposite pairs: a knot, then its mirror",
         [](EditorNavGlueToGrid& g) { g.bSpawnOppositePairs = true; },
         4,
         3,
         {{0, 0, 0, 0}, {1, 3, 2, 1}, {2, 1, 0, 2}, {3, 2, 2, 3}, {4, 2, 0, 4}, {5, 1, 2, 5}}},
        {"reverse: from the far end, the caller's sequence replaced",
         [](EditorNavGlueToGrid& g) { g.bSpawnInReverse = true; },
         4,
         3,
         {{0, 3, 2, 11},
          {1, 2, 2, 10},
          {11, 0, 0, 0},
          // A later instance of a spawner: taken round the rectangle first, never negative.
          {12, 3, 2, 11},
          {25, 2, 2, 10}}},
        {"bounce: the rows back and forth",
         [](EditorNavGlueToGrid& g) { g.spawnPattern = EditorNavGlueToGrid::PATTERN_BOUNCE; },
         4,
         3,
         {{3, 3, 0, 3}, {4, 3, 1, 4}, {5, 2, 1, 5}, {7, 0, 1, 7}, {8, 0, 2, 8}, {11, 3, 2, 11}}},
        {"spiral: the outer ring, then inwards",
         [](EditorNavGlueToGrid& g) { g.spawnPattern = EditorNavGlueToGrid::PATTERN_SPIRAL; },
         4,
         3,
         {{3, 3, 0, 3},
          {4, 3, 1, 4},
          {5, 3, 2, 5},
          {6, 2, 2, 6},
          {8, 0, 2, 8},
          {9, 0, 1, 9},
          {10, 1, 1, 10},
          {11, 2, 1, 11}}},
        {"down the columns",
         [](EditorNavGlueToGrid& g) {
             g.initialSpawnDX = 0;
             g.initialSpawnDY = 1;
         },
         4,
         3,
         {{2, 0, 2, 2}, {3, 1, 0, 3}, {11, 3, 2, 11}}},
        {"an inner rectangle from its own corner",
         [](EditorNavGlueToGrid& g) {
             g.initialSpawnKnotRange = {1, 1, 2, -1};
             g.initialSpawnKnotX = 1;
             g.initialSpawnKnotY = 1;
         },
         4,
         3,
         {{0, 1, 1, 0}, {1, 2, 1, 1}, {2, 1, 2, 2}, {3, 2, 2, 3}, {4, 1, 1, 4}}},
        {"right and bottom follow the grid's counts",
         [](EditorNavGlueToGrid&) {},
         5,
         2,
         {{4, 4, 0, 4}, {5, 0, 1, 5}, {10, 0, 0, 10}}},
        {"a rectangle beyond the grid keeps to it",
         [](EditorNavGlueToGrid& g) {
             g.initialSpawnKnotRange.right = 9;
             g.bSpawnInReverse = true;
         },
         4,
         3,
         {{0, 3, 2, 11}, {4, 3, 1, 7}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorNavGlueToGrid glue;
        row.set(glue);
        for (const WalkStep& step : row.steps) {
            int32_t sequence = step.sequence;
            const EditorNavGlueToGrid::Knot knot = glue.walk(row.knotsX, row.knotsY, sequence);
            EXPECT_EQ(knot.column, step.column) << "sequence " << step.sequence;
            EXPECT_EQ(knot.row, step.row) << "sequence " << step.sequence;
            EXPECT_EQ(sequence, step.sequenceAfter) << "sequence " << step.sequence;
        }
    }
}

TEST(NavGlueWalkTest, TheDividerGroupsSequencesPerGridInstance)
{
    const struct {
        int32_t divider;
        std::vector<std::pair<int32_t, int32_t>> sequenceToInstance;
    } rows[] = {
        {4, {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}}},
        {999, {{0, 0}, {998, 0}, {999, 1}}},
        // Below 1 counts as 1.
        {0, {{0, 0}, {5, 5}}},
        {-3, {{2, 2}}},
    };
    for (const auto& row : rows) {
        EditorNavGlueToGrid glue;
        glue.gridSpawnSequenceDivider = row.divider;
        for (auto [sequence, instance] : row.sequenceToInstance)
            EXPECT_EQ(glue.gridInstance(sequence), instance) << "divider " << row.divider << ", sequence " << sequence;
    }
}

// ---- On the bench ----

// Level points to take into each peer's play world at the moment it fires (the rail moves the
// level's camera on), and where they went, by peer.
std::vector<V3>& pointsToConvert()
{
    static std::vector<V3> points;
    return points;
}
std::map<const NetRoleBase*, std::vector<V3>>& convertedAtFiring()
{
    static std::map<const NetRoleBase*, std::vector<V3>> converted;
    return converted;
}

// The level-playing wave's firing of a trigger or of one placement: on every peer.
class RPCNavEditorTestFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavEditorTestFire(ZeqBase* gc = nullptr, int32_t id = 0) : RPC(true, true, false, gc), uid(id) {}
    void serialize(Packet& packet) override
    {
        RPC::serialize(packet);
        packet.doVarInt(uid);
    }
    void execute() override
    {
        EditorLevel* level = EditorLevel::current();
        if (!level) return;
        if (GameController* gc = GameController::current()) {
            std::vector<V3>& converted = convertedAtFiring()[NetRoleBase::current()];
            for (const V3& p : pointsToConvert())
                converted.push_back(gc->levelToWorld(p));
        }
        if (auto* trigger = EditorLevel::findEditorObjectByUID<EditorTriggerPoint>(level->triggerList, uid)) {
            trigger->fire();
            return;
        }
        auto* placement = dynamic_cast<A99Object*>(level->findReferencedObject(uid));
        if (!placement) return;
        int32_t sequence = 0;
        if (ZeqBase* made = placement->spawnInGameObject(sequence))
            placement->getSpawnedObjectList()->netAddChild(made);
    }
    int32_t uid;
};

ZEQ_REGISTER_CLASS(RPCNavEditorTestFire, RPC);

// A level with a rail; `fill` files placements in the misc list and curves in the curve list.
struct NavLevel {
    explicit NavLevel(EditorLevel* l) : level(l)
    {
        level->createLayers();
        for (int i = 0; i < 2; ++i) {
            auto* node = new EditorCameraRailNode;
            node->position = V3(0.0f, 100.0f * i, 0.0f);
            node->nodeType = 2 * i;
            node->editorObjectUID = uid++;
            level->cameraRailNodeList->addChild(node);
        }
    }
    template <class T> T* add(const V3& at = V3())
    {
        auto* o = new T;
        o->editorObjectUID = uid++;
        o->position = at;
        level->miscList->addChild(o);
        return o;
    }
    EditorBezierPath* curve(const V3& at, const std::vector<V3>& points)
    {
        auto* c = new EditorBezierPath;
        c->editorObjectUID = uid++;
        c->position = at;
        for (const V3& p : points)
            c->appendVertex(p);
        c->refresh();
        level->bezierList->addChild(c);
        return c;
    }
    EditorNavigator* navigatorFor(EditorEnemy* placement, const std::vector<EditorNavCommand*>& commands)
    {
        auto* nav = add<EditorNavigator>();
        for (size_t i = 0; i < commands.size(); ++i)
            nav->pCommand[i].set(commands[i]);
        placement->pNavigator.set(nav);
        return nav;
    }
    EditorTriggerPoint* trigger(const std::vector<A99Object*>& spawned)
    {
        auto* t = new EditorTriggerPoint;
        t->editorObjectUID = uid++;
        for (size_t i = 0; i < spawned.size(); ++i)
            t->pSpawned[i].set(spawned[i]);
        level->triggerList->addChild(t);
        return t;
    }
    EditorLevel* level;
    int32_t uid = 100;
};

struct NavBench {
    NavBench(testsupport::EnemyBench& b, const std::function<void(NavLevel&)>& fill) : bench(b)
    {
        testsupport::addCreatureResources(*bench.game, 0);
        pointsToConvert().clear();
        convertedAtFiring().clear();
        for (int i = 0; i < 2; ++i)
            bench.game->on(PEERS[i], [&] {
                levels[i] = new EditorLevel;
                NavLevel builder(levels[i]);
                fill(builder);
                levels[i]->postLoad();
                bench.gc(PEERS[i])->adoptLevel(levels[i]);
            });
    }
    void fire(int32_t uid)
    {
        bench.onServer([&] { RPCNavEditorTestFire(bench.gc(Peer::SERVER), uid).call(); });
        bench.step();
    }
    template <class T> T* object(int i, int32_t uid) const
    {
        return dynamic_cast<T*>(levels[i]->findReferencedObject(uid));
    }
    // The command an editor made under the sequence on that peer.
    template <class T> T* made(int i, int32_t editorUid, int32_t sequence = 0) const
    {
        return dynamic_cast<T*>(object<A99Object>(i, editorUid)->findSpawnedObject(sequence));
    }
    // Where a level point shows in the play world on that peer now.
    V3 toWorld(int i, const V3& p) const { return bench.gc(PEERS[i])->levelToWorld(p); }
    // Where the k-th of pointsToConvert() showed on that peer when it last fired.
    V3 atFiring(int i, size_t k) const { return convertedAtFiring().at(&bench.game->role(PEERS[i])).at(k); }

    static constexpr Peer PEERS[2] = {Peer::SERVER, Peer::CLIENT};
    testsupport::EnemyBench& bench;
    EditorLevel* levels[2] = {};
};

TEST_F(EnemyBenchTest, EachKindMakesItsCommandWithItsValues)
{
    int32_t attackUid = 0, waitUid = 0, orientUid = 0, fixedUid = 0, levelPointUid = 0, creatureUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        auto* attack = b.add<EditorNavAttack>();
        attack->attackType = 3;
        auto* wait = b.add<EditorNavWait>();
        wait->delay = 2.5;
        auto* orient = b.add<EditorNavOrient>();
        orient->orientation = 1.25f;
        auto* fixed = b.add<EditorNavSetPosition>(V3(30.0f, 40.0f, 0.0f));
        fixed->orientation = 0.5f;
        auto* levelPoint = b.add<EditorNavCameraRelative>(V3(-20.0f, 10.0f, 0.0f));
        levelPoint->orientation = -0.5f;
        levelPoint->duration = 4.0;
        auto* creature = b.add<EditorQuobling>();
        b.navigatorFor(creature, {attack, wait, orient, fixed, levelPoint});
        attackUid = attack->editorObjectUID;
        waitUid = wait->editorObjectUID;
        orientUid = orient->editorObjectUID;
        fixedUid = fixed->editorObjectUID;
        levelPointUid = levelPoint->editorObjectUID;
        creatureUid = creature->editorObjectUID;
    });
    pointsToConvert() = {V3(30.0f, 40.0f, 0.0f), V3(-20.0f, 10.0f, 0.0f)};
    world.fire(creatureUid);
    bench->game->expectSameObjects();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "server" : "client");
        auto* attack = world.made<NavAttack>(i, attackUid);
        auto* wait = world.made<NavWait>(i, waitUid);
        auto* orient = world.made<NavOrient>(i, orientUid);
        auto* fixed = world.made<NavFixedPoint>(i, fixedUid);
        auto* levelPoint = world.made<NavLevelPoint>(i, levelPointUid);
        ASSERT_TRUE(attack && wait && orient && fixed && levelPoint);
        EXPECT_EQ(attack->attackType, 3);
        EXPECT_EQ(wait->duration, 2.5);
        EXPECT_FLOAT_EQ(orient->angle, 1.25f);
        // The editor's own point, from the level's space into the play world's.
        const V3 fixedAt = world.atFiring(i, 0);
        EXPECT_FLOAT_EQ(fixed->position.x, fixedAt.x);
        EXPECT_FLOAT_EQ(fixed->position.y, fixedAt.y);
        EXPECT_FLOAT_EQ(fixed->angle, 0.5f);
        const V3 levelAt = world.atFiring(i, 1);
        EXPECT_FLOAT_EQ(levelPoint->anchor.x, levelAt.x);
        EXPECT_FLOAT_EQ(levelPoint->anchor.y, levelAt.y);
        EXPECT_FLOAT_EQ(levelPoint->angle, -0.5f);
        EXPECT_EQ(levelPoint->duration, 4.0);
        // Queued in slot order.
        auto* enemy = world.made<Enemy>(i, creatureUid);
        ASSERT_NE(enemy, nullptr);
        std::vector<ZeqBase*> queued;
        for (ZeqBase* c = enemy->getNavigator()->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            queued.push_back(c);
        EXPECT_EQ(queued, (std::vector<ZeqBase*>{attack, wait, orient, fixed, levelPoint}));
    }
}

TEST_F(EnemyBenchTest, AGotoBezierCommandIsSetUpInOrderAndCopiesItsCurve)
{
    int32_t commandUid = 0, curveUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        EditorBezierPath* curve = b.curve(V3(40.0f, 20.0f, 0.0f), {V3(0, 0, 0), V3(90, 30, 0), V3(150, -30, 0)});
        curve->style = EditorBezierPath::STYLE_LINEAR;
        auto* command = b.add<EditorNavGotoBezier>();
        command->pBezier.set(curve);
        command->speed = 3.0f;
        command->bTimeBased = false;
        command->curveEasing = 4;
        command->startCurveA = 0.25f;
        command->stopCurveA = 0.75f;
        command->duration = 2.0;
        commandUid = command->editorObjectUID;
        curveUid = curve->editorObjectUID;
    });
    // The server's creator outside any call, so that every call of the spawn travels.
    bench->game->clearSentCalls();
    NavBezier* made = nullptr;
    bench->onServer([&] {
        int32_t sequence = 0;
        made = dynamic_cast<NavBezier*>(world.object<EditorNavGotoBezier>(0, commandUid)->spawnInGameObject(sequence));
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClass(), NavBezier::staticClass());
    std::vector<std::string> calls;
    for (const testsupport::SentCall& c : bench->game->sentCalls(Peer::SERVER))
        if (c.targetId == made->objectUID) calls.push_back(c.className);
    const std::vector<std::string> expected = {"RPCNavProgressSetSpeed",
                                               N(RPCZeqBasePostReplicate::staticClass()->name),
                                               N(RPCZeqBasePostReplicateTree::staticClass()->name),
                                               "RPCNavBezierSetMode",
                                               "RPCNavBezierSetRange",
                                               "RPCNavProgressSetEasing",
                                               "RPCNavCommandSetDuration"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(made->speed, 3.0f);
    EXPECT_EQ(made->mode, EditorBezierPath::STYLE_LINEAR);
    EXPECT_EQ(made->rangeStart, 0.25f);
    EXPECT_EQ(made->rangeEnd, 0.75f);
    EXPECT_EQ(made->curveEasing, 4);
    EXPECT_EQ(world.object<EditorNavGotoBezier>(0, commandUid)->findSpawnedObject(0), made);
    // The curve's vertices, through its position into the play world.
    ASSERT_EQ(made->curve.segmentCount(), 2);
    V3 first, last;
    made->curve.getVertex(0, &first, nullptr);
    made->curve.getVertex(2, &last, nullptr);
    const V3 wantFirst = world.toWorld(0, V3(40.0f, 20.0f, 0.0f)),
             wantLast = world.toWorld(0, V3(190.0f, -10.0f, 0.0f));
    EXPECT_NEAR(first.x, wantFirst.x, 1e-3f);
    EXPECT_NEAR(first.y, wantFirst.y, 1e-3f);
    EXPECT_NEAR(last.x, wantLast.x, 1e-3f);
    EXPECT_NEAR(last.y, wantLast.y, 1e-3f);
    (void)curveUid;
}

TEST_F(EnemyBenchTest, TheGotoBezierKindsMakeTheirOwnCommandClasses)
{
    int32_t squeezeUid = 0, plainUid = 0, worldPlainUid = 0, glueUid = 0, creatureUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        EditorBezierPath* curve = b.curve(V3(-30.0f, 50.0f, 0.0f), {V3(0, 0, 0), V3(60, 0, 0)});
        auto* squeeze = b.add<EditorNavGotoBezierSqueeze>();
        squeeze->offCenterStart = -0.5f;
        squeeze->offCenterStop = 0.25f;
        squeeze->offCenterInterpolation = 2;
        squeeze->squeezeStart = 0.75f;
        squeeze->squeezeStop = 0.5f;
        squeeze->squeezeInterpolation = 3;
        auto* plain = b.add<EditorNavGotoBezierPlain>();
        auto* worldPlain = b.add<EditorNavGotoBezierPlain>();
        worldPlain->bUseLocalCoordinates = false;
        auto* glue = b.add<EditorNavGotoBezierGlue>();
        glue->bGlueFirstPoint = false;
        glue->bGlueLastPoint = true;
        for (EditorNavGotoBezier* c : std::vector<EditorNavGotoBezier*>{squeeze, plain, worldPlain, glue})
            c->pBezier.set(curve);
        auto* creature = b.add<EditorQuobling>();
        b.navigatorFor(creature, {squeeze, plain, worldPlain, glue});
        squeezeUid = squeeze->editorObjectUID;
        plainUid = plain->editorObjectUID;
        worldPlainUid = worldPlain->editorObjectUID;
        glueUid = glue->editorObjectUID;
        creatureUid = creature->editorObjectUID;
    });
    // The curve's end, (60, 0) from its position.
    pointsToConvert() = {V3(30.0f, 50.0f, 0.0f)};
    world.fire(creatureUid);
    bench->game->expectSameObjects();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "server" : "client");
        auto* squeeze = world.made<NavGotoBezier>(i, squeezeUid);
        ASSERT_NE(squeeze, nullptr);
        EXPECT_EQ(squeeze->offCenterStart, -0.5f);
        EXPECT_EQ(squeeze->offCenterStop, 0.25f);
        EXPECT_EQ(squeeze->offCenterInterpolation, 2);
        EXPECT_EQ(squeeze->squeezeStart, 0.75f);
        EXPECT_EQ(squeeze->squeezeStop, 0.5f);
        EXPECT_EQ(squeeze->squeezeInterpolation, 3);
        // The plain kind: the curve laid out from its position, its vertices local by default.
        for (int32_t uid : {plainUid, worldPlainUid}) {
            auto* plain = world.made<NavGotoBezierScrolling>(i, uid);
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->origin.x, -30.0f);
            EXPECT_EQ(plain->origin.y, 50.0f);
            V3 end;
            plain->curve.getVertex(1, &end, nullptr);
            const V3 want = uid == plainUid ? V3(60.0f, 0.0f, 0.0f) : world.atFiring(i, 0);
            EXPECT_NEAR(end.x, want.x, 1e-3f) << (uid == plainUid ? "local" : "world");
            EXPECT_NEAR(end.y, want.y, 1e-3f) << (uid == plainUid ? "local" : "world");
        }
        // The glue kind's flags: first, last, all.
        auto* glued = world.made<NavGotoBezierGlued>(i, glueUid);
        ASSERT_NE(glued, nullptr);
        EXPECT_FALSE(glued->bGlueFirstPoint);
        EXPECT_TRUE(glued->bGlueLastPoint);
        EXPECT_FALSE(glued->bGlueAllPoints);
    }
}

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

TEST_F(EnemyBenchTest, ATriggerOfGridsAndCreaturesThatGlueThenFlyPlaysAlikeOnBothPeers)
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

// ---- The level's checks ----

struct NavCheckResult {
    std::vector<std::string> errors, warnings;
    bool has(const std::vector<std::string>& lines, const std::string& part) const
    {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// The level as its file holds it, read back and checked.
NavCheckResult checkNavLevel(const std::function<void(NavLevel&)>& fill)
{
    std::unique_ptr<EditorLevel> level(new EditorLevel);
    NavLevel b(level.get());
    fill(b);
    ObjectPacket file(PACKET_FILEFORM);
    ZeqBase* root = level.get();
    file.doPointer2(root);
    ObjectPacket reading(PACKET_OBJECTS | PACKET_FILEFORM, file.data(), file.getLength());
    reading.bFromFile = true;
    UString reason;
    std::unique_ptr<ZeqBase> read(LevelFile::readGraph(reading, reason));
    NavCheckResult result;
    if (!read) {
        result.errors.push_back(wideToUtf8(reason));
        return result;
    }
    std::vector<UString> warnings;
    for (const UString& e : LevelFile::check(read.get(), reading.getReadObjects(), &warnings))
        result.errors.push_back(wideToUtf8(e));
    for (const UString& w : warnings)
        result.warnings.push_back(wideToUtf8(w));
    return result;
}

TEST(NavCommandEditorCheckTest, CommandsThatWouldStopTheGameAreRefusedAndDoubtfulOnesWarned)
{
    auto gridded = [](NavLevel& b) {
        auto* grid = b.add<EditorGrid>();
        grid->values.knotsY = 3;
        b.navigatorFor(grid, {});
        auto* glue = b.add<EditorNavGlueToGrid>();
        glue->pGrid.set(grid);
        return glue;
    };
    const struct {
        const char* name;
        std::function<void(NavLevel&)> fill;
        const char* error;   // "" when the level passes
        const char* warning; // "" when none is looked for
    } rows[] = {
        {"a glue command without its grid", [](NavLevel& b) { b.add<EditorNavGlueToGrid>(); }, "pGrid is not set", ""},
        {"an inside-out rectangle",
         [&](NavLevel& b) {
             gridded(b)->initialSpawnKnotRange = {3, 0, 1, -1};
         },
         "initialSpawnKnotRange (3, 0) to (1, 2) is inside out", ""},
        {"a rectangle inside out by its bottom", [&](NavLevel& b) { gridded(b)->initialSpawnKnotRange.top = 3; },
         "(0, 3) to (3, 2) is inside out", ""},
        {"a rectangle beyond the grid", [&](NavLevel& b) { gridded(b)->initialSpawnKnotRange.right = 7; }, "",
         "reaches outside the grid's 4 x 3 knots"},
        {"a divider of 0", [&](NavLevel& b) { gridded(b)->gridSpawnSequenceDivider = 0; }, "",
         "gridSpawnSequenceDivider is 0, which counts as 1"},
        {"a pattern outside 0 to 2", [&](NavLevel& b) { gridded(b)->spawnPattern = 3; },
         "spawnPattern is 3, not 0 to 2", ""},
        {"a flight without its curve", [](NavLevel& b) { b.add<EditorNavGotoBezierPlain>(); }, "pBezier is not set",
         ""},
        {"an easing outside 0 to 17",
         [](NavLevel& b) { b.add<EditorNavGotoBezierSqueeze>()->squeezeInterpolation = 18; },
         "squeezeInterpolation is 18, not 0 to 17", ""},
        {"a flight along a curve of one vertex",
         [](NavLevel& b) { b.add<EditorNavGotoBezier>()->pBezier.set(b.curve(V3(), {V3()})); }, "", "pBezier names @"},
        {"a navigator naming the move base",
         [](NavLevel& b) {
             auto* creature = b.add<EditorQuobling>();
             b.navigatorFor(creature, {b.add<EditorNavMove>()});
         },
         "pCommand0 names @", ""},
        {"a grid of too many knots", [](NavLevel& b) { b.add<EditorGrid>()->values.knotsX = 65; },
         "knotsX is 65, above 64", ""},
        {"a grid of one row", [](NavLevel& b) { b.add<EditorGrid>()->values.knotsY = 1; }, "",
         "knotsY is 1, which counts as 2"},
    };
    for (const auto& row : rows) {
        const NavCheckResult result = checkNavLevel(row.fill);
        if (*row.error) {
            EXPECT_TRUE(result.has(result.errors, row.error))
                << row.name << ": " << testing::PrintToString(result.errors);
        } else {
            EXPECT_TRUE(result.errors.empty()) << row.name << ": " << testing::PrintToString(result.errors);
        }
        if (*row.warning) {
            EXPECT_TRUE(result.has(result.warnings, row.warning))
                << row.name << ": " << testing::PrintToString(result.warnings);
        }
    }
    // Every kind set up as it should be passes without a warning of its own.
    const NavCheckResult sound = checkNavLevel([&](NavLevel& b) {
        EditorNavGlueToGrid* glue = gridded(b);
        EditorBezierPath* curve = b.curve(V3(), {V3(), V3(50, 0, 0)});
        std::vector<EditorNavCommand*> commands = {glue,
                                                   b.add<EditorNavAttack>(),
                                                   b.add<EditorNavWait>(),
                                                   b.add<EditorNavOrient>(),
                                                   b.add<EditorNavSetPosition>(),
                                                   b.add<EditorNavCameraRelative>()};
        for (EditorNavGotoBezier* flight :
             std::vector<EditorNavGotoBezier*>{b.add<EditorNavGotoBezier>(), b.add<EditorNavGotoBezierSqueeze>(),
                                               b.add<EditorNavGotoBezierPlain>()}) {
            flight->pBezier.set(curve);
            commands.push_back(flight);
        }
        b.navigatorFor(b.add<EditorQuobling>(), commands);
        auto* trigger = b.trigger({});
        (void)trigger;
    });
    EXPECT_TRUE(sound.errors.empty()) << testing::PrintToString(sound.errors);
    for (const std::string& w : sound.warnings)
        EXPECT_EQ(w.find("EditorNav"), std::string::npos) << w;
}

} // namespace nav_command_editors_test
