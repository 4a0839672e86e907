// The wave base: what its start sets and shows, the fatal build of the base itself, the end that
// clears the formations, warnings, and what travels to a peer that joins later.
#include "game/waves/Wave.h"

#include "game/effects/WarningStrip.h"
#include "game/waves/WaveWiderOnRepeat.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/net/NetRole.h"
#include "game/online/MyServer.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <vector>

namespace wave_test
{

using namespace testsupport;

namespace
{

// A client's world with its controller and plain layers, where calls run as inside a received body.
struct WaveTest : ::testing::Test {
    // The engine takes the running test's name. By the time this body runs, the members below are
    // already built, so the controller and the wave exist and the client role is current.
    WaveTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // Each layer index gets an empty node, so a test can add children to a layer by number and
        // count what is left there.
        for (int32_t i = 0; i < GameController::LAYER_COUNT; ++i)
            gc.layers[i] = gc.addChild(new ZeqBase);
        wave.controllerLink.set(&gc);
        role->bExecutesOnServer = role->bExecutesOnClient = true;
    }
    ~WaveTest() override
    {
        // This body runs before the members are destroyed, so the role is still alive here. Both
        // factories are static and would outlast the fixture; a strip factory set by a test may
        // hold references to that test's locals, which are gone by now.
        role->bExecutesOnServer = role->bExecutesOnClient = false;
        Wave::warningStripFactory = keptStripFactory;
        GameController::waveFactory = nullptr;
    }
    // Runs as the initializer of `role`, so the client is already current when `gc` and `wave` are
    // constructed after it. It is static because the fixture is still only partly built at that
    // point.
    static MyClient* makeRole()
    {
        RuntimeClassManager::getInstance()->sortClasses();
        auto* client = new MyClient(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(client);
        return client;
    }
    // Counts direct children only, by walking the sibling chain; an empty layer gives 0.
    static int32_t count(ZeqBase* layer)
    {
        int32_t n = 0;
        for (ZeqBase* c = layer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            ++n;
        return n;
    }
    // Declaration order matters: the engine comes up first, the strip factory is saved before a
    // test can replace it, and the role precedes the controller and wave. Destruction runs in
    // reverse, so the role outlives both.
    NetTestEngine engine;
    Wave::WarningStripFactory keptStripFactory = Wave::warningStripFactory;
    std::unique_ptr<MyClient> role{makeRole()};
    GameController gc;
    Wave wave;
};

} // namespace

TEST_F(WaveTest, StartSetsTheStarfieldSpeedAndTheBossMusic)
{
    struct Case {
        int32_t globalWave;
        bool bBoss;
        int32_t music;
        float speed;
        int32_t musicAfter;
    };
    // The ordinary speeds fit 25 times the wave's place in its group of ten: index 34 is fifth,
    // giving 125, and index 9 is tenth, giving 250. A boss wave gets 0 instead, and the boss music
    // replaces only a music of 0, so 6 stays.
    for (const Case& c : {Case{0, false, 0, 25.0f, 0}, Case{9, false, 0, 250.0f, 0}, Case{34, false, 2, 125.0f, 2},
                          Case{9, true, 0, 0.0f, Wave::MUSIC_BOSS_FIGHT}, Case{19, true, 6, 0.0f, 6}}) {
        // One wave object serves all the rows, so each row sets every input again before the start
        // reads it.
        gc.local_setWave(c.globalWave);
        wave.bBossWave = c.bBoss;
        wave.music = c.music;
        wave.local_start();
        EXPECT_FLOAT_EQ(wave.starfieldSpeed, c.speed) << c.globalWave;
        EXPECT_EQ(wave.music, c.musicAfter) << c.globalWave;
    }
}

TEST_F(WaveTest, StartShowsTheWaveNumberAndOnlyTheNamesItHas)
{
    gc.local_setMessage(2, 0, 10.0f, u"earlier name");
    gc.local_setMessage(3, 0, 10.0f, u"earlier extra");
    gc.local_setWave(37);
    wave.local_start();
    EXPECT_EQ(gc.hudMessage(1)->text, UString(u"Wave 38"));
    EXPECT_DOUBLE_EQ(gc.hudMessage(1)->duration, 3.0);
    // No name of its own: the other lines keep what they showed.
    EXPECT_EQ(gc.hudMessage(2)->text, UString(u"earlier name"));
    EXPECT_EQ(gc.hudMessage(3)->text, UString(u"earlier extra"));

    gc.local_setWave(0);
    wave.nameTextId = 1124;
    wave.extraTextId = 1121;
    wave.local_start();
    EXPECT_EQ(gc.hudMessage(1)->text, UString(u"Wave 1"));
    EXPECT_EQ(gc.hudMessage(2)->text, UString(u"Game Over!"));
    EXPECT_EQ(gc.hudMessage(3)->text, UString(u"System Clear!"));
}

TEST_F(WaveTest, TheSharedStartWidensTheViewOnARepeatedUseOnly)
{
    struct Case {
        int32_t repeatIndex;
        float zoom;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.25f}, Case{7, 1.25f}}) {
        WaveWiderOnRepeat wider;
        wider.controllerLink.set(&gc);
        // 2.0 matches no expected result, so the start must assign the zoom even on first use.
        // Repeats 1 and 7 both give 1.25: the widening does not grow with the index.
        wider.zoom = 2.0f;
        wider.local_setVariant(c.repeatIndex);
        gc.local_setWave(13);
        wider.local_start();
        EXPECT_EQ(wider.zoom, c.zoom) << c.repeatIndex;
        // The base's start ran first.
        EXPECT_FLOAT_EQ(wider.starfieldSpeed, 100.0f);
        EXPECT_EQ(gc.hudMessage(1)->text, UString(u"Wave 14"));
    }
}

TEST_F(WaveTest, TheBaseHasNoFormationOfItsOwn)
{
    EXPECT_FATAL(wave.local_createWave(), "Attempt to create abstract wave.");
    // Nor is there a class for a wave nobody named.
    NetRoleBase::setCurrent(nullptr);
    MyServer server(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(&server);
    // Without a factory the campaign's table names the class (a class the program lacks is fatal,
    // naming it: the campaign's tests show that with an empty registry).
    gc.local_setWave(30);
    Wave* fromTable = gc.createWaveObject();
    EXPECT_EQ(fromTable->getClass()->classId, 0x8ab4f843u);
    EXPECT_EQ(gc.currentWave, fromTable);
    fromTable->netDelete();
    GameController::waveFactory = [](int32_t, int32_t&) -> ClassRecord* { return nullptr; };
    EXPECT_FATAL(gc.createWaveObject(), "Unknown wave.");
    // The factory returns the class and also fills in the repeat index by reference; the 7 has to
    // arrive on the created wave.
    GameController::waveFactory = [](int32_t, int32_t& repeatIndex) {
        repeatIndex = 7;
        return Wave::staticClass();
    };
    Wave* created = gc.createWaveObject();
    EXPECT_EQ(created->repeatIndex, 7);
    EXPECT_EQ(gc.currentWave, created);
    EXPECT_FATAL(created->createWave(), "Attempt to create abstract wave.");
    // Deleting the wave must also clear the controller's pointer to it, or `currentWave` would
    // dangle.
    created->netDelete();
    EXPECT_EQ(gc.currentWave, nullptr);
    // `server` is a local that dies with this scope, so the fixture's client is made current again
    // first.
    NetRoleBase::setCurrent(role.get());
}

TEST_F(WaveTest, EndClearsTheFormationsButNotPickupsShotsOrShips)
{
    // One child in each of five layers: the end must empty 7 and 8 and leave the other three as
    // they were.
    for (int32_t n : {6, 7, 8, 9, 13})
        gc.layer(n)->addChild(new ZeqBase);
    wave.local_end();
    EXPECT_EQ(count(gc.layer(8)), 0);
    EXPECT_EQ(count(gc.layer(7)), 0);
    EXPECT_EQ(count(gc.layer(6)), 1);
    EXPECT_EQ(count(gc.layer(9)), 1);
    EXPECT_EQ(count(gc.layer(13)), 1);
}

TEST_F(WaveTest, FinishedOnceAFrameCountsNoEnemy)
{
    EXPECT_TRUE(wave.isFinished());
    // The two counters are raised one at a time, so each is shown to hold the wave open by itself.
    gc.secondaryEnemyCount = 1;
    EXPECT_FALSE(wave.isFinished());
    gc.secondaryEnemyCount = 0;
    gc.primaryEnemyCount = 2;
    EXPECT_FALSE(wave.isFinished());
}

TEST_F(WaveTest, WarningsArePlacedOnWholeUnitsOnClientsOnly)
{
    std::vector<V3> placed;
    std::vector<bool> safe;
    Wave::warningStripFactory = [&](const V3& at, float, bool bSafe) {
        placed.push_back(at);
        safe.push_back(bSafe);
        return new ZeqBase;
    };
    // Coordinates are cut toward zero, not floored: -40.9 becomes -40 where flooring would give
    // -41, and -0.5 becomes 0. The flag reaches the factory unchanged, and the node it returns
    // lands in layer 4.
    wave.local_showWarning(V3(12.7f, -40.9f, 3.0f), 100.0f, true);
    wave.local_showWarning(V3(-0.5f, 0.5f, 0.0f), 50.0f, false);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FLOAT_EQ(placed[0].x, 12.0f);
    EXPECT_FLOAT_EQ(placed[0].y, -40.0f);
    EXPECT_FLOAT_EQ(placed[0].z, 3.0f);
    EXPECT_FLOAT_EQ(placed[1].x, 0.0f);
    EXPECT_FLOAT_EQ(placed[1].y, 0.0f);
    EXPECT_EQ(safe, (std::vector<bool>{true, false}));
    EXPECT_EQ(count(gc.layer(4)), 2);

    NetRoleBase::setCurrent(nullptr);
    MyServer server(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(&server);
    // The same wave with a server as the current role: the recorder must not be called, so the
    // count stays at 2.
    wave.local_showWarning(V3(1.0f, 1.0f, 0.0f), 10.0f, true);
    EXPECT_EQ(placed.size(), 2u);
    NetRoleBase::setCurrent(role.get());
}

TEST_F(WaveTest, TheGameShowsASafeOrADangerZoneStripWhereTheWaveWarns)
{
    // No factory is replaced here, so the default one picks the class from the flag: true gives
    // the safe strip, false the danger strip. Children keep call order, so the first is the safe
    // one.
    wave.local_showWarning(V3(30.4f, -20.6f, 0.0f), 120.0f, true);
    wave.local_showWarning(V3(-30.0f, 20.0f, 0.0f), 80.0f, false);
    ASSERT_EQ(count(gc.layer(4)), 2);
    auto* safe = dynamic_cast<SafeZoneStrip*>(gc.layer(4)->getFirstChild());
    auto* danger = dynamic_cast<DangerZoneStrip*>(gc.layer(4)->getLastChild());
    ASSERT_NE(safe, nullptr);
    ASSERT_NE(danger, nullptr);
    EXPECT_EQ(safe->position.x, 30.0f);
    EXPECT_EQ(safe->position.y, -20.0f);
    EXPECT_EQ(danger->position.x, -30.0f);
}

TEST_F(WaveTest, ALateJoinerGetsTheCameraFactsButNotWhatStartComputed)
{
    // Each field gets a value unlike a fresh wave's, so a field that travels can be told from one
    // left at its default.
    wave.bCleanSweep = true;
    wave.bCleanSweepExcluded = true;
    wave.bBossWave = true;
    wave.zoom = 1.25f;
    wave.heading = -std::numbers::pi_v<float> / 2.0f;
    wave.music = 6;
    wave.repeatIndex = 3;
    wave.starfieldSpeed = 125.0f;
    wave.nameTextId = 77;
    wave.bGenerousDrops = true;
    Packet out;
    wave.netSerializeState(out);
    // The same method writes and reads; rewinding the packet turns it round. No read error and
    // nothing remaining show that the reader takes exactly what the writer put in.
    out.rewindToRead();
    Wave copy;
    copy.netSerializeState(out);
    EXPECT_FALSE(out.hasReadError());
    EXPECT_EQ(out.remaining(), 0);
    EXPECT_TRUE(copy.bCleanSweepExcluded);
    EXPECT_TRUE(copy.bBossWave);
    EXPECT_FLOAT_EQ(copy.zoom, 1.25f);
    EXPECT_FLOAT_EQ(copy.heading, -std::numbers::pi_v<float> / 2.0f);
    EXPECT_EQ(copy.music, 6);
    EXPECT_EQ(copy.repeatIndex, 3);
    // From here on, the fields do not travel: the copy still has its own defaults although the
    // source had them set.
    EXPECT_FALSE(copy.bCleanSweep);
    EXPECT_FLOAT_EQ(copy.starfieldSpeed, 0.0f);
    EXPECT_EQ(copy.nameTextId, 0);
    EXPECT_FALSE(copy.bGenerousDrops);
}

} // namespace wave_test
