// The bomb on the two-peer bench: its construct call's bytes, health, points and the tilt each
// peer picks, the fuse's glints that only a drawing peer shows, and the blast: a player's kill
// makes that player's shockwave, which hurts the creatures about it and sets off the next bomb,
// while an ownerless kill only shows the ring and the bang.
#include "game/enemies/hazards/Bomb.h"

#include "engine/media/effects/BurstEffects.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/Shockwave.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/player/PlayerInfo.h"
#include "tests/game/enemies/hazards/HazardBench.h"

#include <cmath>

namespace bomb_test
{

using namespace hazardtest;

namespace
{

constexpr float PI = 3.14159265358979f;

struct BombTest : HazardTest {
    Bomb* bombAt(const V3& at, float radius = 200.0f)
    {
        auto* bomb = bench->spawn<Bomb>([&](Bomb* b) { b->construct(radius); });
        bench->place(bomb, at);
        bench->step(2);
        return bomb;
    }
    // The owner each shockwave the server made was given, in order.
    std::vector<PlayerInfo*> shockwaveOwners()
    {
        std::vector<PlayerInfo*> owners;
        bench->onServer([&] {
            for (const auto& call : bench->game->sentCalls(Peer::SERVER, "RPCShockwaveConstruct")) {
                auto args = call.readArguments();
                PlayerInfo* owner = nullptr;
                args->doPointer(owner);
                owners.push_back(owner);
            }
        });
        return owners;
    }
};

} // namespace

TEST_F(BombTest, TheConstructCarriesTheBlastRadiusAsAHalfFloat)
{
    bench->game->clearSentCalls();
    auto* bomb = bench->spawn<Bomb>([](Bomb* b) { b->construct(200.0f); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCBombConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::string("\x40\x5A", 2));
    for (Peer peer : bench->peers()) {
        Bomb* copy = bench->twin(bomb, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->blastRadius, 200.0f);
        EXPECT_EQ(copy->health.get(), 10);
        EXPECT_EQ(copy->points, 10);
        ASSERT_NE(copy->circles.getFirstChild(), nullptr);
        EXPECT_EQ(static_cast<CollisionCircle*>(copy->circles.getFirstChild())->baseRadius, 20.0f);
        // Each peer tilts its own copy, within an eighth of a turn either way.
        EXPECT_GE(copy->rotation.z, -PI / 4.0f);
        EXPECT_LT(copy->rotation.z, PI / 4.0f);
    }
    bench->game->expectSameRandom();
}

TEST_F(BombTest, OnlyADrawingPeerShowsTheFusesGlintsEveryStep)
{
    Bomb* bomb = bombAt(V3(0.0f, 100.0f, 0.0f));
    // Glints the last step made: they have lived one step at most.
    auto newGlints = [&](Peer peer) {
        size_t n = 0;
        for (GlintBurstEffect* g : childrenOf<GlintBurstEffect>(bench->gc(peer)->playerFlashLayer))
            if (g->timeInState <= EnemyBench::STEP) ++n;
        return n;
    };
    for (int i = 0; i < 4; ++i) {
        bench->step();
        EXPECT_EQ(childrenOf<GlintBurstEffect>(bench->gc(Peer::SERVER)->playerFlashLayer).size(), 0u);
        // A step is longer than the glints' interval: one glint a step, the timer starting afresh.
        EXPECT_EQ(newGlints(Peer::CLIENT), 1u);
        EXPECT_EQ(bench->twin(bomb, Peer::CLIENT)->glintTimer, 0.0);
    }
}

TEST_F(BombTest, APlayersKillBurstsIntoThatPlayersShockwaveThatHurtsTheCreaturesAround)
{
    bench->setPlanet(11);
    auto* q = bench->spawn<Quoblin>();
    bench->place(q, V3(100.0f, 0.0f, 0.0f));
    Bomb* bomb = bombAt(V3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(q->health.get(), 1200);
    const int32_t bombId = bomb->objectUID;
    bench->game->clearSentCalls();
    bench->clearSounds();
    bench->hit(bomb, bench->playerShot(1.0f, 10), bomb->position);
    EXPECT_EQ(shockwaveOwners(), std::vector<PlayerInfo*>{bench->player(Peer::SERVER)});
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(childrenOf<ExpandingRing>(bench->gc(peer)->effectsLayer).size(), peer == Peer::SERVER ? 0u : 1u);
        EXPECT_EQ(bench->sounds(peer, "explosionMissile").size(), peer == Peer::SERVER ? 0u : 1u);
    }
    // The blast grows 200 units a second: the creature's circle, about 100 units away, is within
    // its reach at the fourth tick (progress 0.5), where the damage has fallen to 1100.
    bench->step(12);
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, bombId));
    const auto hits = bench->game->sentCalls(Peer::SERVER, "RPCShockwaveHit");
    ASSERT_EQ(hits.size(), 1u);
    auto args = hits[0].readArguments();
    CollisionCircle* circle = nullptr;
    bench->onServer([&] { args->doPointer(circle); });
    EXPECT_EQ(circle, q->circles.getFirstChild());
    EXPECT_EQ(hits[0].arguments.substr(hits[0].arguments.size() - 6, 2), std::string("\x8C\x11", 2));
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->twin(q, peer)->health.get(), 100);
    EXPECT_TRUE(bench->game->objectsOf<Shockwave>(Peer::CLIENT).empty()) << "gone after a second";
}

TEST_F(BombTest, BombsInTheBlastGoOffInAChainForTheSamePlayer)
{
    Bomb* first = bombAt(V3(0.0f, 0.0f, 0.0f));
    Bomb* second = bombAt(V3(120.0f, 0.0f, 0.0f));
    Bomb* third = bombAt(V3(240.0f, 0.0f, 0.0f));
    const int32_t ids[] = {first->objectUID, second->objectUID, third->objectUID};
    bench->game->clearSentCalls();
    bench->hit(first, bench->playerShot(1.0f, 10), first->position);
    bench->step(24);
    PlayerInfo* player = bench->player(Peer::SERVER);
    EXPECT_EQ(shockwaveOwners(), (std::vector<PlayerInfo*>{player, player, player}));
    for (int32_t id : ids)
        for (Peer peer : bench->peers())
            EXPECT_FALSE(alive(peer, id));
}

TEST_F(BombTest, AnOwnerlessKillShowsTheRingAndBangButMakesNoShockwave)
{
    auto* q = bench->spawn<Quoblin>();
    bench->place(q, V3(60.0f, 0.0f, 0.0f));
    Bomb* bomb = bombAt(V3(0.0f, 0.0f, 0.0f));
    const int32_t health = q->health.get();
    auto* shot = bench->game->create<Bullet>({}, bench->gc(Peer::SERVER)->playerShotLayer);
    bench->step();
    for (Peer peer : bench->peers())
        bench->twin(shot, peer)->damage = 10;
    bench->game->clearSentCalls();
    bench->clearSounds();
    const int32_t bombId = bomb->objectUID;
    bench->hit(bomb, shot, bomb->position);
    EXPECT_FALSE(alive(Peer::CLIENT, bombId));
    EXPECT_EQ(childrenOf<ExpandingRing>(bench->gc(Peer::CLIENT)->effectsLayer).size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "explosionMissile").size(), 1u);
    bench->step(10);
    EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCShockwaveConstruct").empty());
    EXPECT_EQ(bench->twin(q, Peer::CLIENT)->health.get(), health);
}

} // namespace bomb_test
