// The game controller's view: zoom, heading and shake of the cameras, the scroll along a level's
// camera rail with braking and waiting, placing the camera for a wave, and a planet whose level
// is missing.
#include "game/session/GameController.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/animation/ContextBlender.h"
#include "engine/media/audio/SoundStream.h"
#include "engine/media/audio/ZeqAudio.h"
#include "engine/net/NetRole.h"
#include "game/level/LevelView.h"
#include "game/level/PlanetData.h"
#include "game/online/MyServer.h"
#include "support/AudioTestEngine.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "support/TestWaves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace testsupport;

namespace
{

// A level with only a rail: it records where the controller puts its cameras.
class RailLevel : public ZeqBase, public LevelView
{
public:
    ZeqBase* levelObject() override { return this; }
    void setCameraPosition(const V3& p) override { cameraPosition = p; }
    void resetTriggers() override { ++triggerResets; }
    // Every comparison with NaN fails, so a check of the camera position cannot pass until the
    // controller has written one.
    V3 cameraPosition{NAN, NAN, NAN};
    int32_t triggerResets = 0;
};

// x and z stay zero, so a rail of these nodes runs straight up and the distance travelled along it
// equals y when the first node lies at 0.
CameraRailNode node(float y, int32_t waveInPlanet, int32_t type = 0, float speed = 25.0f, float acceleration = 25.0f)
{
    CameraRailNode n;
    n.position = V3(0.0f, y, 0.0f);
    n.waveInPlanet = waveInPlanet;
    n.nodeType = type;
    n.cameraSpeed = speed;
    n.cameraAcceleration = acceleration;
    return n;
}

// The fixture builds the engine, then the role, then the controller. Both execute flags are on for
// the whole test, so local_ calls run as if a received call had led to them.
struct GameControllerCameraTest : ::testing::Test {
    GameControllerCameraTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        // As the body of a call that every peer runs, on the server.
        role->bExecutesOnServer = role->bExecutesOnClient = true;
        // Registered, so that the calls the server sends from inside can name it.
        role->registerObject(gc.get(), 0);
        // The camera tests reach both contexts through these two fields, and the controller also
        // holds them as children.
        gc->backgroundContext = new ContextBlender;
        gc->worldContext = new ContextBlender;
        gc->addChild(gc->backgroundContext);
        gc->addChild(gc->worldContext);
    }
    ~GameControllerCameraTest() override
    {
        // One test leaves a level's address here, cast to a wave. It is cleared before the
        // controller goes, so that its destruction never meets a pointer that is no wave.
        gc->currentWave = nullptr;
        // The controller has to leave while its role is current and still alive, so it is
        // unregistered and destroyed by hand here rather than left to the members' own
        // destruction.
        NetRoleBase::setCurrent(role.get());
        role->unregisterObject(gc.get());
        gc.reset();
    }
    // Static because it runs as the initializer of role, before the fixture is complete. The
    // classes are sorted before the server is created.
    static MyServer* makeRole()
    {
        RuntimeClassManager::getInstance()->sortClasses();
        return new MyServer(NetRole::GAME_LOCAL, 1, nullptr, u"KZ5", 0.01, u"host");
    }
    // Adds the nodes in the order given, which is the order of their indices, and only then hands
    // the level over, so the controller sees a complete rail. The returned pointer is for looking
    // at what the controller did to the level.
    RailLevel* adopt(std::initializer_list<CameraRailNode> nodes)
    {
        auto* level = new RailLevel;
        for (const CameraRailNode& n : nodes)
            level->cameraRail.addNode(n);
        gc->adoptLevel(level);
        return level;
    }
    BlenderCamera* camera(Context* c) { return dynamic_cast<BlenderCamera*>(c->camera); }
    // Searches all lines logged so far for a part of a line, so a match from an earlier step of
    // the same test counts too.
    bool logHas(const std::string& text)
    {
        for (const std::string& line : engine.logLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    NetTestEngine engine;
    std::unique_ptr<MyServer> role{makeRole()};
    std::unique_ptr<GameController> gc = std::make_unique<GameController>();
};

} // namespace

// At 400 units of depth per unit of zoom, zoom 2 puts the world camera at -800. The background
// takes only half of the change from zoom 1: -400 - 200 = -600.
TEST_F(GameControllerCameraTest, ZoomAppendsKeyCamerasWithHalfTheChangeBehind)
{
    gc->local_setCameraZoom(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(gc->zoom, 2.0f);
    for (auto [context, z] : {std::pair{gc->worldContext, -800.0f}, std::pair{gc->backgroundContext, -600.0f}}) {
        auto* key = dynamic_cast<GameCamera*>(camera(context)->getLastChild());
        ASSERT_NE(key, nullptr);
        EXPECT_FLOAT_EQ(key->eye.z, z);
        // The duration is the inverse of the rate: 1 / 0.5 = 2.
        EXPECT_DOUBLE_EQ(key->blendDuration, 2.0);
    }
    // A rate of zero from outside still gives a change that ends.
    gc->local_setCameraZoom(1.0f, 0.0f);
    auto* key = dynamic_cast<GameCamera*>(camera(gc->worldContext)->getLastChild());
    ASSERT_NE(key, nullptr);
    // Taking the inverse of a zero rate would give an infinite duration and a blend that never
    // arrives, so the controller has to put a usable value in its place.
    EXPECT_TRUE(std::isfinite(key->blendDuration));
}

// A rate of 2 makes the turn last 1 / 2 = 0.5, whatever the angle. The first tick of 0.25 is
// therefore half of the way from a quarter turn to 0, which is 0.7853982, and the second one
// completes it.
TEST_F(GameControllerCameraTest, HeadingTurnsTheShorterWayOverTheInverseRate)
{
    EXPECT_FLOAT_EQ(gc->heading.value, 1.5707964f);
    gc->local_setCameraHeading(0.0f, 2.0f);
    gc->tickCameraHeading(0.0, 0.25);
    EXPECT_NEAR(gc->heading.value, 0.7853982f, 1e-5);
    gc->tickCameraHeading(0.0, 0.25);
    EXPECT_NEAR(gc->heading.value, 0.0f, 1e-6);
    // From 0 to three quarters of a turn is a quarter turn the other way.
    gc->local_setCameraHeading(4.712389f, 1.0f);
    // 4.712389 less a full turn of 6.283185 is -1.570796. The target is stored in that form, so
    // that moving from 0 to it goes the short way.
    EXPECT_NEAR(gc->heading.to, -1.5707964f, 1e-5);
}

TEST_F(GameControllerCameraTest, AShakeStartsAtItsAmplitudeAndDiesAwayToExactlyZero)
{
    gc->local_shakeCamera(0.05f, 0.5f);
    for (Context* context : {gc->worldContext, gc->backgroundContext}) {
        BlenderCamera* c = camera(context);
        // A tick of zero length shows the roll at the very start of the shake, before any of it
        // has died away.
        c->afterContentsTick(0.0, 0.0);
        EXPECT_NEAR(c->roll, 0.025f, 1e-6);
        for (int i = 0; i < 5; ++i)
            c->afterContentsTick(0.0, 0.1);
        // Five ticks of 0.1 use up the 0.5 of the shake. The comparison is exact because a small
        // remainder would leave the view tilted for good, and the tick after it checks that the
        // roll does not swing on past zero.
        EXPECT_EQ(c->roll, 0.0f);
        c->afterContentsTick(0.0, 0.1);
        EXPECT_EQ(c->roll, 0.0f);
    }
}

TEST_F(GameControllerCameraTest, AWaveOfALevelPlanetEndsOnlyOnceTheRailHasReachedALaterWavesNode)
{
    // If this were false without a level, a wave on a planet that has no rail could never end.
    EXPECT_TRUE(gc->cameraRailPastWave()) << "without a level the rail never holds a wave";
    adopt({node(0, 0), node(100, 1), node(300, 1), node(500, 2)});
    gc->waveInPlanet = 1;
    // The current wave is 1. Node 0 belongs to wave 0 and nodes 1 and 2 to wave 1 itself, so they
    // hold the wave; only node 3, of wave 2, lies past it.
    const bool past[] = {false, false, false, true};
    for (int32_t i = 0; i < 4; ++i) {
        gc->cameraRailCurrentNodeIndex = i;
        EXPECT_EQ(gc->cameraRailPastWave(), past[i]) << i;
    }
    // The rail has four nodes, so index 9 must be answered without reading a node. Such an index
    // can arrive, since a synced position is stored even when there is no rail to check it
    // against.
    gc->cameraRailCurrentNodeIndex = 9;
    EXPECT_FALSE(gc->cameraRailPastWave()) << "a node the rail does not have";
}

TEST_F(GameControllerCameraTest, AJoiningPeerKeepsTheRailPositionItReceivedWhenItTakesTheLevel)
{
    // These values agree with the rail below: node 1 lies at 100, and 40 into its segment makes a
    // total of 140.
    gc->cameraRailCurrentNodeIndex = 1;
    gc->cameraRailDistanceTravelledSegment = 40.0f;
    gc->cameraRailDistanceTravelledTotal = 140.0f;
    gc->cameraRailSpeed = 20.0f;
    gc->bCameraRailWaitingForEnemies = true;
    auto* level = new RailLevel;
    for (const CameraRailNode& n : {node(0, 0), node(100, 1), node(300, 2)})
        level->cameraRail.addNode(n);
    // The second argument keeps the rail position. A joining peer receives the position before it
    // has the level, so a reset at this point would throw the camera back to the start.
    gc->adoptLevel(level, true);
    EXPECT_EQ(gc->currentLevel, level);
    EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 1);
    EXPECT_EQ(gc->cameraRailDistanceTravelledSegment, 40.0f);
    EXPECT_EQ(gc->cameraRailDistanceTravelledTotal, 140.0f);
    EXPECT_EQ(gc->cameraRailSpeed, 20.0f);
    EXPECT_TRUE(gc->bCameraRailWaitingForEnemies);
    // A planet's own new level starts at the rail's first node.
    gc->currentLevel = nullptr;
    delete level;
    adopt({node(0, 0), node(100, 1)});
    EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 0);
    EXPECT_EQ(gc->cameraRailDistanceTravelledTotal, 0.0f);
    EXPECT_FALSE(gc->bCameraRailWaitingForEnemies);
}

// From 25 units a second, braking at 25 takes 25 * 25 / (2 * 25) = 12.5 units. Waiting should
// therefore begin about 87.5 along the segment of 100, some 3.5 seconds in, and the stop should
// follow at about 4.5.
TEST_F(GameControllerCameraTest, AWaitingCameraBrakesToAStopAtTheNodeAndGoesOnWhenTheWaveIsDone)
{
    RailLevel* level = adopt({node(0, 0, CameraRailNode::TYPE_WAIT), node(100, 1), node(300, 1)});
    bool finished = false;
    // Captured by reference, so setting finished further down releases the camera without building
    // a real wave.
    gc->waveFinishedTest = [&] { return finished; };
    // The address only makes the wave pointer non-null. The object is a level, so nothing may call
    // through this pointer; waveFinishedTest answers in place of the wave.
    gc->currentWave = reinterpret_cast<Wave*>(level);
    gc->state = GameController::STATE_PLAYING;
    gc->cameraRailSpeed = 25.0f;

    const double dt = 0.01;
    // -1 stands for "not yet" in both times. The loop ends at the stop, or after ten seconds, in
    // which case the assertions below fail instead of the test hanging.
    double t = 0.0, waitingFrom = -1.0, stoppedAt = -1.0;
    for (; t < 10.0 && stoppedAt < 0.0; t += dt) {
        gc->updateCameraRail(dt);
        if (waitingFrom < 0.0 && gc->bCameraRailWaitingForEnemies) waitingFrom = t;
        if (waitingFrom >= 0.0 && gc->cameraRailSpeed == 0.0f) stoppedAt = t;
    }
    ASSERT_GE(waitingFrom, 0.0);
    ASSERT_GE(stoppedAt, 0.0);
    // 12.5 units of braking at 25 per second squared: one second.
    EXPECT_NEAR(stoppedAt - waitingFrom, 1.0, 0.03);
    EXPECT_NEAR(gc->cameraRailDistanceTravelledSegment, 100.0f, 0.5f);
    // Two more seconds with the wave unfinished: the camera has to stay parked at the node,
    // neither switching to node 1 nor creeping on by more than a unit.
    for (int i = 0; i < 200; ++i)
        gc->updateCameraRail(dt);
    EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 0);
    EXPECT_LE(gc->cameraRailDistanceTravelledSegment, 101.0f);
    // The segment starts at y = 0 and runs straight up, so the position given to the level has to
    // match the distance travelled.
    EXPECT_NEAR(level->cameraPosition.y, gc->cameraRailDistanceTravelledSegment, 1e-4);

    finished = true;
    // Stops at the switch of node, so the checks see the state right after it. The camera is
    // already at the node, so two seconds are ample.
    for (int i = 0; i < 200 && gc->cameraRailCurrentNodeIndex == 0; ++i)
        gc->updateCameraRail(dt);
    EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 1);
    EXPECT_FALSE(gc->bCameraRailWaitingForEnemies);
    // Passing a node is announced to the peers by a call, and the log is where the test can see
    // it. The controller is registered with the role for this purpose.
    EXPECT_TRUE(logHas("syncCameraRail cameraRailCurrentNodeIndex=1"));
    // The new node re-targets the heading along the rail: straight up.
    EXPECT_NEAR(gc->heading.to, 1.5707964f, 1e-5);
}

// The braking distance divides by the acceleration, so a node's zero has to be replaced by a
// positive value when the level is taken over.
TEST_F(GameControllerCameraTest, ANodeWithoutAccelerationStillMovesAFiniteCamera)
{
    RailLevel* level = adopt({node(0, 0, 0, 25.0f, 0.0f), node(100, 1)});
    EXPECT_GT(gc->cameraRailAcceleration, 0.0f);
    // Ten seconds of steps. Once an infinity or a NaN enters the running distances it stays there,
    // so checking at the end covers every step.
    for (int i = 0; i < 1000; ++i)
        gc->updateCameraRail(0.01);
    EXPECT_TRUE(std::isfinite(level->cameraPosition.y));
    EXPECT_GT(gc->cameraRailDistanceTravelledSegment, 0.0f);
    EXPECT_TRUE(std::isfinite(gc->cameraRailDistanceTravelledTotal));
}

TEST_F(GameControllerCameraTest, TheCameraIsPlacedAheadOfAWaveOnlyWhenBehindOrFarAhead)
{
    RailLevel* level = adopt({node(0, 0), node(500, 1), node(1000, 2)});
    struct Case {
        float total;
        double lead;
        float wantTotal;
    };
    // Behind: jumps to the node (or 8 s ahead of it at 25 per second); 150 ahead: stays; 250 ahead: back.
    for (const Case& c :
         {Case{0.0f, 0.0, 500.0f}, Case{0.0f, 8.0, 300.0f}, Case{650.0f, 0.0, 650.0f}, Case{750.0f, 0.0, 500.0f}}) {
        // Sets up a position that fits the rail: a total of 650 is node 1, which lies at 500, plus
        // 150 into its segment.
        gc->cameraRailCurrentNodeIndex = c.total >= 500.0f ? 1 : 0;
        gc->cameraRailDistanceTravelledSegment = c.total >= 500.0f ? c.total - 500.0f : c.total;
        gc->cameraRailDistanceTravelledTotal = c.total;
        const int32_t resets = level->triggerResets;
        // Wave 1 begins at 500. A lead of 8 seconds at 25 units a second is 200 units, hence the
        // 300 wanted in the second case.
        gc->local_placeCameraForWave(1, c.lead);
        // The triggers are reset on each call, even when the camera stays where it is.
        EXPECT_EQ(level->triggerResets, resets + 1);
        EXPECT_FLOAT_EQ(gc->cameraRailDistanceTravelledTotal, c.wantTotal) << c.total << " " << c.lead;
        if (c.wantTotal != c.total) {
            // A jump counts from node 0 with the whole distance in the segment, even for 500,
            // where node 1 itself lies.
            EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 0);
            EXPECT_FLOAT_EQ(gc->cameraRailDistanceTravelledSegment, c.wantTotal);
        }
    }
}

TEST_F(GameControllerCameraTest, APlanetWhoseLevelIsMissingPlaysWithoutIt)
{
    // Wave 30 is the first wave of planet 3, which has scenery to look for; wave 40 below belongs
    // to planet 4, which has none.
    gc->local_setWave(30);
    gc->local_loadPlanetScenery();
    EXPECT_EQ(gc->currentLevel, nullptr);
    EXPECT_TRUE(logHas("No level file './levels/editorstate.lev'"));
    // The rail calls that follow have to cope with a null level. The sync still stores index 3,
    // since no rail is there to check it against.
    gc->updateCameraRail(0.1);
    gc->local_placeCameraForWave(0, 8.0);
    gc->local_syncCameraRail(false, 3, 1.0f, 2.0f, 25.0f, false);
    EXPECT_EQ(gc->cameraRailCurrentNodeIndex, 3);

    // A level already loaded for the planet stays.
    RailLevel* level = adopt({node(0, 0), node(100, 1)});
    // Loading for the same planet again must not replace the level, or the rail and its progress
    // would be lost in the middle of the planet.
    gc->local_loadPlanetScenery();
    EXPECT_EQ(gc->currentLevel, level);
    // The next planet without scenery lets it go.
    gc->local_setWave(40);
    gc->local_loadPlanetScenery();
    EXPECT_EQ(gc->currentLevel, nullptr);
}

TEST_F(GameControllerCameraTest, MusicIsRememberedAndAFadeLeavesNone)
{
    gc->local_setMusic(3);
    EXPECT_EQ(gc->music, 3);
    // 42 names no music, so the call is ignored and the last valid choice stays.
    gc->local_setMusic(42);
    EXPECT_EQ(gc->music, 3);
    gc->local_fadeOutMusic(2.0f);
    EXPECT_EQ(gc->music, 0);
}

namespace
{

// An engine with audio, the game's configuration and resources of the test's own, put back at the end.
struct MusicBed {
    // Remembers the engine's own manager before swapping it. The destructor's body puts it back
    // while the engine member still exists, so the engine never keeps a pointer to resources that
    // are gone.
    MusicBed() : own(e.engine->pResourceManager) { e.engine->pResourceManager = &resources; }
    ~MusicBed() { e.engine->pResourceManager = own; }
    // The engine has to be declared before own, whose initializer reads from it.
    audiotest::AudioTestEngine e;
    TestGlobal game;
    ResourceManager resources;
    ResourceManager* const own;
};

} // namespace

TEST(GameControllerMusicTest, MusicFollowsThePlanetHonoursTheOptionAndFadesOut)
{
    MusicBed bed;
    audiotest::AudioTestEngine& e = bed.e;
    TestGlobal& game = bed.game;
    ResourceManager& resources = bed.resources;
    // Both streams use one audio file but have their own names and channels, so pointer and
    // channel tell which of the two is playing.
    SoundStream game3(SoundStream::FLAG_LOOP, u"music2s.ogg");
    SoundStream retro(SoundStream::FLAG_LOOP, u"music2s.ogg");
    resources.addResource(&game3, u"musicGame3");
    resources.addResource(&retro, u"musicGameRetro");
    ZeqAudio& audio = *e.engine->pZeqAudio;
    GameController gc;

    // With the option off the choice is still remembered, but nothing is started.
    game.configuration.bInGameMusic = false;
    gc.local_setMusic(PlanetData::MUSIC_GAME3);
    EXPECT_EQ(gc.music, PlanetData::MUSIC_GAME3);
    EXPECT_EQ(audio.pCurrentMusic, nullptr);

    game.configuration.bInGameMusic = true;
    // The same number as already stored, yet it has to start the stream now, so an unchanged
    // number alone is no reason to return early.
    gc.local_setMusic(PlanetData::MUSIC_GAME3);
    EXPECT_EQ(audio.pCurrentMusic, &game3);
    e.advance(0.5);
    // The same stream goes on where it is.
    gc.local_setMusic(PlanetData::MUSIC_GAME3);
    e.advance(0.1);
    // A restart would leave only the last 0.1 seconds, about 4410 bytes. Going on gives 0.6 *
    // 44100 = 26460.
    EXPECT_NEAR(static_cast<double>(BASS_ChannelGetPosition(game3.hStream, BASS_POS_BYTE)), 0.6 * 44100, 1000);
    gc.local_setMusic(PlanetData::MUSIC_GAMERETRO);
    EXPECT_EQ(audio.pCurrentMusic, &retro);
    EXPECT_EQ(BASS_ChannelIsActive(game3.hStream), BASS_ACTIVE_STOPPED);

    gc.local_fadeOutMusic(0.2f);
    // The current music is forgotten as soon as the fade begins, while the stream may still be
    // heard. The channel itself is checked only after 0.4 seconds, twice the length of the fade.
    EXPECT_EQ(audio.pCurrentMusic, nullptr);
    EXPECT_EQ(gc.music, 0);
    e.advance(0.4);
    EXPECT_NE(BASS_ChannelIsActive(retro.hStream), BASS_ACTIVE_PLAYING);
}

TEST(GameControllerMusicTest, TheGamesEndStopsEverySoundAndTheMusic)
{
    MusicBed bed;
    audiotest::AudioTestEngine& e = bed.e;
    TestGlobal& game = bed.game;
    ResourceManager& resources = bed.resources;
    SoundStream music(SoundStream::FLAG_LOOP, u"music2s.ogg");
    SoundStream other(SoundStream::FLAG_LOOP, u"music2s.ogg");
    resources.addResource(&music, u"musicGame3");
    ZeqAudio& audio = *e.engine->pZeqAudio;
    game.configuration.bInGameMusic = true;
    {
        // The inner scope ends the controller's life while the engine and both streams live on, so
        // the checks after it see what its destruction did.
        GameController gc;
        gc.local_setMusic(PlanetData::MUSIC_GAME3);
        // Played directly and not through the controller, to show that its end silences sounds it
        // never started.
        other.play(0.0f);
        e.advance(0.1);
        ASSERT_EQ(BASS_ChannelIsActive(music.hStream), BASS_ACTIVE_PLAYING);
        ASSERT_EQ(BASS_ChannelIsActive(other.hStream), BASS_ACTIVE_PLAYING);
    }
    EXPECT_EQ(audio.pCurrentMusic, nullptr);
    EXPECT_EQ(BASS_ChannelIsActive(music.hStream), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelIsActive(other.hStream), BASS_ACTIVE_STOPPED);
    // The output itself runs on.
    other.play(0.0f);
    e.advance(0.1);
    EXPECT_EQ(BASS_ChannelIsActive(other.hStream), BASS_ACTIVE_PLAYING);
}

TEST_F(GameControllerCameraTest, ALevelFileThatIsDamagedOrHoldsNoLevelLoadsNothing)
{
    const uint8_t garbage[] = {0x05, 0xff, 0xff, 0xff, 0x7f, 0x01};
    EXPECT_EQ(GameController::readLevel(garbage, sizeof garbage), nullptr);
    // An empty buffer has to give null as well, without reading a first byte.
    EXPECT_EQ(GameController::readLevel(garbage, 0), nullptr);

    // This packet is well formed but holds a plain ZeqBase, which is no LevelView. Reading it
    // succeeds and still yields no level.
    ObjectPacket file(PACKET_FILEFORM);
    auto plain = std::make_unique<ZeqBase>();
    ZeqBase* reference = plain.get();
    file.doPointer2(reference);
    EXPECT_EQ(GameController::readLevel(file.data(), file.getLength()), nullptr);
    EXPECT_TRUE(logHas("Level file './levels/editorstate.lev' is damaged"));
}

TEST_F(GameControllerCameraTest, WithALevelTheRailCarriesTheTimingBetweenWaves)
{
    // Wave 33 is the fourth wave of planet 3. Its end moves on to 34, whose number within the
    // planet is 4, the wave of the node at 500.
    gc->local_setWave(33);
    RailLevel* level = adopt({node(0, 0), node(500, 4), node(1000, 5)});
    // Clears the scheduled state and delay before each entry, so the returned pair can only come
    // from this call. The delays are a token 0.001 since the rail, not a timer, spaces the waves
    // here; without a level a wave's end inside a planet waits 1.5.
    auto next = [&](int32_t fromState) {
        gc->state = fromState;
        gc->stateGoto = 0;
        gc->stateLeft = 0.0;
        gc->local_onStateChange();
        return std::pair{gc->stateGoto, gc->stateLeft};
    };
    EXPECT_EQ(next(GameController::STATE_WAVE_END), (std::pair{int32_t{GameController::STATE_RESULTS}, 0.001}));
    EXPECT_EQ(gc->wave, 34);
    EXPECT_EQ(next(GameController::STATE_RESULTS), (std::pair{int32_t{GameController::STATE_WAVE_START}, 0.001}));
    // The next wave's start places the camera at its first node, which lies ahead.
    TestWaveHolds wave;
    // The wave lives on the stack, so the pointer is taken back as soon as the state has been
    // entered.
    gc->currentWave = &wave;
    EXPECT_EQ(next(GameController::STATE_WAVE_START), (std::pair{int32_t{GameController::STATE_WAVE_BUILD}, 0.001}));
    gc->currentWave = nullptr;
    EXPECT_EQ(gc->currentLevel, level);
    EXPECT_FLOAT_EQ(gc->cameraRailDistanceTravelledTotal, 500.0f);
    EXPECT_GE(level->triggerResets, 1);
}

TEST_F(GameControllerCameraTest, TheViewTravelsToALateClientAndNoNumbersAreRefused)
{
    gc->zoom = 2.5f;
    gc->local_setCameraHeading(0.0f, 2.0f);
    gc->music = 3;
    gc->cheatCount = 2;
    gc->cameraRailCurrentNodeIndex = 4;
    gc->cameraRailDistanceTravelledSegment = 12.0f;
    gc->cameraRailDistanceTravelledTotal = 812.0f;
    gc->cameraRailSpeed = 20.0f;
    gc->cameraRailTargetSpeed = 25.0f;
    gc->cameraRailAcceleration = 5.0f;
    gc->bCameraRailWaitingForEnemies = true;
    Packet out;
    // The same two functions write and read, depending on the packet. Camera state comes first and
    // view state second, and the reader has to keep that order.
    gc->netSerializeCameraState(out);
    gc->netSerializeViewState(out);

    GameController copy;
    Packet in(0, out.data(), out.getLength());
    copy.netSerializeCameraState(in);
    copy.netSerializeViewState(in);
    EXPECT_FALSE(in.hasReadError());
    // No read error and nothing left over together show that both sides agree on the length of the
    // data.
    EXPECT_EQ(in.remaining(), 0);
    EXPECT_FLOAT_EQ(copy.zoom, 2.5f);
    // What counts for a late client is the heading being turned to. The turn has not been ticked
    // here, so the value is still a quarter turn while the target is 0.
    EXPECT_FLOAT_EQ(copy.heading.to, 0.0f);
    EXPECT_EQ(copy.music, 3);
    EXPECT_EQ(copy.cheatCount.get(), 2);
    EXPECT_EQ(copy.cameraRailCurrentNodeIndex, 4);
    EXPECT_FLOAT_EQ(copy.cameraRailDistanceTravelledTotal, 812.0f);
    EXPECT_FLOAT_EQ(copy.cameraRailTargetSpeed, 25.0f);
    EXPECT_TRUE(copy.bCameraRailWaitingForEnemies);

    // Raw floats that are no number come back as usable values.
    gc->zoom = NAN;
    gc->cameraRailAcceleration = NAN;
    Packet bad;
    gc->netSerializeCameraState(bad);
    gc->netSerializeViewState(bad);
    Packet badIn(0, bad.data(), bad.getLength());
    copy.netSerializeCameraState(badIn);
    copy.netSerializeViewState(badIn);
    EXPECT_TRUE(std::isfinite(copy.zoom));
    EXPECT_GT(copy.cameraRailAcceleration, 0.0f);
}
