// The tentacle on the two-peer bench: its motion profile, the construct call's bytes, the circle
// chain and its cap, the states as both twins go through them (appear, extend, flinch, pause, recover), the
// placements refused for values that would hang a peer, the removal without points off screen or
// past its disappear mark, the death's effects, and a late joiner's copy.
#include "game/enemies/levelbound/Tentacle.h"

#include "game/effects/MeshSkin.h"
#include "game/effects/SmokeEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "tests/game/enemies/levelbound/LevelboundBench.h"

#include <cmath>

namespace tentacle_test
{

using namespace levelboundtest;

namespace
{

struct TentacleTest : LevelboundTest {
    // The options pass through to the bench, so a derived fixture can run the same helpers on
    // another kind of game.
    explicit TentacleTest(const PeerGameOptions& options = {}) : LevelboundTest(options) {}

    // The standard level with the tentacle's settings adjusted, and the tentacle it spawns.
    Tentacle* tentacleWith(const std::function<void(TestTentaclePlacement&)>& adjust = {})
    {
        // The adjustment runs on the level before the spawn, since a tentacle reads its placement
        // when it is constructed. The result is null when the placement is refused.
        adoptLevels([&](EditorLevel& level) {
            // Calling an empty std::function throws, so the default argument has to be skipped.
            if (adjust) adjust(*placementIn<TestTentaclePlacement>(&level, TENTACLE_UID));
        });
        return spawnFrom<Tentacle>(TENTACLE_UID);
    }
    // The states both twins are in.
    std::vector<int32_t> states(Tentacle* t)
    {
        std::vector<int32_t> s;
        for (Peer peer : bench->peers()) {
            Tentacle* copy = bench->twin(t, peer);
            // A missing copy is reported as -1, which is none of the states waited for, so
            // bothReach goes on stepping instead of reading through null.
            s.push_back(copy ? copy->state : -1);
        }
        return s;
    }
    // Steps until both twins are in the state (at most `seconds`).
    bool bothReach(Tentacle* t, int32_t state, double seconds = 10.0)
    {
        // Both twins must be in the state at the same moment. A state that one of them leaves
        // before the other enters it is never seen, so the states waited for have to last longer
        // than the lag between the peers.
        return bench->stepUntil(
            [&] {
                for (int32_t s : states(t))
                    if (s != state) return false;
                return true;
            },
            seconds);
    }
    std::vector<CollisionCircle*> circlesOf(Tentacle* t)
    {
        std::vector<CollisionCircle*> found;
        // The list links plain ZeqBase nodes, hence the casts. The order is kept, which the chain
        // checks rely on: the first entry is the circle nearest the tip and the last the one
        // nearest the tail.
        for (ZeqBase* c = t->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            found.push_back(static_cast<CollisionCircle*>(c));
        return found;
    }
};

// The same helpers on a LAN game, which a further peer can join while it runs.
struct TentacleNetworkTest : TentacleTest {
    TentacleNetworkTest() : TentacleTest(lanGame()) {}
};

} // namespace

TEST(TentacleMotionTest, CruisesThenBrakesToStopAtTheDistanceOrEasesOutWhenTooShort)
{
    struct Case {
        float d, v, a;
        double t;
        float distance;
        bool bArrived;
    };
    // With d = 100, v = 50 and a = 25 the braking distance is v² / 2a = 50, so it cruises 50 units
    // in the first second and brakes for the next two: at 2 s it is at 50 + 50 - 12.5 = 87.5. With
    // d = 10 there is no room for that, and it brakes from the start over sqrt(20 / 25) = 0.894 s,
    // with three quarters of the way done at half the time.
    const Case cases[] = {
        {100.0f, 50.0f, 25.0f, 1.0, 50.0f, false},  // cruising until the braking distance
        {100.0f, 50.0f, 25.0f, 2.0, 87.5f, false},  // braking
        {100.0f, 50.0f, 25.0f, 3.0, 100.0f, true},  // stopped at the distance
        {100.0f, 50.0f, 25.0f, 9.0, 100.0f, true},  // and stays there
        {10.0f, 50.0f, 25.0f, 0.4472, 7.5f, false}, // too short for full speed: eased out
        {10.0f, 50.0f, 25.0f, 0.8945, 10.0f, true}, // over sqrt(2d / a)
        {0.0f, 50.0f, 25.0f, 0.0, 0.0f, true},      // nowhere to go
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of what is expected, so the function has to write it in
        // both outcomes; leaving it untouched fails.
        bool arrived = !c.bArrived;
        EXPECT_NEAR(Tentacle::approachDistance(c.t, arrived, c.d, c.v, c.a), c.distance, 1e-3f) << c.d << " " << c.t;
        EXPECT_EQ(arrived, c.bArrived) << c.d << " " << c.t;
    }
}

TEST_F(TentacleTest, TheConstructCarriesThePlacementsUidAndBuildsATouchingChainOfCircles)
{
    adoptLevels();
    bench->game->clearSentCalls();
    Tentacle* t = bench->spawn<Tentacle>([](Tentacle* made) { made->construct(TENTACLE_UID); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCTentacleConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::string("\xA4\x01", 2));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Tentacle* copy = bench->twin(t, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), Tentacle::HEALTH);
        EXPECT_EQ(copy->points, Tentacle::POINTS);
        EXPECT_EQ(copy->maxDamagePerHit, Tentacle::MAX_DAMAGE_PER_HIT);
        EXPECT_EQ(copy->state, Tentacle::STATE_HIDDEN);
        ASSERT_NE(copy->mesh(), nullptr);
        const std::vector<CollisionCircle*> chain = circlesOf(copy);
        // The first and the last circle are checked by different rules, so at least two are
        // needed, and the indexing below depends on it.
        ASSERT_GE(chain.size(), 2u);
        ASSERT_EQ(chain.size(), circlesOf(t).size());
        // W skin units over L curve units; the first circle starts 25 curve units from the tip,
        // each starts where the one before it ends, and the last reaches the tail.
        const float w = copy->bodyLength(), k = w / copy->curveLength();
        EXPECT_NEAR((w / 2.0f - chain[0]->offset.x) / k, 25.0f + chain[0]->baseRadius, 1e-2f);
        // The loop leaves out the last pair: the last circle is set on the tail itself, so its
        // distance to the one before depends on what length is left over.
        for (size_t i = 1; i + 1 < chain.size(); ++i)
            EXPECT_NEAR((chain[i - 1]->offset.x - chain[i]->offset.x) / k,
                        chain[i - 1]->baseRadius + chain[i]->baseRadius, 1e-2f)
                << i;
        // Compared exactly, as the last circle is placed on the tail and not reached by adding up
        // spacings.
        EXPECT_EQ(chain.back()->offset.x, -w / 2.0f);
        for (size_t i = 0; i < chain.size(); ++i) {
            // No tolerance between the twins: each builds its chain from its own level, and the
            // same input must give the same circles.
            EXPECT_EQ(chain[i]->offset.x, circlesOf(t)[i]->offset.x);
            EXPECT_EQ(chain[i]->baseRadius, circlesOf(t)[i]->baseRadius);
        }
    }
    bench->game->expectSameObjects();
}

TEST_F(TentacleTest, BothTwinsAppearExtendFlinchPauseAndRecover)
{
    // The pause of 0.5 s is four steps, long enough for both twins to be seen in it together, and
    // the retraction of 50 is the amount the extension is checked for after the hit.
    Tentacle* t = tentacleWith([](TestTentaclePlacement& p) {
        p.settings.appearRail.activationLength = 50.0f;
        p.settings.painPause = 0.5;
        p.settings.painRetraction = 50.0f;
    });
    ASSERT_NE(t, nullptr);
    const float l = t->curveLength();
    // The rail is set exactly on the mark first and one unit past it afterwards, which pins the
    // comparison as strictly greater.
    setRailDistance(50.0f);
    bench->step(4);
    EXPECT_EQ(states(t), (std::vector<int32_t>{1, 1})) << "the rail must pass the mark, not reach it";
    setRailDistance(51.0f);
    // The states are awaited in the order the tentacle goes through them; each wait starts from
    // the state the one before it ended in.
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDING, 1.0));
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDED, 5.0));
    for (Peer peer : bench->peers())
        EXPECT_NEAR(bench->twin(t, peer)->extension.value, l, 0.5f);
    // Grown out: the tail stands at the placement, the tip the curve's length beyond it.
    EXPECT_NEAR(t->position.x, -300.0f, 0.5f);
    EXPECT_NEAR(t->position.y, 100.0f, 0.5f);

    bench->hit(t, bench->playerShot(1.0f, 10), t->position);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_PAIN, 0.5));
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_PAIN_PAUSE, 1.0));
    // It has drawn back by the whole retraction when the pause begins, so the length is stable
    // while it is compared on both peers.
    for (Peer peer : bench->peers())
        EXPECT_NEAR(bench->twin(t, peer)->extension.value, l - 50.0f, 0.5f);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_RECOVERING, 1.0));
    // Recovering ends in the extended state again, at full length, so a later hit can start the
    // same round.
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDED, 10.0));
    for (Peer peer : bench->peers())
        EXPECT_NEAR(bench->twin(t, peer)->extension.value, l, 0.5f);
}

TEST_F(TentacleTest, PainNeverPullsItBackBeyondTheMinimumExtensionAndHitsWhileExtendingDoNotFlinch)
{
    Tentacle* t = tentacleWith([](TestTentaclePlacement& p) {
        // The standard curve is about 400 long, so a retraction of 50 would end near 350; the
        // minimum of 380 is met first and stops it there.
        p.settings.minimumExtension = 380.0f;
        p.settings.painRetraction = 50.0f;
    });
    ASSERT_NE(t, nullptr);
    setRailDistance(1.0f);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDING, 1.0));
    // This hit lands while the body is still growing: it costs health but must not change the
    // state, or the growth would be cut off.
    bench->hit(t, bench->playerShot(1.0f, 10), t->position);
    EXPECT_EQ(states(t), (std::vector<int32_t>{Tentacle::STATE_EXTENDING, Tentacle::STATE_EXTENDING}));
    EXPECT_LT(t->health.get(), Tentacle::HEALTH) << "the damage still counts";
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDED, 5.0));
    // The same hit after the growth does start the flinch, which shows that the state made the
    // difference and not the shot.
    bench->hit(t, bench->playerShot(1.0f, 10), t->position);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_PAIN_PAUSE, 1.0));
    for (Peer peer : bench->peers())
        EXPECT_NEAR(bench->twin(t, peer)->extension.value, 380.0f, 0.5f);
}

TEST_F(TentacleTest, PlacementsWhoseValuesWouldHangAPeerAreRefusedWithALevelError)
{
    struct Case {
        const char* what;
        std::function<void(TestTentaclePlacement&)> adjust;
    };
    // Each case spoils one value and leaves the others at the standard level's settings, so a
    // refusal can only come from that value. NaN needs a case of its own because it compares false
    // with every number: a plain test for a speed of zero or less would let it through.
    const Case cases[] = {
        {"no texture length", [](TestTentaclePlacement& p) { p.quad.width = 0.0f; }},
        {"no thickness", [](TestTentaclePlacement& p) { p.settings.overallScaling = 0.0f; }},
        {"no acceleration", [](TestTentaclePlacement& p) { p.settings.movementAcceleration = 0.0f; }},
        {"no speed", [](TestTentaclePlacement& p) { p.settings.movementSpeed = -1.0f; }},
        {"no recovery", [](TestTentaclePlacement& p) { p.settings.recoverSpeedFraction = 0.0f; }},
        {"speed no number", [](TestTentaclePlacement& p) { p.settings.movementSpeed = NAN; }},
        {"a curve without length",
         [](TestTentaclePlacement& p) {
             // Two vertices in one place: the curve is there but measures zero, unlike the last
             // case, which has no vertices at all.
             p.curve = {V3(), V3()};
         }},
        {"a curve beyond measure",
         [](TestTentaclePlacement& p) {
             p.curve = {V3(), V3(1e9f, 0.0f, 0.0f)};
         }},
        {"no curve", [](TestTentaclePlacement& p) { p.curve.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so that log lines from earlier cases are not counted again.
        const size_t from = engine.logLines().size();
        // The server removes it at once; the client's copy follows within the step.
        EXPECT_EQ(tentacleWith(c.adjust), nullptr);
        EXPECT_EQ(logLinesWith("Level error: tentacle 100", from).size(), 2u) << "one line a peer";
        // No copy may be left on either peer, hidden ones included, since a refused tentacle is
        // removed and not just made inert.
        for (Peer peer : bench->peers())
            EXPECT_TRUE(bench->game->objectsOf<Tentacle>(peer).empty());
    }
}

TEST_F(TentacleTest, AThinOrVeryLongBodyStopsItsChainAtSixtyFourCircles)
{
    struct Case {
        const char* what;
        float scaling;
        float curveLength;
    };
    // Thin circles of a few tenths of a unit along 400 units, or full-size ones along 16000:
    // hundreds of circles either way, but never more than the cap, and the same on every peer.
    const Case cases[] = {
        {"thin", 0.01f, 400.0f},
        {"very long", 1.0f, 16000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tentacle* t = tentacleWith([&](TestTentaclePlacement& p) {
            p.settings.overallScaling = c.scaling;
            // A straight curve of two vertices, so the length along it is the distance between
            // them.
            p.curve = {V3(0.0f, 0.0f, 0.0f), V3(c.curveLength, 0.0f, 0.0f)};
        });
        ASSERT_NE(t, nullptr);
        for (Peer peer : bench->peers()) {
            Tentacle* copy = bench->twin(t, peer);
            ASSERT_NE(copy, nullptr);
            const std::vector<CollisionCircle*> chain = circlesOf(copy);
            // The cap is reached exactly in both cases, so it is the cap that ends the chain and
            // not the end of the body.
            EXPECT_EQ(chain.size(), size_t(Tentacle::MAX_CIRCLES));
            ASSERT_FALSE(chain.empty());
            // A capped chain has no circle on the tail, unlike a full one, whose last offset is
            // exactly minus half the body length.
            EXPECT_GT(chain.back()->offset.x, -copy->bodyLength() / 2.0f) << "cut short of the tail";
        }
        bench->game->expectSameObjects();
        // Removed before the next case, so that only one tentacle exists when the peers' objects
        // are compared again.
        bench->onServer([&] { t->bDead = true; });
        bench->step();
    }
}

TEST_F(TentacleTest, AnUnknownUidIsLoggedAndTheServerRemovesTheTentacle)
{
    adoptLevels();
    const size_t from = engine.logLines().size();
    bench->game->clearSentCalls();
    // The returned pointer is not kept: the tentacle is already gone when the spawn returns, as
    // the checks below find no copy without another step.
    bench->spawn<Tentacle>([](Tentacle* made) { made->construct(999); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCTentacleConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::string("\xA7\x0F", 2));
    // The construct call is still sent for a UID nobody knows, so the client looks it up as well
    // and logs its own line.
    EXPECT_EQ(logLinesWith("Cannot find editor UID 999", from).size(), 2u);
    for (Peer peer : bench->peers())
        EXPECT_TRUE(bench->game->objectsOf<Tentacle>(peer).empty());
}

TEST_F(TentacleTest, AClientWhoseLevelLacksThePlacementKeepsItsCopyInertUntilTheServerRemovesIt)
{
    // Another version of the level on the client: the placement is not there.
    for (Peer peer : bench->peers())
        bench->game->on(peer, [&] {
            bench->gc(peer)->adoptLevel(buildLevel([&](EditorLevel& level) {
                if (peer != Peer::CLIENT) return;
                auto* gone = placementIn<TestTentaclePlacement>(&level, TENTACLE_UID);
                // Taken out of the list before the delete, as the list would otherwise keep a
                // pointer to freed memory.
                level.miscList->removeChild(gone);
                delete gone;
            }));
        });
    const size_t from = engine.logLines().size();
    Tentacle* t = bench->spawn<Tentacle>([](Tentacle* made) { made->construct(TENTACLE_UID); });
    EXPECT_EQ(logLinesWith("Cannot find editor UID 100", from).size(), 1u);
    Tentacle* copy = bench->twin(t, Peer::CLIENT);
    ASSERT_NE(copy, nullptr);
    setRailDistance(1.0f);
    bench->step(8);
    // The comparison relies on the numeric order of the states: after eight steps the server's
    // tentacle may be extending or already further on.
    EXPECT_GE(t->state, Tentacle::STATE_EXTENDING);
    EXPECT_TRUE(copy->bHidden);
    EXPECT_EQ(copy->health.get(), 0) << "nothing of it can be hit";
    // Without a placement there is no curve to build from, so the copy has neither circles nor
    // mesh, and code that uses them has to allow for null.
    EXPECT_TRUE(copy->circles.getFirstChild() == nullptr);
    EXPECT_EQ(copy->mesh(), nullptr);
    const int32_t id = t->objectUID;
    // The copy does not end itself: it lasts until the server's tentacle dies, and follows within
    // one step.
    bench->onServer([&] { t->bDead = true; });
    bench->step();
    EXPECT_FALSE(alive(Peer::CLIENT, id));
}

TEST_F(TentacleTest, ItLeavesWithoutPointsOffScreenOrPastANonZeroDisappearMark)
{
    struct Case {
        const char* what;
        float disappear;
        float placeX;
        float railAfter;
        bool bGone;
    };
    // A mark of 0 means there is none, so even a rail distance of 5000 leaves the tentacle in
    // place. With a mark of 200, 201 removes it and 200 does not, so the mark has to be passed.
    // The last case never moves the rail beyond 1: being off screen once grown is enough.
    const Case cases[] = {
        {"on screen, no mark", 0.0f, -300.0f, 5000.0f, false},
        {"on screen, mark passed", 200.0f, -300.0f, 201.0f, true},
        {"on screen, mark reached", 200.0f, -300.0f, 200.0f, false},
        {"off screen once grown", 0.0f, -3000.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left the rail as far on as 5000, which would make the new
        // tentacle appear at once and spoil the hidden phase checked below.
        setRailDistance(0.0f);
        Tentacle* t = tentacleWith([&](TestTentaclePlacement& p) {
            p.settings.disappearRail.activationLength = c.disappear;
            p.position.x = c.placeX;
        });
        ASSERT_NE(t, nullptr);
        const int32_t id = t->objectUID;
        const int32_t score = bench->player(Peer::SERVER)->score.get();
        // Hidden, it stays wherever it is.
        bench->step(4);
        ASSERT_TRUE(alive(Peer::SERVER, id));
        setRailDistance(1.0f);
        // The off-screen tentacle can be removed as soon as it has grown, so either outcome ends
        // the wait. The alive check comes first and short-circuits, which keeps t from being read
        // after the server has deleted it.
        const bool grown =
            bench->stepUntil([&] { return !alive(Peer::SERVER, id) || t->state == Tentacle::STATE_EXTENDED; }, 5.0);
        ASSERT_TRUE(grown);
        // The rail is moved on only for a tentacle that is still there; one already gone has its
        // result.
        if (alive(Peer::SERVER, id)) {
            setRailDistance(c.railAfter);
            bench->step(4);
        }
        EXPECT_EQ(!alive(Peer::SERVER, id), c.bGone);
        EXPECT_EQ(!alive(Peer::CLIENT, id), c.bGone);
        // The score is compared in every case: leaving, unlike dying from a shot, must not pay.
        EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), score);
        // A survivor is removed here, so that it is not there in the next case.
        if (alive(Peer::SERVER, id)) bench->onServer([&] { t->bDead = true; });
        bench->step();
    }
}

TEST_F(TentacleTest, ItsDeathPuffsAlongTheBodyOnTheDrawingPeerAndPaysItsPoints)
{
    Tentacle* t = tentacleWith();
    ASSERT_NE(t, nullptr);
    setRailDistance(1.0f);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDED, 5.0));
    // Cleared after the growth and before the kill, so the sounds counted below belong to the
    // death alone.
    bench->clearSounds();
    const int32_t score = bench->player(Peer::SERVER)->score.get();
    // Worn down to the last hit's reach (a hit takes 2000 at most).
    for (Peer peer : bench->peers())
        bench->twin(t, peer)->health = 1000;
    bench->damage(t, bench->playerShot(), 5000, t->position);
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get(), score + Tentacle::POINTS);
    // A puff every 75 units of the grown body (about 400 long): six.
    EXPECT_EQ(countOf<SmokeExplosionEffect>(bench->gc(Peer::CLIENT)->playerFlashLayer), 6u);
    EXPECT_EQ(countOf<SmokeExplosionEffect>(bench->gc(Peer::SERVER)->playerFlashLayer), 0u);
    EXPECT_EQ(countOf<BubbleBurstEffect>(bench->gc(Peer::CLIENT)->effectsLayer), 6u);
    for (const char* name : {"tentaclePain", "tentacleRoar"}) {
        const auto heard = bench->sounds(Peer::CLIENT, name);
        ASSERT_EQ(heard.size(), 1u) << name;
        EXPECT_FLOAT_EQ(heard[0].frequency, 0.5f);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, name).empty());
    }
}

TEST_F(TentacleNetworkTest, ALateJoinerGetsTheStateAndTheExtension)
{
    preparePlanetLevel("tentacle-joiner");
    Tentacle* t = spawnFrom<Tentacle>(TENTACLE_UID);
    ASSERT_NE(t, nullptr);
    setRailDistance(1.0f);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_EXTENDED, 5.0));
    // The joiner comes in during the pause after a hit, when the tentacle is neither hidden nor at
    // full length, so a copy that started afresh could not match by chance.
    bench->hit(t, bench->playerShot(1.0f, 10), t->position);
    ASSERT_TRUE(bothReach(t, Tentacle::STATE_PAIN_PAUSE, 1.0));
    ASSERT_TRUE(joinReadingTheLevel());
    Tentacle* late = bench->twin(t, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_NE(late->getPlacement(), nullptr) << "bound to the placement of its own level";
    EXPECT_EQ(late->state, t->state);
    EXPECT_NEAR(late->extension.value, t->extension.value, 0.5f);
    // The end value of the extension is compared as well as the current one; a copy with the right
    // length but another target would drift away from the server's later.
    EXPECT_NEAR(late->extension.to, t->extension.to, 0.5f);
    // The curve length comes from the placement in the joiner's own level, and the circles below
    // follow from it, so both show that it read the same level.
    EXPECT_NEAR(late->curveLength(), t->curveLength(), 0.5f);
    EXPECT_EQ(circlesOf(late).size(), circlesOf(t).size());
    ASSERT_NE(late->mesh(), nullptr);
    // The state and the extension must be right on arrival; the position is compared only after
    // the joined game has run a step.
    bench->step();
    EXPECT_NEAR(late->position.x, t->position.x, 0.5f);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace tentacle_test
