// The corn firework on the two-peer bench: its construct call, the warning ring a second after
// the launch (on the drawing peer only), the burst at the path's end but never before the ring,
// the burst where it is when shot down, and its trail of glints.
#include "game/enemies/toys/CornFirework.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/fonts/TextLabel.h"
#include "game/effects/ExpandingRing.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectiblePlant.h"
#include "tests/game/enemies/toys/ToyBench.h"

#include <cmath>
#include <string>

namespace corn_firework_test
{

using namespace toytest;

namespace
{

struct CornFireworkTest : ToyTest {
    // A firework set to burst at `burst`, held at `at` (or, with `pathSpeed`, sent slowly upwards
    // from there along a path that outlasts the test).
    CornFirework* launch(const V3& at, const V3& burst, float dangerRadius, float pathSpeed = 0.0f)
    {
        CornFirework* f = spawnWith<CornFirework>([&](CornFirework* c) {
            c->construct(0.8f, burst.x, burst.y, burst.z, dangerRadius);
            if (Navigator* nav = c->getNavigator()) nav->gotoPoint(at, 0.0f, nullptr);
            if (pathSpeed > 0.0f) {
                auto* path = new NavGoto;
                bench->game->server->registerObject(path, 0);
                path->setup(pathSpeed, false, V3(at.x, at.y + 1000.0f, 0.0f));
                path->netCallPostReplicate();
                path->netCallPostReplicateTree();
                c->getNavigator()->addCommand(path);
            }
        });
        return f;
    }

    size_t popcornOn(Peer peer) const { return childrenOf<CollectiblePopcorn>(bench->gc(peer)->layer(6)).size(); }
};

// The caption the game shows for text 954.
UString dangerZoneText()
{
    const UChar* text = zeq && zeq->pLanguage ? zeq->pLanguage->getString(954) : nullptr;
    return text ? UString(text) : UString(u"DANGER ZONE!");
}

} // namespace

TEST_F(CornFireworkTest, TheConstructCallCarriesHalfFloatsAndEveryPeerBuildsTheSameFirework)
{
    CornFirework* f = launch(V3(0.0f, -200.0f, 0.0f), V3(100.0f, 50.0f, 9.0f), 40.0f, 10.0f);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCCornFireworkConstruct");
    ASSERT_EQ(calls.size(), 1u);
    // 0.8, 100, 50, 40
    EXPECT_EQ(calls[0].arguments, std::string("\x66\x3A\x40\x56\x40\x52\x00\x51", 8));
    for (Peer peer : bench->peers()) {
        CornFirework* copy = bench->twin(f, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 3000);
        EXPECT_EQ(copy->points, 6000);
        EXPECT_EQ(copy->immuneMask, 0u);
        EXPECT_NEAR(copy->scale.x, 0.8f, 0.001f);
        EXPECT_NEAR(copy->scale.y, 0.8f, 0.001f);
        EXPECT_EQ(copy->burstPoint.z, 0.0f);
        int circles = 0;
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            ++circles;
        EXPECT_EQ(circles, 4);
    }
}

TEST_F(CornFireworkTest, TheWarningRingShowsOneSecondAfterTheLaunchOnTheDrawingPeerOnly)
{
    CornFirework* f = launch(V3(0.0f, -200.0f, 0.0f), V3(100.0f, 50.0f, 0.0f), 40.0f, 10.0f);
    // The spawn was its first step: 0.125 s. Seven more make 1.0 s.
    bench->step(6);
    EXPECT_EQ(f->state, CornFirework::STATE_LAUNCHED);
    bench->step();
    EXPECT_EQ(f->state, CornFirework::STATE_ARMED);
    bench->step();
    EXPECT_EQ(bench->twin(f)->state, CornFirework::STATE_ARMED);
    EXPECT_TRUE(childrenOf<WarningStrip>(bench->gc(Peer::SERVER)->lowEffectLayer).empty());
    const auto strips = childrenOf<WarningStrip>(bench->gc(Peer::CLIENT)->lowEffectLayer);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0]->position.x, 100.0f);
    EXPECT_EQ(strips[0]->position.y, 50.0f);
    EXPECT_EQ(strips[0]->position.z, 0.0f);
    // Fading in: its colour without the alpha.
    EXPECT_EQ(strips[0]->color & 0x00FFFFFFu, 0x00FF4000u);
    if (strips[0]->label) {
        EXPECT_EQ(strips[0]->label->text, dangerZoneText());
    }
    // Still flying: no burst while its path lasts.
    EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCCornFireworkBurst").empty());
}

TEST_F(CornFireworkTest, APathShorterThanTheWarningBurstsOnlyOnceTheRingIsUp)
{
    // No path at all: it has arrived at once.
    CornFirework* f = launch(V3(0.0f, 0.0f, 0.0f), V3(0.0f, 0.0f, 0.0f), 30.0f);
    const int32_t id = f->objectUID;
    int steps = 1;
    while (alive(id, Peer::SERVER) && steps < 20) {
        EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCCornFireworkBurst").empty() ||
                    f->state == CornFirework::STATE_ARMED);
        bench->step();
        ++steps;
    }
    // Armed at 1.0 s (the eighth step), burst in that very tick, gone at the next.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCCornFireworkBurst").size(), 1u);
    bench->step();
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(alive(id, peer), nullptr);
        EXPECT_EQ(popcornOn(peer), 32u);
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "cornPop").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "cornPop").empty());
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(CornFireworkTest, AFireworkShotDownBurstsWhereItIsAndPaysItsShooter)
{
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    CornFirework* f = launch(V3(-100.0f, 50.0f, 0.0f), V3(200.0f, 150.0f, 0.0f), 25.0f, 1.0f);
    const int32_t id = f->objectUID;
    const int32_t score = bench->player(Peer::CLIENT)->score.get();
    bench->hit(f, bench->playerShot(1.0f, 3000, Bullet::DAMAGE_ENERGY), f->position);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(alive(id, peer), nullptr);
        const auto popcorn = childrenOf<CollectiblePopcorn>(bench->gc(peer)->layer(6));
        ASSERT_EQ(popcorn.size(), 32u);
        // From the cob's length round where it was, not from the burst point.
        for (CollectiblePopcorn* p : popcorn)
            EXPECT_LT(std::fabs(p->position.x + 100.0f), 100.0f);
    }
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - score, 6000);
    const auto rings = childrenOf<ExpandingRing>(bench->gc(Peer::CLIENT)->effectsLayer);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0]->position.x, -100.0f, 1.0f);
    EXPECT_NEAR(rings[0]->radius, 100.0f, 0.01f);
    bench->game->expectSameObjects();
}

TEST_F(CornFireworkTest, TheTrailLeavesOneGlintAFrameOnTheDrawingPeerOnly)
{
    CornFirework* f = launch(V3(0.0f, -200.0f, 0.0f), V3(0.0f, 0.0f, 0.0f), 30.0f, 10.0f);
    for (int i = 0; i < 3; ++i) {
        const size_t before = childrenOf<GlintBurstEffect>(bench->gc(Peer::CLIENT)->playerFlashLayer).size();
        bench->step();
        // A step of 0.125 s is more than two glints' time: one glint, and the count starts again.
        EXPECT_EQ(childrenOf<GlintBurstEffect>(bench->gc(Peer::CLIENT)->playerFlashLayer).size() - before, 1u);
        EXPECT_EQ(bench->twin(f)->trailTimer, 0.0);
    }
    EXPECT_TRUE(childrenOf<GlintBurstEffect>(bench->gc(Peer::SERVER)->playerFlashLayer).empty());
}

} // namespace corn_firework_test
