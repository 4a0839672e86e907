// The creature bench itself: the world it sets is the same on every peer, its creatures arrive
// by the creation protocol, it hears exactly the sounds the peers decide to play, and a network
// game's late joiner and a poor network still leave the peers agreeing.
#include "support/EnemyBench.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "game/enemies/NavEnemy.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameHelpers.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <cmath>

namespace enemy_bench_test
{

using namespace testsupport;

using enemytest::TestEnemy;

namespace
{

// The calls made on the objects, in order.
std::vector<std::string> classNamesOn(const std::vector<SentCall>& calls, std::initializer_list<const ZeqBase*> targets)
{
    // Calls name their target by id, so the objects are matched by objectUID. The outer loop runs
    // over the calls, which keeps the order of sending whatever the order of the targets. A target
    // listed twice would list its calls twice, and a null one would be read through.
    std::vector<std::string> names;
    for (const SentCall& c : calls)
        for (const ZeqBase* t : targets)
            if (c.targetId == t->objectUID) names.push_back(c.className);
    return names;
}

} // namespace

// Each setting is made once on the bench and then read from every peer's own controller, so a
// value that reached the server alone fails here.
TEST_F(EnemyBenchTest, SetsTheSameWorldOnEveryPeer)
{
    struct Case {
        int32_t wave, planet, difficulty;
        float zoom;
        int32_t width, height;
        float heading;
        FloatRect visible;
    };
    // The planet is never set: it follows from the wave, ten waves to a planet, so wave 119 gives
    // 11 and wave 37 gives 3. The visible area is half the screen times the zoom on each side of
    // the centre, with y upwards: 640 by 480 at zoom 2 gives 320 * 2 = 640 and 240 * 2 = 480. The
    // heading does not turn the rectangle.
    const Case cases[] = {
        {0, 0, 0, 1.0f, 800, 600, GameController::HALF_PI, {-400.0f, 300.0f, 400.0f, -300.0f}},
        {119, 11, 2, 2.0f, 640, 480, 0.0f, {-640.0f, 480.0f, 640.0f, -480.0f}},
        {37, 3, 1, 0.5f, 1024, 768, 3.0f, {-256.0f, 192.0f, 256.0f, -192.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        bench->setDifficulty(c.difficulty);
        bench->setWave(c.wave);
        bench->setZoom(c.zoom);
        bench->setScreenSize(c.width, c.height);
        bench->setCameraHeading(c.heading);
        bench->step(2);
        for (Peer peer : bench->peers()) {
            GameController* gc = bench->gc(peer);
            EXPECT_EQ(gc->planet, c.planet);
            EXPECT_EQ(gc->difficulty, c.difficulty);
            EXPECT_FLOAT_EQ(gc->waveProgress, static_cast<float>(c.wave) / 119.0f);
            EXPECT_FLOAT_EQ(gc->heading.value, c.heading);
            EXPECT_NEAR(gc->visibleArea.left, c.visible.left, 1e-3f);
            EXPECT_NEAR(gc->visibleArea.top, c.visible.top, 1e-3f);
            EXPECT_NEAR(gc->visibleArea.right, c.visible.right, 1e-3f);
            EXPECT_NEAR(gc->visibleArea.bottom, c.visible.bottom, 1e-3f);
        }
    }
}

TEST_F(EnemyBenchTest, SpawnsByTheCreationProtocolIntoTheEnemyLayer)
{
    // Drops what the bench sent while it was being set up, so the list below holds the spawn's
    // calls alone.
    bench->game->clearSentCalls();
    auto* enemy = bench->spawn<TestEnemy>();
    // The order is part of the check: the construct call goes out before the other three. The
    // layer is a target too, because putting the enemy into it is a call on the layer and not on
    // the enemy.
    EXPECT_EQ(classNamesOn(bench->game->sentCalls(Peer::SERVER), {enemy, bench->gc(Peer::SERVER)->enemyLayer}),
              (std::vector<std::string>{"RPCEnemyConstruct", N(fixedClassIdName(0x67719ab0u)),
                                        N(fixedClassIdName(0x9a4605a1u)), N(fixedClassIdName(0x02468b57u))}));
    for (Peer peer : bench->peers()) {
        TestEnemy* copy = bench->twin(enemy, peer);
        ASSERT_NE(copy, nullptr);
        // The parent has to be the peer's own layer; a copy hanging under another peer's object
        // would fail.
        EXPECT_EQ(copy->getParent(), bench->gc(peer)->enemyLayer);
        EXPECT_NE(copy->getNavigator(), nullptr) << "the construct body ran";
    }
    bench->game->expectSameObjects();
    bench->game->expectSameRandom();
}

TEST_F(EnemyBenchTest, StepsAnEighthOfASecondAndPlacesByTheNavigator)
{
    // A leader without members stays only when told to.
    auto* leader = bench->spawn<NavEnemy>([](NavEnemy* e) {
        // A spawn with a set-up function calls construct itself, which lets the flag be set first.
        e->bRemoveWhenEmpty = false;
        e->construct();
    });
    bench->place(leader, V3(30.0f, -20.0f, 0.0f));
    bench->step();
    // Read after a first step, so that the two steps below are all that is measured. The entries
    // stand in the order of the peers' numbers, because the loop uses the peer as the index.
    const double before[2] = {bench->twin(leader, Peer::SERVER)->timeInState,
                              bench->twin(leader, Peer::CLIENT)->timeInState};
    bench->step(2);
    for (Peer peer : bench->peers()) {
        NavEnemy* copy = bench->twin(leader, peer);
        // Two steps of 0.125 make 0.25. Both are exact in binary, so the strict comparison holds.
        EXPECT_DOUBLE_EQ(copy->timeInState - before[static_cast<int>(peer)], 0.25) << "every object ticks 0.125 s";
        EXPECT_FLOAT_EQ(copy->position.x, 30.0f);
        EXPECT_FLOAT_EQ(copy->position.y, -20.0f);
    }
}

TEST_F(EnemyBenchTest, HearsTheSoundsEachPeerDecidesToPlay)
{
    Sound* single = bench->game->addSound(u"zap3");
    SoundGroup* group = bench->game->addSoundGroup(u"quoblinDies", u"quoblinDie", 3);
    // The width decides the pan: half of 800 is 400, so a sound at x = 200 is heard at 0.5 and one
    // at x = -400 at -1.
    bench->setScreenSize(800, 600);
    for (Peer peer : bench->peers())
        bench->game->on(peer, [&] {
            // The last two numbers bound a random change of the frequency around 1. With 0.5 for
            // both the result is fixed at 1.5, while -0.25 and 0 below allow 0.75 to 1.
            playPositionalSound(single, V3(200.0f, 0.0f, 0.0f), 0.5f, 0.5f);
            playPositionalSound(group->pick(), V3(-400.0f, 0.0f, 0.0f), -0.25f, 0.0f);
            // Louder than full on purpose: the volume is held to 1, as the last entry shows.
            playSoundWithVolume(single, 1.5f);
        });
    EXPECT_TRUE(bench->sounds(Peer::SERVER).empty()) << "a server plays nothing";
    const std::vector<HeardSound> heard = bench->sounds(Peer::CLIENT);
    // Stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].name, "zap3");
    EXPECT_TRUE(heard[0].bPositional);
    EXPECT_FLOAT_EQ(heard[0].frequency, 1.5f);
    EXPECT_FLOAT_EQ(heard[0].pan, 0.5f);
    EXPECT_EQ(heard[1].group, "quoblinDies");
    // The pick is random among the three sounds, so the name is checked by its beginning alone.
    EXPECT_EQ(heard[1].name.rfind("quoblinDie", 0), 0u);
    EXPECT_GE(heard[1].frequency, 0.75f);
    EXPECT_LE(heard[1].frequency, 1.0f);
    EXPECT_FLOAT_EQ(heard[1].pan, -1.0f);
    EXPECT_FALSE(heard[2].bPositional);
    EXPECT_FLOAT_EQ(heard[2].volume, 1.0f);
    // The filter takes a group's name as well as a sound's own. "zap3" counts twice, once for the
    // positional call and once for the plain one.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "quoblinDies").size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "zap3").size(), 2u);
}

TEST_F(EnemyBenchTest, PlacesAndDropsThePlayersShip)
{
    bench->placeShip(V3(60.0f, -100.0f, 0.0f));
    bench->step();
    for (Peer peer : bench->peers()) {
        PlayerObject* ship = bench->ship(peer);
        ASSERT_NE(ship, nullptr);
        EXPECT_FLOAT_EQ(ship->position.x, 60.0f);
        EXPECT_FLOAT_EQ(ship->position.y, -100.0f);
    }
    // No step follows: the ship has to be gone on each peer as soon as this returns.
    bench->dropShip();
    for (Peer peer : bench->peers())
        EXPECT_EQ(bench->ship(peer), nullptr);
}

TEST_F(EnemyBenchTest, TellsDamagedServerDataFromSoundData)
{
    auto* enemy = bench->spawn<TestEnemy>();
    // The arguments are written in the order the fire call reads them: x, y, then the parameter.
    // This accepted call is the control for the next one.
    EXPECT_FALSE(bench->clientRefuses(u"RPCEnemyFire", enemy, [](Packet& p) {
        float x = 1.0f, y = 2.0f;
        int32_t parameter = 0;
        p.doFloat16(x);
        p.doFloat16(y);
        p.doVarInt(parameter);
    }));
    // The same arguments again with another target, so the refusal can come only from the target's
    // class.
    EXPECT_TRUE(bench->clientRefuses(u"RPCEnemyFire", bench->player(Peer::SERVER), [](Packet& p) {
        float x = 1.0f, y = 2.0f;
        int32_t parameter = 0;
        p.doFloat16(x);
        p.doFloat16(y);
        p.doVarInt(parameter);
    })) << "a player record is no enemy";
}

TEST(EnemyBenchNetworkTest, ALateJoinerOverAPoorNetworkHoldsWhatTheOthersHold)
{
    // Makes its own engine and bench, because the game type and the link's quality are handed over
    // when the bench is built.
    NetTestEngine engine("late-joiner");
    PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    options.link.loss = 0.1;
    options.link.duplication = 0.1;
    options.link.lag = 0.05;
    EnemyBench bench(engine, options);
    // Planet 4 starts at wave 40, which is where the 40 / 119 of progress below comes from.
    bench.setPlanet(4);
    auto* enemy = bench.spawn<NavEnemy>([](NavEnemy* e) {
        e->bRemoveWhenEmpty = false;
        e->construct();
        e->setHealth(70, -1);
    });
    bench.place(enemy, V3(10.0f, 50.0f, 0.0f));
    // One second of play before the join. The enemy and its health of 70 are then older than the
    // joiner, which must get them from what it is sent on joining.
    bench.step(8);
    ASSERT_TRUE(bench.game->join());
    EXPECT_EQ(bench.peers().size(), 3u);
    // Long enough for the joining ship's entry to settle everywhere.
    bench.step(40);
    for (Peer peer : bench.peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        NavEnemy* copy = bench.twin(enemy, peer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->health.get(), 70);
        EXPECT_NEAR(copy->position.x, 10.0f, 0.1f);
        EXPECT_NEAR(copy->position.y, 50.0f, 0.1f);
        EXPECT_EQ(bench.gc(peer)->planet, 4) << "the joiner takes the controller's copy";
        EXPECT_FLOAT_EQ(bench.gc(peer)->waveProgress, 40.0f / 119.0f);
    }
    bench.game->expectSameObjects(Peer::CLIENT);
    bench.game->expectSameObjects(Peer::JOINER);
    bench.game->expectSameRandom(Peer::JOINER);
    // The joiner plays its own sounds.
    Sound* sound = bench.game->addSound(u"zap3");
    bench.game->on(Peer::JOINER, [&] { playSoundWithVolume(sound, 0.5f); });
    // Exactly one sound: what the joiner hears is kept apart from the other peers' sounds.
    ASSERT_EQ(bench.sounds(Peer::JOINER).size(), 1u);
    EXPECT_FLOAT_EQ(bench.sounds(Peer::JOINER)[0].volume, 0.5f);
}

} // namespace enemy_bench_test
