// The jellyfish on the two-peer bench: both kinds built alike on both twins, the pulse's bulge
// centres and the bell they shape, the meshes that only a rendering peer reshapes, the squish of a
// hit and the bubbles of a death, and the one-point kind that the statistics leave out.
#include "game/enemies/jellyfish/Jellyfish.h"

#include "game/effects/MeshSkin.h"
#include "game/effects/SmokeEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "tests/game/enemies/creatures/CreatureBench.h"
#include "tests/game/enemies/jellyfish/JellyfishBench.h"

#include <cmath>
#include <vector>

namespace jellyfish_test
{

using creaturetest::CreatureTest;
using jellyfishtest::knotPlaces;
using testsupport::Peer;

// These tests spawn a jellyfish on a bench of peers and hold the server's copy against the
// client's twin. The fixture loads the content, and spawnAt spawns, places and steps once, so a
// test begins with a creature that has already ticked at its place. Tests then act on it through
// the bench, or write the client's fields directly, and read back meshes, sounds, effects and
// score. Sounds and score add up within a test, so the sounds are cleared or a starting value is
// kept before the act under test.
struct JellyfishTest : CreatureTest {
    JellyfishTest()
    {
        // Added ahead of lookUpsFromHereOn, the order HazardTest keeps too, so the pictures and
        // sounds exist before a jellyfish looks them up.
        bench->addContent(jellyfishResources());
        lookUpsFromHereOn();
    }
    // Inside the fixture the unqualified name finds this member, so the constructor reaches the
    // shared list although only knotPlaces is brought in from jellyfishtest.
    static const std::vector<std::string>& jellyfishResources() { return jellyfishtest::jellyfishResources(); }
    // A jellyfish of the kind held at a point in view.
    template <class T = Jellyfish> T* spawnAt(const V3& at, float heading = 0.0f)
    {
        T* j = bench->spawn<T>();
        bench->place(j, at, heading);
        bench->step();
        return j;
    }
};

TEST_F(JellyfishTest, BothKindsAreBuiltAlikeOnBothTwins)
{
    struct Kind {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they take
        // the fixture as an argument and return the derived kind as a Jellyfish.
        Jellyfish* (*spawn)(JellyfishTest&);
        int32_t points;
        bool bCounts;
    };
    const Kind kinds[] = {
        {"Jellyfish", [](JellyfishTest& t) -> Jellyfish* { return t.spawnAt<Jellyfish>(V3(0, 0, 0)); }, 7000, true},
        {"JellyfishExtra", [](JellyfishTest& t) -> Jellyfish* { return t.spawnAt<JellyfishExtra>(V3(0, 0, 0)); }, 1,
         false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Jellyfish* j = k.spawn(*this);
        for (Peer peer : bench->peers()) {
            Jellyfish* copy = bench->twin(j, peer);
            ASSERT_NE(copy, nullptr);
            // The case's name doubles as the expected class name, so it must match the registered
            // name letter for letter.
            EXPECT_EQ(std::string(k.name), wideToUtf8(copy->getClass()->getName()));
            EXPECT_EQ(copy->health.get(), 2500);
            EXPECT_EQ(copy->points, k.points);
            EXPECT_EQ(copy->bCountsInStatistics, k.bCounts);
            EXPECT_TRUE(copy->bMayCarryKey);
            EXPECT_EQ(copy->coronaSize, 200.0f);
            EXPECT_NEAR(copy->dropChance[0], 1.0f / 30.0f, 1e-6f);
            EXPECT_NEAR(copy->dropChance[1], 1.0f / 30.0f, 1e-6f);
            auto* circle = dynamic_cast<CollisionCircle*>(copy->circles.getFirstChild());
            ASSERT_NE(circle, nullptr);
            EXPECT_EQ(circle->next, nullptr) << "one circle";
            EXPECT_EQ(circle->offset.x, 0.0f);
            EXPECT_EQ(circle->offset.y, 0.0f);
            EXPECT_EQ(circle->radius, 25.0f);
            ASSERT_NE(copy->bellMesh(), nullptr);
            ASSERT_NE(copy->tentacleMesh(), nullptr);
            // Six columns by three rows. The bell test below relies on these sizes when it turns a
            // row and a column into a knot index.
            EXPECT_EQ(copy->bellMesh()->_knotsX, 6);
            EXPECT_EQ(copy->bellMesh()->_knotsY, 3);
            EXPECT_EQ(copy->tentacleMesh()->_knotsX, 6);
            EXPECT_EQ(copy->tentacleMesh()->_knotsY, 6);
        }
    }
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(JellyfishTest, ThePulsesBulgesSweepFromTheFrontToBeyondTheRear)
{
    // The values fit 1.5 - 2p², with p the phase wrapped into 0 to 1, and the second bulge runs
    // half a cycle ahead. At phase 0.25 the first is 1.5 - 0.125 = 1.375, and the second, at p =
    // 0.75, is 1.5 - 1.125 = 0.375. The last two rows hold the wrapping: 1.25 acts as 0.25 and
    // -0.25 as 0.75.
    const struct {
        float phase, a, b;
    } cases[] = {{0.0f, 1.5f, 1.0f},      {0.25f, 1.375f, 0.375f},       {0.5f, 1.0f, 1.5f},
                 {0.75f, 0.375f, 1.375f}, {0.9999f, -0.4996f, 0.99995f}, {1.25f, 1.375f, 0.375f},
                 {-0.25f, 0.375f, 1.375f}};
    for (const auto& c : cases) {
        float a = 0.0f, b = 0.0f;
        Jellyfish::bulgeCentres(c.phase, a, b);
        EXPECT_NEAR(a, c.a, 1e-3f) << c.phase;
        EXPECT_NEAR(b, c.b, 1e-3f) << c.phase;
    }
}

TEST_F(JellyfishTest, TheBellSwellsUnderItsBulgesAndFadesAtItsFront)
{
    // Phase 0: the bulge at 1.0 covers the columns at 0.6 and 0.8 (the one at 1.0 has faded out),
    // the one at 1.5 covers none; they widen by a quarter of a raised cosine and pull back by a
    // fifth of one.
    Jellyfish* j = spawnAt(V3(0.0f, 50.0f, 0.0f));
    Jellyfish* client = bench->twin(j, Peer::CLIENT);
    // The phase is written and the meshes rebuilt in one call, with no bench step between, so the
    // pulse cannot advance before the shape is read.
    bench->game->on(Peer::CLIENT, [&] {
        client->pulsePhase = 0.0f;
        client->updateMeshes();
    });
    const MeshSkin* bell = client->bellMesh();
    // A raised cosine around the bulge at 1.0: zero at 0.5, one at 1.0. The columns stand at c /
    // 5, so column 3 gets bump(0.6) = 0.095 and column 4 bump(0.8) = 0.655, which makes
    // thicknesses of about 1.024 and 1.164 and offsets of about -0.019 and -0.131.
    auto bump = [](float t) { return (1.0f - std::cos(2.0f * 3.14159265f * (t - 0.5f))) / 2.0f; };
    const float expectedThickness[6] = {1.0f, 1.0f, 1.0f, 1.0f + 0.25f * bump(0.6f), 1.0f + 0.25f * bump(0.8f), 1.0f};
    const float expectedOffset[6] = {0.0f, 0.0f, 0.0f, -0.2f * bump(0.6f), -0.2f * bump(0.8f), 0.0f};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(bell->thicknessTop[size_t(c)], expectedThickness[c], 1e-5f);
        EXPECT_NEAR(bell->thicknessBottom[size_t(c)], expectedThickness[c], 1e-5f);
        EXPECT_NEAR(bell->columnOffset[size_t(c)], expectedOffset[c], 1e-5f);
    }
    // The bell grows forward from the creature's place: its rear column's middle is the origin.
    EXPECT_NEAR(bell->origin.x, bell->knots[size_t(6)].x, 1e-4f);
    // The curtain's free left end waves, its right end (at the bell) stays at rest.
    const MeshSkin* curtain = client->tentacleMesh();
    for (int r = 0; r < 6; ++r) {
        // The last column of row r: 5 for the top index, 35 for the last of the 36 knots. These
        // are compared exactly, since a knot at rest must equal its frozen place.
        const size_t right = size_t(5 + r * 6);
        EXPECT_EQ(curtain->knots[right].x, curtain->frozenGrid[right].x);
        EXPECT_EQ(curtain->knots[right].y, curtain->frozenGrid[right].y);
    }
    EXPECT_NE(curtain->knots[0].x, curtain->frozenGrid[0].x);
    EXPECT_EQ(client->tentacleSprite.rotation.z, client->rotation.z);
}

TEST_F(JellyfishTest, OnlyARenderingPeerReshapesTheMeshesButBothFollowTheNavigator)
{
    Jellyfish* j = spawnAt(V3(-100.0f, 40.0f, 0.0f), 1.0f);
    Jellyfish* client = bench->twin(j, Peer::CLIENT);
    // The server's shape and phase are copied before the move; the exact comparisons after the
    // steps fail if a peer that does not draw starts to animate.
    const std::vector<float> serverBell = knotPlaces(j->bellMesh());
    const std::vector<float> serverCurtain = knotPlaces(j->tentacleMesh());
    const float serverPhase = j->pulsePhase;
    std::vector<float> clientBell = knotPlaces(client->bellMesh());
    const float before = client->pulsePhase;
    bench->place(j, V3(120.0f, -30.0f, 0.0f), 2.0f);
    bench->step(3);
    EXPECT_EQ(knotPlaces(j->bellMesh()), serverBell);
    EXPECT_EQ(knotPlaces(j->tentacleMesh()), serverCurtain);
    EXPECT_EQ(j->pulsePhase, serverPhase);
    EXPECT_NE(knotPlaces(client->bellMesh()), clientBell);
    // Three steps of 0.125 s at a quarter cycle per second add 0.09375. The remainder keeps the
    // phase below 1: from 0.95 it would come to 0.04375.
    float expected = std::fmod(before + 3.0f * 0.25f * 0.125f, 1.0f);
    EXPECT_NEAR(client->pulsePhase, expected, 1e-5f);
    for (Jellyfish* copy : {j, client}) {
        EXPECT_EQ(copy->position.x, 120.0f);
        EXPECT_EQ(copy->position.y, -30.0f);
        EXPECT_NEAR(copy->rotation.z, 2.0f, 1e-6f);
    }
}

TEST_F(JellyfishTest, AHitSquishesButTheKillingHitBurstsIntoBubbles)
{
    Jellyfish* j = spawnAt(V3(0.0f, 50.0f, 0.0f));
    bench->clearSounds();
    // Takes 100 of the 2500 health, so the creature survives and the squish is heard; the later
    // hit of 100000 is far beyond what is left.
    bench->damage(j, bench->playerShot(), 100, V3(10.0f, 50.0f, 0.0f));
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "impactSquishes").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "impactSquishes").empty());
    // Drops the first hit's squish, or the check that the killing hit makes none would find it.
    bench->clearSounds();
    bench->damage(j, bench->playerShot(), 100000, V3(10.0f, 50.0f, 0.0f));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "impactSquishes").empty()) << "the killing hit does not squish";
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionUnderwater").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER, "explosionUnderwater").empty());
    // Walks the peer's effects layer and keeps the bursts only, since other effects may hang there
    // as well.
    auto bursts = [&](Peer peer) {
        std::vector<BubbleBurstEffect*> found;
        for (ZeqBase* c = bench->gc(peer)->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* b = dynamic_cast<BubbleBurstEffect*>(c)) found.push_back(b);
        return found;
    };
    const std::vector<BubbleBurstEffect*> client = bursts(Peer::CLIENT);
    // Must stop the test on a mismatch, because the bubbles are counted from client[0].
    ASSERT_EQ(client.size(), 1u);
    int bubbles = 0;
    for (ZeqBase* c = client[0]->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        ++bubbles;
    EXPECT_EQ(bubbles, 50);
    EXPECT_TRUE(bursts(Peer::SERVER).empty());
}

TEST_F(JellyfishTest, TheOnePointKindAddsNothingToTheStatistics)
{
    struct Case {
        const char* name;
        bool bExtra;
        int32_t points;
        int32_t killsCounted;
    };
    // Both kinds pay their points to the score; the difference is in the wave's count of kills,
    // which the one-point kind leaves unchanged.
    const Case cases[] = {{"Jellyfish", false, 7000, 1}, {"JellyfishExtra", true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jellyfish* j = c.bExtra ? spawnAt<JellyfishExtra>(V3(0.0f, 50.0f, 0.0f)) : spawnAt(V3(0.0f, 50.0f, 0.0f));
        GameController* gc = bench->gc(Peer::CLIENT);
        PlayerInfo* player = bench->player(Peer::CLIENT);
        // Both cases run on the same bench, so the second starts from the first one's score and
        // kills. Only the differences are compared.
        const int32_t scoreBefore = player->score.get();
        const int32_t killedBefore = gc->waveStatistics.enemiesKilled.get();
        bench->damage(j, bench->playerShot(), 100000, V3(0.0f, 50.0f, 0.0f));
        bench->step();
        // The expected gain goes through calcFinalPoints, so the check follows the game's own
        // conversion of points instead of assuming the raw value is paid.
        EXPECT_EQ(player->score.get() - scoreBefore, GameObject::calcFinalPoints(c.points));
        EXPECT_EQ(gc->waveStatistics.enemiesKilled.get() - killedBefore, c.killsCounted);
    }
}

} // namespace jellyfish_test
