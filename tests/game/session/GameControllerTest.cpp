// The game controller's campaign position and the states its flow goes to.
#include "game/session/GameController.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ObjectRefNode.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameObject.h"
#include "game/online/MyServer.h"
#include "game/waves/Wave.h"
#include "platform/KeyCodes.h"
#include "support/AudioTestEngine.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{

// Unlike the client fixture below, this one leaves the execute flags off. A test that enters a
// state through next has them on just for that call.
struct GameControllerTest : ::testing::Test {
    GameControllerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    static MyServer* makeRole()
    {
        RuntimeClassManager::getInstance()->sortClasses();
        return new MyServer(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    }
    // Makes this role current again before the members go, so the controller, declared last and
    // destroyed first, ends under its own role.
    ~GameControllerTest() override { NetRoleBase::setCurrent(role.get()); }
    // Enters `state` as the server would and returns the state it schedules and the delay.
    std::pair<int32_t, double> next(int32_t fromState)
    {
        gc.state = fromState;
        // Cleared first, so the pair returned can only have been set by this entry. A state that
        // schedules nothing returns 0 and 0.0.
        gc.stateGoto = 0;
        gc.stateLeft = 0.0;
        // As the body of the state-change call runs it: the calls it makes are not sent again.
        role->bExecutesOnServer = role->bExecutesOnClient = true;
        gc.local_onStateChange();
        // Turned off again so that calls the test makes later run as from outside a call body.
        role->bExecutesOnServer = role->bExecutesOnClient = false;
        return {gc.stateGoto, gc.stateLeft};
    }
    NetTestEngine engine;
    std::unique_ptr<MyServer> role{makeRole()};
    GameController gc;
};

} // namespace

// Twelve planets of ten waves make 0 to 119 the valid range. 120 is clamped to 119, planet 11 and
// wave 9; 37 splits into 37 / 10 = 3 and 37 % 10 = 7.
TEST_F(GameControllerTest, WaveNumberIsClampedAndSplitIntoPlanetAndWave)
{
    struct Case {
        int32_t set, wave, planet, waveInPlanet;
    };
    for (const Case& c : {Case{-5, 0, 0, 0}, Case{120, 119, 11, 9}, Case{37, 37, 3, 7}, Case{0, 0, 0, 0}}) {
        gc.local_setWave(c.set);
        EXPECT_EQ(gc.wave, c.wave) << c.set;
        EXPECT_EQ(gc.planet, c.planet) << c.set;
        EXPECT_EQ(gc.waveInPlanet, c.waveInPlanet) << c.set;
    }
    gc.local_setWave(37);
    // Progress divides by the last index and not by the count, so the final wave and the final
    // planet both come out as exactly 1.
    EXPECT_FLOAT_EQ(gc.waveProgress, 37.0f / 119.0f);
    EXPECT_FLOAT_EQ(gc.planetProgress, 3.0f / 11.0f);
}

// On planet 11 a player with 2 is given 4, so the minimum there is 6. With 9 the difference would
// be negative and has to become 0. The flag raises the amount on the first planet from 0 to 3.
TEST_F(GameControllerTest, WeaponPowerIsToppedUpToThePlanetsMinimum)
{
    gc.local_setWave(0);
    EXPECT_EQ(gc.powerupsToGive(0, false), 0);
    EXPECT_EQ(gc.powerupsToGive(0, true), 3);
    gc.local_setWave(110);
    EXPECT_EQ(gc.powerupsToGive(2, false), 4);
    EXPECT_EQ(gc.powerupsToGive(9, false), 0);
}

TEST_F(GameControllerTest, WaveEndLeadsToTheNextWavePlanetOrVictory)
{
    struct Case {
        int32_t wave;
        int32_t state;
        double delay;
    };
    // A wave inside a planet, the wave before a planet's last, a planet's last, the campaign's last.
    for (const Case& c : {Case{3, 9, 1.5}, Case{8, 9, 3.0}, Case{9, 10, 3.0}, Case{119, 9, 3.0}}) {
        gc.local_setWave(c.wave);
        auto [state, delay] = next(GameController::STATE_WAVE_END);
        EXPECT_EQ(state, c.state) << c.wave;
        EXPECT_DOUBLE_EQ(delay, c.delay) << c.wave;
        EXPECT_EQ(gc.bGameWon, c.wave == 119) << c.wave;
    }
    // There is no wave after 119, so the number stays, and the won flag is what sends the results
    // on to victory.
    EXPECT_EQ(gc.wave, 119);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_VICTORY);

    // The flag is cleared by hand because it would send the next results to victory again.
    gc.bGameWon = false;
    // The wave number has already moved on when the results are entered. 10 is wave 0 of planet 1,
    // so a planet has just been completed and has to be left; 12 lies inside a planet and goes
    // straight to the next start.
    gc.local_setWave(10);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_LEAVING_PLANET);
    EXPECT_EQ(next(GameController::STATE_LEAVING_PLANET).first, GameController::STATE_BETWEEN_PLANETS);
    EXPECT_EQ(next(GameController::STATE_BETWEEN_PLANETS).first, GameController::STATE_PLANET_INTRO);
    gc.local_setWave(12);
    EXPECT_EQ(next(GameController::STATE_RESULTS).first, GameController::STATE_WAVE_START);

    bool found = false;
    // The text is a prefix, so it matches any wave number that begins with 1, such as 10 or 12.
    for (const std::string& line : engine.logLines())
        found = found || line.find("Wave is now 1") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(GameControllerTest, TheLastStateEndsTheGameAsGameOver)
{
    // Entered directly rather than through next, because the result is the role's quit reason and
    // not a scheduled state.
    gc.state = GameController::STATE_LEAVE;
    gc.local_onStateChange();
    EXPECT_EQ(role->quitReason, NetRole::QUIT_GAME_OVER);
}

// At depth -1200 half of the 800 pixels covers 1200 units, 3 units a pixel, and half of 480 covers
// 720. The y axis points up, so top is the larger value.
TEST_F(GameControllerTest, WorldAreasFollowTheScreenAndTheCameraDepth)
{
    gc.computeWorldAreas(800, 480, -1200.0f);
    auto expectRect = [](const FloatRect& r, float l, float t, float rt, float b) {
        EXPECT_FLOAT_EQ(r.left, l);
        EXPECT_FLOAT_EQ(r.top, t);
        EXPECT_FLOAT_EQ(r.right, rt);
        EXPECT_FLOAT_EQ(r.bottom, b);
    };
    expectRect(gc.visibleArea, -1200, 720, 1200, -720);
    // The play area lies 60 units inside the view on three sides but 100 at the bottom: -720 + 100
    // = -620. Its border is 5 units further out on each side, and the cull area is the view grown
    // by a tenth.
    expectRect(gc.playArea, -1140, 660, 1140, -620);
    expectRect(gc.playAreaBorder, -1145, 665, 1145, -625);
    expectRect(gc.cullArea, -1320, 792, 1320, -792);
    // An odd width is halved downwards.
    gc.computeWorldAreas(801, 480, -1200.0f);
    // 801 / 2 is taken as 400, so the edge stays at 1200 instead of moving to 1201.5.
    EXPECT_FLOAT_EQ(gc.visibleArea.right, 1200.0f);
    // The view scale divides the world units per pixel.
    gc.viewScale = 2.0f;
    gc.computeWorldAreas(800, 480, -1200.0f);
    EXPECT_FLOAT_EQ(gc.visibleArea.right, 600.0f);
}

namespace
{

// The controller of a client's world, where calls run as inside a body the client received.
struct ClientControllerTest : ::testing::Test {
    // The flags stay on from here to the destructor, so each test body acts as a received call and
    // its calls run at once on this client.
    ClientControllerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        role->bExecutesOnServer = role->bExecutesOnClient = true;
    }
    ~ClientControllerTest() override { role->bExecutesOnServer = role->bExecutesOnClient = false; }
    static MyClient* makeRole(int32_t gameType)
    {
        RuntimeClassManager::getInstance()->sortClasses();
        auto* client = new MyClient(gameType, nullptr, u"KZ5", 0.01, u"Ace");
        // Set as current while it is being made, so the controller, which is declared after it, is
        // already built under this role.
        NetRoleBase::setCurrent(client);
        return client;
    }
    NetTestEngine engine;
    TestGlobal testGlobal;
    std::unique_ptr<MyClient> role{makeRole(NetRole::GAME_LOCAL)};
    GameController gc;
};

} // namespace

TEST_F(ClientControllerTest, MessagesGoToTheirLineAndALanguageTextWinsOverTheLiteral)
{
    // A text number other than 0 is looked up and the literal is ignored; with 0 the literal is
    // shown. 1124 gives "Game Over!".
    gc.setMessage(2, 1124, 7.0f, u"ignored");
    EXPECT_EQ(gc.hudMessage(2)->text, UString(u"Game Over!"));
    gc.setMessage(2, 0, 7.0f, u"literal");
    EXPECT_EQ(gc.hudMessage(2)->text, UString(u"literal"));
    // Together with 2 above, these are the messengers that have a line. Any other number is a
    // fatal error, not a message silently dropped.
    for (int32_t messenger : {1, 3, 9}) {
        gc.setMessage(messenger, 0, 1.0f, u"line");
        EXPECT_EQ(gc.hudMessage(messenger)->text, UString(u"line")) << messenger;
    }
    for (int32_t messenger : {0, 4, 5, 8, 10})
        EXPECT_FATAL(gc.local_setMessage(messenger, 0, 1.0f, u"x"), "Unknown messenger.");

    // A message for one player shows only on that player's machine.
    gc.setMessageForPlayer(role->hostUID + 1, 3, 0, 2.0f, u"not mine");
    EXPECT_EQ(gc.hudMessage(3)->text, UString(u"line"));
    gc.setMessageForPlayer(role->hostUID, 3, 0, 2.0f, u"mine");
    EXPECT_EQ(gc.hudMessage(3)->text, UString(u"mine"));

    // A line clears once its time is up.
    gc.tickContents(0.0, 1.5);
    EXPECT_EQ(gc.hudMessage(3)->text, UString(u"mine"));
    gc.tickContents(0.0, 1.0);
    EXPECT_TRUE(gc.hudMessage(3)->text.empty());
    EXPECT_EQ(gc.hudMessage(2)->text, UString(u"literal"));
}

TEST_F(ClientControllerTest, TipsOnlyInASoloGameWithTheTutorialOn)
{
    struct Case {
        int32_t gameType;
        bool bTutorial;
        bool bShown;
    };
    for (const Case& c : {Case{NetRole::GAME_LOCAL, true, true}, Case{NetRole::GAME_LOCAL, false, false},
                          Case{NetRole::GAME_LAN, true, false}, Case{NetRole::GAME_INTERNET, true, false}}) {
        role->gameType = c.gameType;
        testGlobal.configuration.bTutorial = c.bTutorial;
        // Emptied before each case, so a tip from the case before cannot pass for a new one.
        gc.hudMessage(9)->text.clear();
        gc.showTip(0, u"tip", 5.0);
        EXPECT_EQ(!gc.hudMessage(9)->text.empty(), c.bShown) << c.gameType << c.bTutorial;
    }
}

TEST_F(GameControllerTest, KeysDropOnlyAfterTheFirstLuckyDrawArmedTheTimer)
{
    // A state of the local generator whose next draw is the lucky one in a hundred.
    auto luckySeed = [] {
        // Tries seeds in turn on a generator of its own, so the game's generator is not advanced.
        // It ends at the first seed whose first draw is divisible by 100.
        for (uint32_t seed = 1;; ++seed) {
            GameRandom probe;
            probe.seed(seed);
            if (probe.next() % 100 == 0) return seed;
        }
    };
    const uint32_t lucky = luckySeed();
    gc.time = 5.0;
    // Seeded anew before every call, because the call draws from the generator and the next number
    // would most likely not be lucky.
    gameRandom.seed(lucky);
    // The first lucky draw gives no key and only sets the time of the next one, 30 to 90 seconds
    // ahead: from 5, that is 35 to 95.
    EXPECT_FALSE(gc.mayDropKey());
    EXPECT_GE(gc.nextKeyTime, 35.0);
    EXPECT_LT(gc.nextKeyTime, 95.0);
    // The draw is lucky again, but the time is still 5, so the timer alone refuses the key.
    gameRandom.seed(lucky);
    EXPECT_FALSE(gc.mayDropKey()) << "too early";
    // Reaching the time exactly is enough; it need not be passed.
    gc.time = gc.nextKeyTime;
    gameRandom.seed(lucky);
    EXPECT_TRUE(gc.mayDropKey());

    // A harder game waits less; a cheat stops keys altogether.
    gc.difficulty = 2;
    gc.time = gc.nextKeyTime;
    gameRandom.seed(lucky);
    EXPECT_TRUE(gc.mayDropKey());
    // At difficulty 2 the wait stays below 45, half of the earlier upper bound of 90.
    EXPECT_LT(gc.nextKeyTime - gc.time, 45.0);
    // The time has come and the draw is lucky, so the cheat count is the one thing left that can
    // refuse.
    gc.time = gc.nextKeyTime;
    gc.cheatCount = 1;
    gameRandom.seed(lucky);
    EXPECT_FALSE(gc.mayDropKey());
}

TEST_F(GameControllerTest, PickupsAppearJustBeyondTheEdgeTheCameraHeadsFor)
{
    std::vector<V3> placed;
    // Notes the position and creates nothing. The factory is static and refers to the local
    // vector, so it has to be reset before the test ends.
    GameController::pickupFactory = [&](int32_t, const V3& at, PlayerInfo*) {
        placed.push_back(at);
        return nullptr;
    };
    // 800 x 600 without a device, zoom 3: the visible area grown by 50 units.
    EXPECT_FLOAT_EQ(gc.getVisibleArea().top, 900.0f);
    EXPECT_FLOAT_EQ(gc.getVisibleArea().left, -1200.0f);
    // Three runs of 20 follow: the starting heading, which is up, at indices 0 to 19, right at 20
    // to 39, and the turn at 40 to 59.
    for (int32_t i = 0; i < 20; ++i)
        gc.spawnPowerup(nullptr, false);
    gc.heading.setValue(0.0f);
    for (int32_t i = 0; i < 20; ++i)
        gc.spawnGift(3, false);
    // While the view turns from right to up (a wave's start), pickups go where it is turning to.
    gc.heading.moveTo(std::numbers::pi_v<float> / 2.0f, 3.0f);
    for (int32_t i = 0; i < 20; ++i)
        gc.spawnPowerup(nullptr, false);
    GameController::pickupFactory = nullptr;
    // Stops the test on a wrong count, since the loops below index up to 59.
    ASSERT_EQ(placed.size(), 60u);
    for (size_t i = 40; i < 60; ++i)
        EXPECT_FLOAT_EQ(placed[i].y, 950.0f) << i;
    for (size_t i = 0; i < 20; ++i) {
        // Heading up: the top edge, within 45 degrees of straight up.
        EXPECT_FLOAT_EQ(placed[i].y, 950.0f) << i;
        // Within 45 degrees of straight up, a point at height 950 can be at most 950 to either
        // side.
        EXPECT_LE(std::abs(placed[i].x), 950.0f) << i;
        // Heading right: the right edge, or the top or bottom edge near its corners (the area is
        // wider than it is high).
        const V3& p = placed[20 + i];
        // The grown area reaches 1250 to the right but only 950 up. A ray at 45 degrees meets the
        // top edge first, so the right edge alone is not enough.
        EXPECT_TRUE(p.x == 1250.0f || std::abs(p.y) == 950.0f) << i;
        EXPECT_GE(p.x, std::abs(p.y) - 0.01f) << i;
    }
}

// A pickup drifts against the view's heading from beyond the edge ahead: wherever its angle puts
// it, that drift must cross the view, or the pickup passes the view by and leaves unseen. The area
// is wider than it is high, so the corners of a sideways heading are where it went wrong.
TEST_F(GameControllerTest, EveryPickupDriftsAcrossTheView)
{
    std::vector<V3> placed;
    GameController::pickupFactory = [&](int32_t, const V3& at, PlayerInfo*) {
        placed.push_back(at);
        return nullptr;
    };
    // The view is centred on the origin, 1200 units to each side and 900 up and down, and the sums
    // below rely on that.
    const FloatRect view = gc.getVisibleArea();
    constexpr float pi = std::numbers::pi_v<float>;
    // Besides the four straight headings there are two slanted ones, whose drift meets the edges
    // at an angle.
    for (const float heading : {0.0f, pi / 2.0f, pi, -pi / 2.0f, pi / 6.0f, 0.9f * pi}) {
        SCOPED_TRACE(heading);
        gc.heading.setValue(heading);
        placed.clear();
        // A fixed seed gives each heading the same sequence of draws and makes a failure
        // repeatable.
        gameRandom.seed(7);
        for (int32_t i = 0; i < 200; ++i)
            gc.spawnGift(3, false);
        ASSERT_EQ(placed.size(), 200u);
        // The drift as a unit vector, opposite to the heading.
        const float dx = -std::cos(heading), dy = -std::sin(heading);
        for (const V3& p : placed) {
            // Beyond the view, and the line of its drift meets the view.
            EXPECT_FALSE(p.x > view.left && p.x < view.right && p.y > view.bottom && p.y < view.top)
                << p.x << "," << p.y;
            // How far the line of the drift passes from the centre of the view, with a sign for
            // the side. Heading right, a pickup at (1250, 950) drifts along y = 950 and gets -950.
            const float offset = p.x * -dy + p.y * dx;
            // Half the width of the view as seen along the drift. Heading right that is 900, so
            // the pickup with offset 950 would pass above the view; heading up it is 1200.
            const float reach =
                (view.right - view.left) / 2.0f * std::fabs(dy) + (view.top - view.bottom) / 2.0f * std::fabs(dx);
            // The small factor leaves room for rounding when a line just touches a corner.
            EXPECT_LE(std::fabs(offset), reach * 1.0001f) << p.x << "," << p.y;
            EXPECT_GT(p.x * -dx + p.y * -dy, 0.0f) << "ahead of the view, not behind it";
        }
    }
    GameController::pickupFactory = nullptr;
}

namespace
{

// An enemy that counts the damage reaching it.
struct CountingEnemy : GameObject {
    // Replaces the damage handling entirely, so the enemy neither dies nor changes between hits
    // and the counts show just what was delivered.
    int32_t takeDamage(GameObject*, int32_t amount, int32_t, const V3&, CollisionCircle*) override
    {
        ++hits;
        damage += amount;
        return 0;
    }
    // A circle of this enemy, in view and enabled unless told otherwise.
    CollisionCircle* circle(bool bInView = true, bool bObstacle = false)
    {
        // Attached at this enemy's own position with radius 10. The flags are set after attaching,
        // so the test's values are the ones that stand.
        auto* c = new CollisionCircle;
        c->local_attachTo(this, V3(), 10.0f);
        c->bInView = bInView;
        c->bObstacle = bObstacle;
        return c;
    }
    int32_t hits = 0;
    int32_t damage = 0;
};

} // namespace

TEST(GameControllerDamageTest, EveryEnemyInViewIsDamagedOncePerRunOfItsCircles)
{
    NetTestEngine engine("damage-all-enemies");
    struct Case {
        const char* what;
        std::vector<int> order; // indices into the circles below
        int32_t bossHits, otherHits;
    };
    // Only the owner of the circle just before is remembered, not all enemies hit so far. Boss,
    // boss, other gives one hit each, while boss, other, boss hits the boss twice.
    const Case cases[] = {
        {"boss circles one after the other", {0, 1, 2}, 1, 1},
        {"another enemy in between", {0, 2, 1}, 2, 1},
        {"out of view, disabled and obstacles are passed over", {3, 4, 5, 6}, 0, 0},
        // An obstacle still counts as the previous owner: the circle after it does no damage.
        {"after the boss's own obstacle", {6, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // Everything is new for each case, so the counts start at zero.
        GameController gc;
        CountingEnemy boss, other, ghost;
        // The ghost's circle is in view and enabled, so only this flag on its owner keeps the
        // damage away.
        ghost.bIntangible = true;
        CollisionCircle* circles[] = {boss.circle(),  boss.circle(),  other.circle(),         other.circle(false),
                                      ghost.circle(), other.circle(), boss.circle(true, true)};
        circles[5]->bEnabled = false;
        for (int i : c.order)
            gc.enemyCircles.addChild(new ObjectRefNode(circles[i]));
        gc.local_damageAllEnemies(nullptr, 40, 1, V3());
        EXPECT_EQ(boss.hits, c.bossHits) << c.what;
        EXPECT_EQ(other.hits, c.otherHits) << c.what;
        EXPECT_EQ(ghost.hits, 0) << c.what;
        // Each hit has to deliver the full 40: two hits make 80.
        EXPECT_EQ(boss.damage, 40 * c.bossHits) << c.what;
        // The enemies are declared after the controller and so are destroyed before it. The nodes
        // that refer to their circles have to be gone by then.
        gc.enemyCircles.deleteChildren();
    }
}

TEST_F(GameControllerTest, TheWaveEndKeyActsOnlyInPlayButCountsAsACheatAnywhere)
{
    TestGlobal testGlobal;
    HeldKeys keys(engine);
    // A wave that is never finished: only the key can end it.
    struct HoldingWave : Wave {
        bool isFinished() override { return false; }
    } wave;
    // Links the wave to the controller, as the key makes the two work together when the wave is
    // ended.
    wave.controllerLink.set(&gc);
    gc.currentWave = &wave;
    // The state change and the wave's end are announced to the clients: both need their ids.
    role->registerObject(&gc, 0);
    role->registerObject(&wave, 0);
    // One frame: sets which keys are down, then lets the controller tick for 0.02.
    auto frameWith = [&](std::initializer_list<int32_t> down) {
        keys.next(down);
        gc.tickContents(0.0, 0.02);
    };
    struct Case {
        bool bCheatKeys;
        int32_t state;
        int32_t goesTo;
        int32_t cheats;
    };
    // Without the option the key does nothing. With it, a press at the wave's start counts as a
    // cheat but leaves the state alone, and a press in play does both.
    for (const Case& c :
         {Case{false, GameController::STATE_PLAYING, 0, 0}, Case{true, GameController::STATE_WAVE_START, 0, 1},
          Case{true, GameController::STATE_PLAYING, GameController::STATE_WAVE_END, 1}}) {
        testGlobal.configuration.bCheatKeys = c.bCheatKeys;
        gc.cheatCount = 0;
        gc.state = c.state;
        // A frame with no key down comes first, so that F8 is newly pressed in the next one even
        // though the case before ended with it held.
        frameWith({});
        frameWith({DIK_F8});
        EXPECT_EQ(gc.state == GameController::STATE_WAVE_END, c.goesTo != 0) << c.bCheatKeys << c.state;
        EXPECT_EQ(gc.cheatCount.get(), c.cheats) << c.bCheatKeys << c.state;
        // Held down, the key does not act again.
        frameWith({DIK_F8});
        EXPECT_EQ(gc.cheatCount.get(), c.cheats) << c.bCheatKeys << c.state;
    }
    // The wave is a local and dies before the fixture's controller, so the pointer and both
    // registrations are taken back first.
    gc.currentWave = nullptr;
    role->unregisterObject(&wave);
    role->unregisterObject(&gc);
}

TEST(GameControllerSoundTest, JinglesPlayByNameWhetherTheyAreSoundsOrStreams)
{
    audiotest::AudioTestEngine e;
    // Installed on the engine because playNamedSound is static and finds its sounds through the
    // engine's manager.
    e.engine->pResourceManager = new ResourceManager();
    SoundStream jingle(0, u"tone1s.ogg");
    Sound blip(0, 4, u"blip100ms.ogg");
    e.engine->pResourceManager->addResource(&jingle, u"soundGameOver");
    e.engine->pResourceManager->addResource(&blip, u"soundMinorWin");

    GameController::playNamedSound(u"soundGameOver");
    EXPECT_EQ(BASS_ChannelIsActive(jingle.hStream), BASS_ACTIVE_PLAYING);
    // The channel being active does not prove that anything is heard, so the level of the mixed
    // output is measured too.
    EXPECT_GT(audiotest::rms(e.advance(0.05)), 1000.0);
    // Stopped so that the next measurement can only come from the blip.
    jingle.stop();
    GameController::playNamedSound(u"soundMinorWin");
    EXPECT_GT(audiotest::rms(e.advance(0.05)), 1000.0);
    // A name nobody loaded plays nothing.
    GameController::playNamedSound(u"noSuchSound");
    // Lets the blip run out first, so the near silence measured next shows that the unknown name
    // added nothing.
    e.advance(0.2);
    EXPECT_LT(audiotest::rms(e.advance(0.05)), 1.0);
    // The manager goes while the two local sounds it names still exist, and the engine's pointer
    // is cleared so that nothing uses it afterwards.
    delete e.engine->pResourceManager;
    e.engine->pResourceManager = nullptr;
}

TEST_F(ClientControllerTest, ThePlanetTitleAndTheFirstPlanetsTips)
{
    HeldKeys keys(engine);
    ZeqInput& input = *engine.engine->pZeqInput;
    testGlobal.configuration.bTutorial = true;
    testGlobal.configuration.firingMethod = 2;
    // Enters a state as the body of the state-change call does on this client.
    auto enter = [&](int32_t state) {
        // Clears all lines before entering, so whatever a line holds afterwards was written by
        // this state.
        for (GameController::HudMessage& line : gc.hudMessages)
            line = GameController::HudMessage();
        gc.state = state;
        gc.local_onStateChange();
    };
    auto line = [&](int32_t messenger) { return N(gc.hudMessage(messenger)->text); };

    enter(GameController::STATE_PLANET_TITLE);
    // Chapters count from 1: planet 0 is "Chapter 1", and wave 30, on planet 3, is "Chapter 4".
    // The third line stays empty unless the planet has a text for it, as planet 3 does.
    EXPECT_EQ(line(1), "Chapter 1");
    EXPECT_EQ(line(2), "A Shot in the Dark");
    EXPECT_EQ(line(3), "");
    gc.local_setWave(30);
    enter(GameController::STATE_PLANET_TITLE);
    EXPECT_EQ(line(1), "Chapter 4");
    EXPECT_EQ(line(3), "Recover the Blade of Revolution!");

    struct Case {
        const char* what;
        int32_t gameType;
        int32_t inputMode;
        int32_t wave;
        bool bResumed;
        std::string arrivalTip; // a part of it; "" for none
        std::string titleTip;
    };
    // A title tip appears only in a new solo game with the mouse, while the arrival tip depends on
    // input and game type. The network game still gets its chat tip, although showTip shows
    // nothing in a LAN game.
    const Case cases[] = {
        {"solo with the mouse", NetRole::GAME_LOCAL, INPUT_MODE_MOUSE, 0, false, "Fly around with", "to fire your"},
        {"solo by touch", NetRole::GAME_LOCAL, INPUT_MODE_TOUCH, 0, false, "on the right side", ""},
        {"a resumed game", NetRole::GAME_LOCAL, INPUT_MODE_MOUSE, 0, true, "Fly around with", ""},
        {"a network game", NetRole::GAME_LAN, INPUT_MODE_MOUSE, 0, false, "to chat with the other players", ""},
        {"a later planet", NetRole::GAME_LOCAL, INPUT_MODE_MOUSE, 10, false, "", ""},
    };
    for (const Case& c : cases) {
        role->gameType = c.gameType;
        input.inputMode = c.inputMode;
        gc.local_setWave(c.wave);
        gc.bResumedGame = c.bResumed;
        enter(GameController::STATE_ARRIVAL);
        // With no tip wanted the line has to be empty. The search for a part of the text cannot
        // check that, since an empty part is found in any text.
        if (c.arrivalTip.empty())
            EXPECT_EQ(line(9), "") << c.what;
        else
            EXPECT_NE(line(9).find(c.arrivalTip), std::string::npos) << c.what << ": " << line(9);
        enter(GameController::STATE_PLANET_TITLE);
        if (c.titleTip.empty())
            EXPECT_EQ(line(9), "") << c.what;
        else
            EXPECT_NE(line(9).find(c.titleTip), std::string::npos) << c.what << ": " << line(9);
    }
}

TEST_F(GameControllerTest, TheDestructionMeterShowsInPlayOnBossWavesOrWithItsUnlockable)
{
    Wave wave;
    gc.currentWave = &wave;
    struct Case {
        int32_t state;
        int32_t total;
        bool bBoss, bUnlocked, bVisible;
    };
    // Three things are needed together: state 7, a total above zero, and either a boss wave or the
    // unlockable. The last two cases each break one of the first two while boss and unlockable are
    // both true.
    for (const Case& c :
         {Case{7, 100, true, false, true}, Case{7, 100, false, true, true}, Case{7, 100, false, false, false},
          Case{7, 0, true, true, false}, Case{6, 100, true, true, false}}) {
        gc.state = c.state;
        gc.waveStatistics.destructionRemaining = c.total;
        wave.bBossWave = c.bBoss;
        gc.unlockables[GameControllerView::UNLOCKABLEPROGRESSINDICATOR] = c.bUnlocked;
        EXPECT_EQ(gc.isDestructionMeterVisible(), c.bVisible) << c.state << c.total << c.bBoss << c.bUnlocked;
    }
    // The wave is a local, while the controller belongs to the fixture and outlives it.
    gc.currentWave = nullptr;
}

namespace
{

struct RenderCounter : ZeqBase {
    void render() override { ++renders; }
    int32_t renders = 0;
};

} // namespace

TEST_F(ClientControllerTest, TheSecondClientOfAMachineDrawsOnlyTheHud)
{
    auto* world = new Context;
    auto* hud = new Context;
    gc.addChild(world);
    gc.addChild(hud);
    // The controller tells the contexts apart by these fields and not by their place among its
    // children.
    gc.worldContext = world;
    gc.hudContext = hud;
    auto* inWorld = new RenderCounter;
    auto* inHud = new RenderCounter;
    world->addChild(inWorld);
    hud->addChild(inHud);
    struct Case {
        int32_t gameType;
        bool bSecondary;
        int32_t worldDraws;
    };
    // The world is left out only when both conditions hold, the game type for two players on one
    // machine and the secondary client. Either one alone still draws it.
    for (const Case& c : {Case{NetRole::GAME_LOCAL2, true, 0}, Case{NetRole::GAME_LOCAL2, false, 1},
                          Case{NetRole::GAME_LAN, true, 1}}) {
        role->gameType = c.gameType;
        role->bSecondaryClient = c.bSecondary;
        inWorld->renders = inHud->renders = 0;
        gc.renderContents();
        EXPECT_EQ(inWorld->renders, c.worldDraws) << c.gameType << c.bSecondary;
        EXPECT_EQ(inHud->renders, 1) << c.gameType << c.bSecondary;
    }
    role->bSecondaryClient = false;
}

TEST_F(GameControllerTest, TheDebugZoomKeyDoublesTheViewWhileHeld)
{
    HeldKeys keys(engine);
    auto* world = new Context;
    gc.addChild(world);
    gc.worldContext = world;
    // Walks the camera's children in order and collects the depth of each key camera, so the list
    // shows how many view changes were added and in what order.
    auto keyEyes = [&] {
        std::vector<float> eyes;
        for (ZeqBase* c = world->camera->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* key = dynamic_cast<GameCamera*>(c)) eyes.push_back(key->eye.z);
        return eyes;
    };
    struct Case {
        bool bRelease;
        float scaleWhileHeld;
        std::vector<float> eyes;
    };
    // 800 pixels wide without a device, zoom 3.
    for (const Case& c : {Case{true, 1.0f, {}}, Case{false, 2.0f, {-2400.0f, -1200.0f}}}) {
        engine.engine->bRelease = c.bRelease;
        keys.next({DIK_F1});
        gc.tickContents(0.0, 0.02);
        EXPECT_FLOAT_EQ(gc.viewScale, c.scaleWhileHeld);
        // A second frame with the key still down must not add another key camera, and so the list
        // holds just two.
        keys.next({DIK_F1});
        gc.tickContents(0.0, 0.02);
        keys.next({});
        gc.tickContents(0.0, 0.02);
        EXPECT_FLOAT_EQ(gc.viewScale, 1.0f);
        EXPECT_EQ(keyEyes(), c.eyes);
    }
    // Put back because the last case leaves the engine with it off.
    engine.engine->bRelease = true;
}
