// The football on the two-peer bench: its construct call, the hold and the kick with its three
// commands and spin on every peer, the vanish when its kicker dies before the kick, one hit that
// destroys it, and what a late joiner learns of it.
#include "game/enemies/toys/Football.h"

#include "engine/core/text/GameRandom.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "tests/game/enemies/toys/ToyBench.h"

#include <cmath>
#include <string>
#include <vector>

namespace football_test
{

using namespace toytest;

namespace
{

template <class Base> struct FootballBench : Base {
    // A kicker standing still at `at`, unturned, and its ball, held at its feet as the kick wave
    // holds it.
    Football* kickOff(const V3& at, double delay, const V3& offset)
    {
        kicker = this->bench->game->template create<creaturetest::ShipStandIn>(
            [&](creaturetest::ShipStandIn* k) { k->netSetPosition(at.x, at.y); },
            this->bench->gc(Peer::SERVER)->enemyLayer);
        this->bench->step();
        // A stand-in has no tick of its own to place it.
        return this->template spawnWith<Football>([&](Football* ball) {
            ball->construct(kicker, delay, offset.x, offset.y, offset.z);
            if (Navigator* nav = ball->getNavigator()) nav->gotoPoint(offset, 0.0f, kicker);
        });
    }

    // The class names of the commands waiting in the navigator.
    static std::vector<std::string> commandsOf(const Football* ball)
    {
        std::vector<std::string> names;
        Navigator* nav = ball ? ball->getNavigator() : nullptr;
        for (ZeqBase* c = nav ? nav->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
            names.push_back(N(c->getClass()->name));
        return names;
    }

    creaturetest::ShipStandIn* kicker = nullptr;
};

using FootballTest = FootballBench<ToyTest>;
using FootballNetworkTest = FootballBench<ToyNetworkTest>;

} // namespace

TEST_F(FootballTest, TheConstructCallCarriesTheKickerDelayAndOffsetAndHoldsTheBall)
{
    const int32_t remaining = bench->gc(Peer::CLIENT)->waveStatistics.destructionRemaining.get();
    Football* ball = kickOff(V3(0.0f, 100.0f, 0.0f), 3.0, V3(10.0f, -20.0f, 5.0f));
    // Its one point of health adds nothing to the destruction meter.
    EXPECT_EQ(bench->gc(Peer::CLIENT)->waveStatistics.destructionRemaining.get(), remaining);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCFootballConstruct");
    ASSERT_EQ(calls.size(), 1u);
    const std::string& bytes = calls[0].arguments;
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x00\x42\x00\x49\x00\xCD", 6));
    bench->game->on(Peer::SERVER, [&] {
        std::unique_ptr<Packet> read = calls[0].readArguments();
        ZeqBase* k = nullptr;
        read->doPointer2(k);
        EXPECT_EQ(k, kicker);
        EXPECT_EQ(read->remaining(), 6);
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Football* copy = bench->twin(ball, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->state, Football::STATE_HELD);
        EXPECT_EQ(copy->getKicker(), bench->twin(kicker, peer));
        EXPECT_EQ(copy->kickOffset.z, 0.0f);
        EXPECT_EQ(copy->health.get(), 1);
        EXPECT_EQ(copy->points, 0);
    }
}

TEST_F(FootballTest, TheKickQueuesAJumpARollAndTheEndOnEveryPeerAndSpinsByItsDirection)
{
    struct Case {
        const char* name;
        float targetFromKick; // the roll's end, across the screen from the kick point
        float spinSign;
    };
    const Case cases[] = {
        {"to the right", 250.0f, -1.0f},
        {"straight down", 0.0f, 0.0f},
        {"to the left", -250.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Football* ball = kickOff(V3(40.0f, 100.0f, 0.0f), 1.0, V3(10.0f, -30.0f, 0.0f));
        bench->stepUntil([&] { return ball->timeInState >= 0.75; }, 2.0);
        // The kick's first shared draw picks the end of the roll: x = draw of 800 - 400.
        const float wanted = 50.0f + c.targetFromKick;
        bench->advanceSharedRandomUntil([&](uint32_t next) {
            const double x = static_cast<double>(next) * 800.0 / 4294967295.0 - 400.0;
            return std::fabs(x - wanted) < 0.5;
        });
        ASSERT_TRUE(bench->stepUntil([&] { return ball->state == Football::STATE_KICKED; }, 1.0));
        EXPECT_EQ(commandsOf(ball), (std::vector<std::string>{"NavFixedPoint", "NavGoto", "NavKill"}));
        bench->stepUntil([&] { return bench->twin(ball)->state == Football::STATE_KICKED; }, 0.25);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            Football* copy = bench->twin(ball, peer);
            ASSERT_NE(copy, nullptr);
            Navigator* nav = copy->getNavigator();
            std::vector<NavCommand*> commands;
            for (ZeqBase* n = nav->getFirstChild(); n; n = static_cast<ZeqBase*>(n->next))
                commands.push_back(static_cast<NavCommand*>(n));
            auto* previous = nav->getPreviousCommand();
            // The jump may already have been passed to the roll on the peer that ran ahead.
            auto* jump = dynamic_cast<NavFixedPoint*>(commands.empty() ? nullptr : commands[0]);
            if (!jump) jump = dynamic_cast<NavFixedPoint*>(previous);
            ASSERT_NE(jump, nullptr);
            EXPECT_NEAR(jump->position.x, 50.0f, 0.01f);
            EXPECT_NEAR(jump->position.y, 70.0f, 0.01f);
            NavGoto* roll = nullptr;
            for (NavCommand* command : commands)
                if (auto* g = dynamic_cast<NavGoto*>(command)) roll = g;
            ASSERT_NE(roll, nullptr);
            EXPECT_EQ(roll->speed, Football::ROLL_SPEED);
            EXPECT_NEAR(roll->to.x, wanted, 0.5f);
            EXPECT_FLOAT_EQ(roll->to.y, -330.0f);
            EXPECT_TRUE(dynamic_cast<NavKill*>(commands.back()) != nullptr);
        }
        Football* seen = bench->twin(ball);
        if (c.spinSign == 0.0f)
            EXPECT_NEAR(seen->spin, 0.0f, 0.02f);
        else
            EXPECT_GT(seen->spin * c.spinSign, 1.0f);
        EXPECT_EQ(ball->spin, 0.0f) << "the server does not spin it";
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "footballKick").size(), 1u);
        bench->game->expectSameRandom();
        bench->clearSounds();
        bench->onServer([&] {
            ball->bDead = true;
            kicker->bDead = true;
        });
        bench->step();
    }
}

TEST_F(FootballTest, TheBallRollsOffTheBottomAndIsGone)
{
    Football* ball = kickOff(V3(0.0f, 100.0f, 0.0f), 0.5, V3(0.0f, -30.0f, 0.0f));
    const int32_t id = ball->objectUID;
    // Straight down: 400 units at 200 a second, after the half second's hold.
    bench->advanceSharedRandomUntil(
        [&](uint32_t next) { return std::fabs(static_cast<double>(next) * 800.0 / 4294967295.0 - 400.0) < 0.5; });
    EXPECT_FALSE(bench->stepUntil([&] { return !alive(id, Peer::CLIENT); }, 2.25));
    EXPECT_TRUE(bench->stepUntil([&] { return !alive(id, Peer::CLIENT); }, 1.0));
    EXPECT_FALSE(alive(id, Peer::SERVER));
}

TEST_F(FootballTest, AKickerLostBeforeTheKickMakesTheBallVanishButNotAfter)
{
    // The vanishing puff lives 0.25 to 0.5 s by the local generator: from a fixed state, so that
    // what the tests before this one drew cannot end it before it is looked at.
    gameRandom.seed(12345);
    for (bool bBeforeKick : {true, false}) {
        SCOPED_TRACE(bBeforeKick ? "before the kick" : "after the kick");
        Football* ball = kickOff(V3(0.0f, 100.0f, 0.0f), bBeforeKick ? 3.0 : 0.25, V3(0.0f, -30.0f, 0.0f));
        const int32_t id = ball->objectUID;
        if (!bBeforeKick) bench->step(2);
        bench->game->clearSentCalls();
        bench->clearSounds();
        bench->onServer([&] { kicker->bDead = true; });
        // The kicker goes at the next walk of the layer; the ball notices at its next tick.
        bench->step(2);
        EXPECT_EQ(bench->game->sentCalls(Peer::SERVER, "RPCFootballVanish").size(), bBeforeKick ? 1u : 0u);
        bench->step();
        for (Peer peer : bench->peers())
            EXPECT_EQ(alive(id, peer) == nullptr, bBeforeKick);
        EXPECT_EQ(bench->sounds(Peer::CLIENT, "pop").size(), bBeforeKick ? 1u : 0u);
        EXPECT_EQ(childrenOf<SmokeExplosionEffect>(bench->gc(Peer::CLIENT)->effectsLayer).empty(), !bBeforeKick);
        EXPECT_TRUE(bench->sounds(Peer::SERVER, "pop").empty());
        if (!bBeforeKick) bench->onServer([&] { ball->bDead = true; });
        bench->step();
    }
}

TEST_F(FootballTest, OneDamagingHitDestroysTheBall)
{
    Football* ball = kickOff(V3(0.0f, 100.0f, 0.0f), 3.0, V3(0.0f, -30.0f, 0.0f));
    const int32_t id = ball->objectUID;
    bench->hit(ball, bench->playerShot(1.0f, 100, Bullet::DAMAGE_ENERGY), ball->position);
    bench->step();
    for (Peer peer : bench->peers())
        EXPECT_EQ(alive(id, peer), nullptr);
}

TEST_F(FootballNetworkTest, ALateJoinerLearnsTheBallsStateAndKicker)
{
    Football* ball = kickOff(V3(0.0f, 100.0f, 0.0f), 3.0, V3(12.0f, -30.0f, 0.0f));
    bench->step(2);
    ASSERT_TRUE(bench->game->join());
    // The joiner's own world looks up what the bench lacks: the ship, the backgrounds.
    lookUpsFromHereOn();
    bench->step();
    Football* late = bench->twin(ball, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, Football::STATE_HELD);
    EXPECT_EQ(late->stateGoto, Football::STATE_KICKED);
    EXPECT_EQ(late->getKicker(), bench->twin(kicker, Peer::JOINER));
    EXPECT_EQ(late->kickOffset.x, 12.0f);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace football_test
