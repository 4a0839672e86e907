// The overlord on the two-peer bench: the breath in step on both twins, the script's states and
// their times, the warning star and the tapers on the same five lines, the loss of control, the
// feather bursts and ricochets of hits, the apron's frames, the death that leaves only the drops,
// and a late joiner that takes the script where it is; and on the real engine with the content
// build's art, the apron drawn as light cloth with its red trim.
#include "game/enemies/bosses/overlord/BossOverlordBeam.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletTaper.h"
#include "game/projectiles/pickups/Collectible.h"
#include "support/GameFixture.h"
#include "tests/game/enemies/bosses/PuppetBossBench.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace boss_overlord_test
{

using namespace puppetbosstest;

namespace
{

constexpr float PI = 3.14159265f;

struct BossOverlordTest : PuppetBossTest {
    BossOverlordBeam* spawnBeam() { return bench->spawn<BossOverlordBeam>(); }
    // The plain overlord held in the middle of the screen (its drops need it on screen).
    BossOverlord* spawnPlain(const V3& at = V3(0.0f, 100.0f, 0.0f))
    {
        auto* o = bench->spawn<BossOverlord>();
        bench->place(o, at);
        bench->step();
        return o;
    }
    // The angle a in [0, 2 pi) with a = b (mod 2 pi/5): on the same line of a five-beam star.
    static bool sameStarLine(float a, float b)
    {
        const float step = 2.0f * PI / 5.0f;
        float d = std::fmod(a - b, step);
        if (d < 0.0f) d += step;
        return d < 0.001f || step - d < 0.001f;
    }
};

struct OverlordNetworkTest : PuppetBossNetworkTest {
};

struct OverlordLook : testsupport::GameFixture {
    // One frame of the renderable alone over black, with the default camera.
    std::unique_ptr<CapturedImage> draw(Renderable& part)
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        Camera camera;
        camera.render();
        part.render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
};

} // namespace

TEST_F(BossOverlordTest, BreathesInStepAndShowsItsPartsOnEveryPeer)
{
    BossOverlordBeam* o = spawnBeam();
    bench->step(3);
    for (Peer peer : bench->peers()) {
        BossOverlordBeam* copy = bench->twin(o, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->breathPhase, o->breathPhase);
        EXPECT_EQ(copy->health.get(), 140000);
        EXPECT_EQ(copy->points, 140000);
        EXPECT_EQ(copy->weakMask, 2u);
        EXPECT_EQ(copy->resistMask, 128u);
        // Three circles: the body and the two sides (their radii breathe with the squash).
        const float expected[3][3] = {{0.0f, -32.0f, 60.0f}, {64.0f, 0.0f, 35.0f}, {-64.0f, 0.0f, 35.0f}};
        int i = 0;
        for (ZeqBase* c = copy->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next)) {
            auto* circle = dynamic_cast<CollisionCircle*>(c);
            if (!circle) continue;
            ASSERT_LT(i, 3);
            EXPECT_EQ(circle->offset.x, expected[i][0]);
            EXPECT_EQ(circle->offset.y, expected[i][1]);
            EXPECT_NEAR(circle->radius, expected[i][2], expected[i][2] * 0.04f);
            ++i;
        }
        EXPECT_EQ(i, 3);
        ASSERT_NE(copy->legSkin(0), nullptr);
        ASSERT_NE(copy->legSkin(1), nullptr);
        EXPECT_EQ(copy->legParts[1].scale.x, -1.0f);
        EXPECT_NE(copy->bodyPart.pSkin, nullptr);
        EXPECT_NE(copy->apronPart.pSkin, nullptr);
    }
    // The legs bend with the breath on the rendering peer only.
    BossOverlordBeam* client = bench->twin(o, Peer::CLIENT);
    const float c = std::cos(2.0f * PI * client->breathPhase);
    float a = (0.5f * c + 0.5f) * 1.7671459f - 0.7853982f;
    if (std::fabs(a) < 0.001f) a = 0.0f;
    EXPECT_NEAR(client->legSkin(0)->bend, a, 1e-5f);
    EXPECT_NEAR(client->limbParts[1].rotation.z, -a / 8.0f, 1e-5f);
    EXPECT_EQ(o->legSkin(0)->bend, 0.0f) << "the server twin does not animate";
}

TEST_F(BossOverlordTest, RisesThenRunsItsFourteenSecondCycle)
{
    BossOverlordBeam* o = spawnBeam();
    const double rise = stepUntilState(1, 6.0);
    EXPECT_NEAR(rise, 4.0, 0.2);
    EXPECT_EQ(bench->twin(o, Peer::CLIENT)->state, 1);
    const double fieldAt = stepUntilState(2, 20.0);
    ASSERT_GT(fieldAt, rise);
    // At the centre once the rise and its wait are over.
    EXPECT_NEAR(o->getNavigator()->position.y, 0.0f, 1.0f);
    // The cycle: 3, 4 and 5 at +6, +8 and +10 s, then 2 again at +14 s.
    const struct {
        int state;
        double after;
    } cycle[] = {{3, 6.0}, {4, 8.0}, {5, 10.0}, {2, 14.0}};
    for (const auto& step : cycle) {
        SCOPED_TRACE(step.state);
        const double at = stepUntilState(step.state, 16.0);
        EXPECT_NEAR(at - fieldAt, step.after, 0.2);
        bench->step();
        EXPECT_EQ(bench->twin(o, Peer::CLIENT)->state, step.state);
    }
    bench->game->expectSameRandom();
}

TEST_F(BossOverlordTest, WarningBeamsAndTapersLieOnTheSameFiveLines)
{
    BossOverlordBeam* o = spawnBeam();
    stepUntilState(3, 30.0);
    bench->step();
    const std::vector<float> turns = {o->beamTurn, bench->twin(o, Peer::CLIENT)->beamTurn};
    EXPECT_EQ(turns[0], turns[1]);
    EXPECT_GE(turns[0], 0.0f);
    EXPECT_LT(turns[0], PI / 2.0f);
    std::vector<ScrollingBeam*> beams = childrenOf<ScrollingBeam>(bench->gc(Peer::CLIENT)->lowEffectLayer);
    ASSERT_EQ(beams.size(), 5u);
    for (size_t i = 0; i < beams.size(); ++i) {
        EXPECT_NEAR(beams[i]->rotation.z, static_cast<float>(i) * 2.0f * PI / 5.0f + turns[0], 1e-5f);
        EXPECT_EQ(beams[i]->color, 0xffff0000u);
    }
    // Every peer draws them, with no scope.
    EXPECT_EQ(childrenOf<ScrollingBeam>(bench->gc(Peer::SERVER)->lowEffectLayer).size(), 5u);

    stepUntilState(4, 4.0);
    bench->step();
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        std::vector<BulletTaperElectro*> tapers = childrenOf<BulletTaperElectro>(bench->gc(peer)->enemyShotLayer);
        ASSERT_EQ(tapers.size(), 5u);
        for (BulletTaperElectro* t : tapers) {
            float angle = std::fmod(t->rotation.z, 2.0f * PI);
            if (angle < 0.0f) angle += 2.0f * PI;
            EXPECT_TRUE(sameStarLine(angle, turns[0])) << angle;
        }
    }
    // A new star draws a new turn.
    stepUntilState(3, 16.0);
    bench->step();
    EXPECT_NE(o->beamTurn, turns[0]);
    EXPECT_EQ(bench->twin(o, Peer::CLIENT)->beamTurn, o->beamTurn);
    bench->game->expectSameObjects();
}

TEST_F(BossOverlordTest, TheLossOfControlTurnsTheCameraAlikeAndTheShipSpeaks)
{
    BossOverlordBeam* o = spawnBeam();
    stepUntilState(5, 30.0);
    bench->step();
    BossOverlordBeam* client = bench->twin(o, Peer::CLIENT);
    EXPECT_GE(o->speechId, 1125);
    EXPECT_LE(o->speechId, 1127);
    EXPECT_EQ(client->speechId, o->speechId);
    EXPECT_EQ(bench->gc(Peer::CLIENT)->heading.to, bench->gc(Peer::SERVER)->heading.to);
    PlayerObject* ship = bench->ship(Peer::CLIENT);
    ASSERT_NE(ship, nullptr);
    EXPECT_GT(ship->speechBubble.remaining, 0.0) << "a solo game's ship says its line";
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "chargeWarning1").size(), 1u);
}

TEST_F(OverlordNetworkTest, OutsideASoloGameTheShipSaysNothingButTheCameraTurns)
{
    auto* o = bench->spawn<BossOverlordBeam>();
    bench->setCameraHeading(0.0f);
    stepUntilState(5, 30.0);
    bench->step();
    EXPECT_EQ(bench->twin(o, Peer::CLIENT)->speechId, o->speechId);
    EXPECT_EQ(bench->gc(Peer::CLIENT)->heading.to, bench->gc(Peer::SERVER)->heading.to);
    EXPECT_NE(bench->gc(Peer::CLIENT)->heading.to, 0.0f);
    for (Peer peer : bench->peers()) {
        if (PlayerObject* ship = bench->ship(peer)) {
            EXPECT_LE(ship->speechBubble.remaining, 0.0) << "no bubble shows";
        }
    }
}

TEST_F(BossOverlordTest, HitsWithinATenthOfASecondScatterOneBurstOfFeathers)
{
    // At most two feathers a burst with detail, at most one without.
    const struct {
        int32_t detail;
        size_t most;
    } cases[] = {{1, 2}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        bench->setDetailLevel(c.detail);
        BossOverlord* o = spawnPlain();
        BossOverlord* client = bench->twin(o, Peer::CLIENT);
        ZeqBase* effects = bench->gc(Peer::CLIENT)->effectsLayer;
        size_t largest = 0;
        for (int burst = 0; burst < 30; ++burst) {
            const size_t before = childrenOf<FallingFeather>(effects).size();
            double firstTime = 0.0;
            bench->game->on(Peer::CLIENT, [&] {
                for (int hit = 0; hit < 4; ++hit) {
                    client->local_onHit(nullptr, V3(30.0f, 120.0f, 0.0f), false);
                    if (hit == 0) firstTime = client->lastFeatherTime;
                    // The later hits of the same instant scatter nothing.
                    EXPECT_EQ(client->lastFeatherTime, firstTime);
                }
            });
            const size_t made = childrenOf<FallingFeather>(effects).size() - before;
            EXPECT_LE(made, c.most);
            largest = std::max(largest, made);
            engine.advance(0.2);
        }
        EXPECT_EQ(largest, c.most) << "thirty bursts reach the largest size";
        bench->onServer([&] { o->bDead = true; });
        bench->step();
    }
}

TEST_F(BossOverlordTest, AHitRicochetsButTheKillingHitDoesNot)
{
    BossOverlord* o = spawnPlain();
    Bullet* shot = bench->playerShot();
    bench->clearSounds();
    bench->damage(o, shot, 1000, V3(20.0f, 100.0f, 0.0f));
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "ricochets").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "ricochets").empty());
    bench->clearSounds();
    bench->damage(o, shot, 1000000, V3(20.0f, 100.0f, 0.0f));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "ricochets").empty());
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionFeathers").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "overlordBreathe1").size(), 1u);
}

TEST_F(BossOverlordTest, TheApronFrameStaysBelowTheFrameCount)
{
    BossOverlord* o = spawnPlain();
    const struct {
        float phase;
        int32_t frame;
    } cases[] = {{0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.74f, 2}, {0.9999999f, 3}, {1.0f, 3}};
    for (const auto& c : cases) {
        o->apronPhase = c.phase;
        EXPECT_EQ(o->apronFrame(), c.frame) << c.phase;
    }
}

TEST_F(OverlordLook, TheApronIsLightClothWithARedTrimNotADarkBox)
{
    BossOverlord boss;
    Renderable& apron = boss.apronPart;
    ASSERT_NE(apron.pSkin, nullptr) << "the content has the apron";
    apron.bSkipVisibility = true;
    apron.setPosition(V3());
    auto image = draw(apron);
    // What the apron covers, by brightness: the cloth is light, the trim red.
    int covered = 0, light = 0, red = 0;
    for (uint32_t p : image->pixels) {
        const int r = int((p >> 16) & 0xffu), g = int((p >> 8) & 0xffu), b = int(p & 0xffu);
        if (std::max({r, g, b}) < 24) continue;
        ++covered;
        light += std::min({r, g, b}) > 170 ? 1 : 0;
        red += r > 150 && g < 100 && b < 100 ? 1 : 0;
    }
    ASSERT_GT(covered, 1000);
    EXPECT_GT(light, covered / 3) << covered << " pixels drawn";
    EXPECT_GT(red, covered / 20) << covered << " pixels drawn";
}

TEST_F(BossOverlordTest, ItsDeathClearsEveryShotAndLeavesOnlyItsDrops)
{
    // A shot of another enemy's in flight as well as the boss's own force field.
    auto* other = bench->spawn<BossOverlordBeam>();
    BossOverlord* o = spawnPlain();
    bench->onServer([&] { other->fire(other->position, BossOverlordBeam::ATTACK_FORCE_FIELD); });
    bench->step();
    for (Peer peer : bench->peers())
        ASSERT_EQ(childrenOf<BulletForceFieldElectro>(bench->gc(peer)->enemyShotLayer).size(), 1u);
    std::set<int32_t> before;
    for (const auto& e : bench->game->objects(Peer::SERVER))
        before.insert(e.id);
    const int32_t id = o->objectUID;
    std::vector<int32_t> parts;
    for (ZeqBase* c = o->circles.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        parts.push_back(c->objectUID);
    parts.push_back(o->getNavigator()->objectUID);
    bench->damage(o, bench->playerShot(), 1000000, o->position);
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_TRUE(childrenOf<Bullet>(bench->gc(peer)->enemyShotLayer).empty());
        EXPECT_FALSE(holdsAnythingOf(peer, id, parts));
        // The drops: a power-up, the three best foods, five random and ten plain ones.
        size_t pickups = 0;
        for (const auto& e : bench->game->objects(peer))
            if (!before.count(e.id) && dynamic_cast<Collectible*>(bench->game->role(peer).lookupObject(e.id)))
                ++pickups;
        EXPECT_GE(pickups, 18u);
    }
    bench->game->expectSameObjects();
}

TEST_F(OverlordNetworkTest, ALateJoinerTakesTheScriptWhereItIs)
{
    auto* o = bench->spawn<BossOverlordBeam>();
    stepUntilState(3, 30.0);
    bench->step(2);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step();
    BossOverlordBeam* late = bench->twin(o, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, 3);
    EXPECT_EQ(late->beamTurn, o->beamTurn);
    EXPECT_NEAR(late->breathPhase, o->breathPhase, 0.01f);
    EXPECT_EQ(late->health.get(), o->health.get());
    bench->game->expectSameObjects(Peer::JOINER);
    // It follows the script on from there.
    stepUntilState(4, 4.0);
    bench->step();
    EXPECT_EQ(late->state, 4);
    EXPECT_EQ(childrenOf<BulletTaperElectro>(bench->gc(Peer::JOINER)->enemyShotLayer).size(), 5u);
}

} // namespace boss_overlord_test
