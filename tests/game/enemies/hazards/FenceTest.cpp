// The fence on the two-peer bench: its construct call's bytes, the on and off cycle with the
// warning and the hum, the beam's hits on ships that rest in it or cross it between two ticks (and
// on no ship that cannot be hit), its end the tick after an endpoint goes with the spark a drawing
// peer hears, and what a late joiner learns.
#include "game/enemies/hazards/Fence.h"

#include "game/enemies/hazards/Bomb.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "tests/game/enemies/hazards/HazardBench.h"

#include <cmath>

namespace fence_test
{

using namespace hazardtest;

namespace
{

struct FenceTest : HazardTest {
    explicit FenceTest(const PeerGameOptions& options = {}) : HazardTest(options) {}

    // A still endpoint: a bomb held at the point.
    Enemy* endpointAt(const V3& at)
    {
        auto* bomb = bench->spawn<Bomb>([](Bomb* b) { b->construct(100.0f); });
        bench->place(bomb, at);
        bench->step(2);
        return bomb;
    }
    // The rows' fence: inset 32, scale 1, on for 4 s, off for 2 s.
    Fence* fenceBetween(Enemy* a, Enemy* b, double startDelay = 0.0, double on = 4.0, double off = 2.0)
    {
        return bench->spawn<Fence>([&](Fence* f) { f->construct(a, b, 32.0f, 1.0f, on, off, startDelay); });
    }
    // A ship stand-in that has stood at the point for a while: its circle's previous place is
    // that point too, so the swept test sees no crossing.
    ShipStandIn* shipAt(const V3& at)
    {
        ShipStandIn* ship = addShipStandIn(at, 20.0f);
        for (int i = 0; i < 2; ++i) {
            bench->onServer([&] { ship->updateXform(); });
            bench->step();
        }
        return ship;
    }
    size_t hitsSent() const { return bench->game->sentCalls(Peer::SERVER, "RPCFenceHitPlayer").size(); }
    // The killer the server's kill call named, or none.
    GameObject* killerSent()
    {
        GameObject* killer = nullptr;
        const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCFenceOnKilled");
        EXPECT_EQ(calls.size(), 1u);
        if (calls.empty()) return nullptr;
        auto args = calls[0].readArguments();
        bench->onServer([&] { args->doPointer(killer); });
        return killer;
    }
};

} // namespace

TEST_F(FenceTest, TheConstructSendsTheFiveNumbersInsetOnOffDelayScale)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    bench->game->clearSentCalls();
    Fence* fence = fenceBetween(a, b);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCFenceConstruct");
    ASSERT_EQ(calls.size(), 1u);
    const std::string& args = calls[0].arguments;
    ASSERT_GT(args.size(), 10u);
    EXPECT_EQ(args.substr(args.size() - 10), std::string("\x00\x50\x00\x44\x00\x40\x00\x00\x00\x3C", 10));
    for (Peer peer : bench->peers()) {
        Fence* copy = bench->twin(fence, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->endpointA.get(), bench->twin(a, peer));
        EXPECT_EQ(copy->endpointB.get(), bench->twin(b, peer));
        EXPECT_FALSE(copy->bCountsInStatistics);
        // The beam starts and ends the inset from each endpoint.
        EXPECT_NEAR(copy->beamLength, 400.0f - 64.0f, 1e-3f);
        EXPECT_NEAR(copy->position.x, -168.0f, 1e-3f);
        EXPECT_NEAR(copy->position.y, 100.0f, 1e-3f);
    }
}

TEST_F(FenceTest, ItIsOnForItsOnTimeAndOffForItsOffTimeWithTheWarningAndHumOnTheClient)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    Fence* fence = fenceBetween(a, b);
    Fence* client = bench->twin(fence, Peer::CLIENT);
    // The times (steps of 0.125 s since the construct) at which each peer's state changed.
    std::vector<std::pair<double, int32_t>> changes[2];
    int32_t last[2] = {fence->state, client->state};
    EXPECT_EQ(last[0], Fence::ON) << "a start delay of 0 switches on at once";
    EXPECT_EQ(last[1], Fence::ON);
    double warningFrom = -1.0;
    for (int step = 2; step <= 88; ++step) {
        bench->step();
        const double t = step * EnemyBench::STEP;
        Fence* copies[2] = {fence, client};
        for (int i = 0; i < 2; ++i)
            if (copies[i]->state != last[i]) {
                last[i] = copies[i]->state;
                changes[i].push_back({t, last[i]});
            }
        if (client->state == Fence::OFF && client->warnCountdown <= 0.0 && warningFrom < 0.0) warningFrom = t;
        EXPECT_EQ(client->isHumming(), client->state == Fence::ON) << t;
        EXPECT_FALSE(fence->isHumming());
    }
    const std::vector<std::pair<double, int32_t>> expected = {
        {4.0, Fence::OFF}, {6.0, Fence::ON}, {10.0, Fence::OFF}, {12.0, Fence::ON}};
    ASSERT_EQ(changes[0].size(), 3u);
    const std::vector<std::pair<double, int32_t>> firstThree(expected.begin(), expected.begin() + 3);
    EXPECT_EQ(changes[0], firstThree);
    ASSERT_EQ(changes[1].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(changes[1][i].first, expected[i].first, EnemyBench::STEP);
        EXPECT_EQ(changes[1][i].second, expected[i].second);
    }
    // The warning shows in the last second of the off phase.
    EXPECT_NEAR(warningFrom, 5.0, EnemyBench::STEP);
}

TEST_F(FenceTest, AShipInTheBeamIsHitEveryServerTickWhileItIsOn)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    Fence* fence = fenceBetween(a, b, 0.0, 2.0, 2.0);
    ShipStandIn* ship = shipAt(V3(0.0f, 100.0f, 0.0f));
    bench->game->clearSentCalls();
    const size_t before = ship->damage.size();
    bench->step(8);
    EXPECT_EQ(hitsSent(), 8u);
    for (Peer peer : bench->peers()) {
        const std::vector<int32_t>& taken = bench->twin(ship, peer)->damage;
        ASSERT_EQ(taken.size() - before, 8u);
        for (size_t i = before; i < taken.size(); ++i)
            EXPECT_EQ(taken[i], 1000);
    }
    // Off: no hits.
    ASSERT_TRUE(bench->stepUntil([&] { return bench->twin(ship, Peer::SERVER) && fence->state == Fence::OFF; }, 2.0));
    bench->game->clearSentCalls();
    bench->step(8);
    EXPECT_EQ(hitsSent(), 0u);
}

TEST_F(FenceTest, AShipThatCrossesTheBeamBetweenTwoTicksIsHitWhereItCrossed)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    fenceBetween(a, b, 0.0, 99.0, 1.0);
    ShipStandIn* ship = shipAt(V3(50.0f, 160.0f, 0.0f));
    bench->game->clearSentCalls();
    // From above the beam to below it in one move: it never overlaps the beam at a tick.
    bench->onServer([&] {
        ship->position = V3(50.0f, 40.0f, 0.0f);
        ship->updateXform();
    });
    bench->step();
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCFenceHitPlayer");
    ASSERT_EQ(calls.size(), 1u);
    auto args = calls[0].readArguments();
    CollisionCircle* circle = nullptr;
    float x = 0.0f, y = 0.0f;
    bench->onServer([&] { args->doPointer(circle); });
    args->doFloat16(x);
    args->doFloat16(y);
    EXPECT_EQ(circle, ship->circles.getFirstChild());
    // On the beam, as far from its start as the ship's centre was on average.
    EXPECT_NEAR(y, 100.0f, 0.1f);
    EXPECT_NEAR(x, std::hypot(218.0f, 60.0f) - 168.0f, 0.1f);
    // Resting there, below the beam, it is out of it.
    bench->onServer([&] { ship->updateXform(); });
    bench->step();
    bench->game->clearSentCalls();
    bench->step(2);
    EXPECT_EQ(hitsSent(), 0u);
}

TEST_F(FenceTest, ShipsThatCannotBeHitAreNot)
{
    struct Case {
        const char* name;
        V3 at;
        std::function<void(ShipStandIn*, CollisionCircle*)> change;
    };
    const Case cases[] = {
        {"intangible", V3(0.0f, 100.0f, 0.0f), [](ShipStandIn* s, CollisionCircle*) { s->bIntangible = true; }},
        {"disabled", V3(0.0f, 100.0f, 0.0f), [](ShipStandIn*, CollisionCircle* c) { c->bEnabled = false; }},
        {"obstacle", V3(0.0f, 100.0f, 0.0f), [](ShipStandIn*, CollisionCircle* c) { c->bObstacle = true; }},
        {"beside the beam", V3(0.0f, 130.0f, 0.0f), [](ShipStandIn*, CollisionCircle*) {}},
        {"past its end", V3(190.0f, 100.0f, 0.0f), [](ShipStandIn*, CollisionCircle*) {}},
    };
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    fenceBetween(a, b, 0.0, 99.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipStandIn* ship = shipAt(c.at);
        bench->onServer([&] { c.change(ship, static_cast<CollisionCircle*>(ship->circles.getFirstChild())); });
        bench->game->clearSentCalls();
        bench->step(3);
        EXPECT_EQ(hitsSent(), 0u);
        bench->onServer([&] { ship->netDelete(); });
        bench->step();
    }
    // And one off screen: the whole fence beyond the right edge.
    Enemy* c = endpointAt(V3(500.0f, 100.0f, 0.0f));
    Enemy* d = endpointAt(V3(900.0f, 100.0f, 0.0f));
    fenceBetween(c, d, 0.0, 99.0, 1.0);
    shipAt(V3(700.0f, 100.0f, 0.0f));
    bench->game->clearSentCalls();
    bench->step(3);
    EXPECT_EQ(hitsSent(), 0u) << "off screen";
}

TEST_F(FenceTest, AnEndpointGoneKillsTheFenceTheNextServerTickCreditingARandomPlayersShip)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    const int32_t fenceId = fenceBetween(a, b)->objectUID;
    bench->game->clearSentCalls();
    bench->clearSounds();
    bench->onServer([&] { b->netDelete(); });
    bench->step();
    EXPECT_EQ(killerSent(), bench->ship(Peer::SERVER));
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_FALSE(alive(peer, fenceId));
    // It was on and the whole beam in view.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "electricSpark1").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::SERVER, "electricSpark1").size(), 0u);
}

TEST_F(FenceTest, WithoutAPlayersShipTheFenceDiesWithNoKiller)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    const int32_t fenceId = fenceBetween(a, b)->objectUID;
    bench->dropShip();
    bench->game->clearSentCalls();
    bench->onServer([&] { a->netDelete(); });
    bench->step();
    EXPECT_EQ(killerSent(), nullptr);
    bench->step();
    EXPECT_FALSE(alive(Peer::CLIENT, fenceId));
}

TEST_F(FenceTest, TheSparkSoundsOnlyForAFenceThatWasOnAndWhollyInView)
{
    struct Case {
        const char* name;
        V3 a, b;
        double startDelay;
        size_t sparks;
    };
    const Case cases[] = {
        {"on, in view", V3(-200.0f, 100.0f, 0.0f), V3(200.0f, 100.0f, 0.0f), 0.0, 1},
        {"off", V3(-200.0f, 100.0f, 0.0f), V3(200.0f, 100.0f, 0.0f), 5.0, 0},
        {"on, running off the side", V3(-200.0f, 100.0f, 0.0f), V3(500.0f, 100.0f, 0.0f), 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enemy* a = endpointAt(c.a);
        Enemy* b = endpointAt(c.b);
        fenceBetween(a, b, c.startDelay);
        bench->step();
        bench->clearSounds();
        bench->onServer([&] { a->netDelete(); });
        bench->step(2);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "electricSpark1").size(), c.sparks);
        bench->onServer([&] { b->netDelete(); });
        bench->step();
    }
}

struct FenceLateJoinerTest : FenceTest {
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    // The joiner's own ship wears its ring.
    FenceLateJoinerTest() : FenceTest(network()) { addManifestResources({"ringA"}); }
};

TEST_F(FenceLateJoinerTest, ALateJoinerGetsTheStateTheEndpointsAndTheCycle)
{
    Enemy* a = endpointAt(V3(-200.0f, 100.0f, 0.0f));
    Enemy* b = endpointAt(V3(200.0f, 100.0f, 0.0f));
    Fence* fence = fenceBetween(a, b, 0.0, 1.0, 3.0);
    bench->step(12);
    ASSERT_EQ(fence->state, Fence::OFF);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step(2);
    Fence* late = bench->twin(fence, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, fence->state);
    EXPECT_EQ(late->endpointA.get(), bench->twin(a, Peer::JOINER));
    EXPECT_EQ(late->endpointB.get(), bench->twin(b, Peer::JOINER));
    EXPECT_EQ(late->endpointInset, 32.0f);
    EXPECT_EQ(late->onTime, 1.0);
    EXPECT_EQ(late->offTime, 3.0);
    // The next switch reaches the joiner too.
    ASSERT_TRUE(bench->stepUntil([&] { return fence->state == Fence::ON; }, 4.0));
    bench->step();
    EXPECT_EQ(late->state, Fence::ON);
}

} // namespace fence_test
