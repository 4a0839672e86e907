// A solo game run headless as the program runs it on a first start (an empty data folder, so no
// profile has been made): once the player's ship is in play, a frame is drawn with it and one
// without it; the hull must stand out from the backdrop in the ship's box, flying straight it must
// show as the fighter seen from above (as wide across as the fighter, not a sliver), and what
// differs must lie around the ship's place on screen. The full frame is left in the test's data
// folder for a person to look at. On a full screen the ship's speech bubble reads at a glance. A
// ship steered into a corner under a panel of the HUD shows through the panel.
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/effects/BonusPopup.h"
#include "game/effects/SpaceshipModel.h"
#include "game/online/ContextNetManager.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/ContextHud.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileManager.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"
#include "support/TextContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace
{

struct PlayerObjectScreenshotTest : testsupport::GameFixture {
    bool runUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    std::unique_ptr<CapturedImage> draw()
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        game->contextManager->renderEntry();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    ContextNetManager* startSoloGame(bool bRingGone);
};

// A pixel that changed by more than a faint glow would: 48 or more in some colour channel.
bool strongChange(uint32_t p, uint32_t q)
{
    auto channelChange = [&](int shift) { return std::abs(int((p >> shift) & 0xffu) - int((q >> shift) & 0xffu)); };
    return std::max({channelChange(16), channelChange(8), channelChange(0)}) >= 48;
}

// Hides or shows the ship's flames, side thrusters and exhaust stream, leaving its hull and paint.
void setExhaustHidden(PlayerObject* ship, bool bHidden)
{
    SpaceshipModel& model = ship->model;
    for (Renderable* r : {&model.thruster1, &model.thruster2, &model.exhaust.flameMain, &model.exhaust.flameGlow})
        r->bHidden = bHidden;
    for (auto& particle : model.exhaust.particles)
        particle->bHidden = bHidden;
}

MyRootObject* rootOf(NetRole* role)
{
    return role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
}

PlayerInfo* playerOf(NetRole* role)
{
    PlayerInfo* found = nullptr;
    if (MyRootObject* root = rootOf(role)) root->forEachPlayer([&](PlayerInfo* p) { found = found ? found : p; });
    return found;
}

PlayerObject* shipOf(NetRole* role)
{
    auto* root = role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
    if (!root || !root->gameController) return nullptr;
    for (ZeqBase* c = root->gameController->shipLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* ship = dynamic_cast<PlayerObject*>(c)) return ship;
    return nullptr;
}

// Starts a solo game on the network screen and runs it, one frame in a hundred drawn, until the
// ship has flown in (with bRingGone, until its arrival's shield ring has gone too: its rim lies far
// from the ship). Null when the ship never got there.
ContextNetManager* PlayerObjectScreenshotTest::startSoloGame(bool bRingGone)
{
    Zeq::get()->drawOneFrameIn = 100;
    auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    game->contextManager->addChildContext(screen);
    if (!runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; })) return nullptr;
    const bool bFlownIn = runUntil([&] {
        PlayerObject* ship = shipOf(screen->client);
        return ship && ship->state == PlayerObject::ACTIVE && ship->timeInState > 0.5 &&
               !(bRingGone && ship->attachedObjects && ship->attachedObjects->getFirstChild());
    });
    return bFlownIn ? screen : nullptr;
}

TEST_F(PlayerObjectScreenshotTest, TheShipIsDrawnAtItsPlaceInASoloGame)
{
    // Nothing on disk: the game is played in the free first slot.
    ASSERT_EQ(global->profiles.countProfiles(), 0);
    // The game's start is not looked at: one frame in a hundred reaches the rasterizer until the
    // ship is in place, then every frame again, and one is drawn before the pictures are taken.
    ContextNetManager* screen = startSoloGame(true);
    ASSERT_NE(screen, nullptr);
    Zeq::get()->drawOneFrameIn = 1;
    frame();
    PlayerObject* clientShip = shipOf(screen->client);
    PlayerObject* serverShip = shipOf(screen->server);
    ASSERT_NE(clientShip, nullptr);
    ASSERT_NE(serverShip, nullptr);

    const std::unique_ptr<CapturedImage> with = draw();
    keepPicture(*with, "solo-game-ship.tga");
    // Drawn only while entering or active.
    clientShip->state = serverShip->state = PlayerObject::BUILT;
    const std::unique_ptr<CapturedImage> without = draw();
    clientShip->state = serverShip->state = PlayerObject::ACTIVE;
    ASSERT_EQ(with->width, without->width);

    // Where the ship stands: the client's visible area spans the frame (heading 0 at the start).
    auto* gc = dynamic_cast<MyRootObject*>(screen->client->root)->gameController;
    const FloatRect area = gc->visibleArea;
    const float sx = (clientShip->position.x - area.left) / (area.right - area.left) * float(with->width);
    const float sy = (area.top - clientShip->position.y) / (area.top - area.bottom) * float(with->height);
    ASSERT_GT(sx, 0.0f);
    ASSERT_LT(sx, float(with->width));

    // Both peers' copies of the ship wear the look a new profile has: an opaque grey hull.
    for (PlayerObject* copy : {clientShip, serverShip})
        EXPECT_EQ(uint32_t(copy->model.parts[SpaceshipModel::HULL].color), 0xff8a8883u);
    // The ship without its flames and exhaust: within the hull's box it must stand out from the
    // backdrop.
    setExhaustHidden(clientShip, true);
    setExhaustHidden(serverShip, true);
    const std::unique_ptr<CapturedImage> hullOnly = draw();
    setExhaustHidden(clientShip, false);
    setExhaustHidden(serverShip, false);
    const Skin* hull = clientShip->model.parts[SpaceshipModel::HULL].pSkin;
    ASSERT_NE(hull, nullptr);
    const float pixelsPerUnit = float(with->width) / (area.right - area.left);
    const int halfW = int(hull->width * pixelsPerUnit / 2.0f);
    const int halfH = int(hull->height * pixelsPerUnit / 2.0f);
    int standsOut = 0;
    int left = with->width, right = -1, top = with->height, bottom = -1;
    for (int y = std::max(0, int(sy) - halfH); y <= std::min(with->height - 1, int(sy) + halfH); ++y)
        for (int x = std::max(0, int(sx) - halfW); x <= std::min(with->width - 1, int(sx) + halfW); ++x) {
            const size_t i = size_t(y) * with->width + x;
            if (!strongChange(hullOnly->pixels[i], without->pixels[i])) continue;
            ++standsOut;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_GT(standsOut, 100) << "pixels of the hull's box (" << 2 * halfW + 1 << " x " << 2 * halfH + 1
                              << ") that show the ship";
    // Flying straight up the screen and not steering, the ship is seen level from above: its
    // wings span nearly its length and most of the width of its frame.
    ASSERT_NEAR(gc->heading.value, std::numbers::pi_v<float> / 2.0f, 1e-3f);
    ASSERT_EQ(clientShip->bank, 0.0f);
    const int across = right - left + 1, along = bottom - top + 1;
    EXPECT_GE(across, along * 3 / 4) << "drawn " << across << " x " << along << " pixels: a sliver";
    EXPECT_GE(across, int(0.6f * hull->height * pixelsPerUnit)) << "of a frame " << 2 * halfH + 1 << " pixels high";

    int differing = 0;
    int far = 0;
    double sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < with->height; ++y)
        for (int x = 0; x < with->width; ++x) {
            const size_t i = size_t(y) * with->width + x;
            if ((with->pixels[i] & 0x00ffffffu) == (without->pixels[i] & 0x00ffffffu)) continue;
            // The faint glow of the exhaust trail (behind the ship, over the starfield) does not
            // count: the hull and its flames do.
            if (!strongChange(with->pixels[i], without->pixels[i])) continue;
            ++differing;
            sumX += x;
            sumY += y;
            // The model and its flames stay near the ship (the flames reach well behind it).
            if (std::hypot(x - sx, y - sy) > 200.0f) ++far;
        }
    ASSERT_GT(differing, 200) << "the ship shows no pixels";
    EXPECT_LT(far, differing / 20) << "pixels far from the ship changed";
    EXPECT_NEAR(sumX / differing, sx, 50.0);
    EXPECT_NEAR(sumY / differing, sy, 50.0);
}

// On a full screen of 1024 x 768 pixels, as players judge it.
struct SpeechBubbleOnScreen : PlayerObjectScreenshotTest {
    std::string settings() const override { return fullScreen1024x768(); }
};

// What the pilot says and what another player chats stand in the ship's bubble large enough to read
// at a glance: the first letter's capital 11 pixels high or more, the strokes at 7:1 or more on
// the bubble.
TEST_F(SpeechBubbleOnScreen, TheBubblesTextReadsAtAGlance)
{
    ZeqGraphics* g = zeq->pZeqGraphics;
    ASSERT_EQ(g->backBufferWidth, 1024);
    ASSERT_EQ(g->backBufferHeight, 768);
    ContextNetManager* screen = startSoloGame(false);
    ASSERT_NE(screen, nullptr);
    Zeq::get()->drawOneFrameIn = 1;
    PlayerObject* ship = shipOf(screen->client);
    ASSERT_NE(ship, nullptr);
    const struct {
        const char* what;
        int32_t textId;
        const char16_t* text;
    } rows[] = {
        {"the pilot's remark", STR_BUBBLEOVERLORD2, u""},
        {"a chat line", 0, u"Meet me at the top left"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ship->local_say(row.textId, row.text, 10.0f);
        frames(2);
        ASSERT_NE(ship->speechBubble.text, nullptr);
        const std::unique_ptr<CapturedImage> with = draw();
        keepPicture(*with, std::string("speech-bubble-") + (row.textId ? "remark" : "chat") + "-1024x768.tga");
        // The bubble without its text.
        FontQuad* font = ship->speechBubble.font;
        ship->speechBubble.font = nullptr;
        const std::unique_ptr<CapturedImage> without = draw();
        ship->speechBubble.font = font;
        const testsupport::TextMeasure text = testsupport::measureText(*with, *without);
        ASSERT_GT(text.pixels, 0u);
        EXPECT_GE(text.ratio, 7.0);
        // The first line: its share of the text's rows; its first letter: its share of the line.
        int lines = 0;
        for (const TextLine* line = ship->speechBubble.text->firstLine(); line;
             line = static_cast<const TextLine*>(static_cast<const ZeqBase*>(line->next)))
            ++lines;
        const UString firstText = ship->speechBubble.text->firstLine()->firstSegment()->text;
        const float share = font->measureText(false, nullptr, 0, firstText.substr(0, 1)).width /
                            font->measureText(false, nullptr, 0, firstText).width;
        const testsupport::TextMeasure firstLine = testsupport::measureText(
            *with, *without, text.left, text.top, text.right + 1, text.top + text.height() / std::max(lines, 1));
        EXPECT_GE(testsupport::firstLetterHeight(*with, *without, firstLine, int(share * float(firstLine.width()))),
                  11);
    }
}

TEST_F(PlayerObjectScreenshotTest, TheHudAt123456789PointsWithThreeBonusesFitsTheScreen)
{
    // The same start, then three bonuses and a score of 123,456,789 on both peers; the frame is
    // drawn once the counter has run up and the popups have slid in.
    ContextNetManager* screen = startSoloGame(false);
    ASSERT_NE(screen, nullptr);
    Zeq::get()->drawOneFrameIn = 1;
    PlayerInfo* serverPlayer = playerOf(screen->server);
    PlayerInfo* clientPlayer = playerOf(screen->client);
    ASSERT_NE(serverPlayer, nullptr);
    ASSERT_NE(clientPlayer, nullptr);
    NetRoleBase* previous = NetRoleBase::current();
    NetRoleBase::setCurrent(screen->server);
    // Firepower, Multi-kill and Early bird.
    for (int32_t kind : {5, 6, 10})
        serverPlayer->giveBonus(kind, 3);
    NetRoleBase::setCurrent(previous);
    auto* hud = dynamic_cast<ContextHud*>(rootOf(screen->client)->gameController->hudContext);
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(runUntil([&] { return hud->bonusList.countChildren() == 3; }, 60));
    serverPlayer->score.set(123456789);
    clientPlayer->score.set(123456789);
    ASSERT_TRUE(runUntil([&] { return hud->shownScore(clientPlayer->score.get()) == 123456789; }, 120));
    std::vector<BonusPopup*> popups;
    for (ZeqBase* c = hud->bonusList.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        popups.push_back(dynamic_cast<BonusPopup*>(c));
    ASSERT_EQ(popups.size(), 3u);

    const std::unique_ptr<CapturedImage> with = draw();
    keepPicture(*with, "hud-123456789.tga");
    for (BonusPopup* popup : popups) {
        ASSERT_NE(popup, nullptr);
        EXPECT_FLOAT_EQ(popup->position.x, popup->target.x) << "slid in";
    }
    // The score corner's text: the medium font's pixels in the top band of the screen.
    FontQuad* medium = global->fontMedium;
    global->fontMedium = nullptr;
    const std::unique_ptr<CapturedImage> without = draw();
    global->fontMedium = medium;
    const double ppu = double(with->height) / ContextHud::screenHeight();
    const testsupport::TextMeasure score =
        testsupport::measureText(*with, *without, 0, 0, with->width / 2, int(40 * ppu));
    const float laidOut = medium->measureText(false, nullptr, 0, u"123,456,789").width;
    EXPECT_GE(score.width(), int(laidOut * ppu * 0.9)) << "digits are missing";
    EXPECT_GE(score.left, int(2 * ppu)) << "cut by the screen edge";
}

// The ship steered into a corner of the screen under a panel of the HUD (the lives panel at the
// bottom left, the score's at the top left): the panel fades, and the ship drawn under it shows
// through; steered out again, the panel is whole again.
TEST_F(PlayerObjectScreenshotTest, AShipInACornerShowsThroughTheHudPanelOverIt)
{
    ContextNetManager* screen = startSoloGame(true);
    ASSERT_NE(screen, nullptr);
    auto* hud = dynamic_cast<ContextHud*>(rootOf(screen->client)->gameController->hudContext);
    ASSERT_NE(hud, nullptr);
    struct Row {
        const char* corner;
        bool bUp;
        bool bRight;
        int32_t panel;
        // The HUD of a network game (its scoreboard at the top right), the ship saying something.
        bool bNetwork;
        // Fewer of the panel's pixels than this show the ship under an opaque panel (none, or under
        // the scoreboard's rounded corner a few): only the ship's tail and flame reach under the
        // lives panel, most of the ship under the others.
        int shownAtLeast;
    };
    PlayerInfo::FedKeys steer;
    PlayerInfo::keyFeed = [&](const PlayerInfo&) { return steer; };
    // The feed reads this test's keys: it goes with the test, however the test ends.
    struct FeedGuard {
        ~FeedGuard() { PlayerInfo::keyFeed = nullptr; }
    } feedGuard;
    const Row rows[] = {
        {"bottom left", false, false, ContextHud::PANEL_COUNTERS, false, 40},
        {"top left", true, false, ContextHud::PANEL_SCORE, false, 200},
        {"top right, under a network game's scoreboard, with a chat bubble", true, true, ContextHud::PANEL_SCOREBOARD,
         true, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.corner);
        // The HUD follows the role's game type; the solo game's stands in for a network game's.
        screen->client->gameType = row.bNetwork ? NetRole::GAME_LAN : NetRole::GAME_LOCAL;
        steer = PlayerInfo::FedKeys{};
        steer.left = !row.bRight;
        steer.right = row.bRight;
        steer.up = row.bUp;
        steer.down = !row.bUp;
        if (row.bNetwork) {
            ASSERT_TRUE(runUntil([&] { return shipOf(screen->client)->position.x > 300.0f; }, 600));
            shipOf(screen->client)->speechBubble.setText(u"right edge check", 30.0, 0.0f);
        }
        // Held until the ship has stood in the corner long enough for the panel to fade.
        ASSERT_TRUE(runUntil([&] { return hud->panelOpacity[row.panel] == ContextHud::FADED_PANEL; }, 600));
        frames(30);
        EXPECT_EQ(hud->panelOpacity[row.panel], ContextHud::FADED_PANEL);
        // A frame drawn before the pictures are taken.
        Zeq::get()->drawOneFrameIn = 1;
        frame();
        PlayerObject* clientShip = shipOf(screen->client);
        PlayerObject* serverShip = shipOf(screen->server);
        ASSERT_NE(clientShip, nullptr);
        ASSERT_NE(serverShip, nullptr);
        const std::unique_ptr<CapturedImage> with = draw();
        keepPicture(*with, std::string("ship-under-hud-") + (row.bUp ? "top-" : "bottom-") +
                               (row.bRight ? "right" : "left") + ".tga");
        clientShip->state = serverShip->state = PlayerObject::BUILT;
        const std::unique_ptr<CapturedImage> without = draw();
        clientShip->state = serverShip->state = PlayerObject::ACTIVE;
        Zeq::get()->drawOneFrameIn = 100;

        // The panel's pixels on the frame, which may show the screen's units wider than high.
        NetRoleBase* previous = NetRoleBase::current();
        NetRoleBase::setCurrent(screen->client);
        const FloatRect box = hud->panelBox(row.panel);
        NetRoleBase::setCurrent(previous);
        const PixelRect& view = zeq->pZeqGraphics->viewportRect;
        const float w = float(ContextHud::screenWidth()), h = float(ContextHud::screenHeight());
        const float ppuX = float(view.right - view.left) / w, ppuY = float(view.bottom - view.top) / h;
        const int left = std::max(0, view.left + int((box.left + w / 2.0f) * ppuX));
        const int right = std::min(with->width, view.left + int((box.right + w / 2.0f) * ppuX));
        const int top = std::max(0, view.top + int((h / 2.0f - box.top) * ppuY));
        const int bottom = std::min(with->height, view.top + int((h / 2.0f - box.bottom) * ppuY));
        int shows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const size_t i = size_t(y) * with->width + x;
                shows += strongChange(with->pixels[i], without->pixels[i]) ? 1 : 0;
            }
        EXPECT_GT(shows, row.shownAtLeast) << "pixels of the panel that show the ship";

        // Out of the corner the panel is whole again.
        shipOf(screen->client)->speechBubble.setText(UString(), 0.0, 0.0f);
        steer = PlayerInfo::FedKeys{};
        steer.right = !row.bRight;
        steer.left = row.bRight;
        steer.up = !row.bUp;
        steer.down = row.bUp;
        ASSERT_TRUE(runUntil([&] { return hud->panelOpacity[row.panel] == 1.0f; }, 600));
    }
    screen->client->gameType = NetRole::GAME_LOCAL;
}

} // namespace
