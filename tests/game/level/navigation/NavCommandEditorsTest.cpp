// The navigation-command editors on the two-peer bench: each kind makes its runtime command with
// its values, queued in slot order; the goto-Bezier command is set up by its calls in order and
// copies its curve into the play world; and its kinds make their own command classes. The bench's
// firing call registers here.
#include "engine/core/stream/RPCZeqBase.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/navigation/EditorNavGotoBezier.h"
#include "game/level/navigation/EditorNavHoldCommands.h"
#include "game/level/navigation/EditorNavPointCommands.h"
#include "game/level/placements/EditorQuobling.h"
#include "support/TestSupport.h"
#include "tests/game/level/navigation/NavCommandEditorBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nav_command_editors_test
{

// The other tests that fire through NavBench rely on this registration as well, so this source
// must be linked into the same program as they are.
ZEQ_REGISTER_CLASS(RPCNavEditorTestFire, RPC);

using NavCommandEditorsTest = EnemyBenchTest;

// Fires a creature placement directly, without a trigger: the call finds no trigger under the UID,
// takes the placement branch and spawns the creature, whose navigator makes the commands.
TEST_F(NavCommandEditorsTest, EachKindMakesItsCommandWithItsValues)
{
    // The fill runs once for each peer and builds separate objects, so a pointer kept from it
    // would belong to one peer only. The UIDs serve for both: numbering starts at 100 on each, the
    // two rail nodes take 100 and 101, the attack gets 102 and the creature 107.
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
        // The order of this list is the order of the slots, which the queue is compared with at
        // the end.
        b.navigatorFor(creature, {attack, wait, orient, fixed, levelPoint});
        attackUid = attack->editorObjectUID;
        waitUid = wait->editorObjectUID;
        orientUid = orient->editorObjectUID;
        fixedUid = fixed->editorObjectUID;
        levelPointUid = levelPoint->editorObjectUID;
        creatureUid = creature->editorObjectUID;
    });
    // Must come after NavBench is built, since its constructor clears the list, and before the
    // firing, which converts the points. The order counts too: atFiring(i, 0) is the fixed point's
    // place and atFiring(i, 1) the level point's.
    pointsToConvert() = {V3(30.0f, 40.0f, 0.0f), V3(-20.0f, 10.0f, 0.0f)};
    world.fire(creatureUid);
    bench->game->expectSameObjects();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "server" : "client");
        // made() casts to the class asked for, so a command of another kind comes back as null and
        // stops the test at the assertion below.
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
        // Compared with the place taken inside the firing call. fire() also steps the bench, and
        // converting the point now could give another place once the camera has moved.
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
        // Compares the pointers themselves, so an extra, missing or swapped command fails, even
        // where two commands hold equal values.
        EXPECT_EQ(queued, (std::vector<ZeqBase*>{attack, wait, orient, fixed, levelPoint}));
    }
}

// Calls the placement's spawn directly on the server and never steps the bench, so only the
// server's object is looked at, along with the calls sent while it was made.
TEST_F(NavCommandEditorsTest, AGotoBezierCommandIsSetUpInOrderAndCopiesItsCurve)
{
    int32_t commandUid = 0, curveUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        EditorBezierPath* curve = b.curve(V3(40.0f, 20.0f, 0.0f), {V3(0, 0, 0), V3(90, 30, 0), V3(150, -30, 0)});
        // The style belongs to the curve, not to the command; the command made is expected to take
        // it over as its mode.
        curve->style = EditorBezierPath::STYLE_LINEAR;
        auto* command = b.add<EditorNavGotoBezier>();
        command->pBezier.set(curve);
        command->speed = 3.0f;
        command->bTimeBased = false;
        command->curveEasing = 4;
        // The start and stop values differ, so a mix-up of the two ends would show in the range
        // checked below.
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
        // Runs outside RPCNavEditorTestFire, unlike the other tests here. The sequence is 0, and
        // the placement must later return the same object under that number.
        made = dynamic_cast<NavBezier*>(world.object<EditorNavGotoBezier>(0, commandUid)->spawnInGameObject(sequence));
    });
    ASSERT_NE(made, nullptr);
    // The cast above would also accept a derived class; this comparison demands exactly NavBezier.
    EXPECT_EQ(made->getClass(), NavBezier::staticClass());
    std::vector<std::string> calls;
    // Keeps only the calls aimed at the new command, in the order they were sent; calls to other
    // objects in the same spawn do not disturb the comparison.
    for (const testsupport::SentCall& c : bench->game->sentCalls(Peer::SERVER))
        if (c.targetId == made->objectUID) calls.push_back(c.className);
    // The whole sequence is fixed: the speed goes out before the two post-replicate calls, and
    // mode, range, easing and duration follow them. A call added, dropped or moved in the spawn
    // has to be changed here as well.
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
    // Three vertices make two segments, so the last vertex has index 2.
    V3 first, last;
    made->curve.getVertex(0, &first, nullptr);
    made->curve.getVertex(2, &last, nullptr);
    // The vertices are relative to the curve's position: (40, 20) plus (150, -30) gives (190,
    // -10). Converting now is sound because the bench has not stepped since the spawn.
    const V3 wantFirst = world.toWorld(0, V3(40.0f, 20.0f, 0.0f)),
             wantLast = world.toWorld(0, V3(190.0f, -10.0f, 0.0f));
    EXPECT_NEAR(first.x, wantFirst.x, 1e-3f);
    EXPECT_NEAR(first.y, wantFirst.y, 1e-3f);
    EXPECT_NEAR(last.x, wantLast.x, 1e-3f);
    EXPECT_NEAR(last.y, wantLast.y, 1e-3f);
    (void)curveUid;
}

// All four flights share one curve and hang on one creature, so a single firing makes them all,
// and differences between them come from their kinds and settings.
TEST_F(NavCommandEditorsTest, TheGotoBezierKindsMakeTheirOwnCommandClasses)
{
    int32_t squeezeUid = 0, plainUid = 0, worldPlainUid = 0, glueUid = 0, creatureUid = 0;
    NavBench world(*bench, [&](NavLevel& b) {
        // The second vertex is (60, 0) from a position of (-30, 50), which puts the curve's end at
        // (30, 50) in the level.
        EditorBezierPath* curve = b.curve(V3(-30.0f, 50.0f, 0.0f), {V3(0, 0, 0), V3(60, 0, 0)});
        auto* squeeze = b.add<EditorNavGotoBezierSqueeze>();
        // The four amounts all differ, and so do the two interpolations, so a value copied into
        // the wrong field is caught. The fractions are exact in binary, which allows a plain
        // equality check.
        squeeze->offCenterStart = -0.5f;
        squeeze->offCenterStop = 0.25f;
        squeeze->offCenterInterpolation = 2;
        squeeze->squeezeStart = 0.75f;
        squeeze->squeezeStop = 0.5f;
        squeeze->squeezeInterpolation = 3;
        auto* plain = b.add<EditorNavGotoBezierPlain>();
        auto* worldPlain = b.add<EditorNavGotoBezierPlain>();
        // The only setting in which the two plain flights differ; it decides whether their
        // vertices stay relative to the curve or are taken into the play world.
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
            // Both plain flights make the same class and keep the curve's level position,
            // unconverted, as their origin; only the vertices tell them apart.
            auto* plain = world.made<NavGotoBezierScrolling>(i, uid);
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->origin.x, -30.0f);
            EXPECT_EQ(plain->origin.y, 50.0f);
            V3 end;
            plain->curve.getVertex(1, &end, nullptr);
            // Vertex 1 is the end of the two-vertex curve. The local flight keeps it as (60, 0),
            // while the other holds the level point (30, 50) as it was converted on this peer at
            // the firing.
            const V3 want = uid == plainUid ? V3(60.0f, 0.0f, 0.0f) : world.atFiring(i, 0);
            EXPECT_NEAR(end.x, want.x, 1e-3f) << (uid == plainUid ? "local" : "world");
            EXPECT_NEAR(end.y, want.y, 1e-3f) << (uid == plainUid ? "local" : "world");
        }
        // The glue kind's flags: first, last, all.
        auto* glued = world.made<NavGotoBezierGlued>(i, glueUid);
        ASSERT_NE(glued, nullptr);
        // First and last were set to opposite values, so swapped flags would show. The flag for
        // all points was left alone in the editor and is expected to be off.
        EXPECT_FALSE(glued->bGlueFirstPoint);
        EXPECT_TRUE(glued->bGlueLastPoint);
        EXPECT_FALSE(glued->bGlueAllPoints);
    }
}

} // namespace nav_command_editors_test
