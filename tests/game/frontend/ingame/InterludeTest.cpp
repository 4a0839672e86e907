// The interlude between planets on a server and a client over the emulated network: which scene
// each scene number plays, a skip in the first frame closing it on both peers once its first tenth
// of a second has passed, the star map's travel (to the planet of the wave a game starts at) and its
// hand control within the route; and the star map drawn on the real engine with the content build's
// art: the galaxy under every named place, faded out before the screen's edges, and the trail all
// the way to the ship.
#include "game/frontend/ingame/ContextInterlude.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Zeq.h"
#include "game/frontend/ingame/CutscenePlaceholderContext.h"
#include "game/frontend/ingame/StarMapContext.h"
#include "game/frontend/story/GalaxyBackdrop.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"
#include "support/GameFixture.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace interlude_test
{

using testsupport::Peer;

struct InterludeTest : ::testing::Test {
    InterludeTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), keys(engine)
    {
        MyRootObject::interludeFactory = &ContextInterlude::create;
        game = std::make_unique<testsupport::PeerGame>(engine);
    }
    ~InterludeTest() override
    {
        game.reset();
        MyRootObject::interludeFactory = nullptr;
    }
    ContextInterlude* interludeOn(Peer peer) const
    {
        return dynamic_cast<ContextInterlude*>(game->root(peer)->contextOverlay);
    }
    // The server's controller shows the interlude; frames until both peers hold it.
    bool show(int32_t scene)
    {
        game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->showInterlude(scene); });
        return game->runUntil([&] { return interludeOn(Peer::SERVER) && interludeOn(Peer::CLIENT); }, 2.0);
    }

    // The configuration's fire keys.
    testsupport::TestGlobal testGlobal;
    testsupport::NetTestEngine engine;
    testsupport::HeldKeys keys;
    std::unique_ptr<testsupport::PeerGame> game;
};

TEST_F(InterludeTest, TheOpeningAndTheEndingShowThePlaceholderAndEveryOtherSceneTheStarMap)
{
    struct Case {
        int32_t shown;
        int32_t scene;
        bool bPlaceholder;
    };
    for (const Case& c : {Case{1, 1, true}, Case{13, 13, true}, Case{3, 3, false}, Case{12, 12, false},
                          Case{-4, 0, false}, Case{40, 0, false}}) {
        ASSERT_TRUE(show(c.shown)) << c.shown;
        ContextInterlude* onClient = interludeOn(Peer::CLIENT);
        EXPECT_EQ(onClient->scene, c.scene);
        EXPECT_EQ(interludeOn(Peer::SERVER)->scene, c.scene);
        Context* scene = onClient->currentScene();
        ASSERT_NE(scene, nullptr) << c.shown;
        EXPECT_EQ(dynamic_cast<CutscenePlaceholderContext*>(scene) != nullptr, c.bPlaceholder) << c.shown;
        EXPECT_EQ(dynamic_cast<StarMapContext*>(scene) != nullptr, !c.bPlaceholder) << c.shown;
        // The server is no client: it builds no scene.
        EXPECT_EQ(interludeOn(Peer::SERVER)->currentScene(), nullptr);
        // A fire key in the scene's first frame ends it; the interlude closes on both peers.
        keys.next({DIK_SPACE});
        game->frame();
        keys.next({});
        EXPECT_TRUE(game->runUntil([&] { return !interludeOn(Peer::SERVER) && !interludeOn(Peer::CLIENT); }, 1.0))
            << c.shown;
    }
}

// While the chat strip is open the keys type: neither a fire key nor a pointer skips the scene.
TEST_F(InterludeTest, AFireKeyOrAPointerSkipsNothingWhileTheChatStripIsOpen)
{
    ASSERT_TRUE(show(1));
    MyRootObject* root = game->root(Peer::CLIENT);
    root->chatEntry = new Context;
    const auto closed = [&] { return !interludeOn(Peer::SERVER) && !interludeOn(Peer::CLIENT); };
    keys.next({DIK_SPACE});
    game->frame();
    keys.next({});
    // A finger held on the screen.
    TouchPoint* finger = engine.engine->pZeqInput->addTouchPoint(V3(0.0f, 0.0f, 0.0f), 1, 0, 0.0);
    finger->bDown = true;
    EXPECT_FALSE(game->runUntil(closed, 1.0));
    // Once the strip is closed the finger skips the scene.
    delete root->chatEntry;
    root->chatEntry = nullptr;
    EXPECT_TRUE(game->runUntil(closed, 1.0));
    delete finger;
}

// On a client the map plays alone, no server running its states: its steps must still come on
// time, so the interlude closes by itself 16 s after the map began, on both peers.
TEST_F(InterludeTest, AStarMapBuiltOnAClientClosesByItselfAfterItsSixteenSeconds)
{
    ASSERT_TRUE(show(2));
    auto* map = dynamic_cast<StarMapContext*>(interludeOn(Peer::CLIENT)->currentScene());
    ASSERT_NE(map, nullptr);
    const auto closed = [&] { return !interludeOn(Peer::SERVER) && !interludeOn(Peer::CLIENT); };
    // Travelling, then the rings close over it.
    ASSERT_FALSE(game->runUntil(closed, 5.0));
    EXPECT_EQ(map->state, 1);
    ASSERT_FALSE(game->runUntil(closed, 10.0));
    EXPECT_EQ(map->state, 2);
    EXPECT_NEAR(map->distance(), map->stops[1], 0.01f);
    ASSERT_FALSE(game->runUntil(closed, 0.8));
    EXPECT_TRUE(game->runUntil(closed, 0.5));
}

TEST_F(InterludeTest, TheStarMapTravelsToTheSecondPlaceAndTheArrowKeysStayOnTheRoute)
{
    // The bare engine has no console of its own.
    auto console = std::make_unique<Console>();
    engine.engine->pConsole = console.get();
    struct Detach {
        Zeq& engine;
        ~Detach() { engine.pConsole = nullptr; }
    } detach{*engine.engine};
    StarMapContext map(nullptr);
    EXPECT_EQ(map.stops[1], 186.0f);
    EXPECT_EQ(map.stops[11], map.path.totalLength);
    EXPECT_EQ(map.galaxy->nextGlintTime, 0.0);
    // A context runs on the engine's frame clock.
    map.tick(0.0, 0.0);
    for (int i = 0; i < 17 * 60; ++i) {
        engine.frame(1.0 / 60.0);
        map.tick(0.0, 0.0);
    }
    EXPECT_NEAR(map.distance(), 186.0f, 0.01f);
    EXPECT_TRUE(map.bDone);
    // The distance shows on the console each frame, never in the log.
    ASSERT_FALSE(console->lines.empty());
    EXPECT_EQ(console->lines.back(), u"186");
    const std::vector<std::string> log = engine.logLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("> 186") != std::string::npos; }),
              0);

    // Held Right past the end of the route leaves the ship at its end.
    StarMapContext byHand(nullptr);
    for (int i = 0; i < 60 * 30; ++i) {
        keys.next({DIK_RIGHT});
        engine.frame(1.0 / 60.0);
        byHand.tick(0.0, 0.0);
    }
    EXPECT_EQ(byHand.distance(), byHand.path.totalLength);
    for (int i = 0; i < 60 * 30; ++i) {
        keys.next({DIK_LEFT});
        engine.frame(1.0 / 60.0);
        byHand.tick(0.0, 0.0);
    }
    EXPECT_EQ(byHand.distance(), 0.0f);
    keys.next({});
}

// A game started at any wave, at a planet's first wave or in its middle, opens with the star map of
// the trip to that wave's planet: from the place before the planet's own (planets that share a
// place with the one before them too) to the planet's place, whose name stands over the trip's end.
TEST_F(InterludeTest, AGameStartedAtAnyWaveShowsTheTripToThatWavesPlanet)
{
    struct Row {
        int32_t wave;
        float from, to;
        const char16_t* place;
    } rows[] = {{10, 0.0f, 186.0f, u"Mad Madam Mah'D\u00e0mme"},
                {25, 186.0f, 559.0f, u"The Blade of Revolution"},
                {30, 186.0f, 559.0f, u"The Blade of Revolution"},
                {37, 186.0f, 559.0f, u"The Blade of Revolution"},
                {41, 559.0f, 876.0f, u"The Source of Power"},
                {59, 559.0f, 876.0f, u"The Source of Power"},
                {60, 876.0f, 1604.0f, u"The Thingamajig of Nondescriptness"},
                {75, 876.0f, 1604.0f, u"The Thingamajig of Nondescriptness"},
                {89, 1604.0f, 1778.0f, nullptr},
                {95, 1778.0f, -1.0f, u"A Shot in the Dark"},
                {119, 1778.0f, -1.0f, u"A Shot in the Dark"}};
    // The scenery of the planets looks its art up; the bed has none, and at the lowest detail the
    // water shows no caustics.
    ResourceManager resources;
    testGlobal.configuration.detail = 0;
    struct Detach {
        Zeq& engine;
        ~Detach() { engine.pResourceManager = nullptr; }
    } detach{*engine.engine};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.wave);
        game.reset();
        engine.engine->pResourceManager = &resources;
        testGlobal.testSwitches.startWave = row.wave;
        game = std::make_unique<testsupport::PeerGame>(engine, false);
        ASSERT_TRUE(game->runUntil(
            [&] { return interludeOn(Peer::CLIENT) && interludeOn(Peer::CLIENT)->currentScene(); }, 5.0));
        auto* map = dynamic_cast<StarMapContext*>(interludeOn(Peer::CLIENT)->currentScene());
        ASSERT_NE(map, nullptr);
        // The route is a closed loop: the last planets return to where the first was.
        const float to = row.to < 0.0f ? map->path.totalLength : row.to;
        EXPECT_FLOAT_EQ(map->travel.from, row.from);
        EXPECT_FLOAT_EQ(map->travel.to, to);
        EXPECT_FLOAT_EQ(map->distance(), row.from) << "the ship waits at the start of its trip";
        if (!row.place) continue;
        const V3 end = map->path.evaluate(to, nullptr, false, false);
        bool bNamed = false;
        for (ZeqBase* c = map->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* label = dynamic_cast<TextLabel*>(c))
                bNamed = bNamed || (label->text == row.place && std::fabs(label->position.x - end.x) < 1.0f &&
                                    std::fabs(label->position.y - (end.y + 10.0f)) < 1.0f);
        EXPECT_TRUE(bNamed) << "the trip ends under the place's name";
    }
    testGlobal.testSwitches.startWave = 0;
}

class StarMapLook : public testsupport::GameFixture
{
protected:
    std::unique_ptr<CapturedImage> draw(StarMapContext& map)
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        map.render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // The pixel at a point of the map (origin at the screen's centre, y up).
    static uint32_t at(CapturedImage& image, float x, float y)
    {
        const float w = float(zeq->pZeqGraphics->screenWidth), h = float(zeq->pZeqGraphics->screenHeight);
        const int px = std::clamp(int((x + w / 2.0f) * float(image.width) / w), 0, image.width - 1);
        const int py = std::clamp(int((h / 2.0f - y) * float(image.height) / h), 0, image.height - 1);
        return image.at(px, py) & 0x00ffffffu;
    }
    static int brightness(uint32_t p) { return int(std::max({(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu})); }
    // The trail's white dashes in a square round a point of the map.
    static bool dashNear(CapturedImage& image, const V3& p, float half)
    {
        for (float dy = -half; dy <= half; dy += 0.5f)
            for (float dx = -half; dx <= half; dx += 0.5f) {
                const uint32_t c = at(image, p.x + dx, p.y + dy);
                if (std::min({(c >> 16) & 0xffu, (c >> 8) & 0xffu, c & 0xffu}) > 200u) return true;
            }
        return false;
    }
};

TEST_F(StarMapLook, TheGalaxyLiesUnderEveryPlaceAndFadesBeforeTheScreensEdges)
{
    StarMapContext map(nullptr);
    map.tick(0.0, 0.0);
    auto image = draw(map);
    // Beside each named place (clear of its marker and name), the galaxy's light.
    for (int32_t i : StarMapContext::NAMED_STOPS) {
        const V3 p = map.path.evaluate(map.stops[i], nullptr, false, false);
        int lit = 0;
        for (float dx : {-24.0f, -20.0f, 20.0f, 24.0f})
            for (float dy : {-6.0f, 0.0f})
                lit += brightness(at(*image, p.x + dx, p.y + dy)) >= 16 ? 1 : 0;
        EXPECT_GE(lit, 4) << "place " << i << " at " << p.x << ", " << p.y;
    }
    // The screen's outermost columns and rows show no edge of the picture: dark and even.
    const float w = float(zeq->pZeqGraphics->screenWidth), h = float(zeq->pZeqGraphics->screenHeight);
    int samples = 0, total = 0;
    for (float t = -0.5f; t <= 0.5f; t += 0.01f)
        for (const V3& edge : {V3(t * w, h / 2.0f - 1.0f, 0.0f), V3(t * w, 1.0f - h / 2.0f, 0.0f),
                               V3(1.0f - w / 2.0f, t * h, 0.0f), V3(w / 2.0f - 1.0f, t * h, 0.0f)}) {
            total += brightness(at(*image, edge.x, edge.y));
            ++samples;
        }
    EXPECT_LT(total / samples, 24);
}

TEST_F(StarMapLook, TheTrailRunsAllTheWayFromTheFirstPlaceToTheShip)
{
    StarMapContext map(nullptr);
    // The ship at the fourth named place, the trail laid behind it.
    map.travel.setValue(map.stops[4]);
    map.tick(0.0, 0.0);
    auto image = draw(map);
    // A dash near every point of the route up to the ship: the dashes are 5 units long every 8.
    int missing = 0;
    std::string where;
    for (float d = 16.0f; d < map.stops[4] - 16.0f; d += 24.0f) {
        if (dashNear(*image, map.path.evaluate(d, nullptr, false, false), 6.0f)) continue;
        ++missing;
        where += " " + std::to_string(int(d));
    }
    EXPECT_EQ(missing, 0) << "no dash at" << where;
    // Past the ship the route shows none.
    EXPECT_FALSE(dashNear(*image, map.path.evaluate(map.stops[4] + 60.0f, nullptr, false, false), 6.0f));
}

} // namespace interlude_test
