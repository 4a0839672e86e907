// The in-game background on a server and a client: the planet's mode from the game's start, the
// effects a mode puts in the foreground, the starfield's speed and the hyperspace blend, the storm's
// thunder, the underwater tint, and the backdrops covering the view at every zoom.
#include "game/session/ContextBackgroundBlender.h"

#include "engine/core/stream/Packet.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/images/Skin.h"
#include "game/effects/ScreenOverlays.h"
#include "game/effects/SpaceshipModel.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/shell/Starfield.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using testsupport::Peer;

namespace
{

struct ContextBackgroundBlenderTest : ::testing::Test {
    // The detail is a parameter because it has to be in place before the game exists; a test body
    // runs too late to change what the peers were built with.
    explicit ContextBackgroundBlenderTest(int32_t detail = 1)
        : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        testGlobal.configuration.detail = detail;
        // Built in the body and not in the initialiser list, so that the backgrounds are created
        // under the detail set just above.
        game = std::make_unique<testsupport::PeerGame>(engine);
        game->addSprite(u"waterCaustics", 64, 64, 1);
        game->addSprite(u"stormFG", 64, 64, 1);
        // Under water the ship's exhaust bubbles.
        game->addSprite(u"airBubble", 128, 16, 8);
    }
    ~ContextBackgroundBlenderTest() override { game.reset(); }

    ContextBackgroundBlender* background(Peer peer) const { return game->controller(peer)->background(); }
    // Returns the effects in drawing-list order as bare pointers, so two results compare equal
    // only if they hold the very same objects. The pointers are good only until the mode changes.
    std::vector<ZeqBase*> foreground(Peer peer) const
    {
        std::vector<ZeqBase*> children;
        for (ZeqBase* c = game->controller(peer)->overlayContext->getFirstChild(); c;
             c = static_cast<ZeqBase*>(c->next))
            children.push_back(c);
        return children;
    }
    void setMode(int32_t mode)
    {
        // The mode is set on the server alone; the two frames that follow give it time to reach
        // the client.
        game->on(Peer::SERVER, [&] { background(Peer::SERVER)->setMode(mode); });
        game->frames(2);
    }

    // The order of the members matters: the game is handed the engine, so it is declared after it
    // and destroyed before it.
    testsupport::TestGlobal testGlobal;
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

struct BackgroundAtDetailZeroTest : ContextBackgroundBlenderTest {
    BackgroundAtDetailZeroTest() : ContextBackgroundBlenderTest(0) {}
};

} // namespace

TEST_F(ContextBackgroundBlenderTest, EveryPeerHoldsTheBackgroundFirstWithThePlanetsStarfieldMode)
{
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        ContextBackgroundBlender* b = background(peer);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(game->controller(peer)->getFirstChild(), b) << "drawn behind everything else";
        // The first planet is a starfield planet.
        EXPECT_EQ(b->getMode(), ContextBackgroundBlender::MODE_STARFIELD);
        // On the client this compares with the server's value, so the check does not depend on
        // what speed the planet has.
        EXPECT_EQ(b->starfieldSpeed, background(Peer::SERVER)->starfieldSpeed);
    }
    EXPECT_EQ(background(Peer::SERVER)->hyperspaceStarfield, nullptr) << "the server draws nothing";
    EXPECT_NE(background(Peer::CLIENT)->hyperspaceStarfield, nullptr);
}

TEST_F(ContextBackgroundBlenderTest, AModePutsItsEffectsInTheForegroundOnceAndOnlyOnTheDrawingPeer)
{
    setMode(ContextBackgroundBlender::MODE_UNDERWATER);
    std::vector<ZeqBase*> first = foreground(Peer::CLIENT);
    // Stops the test if the list is empty, since the first element is used next.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(dynamic_cast<WaterCaustics*>(first[0]), nullptr);
    EXPECT_TRUE(foreground(Peer::SERVER).empty());

    setMode(ContextBackgroundBlender::MODE_UNDERWATER);
    // Comparing pointers also catches an effect that was removed and made anew, which a count of
    // one would miss.
    EXPECT_EQ(foreground(Peer::CLIENT), first) << "the same mode again changes nothing";

    setMode(ContextBackgroundBlender::MODE_STORM);
    std::vector<ZeqBase*> storm = foreground(Peer::CLIENT);
    // One child, not two: the water effect must have gone when the storm came.
    ASSERT_EQ(storm.size(), 1u);
    EXPECT_NE(dynamic_cast<StormForeground*>(storm[0]), nullptr);

    setMode(ContextBackgroundBlender::MODE_BLACK);
    EXPECT_TRUE(foreground(Peer::CLIENT).empty());
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(background(peer)->getMode(), ContextBackgroundBlender::MODE_BLACK);
}

// Uses the same modes that each put one effect in the foreground at detail 1, so the detail alone
// accounts for the empty lists.
TEST_F(BackgroundAtDetailZeroTest, LowDetailHasNoHyperspaceStarfieldAndNoOverlays)
{
    EXPECT_EQ(background(Peer::CLIENT)->hyperspaceStarfield, nullptr);
    setMode(ContextBackgroundBlender::MODE_UNDERWATER);
    EXPECT_TRUE(foreground(Peer::CLIENT).empty());
    setMode(ContextBackgroundBlender::MODE_STORM);
    EXPECT_TRUE(foreground(Peer::CLIENT).empty());
}

TEST_F(ContextBackgroundBlenderTest, TheShipIsUnderWaterWhileTheBackgroundShowsWater)
{
    // Planet 0 is in space; the backdrop, not the planet number, says where the ship is.
    for (int32_t mode : {ContextBackgroundBlender::MODE_UNDERWATER, ContextBackgroundBlender::MODE_STARFIELD}) {
        setMode(mode);
        // The function takes no peer, so it has to be asked while the client is the current one.
        game->on(Peer::CLIENT,
                 [&] { EXPECT_EQ(spaceshipUnderWater(), mode == ContextBackgroundBlender::MODE_UNDERWATER) << mode; });
    }
}

TEST_F(ContextBackgroundBlenderTest, HyperspaceTravelSpeedsTheStarsAndBlendsInItsStarfieldOverFourSeconds)
{
    game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->setStarfieldSpeed(3000.0f, true); });
    game->frames(1);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(background(peer)->starfieldSpeed, 3000.0f);
    // 120 frames at 60 a second are two of the four seconds, hence a blend of a half. One frame
    // adds about 0.004, so the tolerance allows for a few frames of delay.
    game->frames(120);
    ContextBackgroundBlender* client = background(Peer::CLIENT);
    EXPECT_NEAR(client->blendLevel(), 0.5f, 0.02f);
    // The top byte of the colour is its opacity, which must follow the blend: a half gives about
    // 127.
    EXPECT_NEAR(float(client->hyperspaceStarfield->color >> 24), 0.5f * 255.0f, 6.0f);
    EXPECT_EQ(background(Peer::SERVER)->blendLevel(), 0.0f) << "the server never ticks the blend";
    EXPECT_EQ(game->controller(Peer::CLIENT)->backgroundBlendLevel(), client->blendLevel());
    // With these the blend has had 271 frames, more than the 240 it needs, so the exact 1 below
    // also shows that it stops at its end.
    game->frames(150);
    EXPECT_EQ(client->blendLevel(), 1.0f);
    EXPECT_EQ(client->hyperspaceStarfield->color >> 24, 255u);
    // The ship's engine flame burns eight times as long in hyperspace.
    auto* ship = dynamic_cast<PlayerObject*>(game->player(Peer::CLIENT)->ship.get());
    ASSERT_NE(ship, nullptr);
    ship->model.model = 1;
    // The flame's scale is worked out as the ship ticks, so the change of model needs a frame
    // before it can be read.
    game->frames(1);
    EXPECT_FLOAT_EQ(ship->model.exhaust.flameScale, 8.0f);

    // Back to normal flight: the blend goes out again.
    game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->setStarfieldSpeed(25.0f, false); });
    // Again more than the 240 frames of a full blend, so it must come to rest at exactly 0.
    game->frames(250);
    EXPECT_EQ(client->blendLevel(), 0.0f);
    EXPECT_EQ(client->hyperspaceStarfield->color >> 24, 0u);
}

TEST_F(ContextBackgroundBlenderTest, TheViewsHeadingTurnsTheStarfieldOnEveryPeer)
{
    game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->setCameraHeading(1.0f, 10.0f); });
    game->frames(2);
    // The field holds the target and is exact after two frames, while the client's starfield turns
    // towards it gradually and is given 120 frames more before it is compared.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(background(peer)->starfieldDirection, 1.0f);
    game->frames(120);
    EXPECT_NEAR(background(Peer::CLIENT)->starfield->direction.value, 1.0f, 1e-4f);
}

TEST_F(ContextBackgroundBlenderTest, AJoiningPeerTakesSpeedAndDirectionFromTheState)
{
    game->on(Peer::SERVER, [&] {
        ContextBackgroundBlender* b = background(Peer::SERVER);
        // Both values are set directly on the server's object, and the copy gets them through the
        // packet alone.
        b->local_setStarfieldSpeed(400.0f, false);
        b->local_setStarfieldDirection(0.75f);
        Packet packet(PACKET_NETWORK, 4096);
        b->netSerializeState(packet);
        // The same method writes and reads; turning the packet round makes the second call read
        // back what the first one wrote.
        packet.rewindToRead();
        ContextBackgroundBlender copy;
        copy.netSerializeState(packet);
        // A reader that takes more than was written would leave an error here, which catches the
        // two directions falling out of step.
        EXPECT_FALSE(packet.hasReadError());
        // Comes after the read, because it works on the values just taken from the packet; the
        // starfield's target speed is checked after it.
        copy.netPostReplicate();
        EXPECT_EQ(copy.starfieldSpeed, 400.0f);
        // The direction may lose a little precision in the packet, while the speed must arrive
        // exactly.
        EXPECT_NEAR(copy.starfieldDirection, 0.75f, 1e-3f);
        EXPECT_EQ(copy.starfield->speed.to, 400.0f);
    });
}

TEST_F(ContextBackgroundBlenderTest, TheStormThundersEveryThreeToTenSecondsAndEachFlashFadesWithinTwo)
{
    setMode(ContextBackgroundBlender::MODE_STORM);
    ContextBackgroundBlender* client = background(Peer::CLIENT);
    std::vector<int> thunderFrames;
    // A strike sets the time of the next one, so a change of this value marks the frame of a
    // strike.
    double next = client->nextThunderTime;
    // -1 means that the current flash has not faded yet; the first frame with zero opacity stores
    // its length, so each flash is measured once.
    int fadedAfterLast = -1;
    for (int n = 0; n < 60 * 40; ++n) {
        game->frame();
        const uint32_t alpha = client->stormFlash.color >> 24;
        if (client->nextThunderTime != next) {
            thunderFrames.push_back(n);
            // Asks for 240 and not 255, as the flash may already have faded a little within this
            // frame.
            EXPECT_GT(alpha, 240u) << "the flash starts at full strength";
            next = client->nextThunderTime;
            // Before the first strike the flash may be dark too, so the list must hold a strike
            // before a fade is measured from its last entry.
            fadedAfterLast = -1;
        } else if (alpha == 0 && fadedAfterLast < 0 && !thunderFrames.empty()) {
            fadedAfterLast = n - thunderFrames.back();
            EXPECT_LE(fadedAfterLast, 2 * 60 + 1);
            // Together with the line above this puts a fade between one and two seconds, 59 to 121
            // frames, with one frame of rounding at either end.
            EXPECT_GE(fadedAfterLast, 1 * 60 - 1);
        }
    }
    ASSERT_GE(thunderFrames.size(), 4u);
    for (size_t i = 1; i < thunderFrames.size(); ++i) {
        // Three seconds are 180 frames and ten are 600; the one frame either way is there because
        // a strike can fall only on a whole frame.
        EXPECT_GE(thunderFrames[i] - thunderFrames[i - 1], 3 * 60 - 1);
        EXPECT_LE(thunderFrames[i] - thunderFrames[i - 1], 10 * 60 + 1);
    }
    EXPECT_EQ(background(Peer::SERVER)->nextThunderTime, ContextBackgroundBlender::FIRST_THUNDER_TIME)
        << "the server has no storm of its own";
}

TEST_F(ContextBackgroundBlenderTest, TheWaterAndTheStormSkyCoverTheWholeViewAtEveryZoomAndRoll)
{
    // The content's sizes: 512 texels square, 256 units.
    for (const char16_t* name : {u"underwaterBG", u"storm1", u"storm2"})
        game->addSprite(name, 512, 512, 1);
    struct Row {
        float zoom, roll;
    };
    // The game's view, a boss's wider one, the far view a level's first frames zoom in from, and a
    // rolled camera (the shake).
    const Row rows[] = {{1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 0.3f}};
    game->on(Peer::CLIENT, [&] {
        // A blender of the test's own, so its camera can be placed freely without the running game
        // moving it.
        ContextBackgroundBlender b;
        for (int32_t mode : {ContextBackgroundBlender::MODE_UNDERWATER, ContextBackgroundBlender::MODE_STORM}) {
            b.local_setMode(mode);
            for (const Row& row : rows) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " zoom " << row.zoom << " roll " << row.roll);
                b.camera->eye = V3(0.0f, 0.0f, GameController::backgroundCameraDepth(row.zoom, 800));
                b.camera->roll = row.roll;
                // Has to follow the camera's placement, as it fits the backdrops to the view that
                // the camera has at that moment.
                b.coverView();
                // The view's corners at z = 0, turned by the roll, lie inside each backdrop.
                const float hw = std::fabs(b.camera->eye.z), hh = b.camera->aspect * hw;
                // All three are checked in both modes, including those the current mode does not
                // show.
                for (Renderable* backdrop : {&b.underwaterBackdrop, &b.stormBackdrop, &b.stormFlash}) {
                    ASSERT_NE(backdrop->pSkin, nullptr);
                    // A skin 256 units wide at scale 4 reaches 512 units from the centre. The same
                    // half serves for the height, as the skins are square.
                    const float half = backdrop->pSkin->width * backdrop->scale.x / 2.0f;
                    for (float sx : {-1.0f, 1.0f})
                        for (float sy : {-1.0f, 1.0f}) {
                            // Turns the corner about the centre. With half sizes of 1 and 0.75, a
                            // roll of 0.3 moves a corner out to x = 0.955 + 0.222 = 1.177, so a
                            // backdrop that just fits the level view would leave a gap.
                            const float x = sx * hw * std::cos(row.roll) - sy * hh * std::sin(row.roll);
                            const float y = sx * hw * std::sin(row.roll) + sy * hh * std::cos(row.roll);
                            EXPECT_LE(std::fabs(x), half);
                            EXPECT_LE(std::fabs(y), half);
                        }
                    // At the normal zoom the plain scale must already be enough; the fitting may
                    // enlarge a backdrop only for a wider view.
                    if (row.zoom == 1.0f) {
                        EXPECT_EQ(backdrop->scale.x, ContextBackgroundBlender::BACKDROP_SCALE);
                    }
                }
            }
        }
    });
}

TEST(ContextBackgroundBlenderTint, TheUnderwaterBackdropDarkensWithTheLevelCamerasDepth)
{
    struct Case {
        float y;
        UColor colour;
    };
    // The colours fit a straight blend from white at 240 to dark blue at -1200, held beyond both
    // ends. -480 is halfway: red and green 127.5, cut to 7F, and blue halfway from FF to CC,
    // 229.5, cut to E5. The opacity stays full.
    const Case cases[] = {
        {1000.0f, 0xFFFFFFFFu},  {240.0f, 0xFFFFFFFFu},   {-480.0f, 0xFF7F7FE5u},
        {-1200.0f, 0xFF0000CCu}, {-5000.0f, 0xFF0000CCu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(ContextBackgroundBlender::underwaterTint(c.y), c.colour);
    }
}
