// A solo game run headless as the program runs it: once the player's ship is in play, a frame is
// drawn with it and one without it, and what differs must lie around the ship's place on screen.
// The full frame is left in the test's data folder for a person to look at.
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/online/ContextNetManager.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "support/GameFixture.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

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
};

PlayerObject* shipOf(NetRole* role)
{
    auto* root = role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
    if (!root || !root->gameController) return nullptr;
    for (ZeqBase* c = root->gameController->shipLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* ship = dynamic_cast<PlayerObject*>(c)) return ship;
    return nullptr;
}

TEST_F(PlayerObjectScreenshotTest, TheShipIsDrawnAtItsPlaceInASoloGame)
{
    // The profile's look as a new profile has it.
    ProfileData& profile = global->profiles.getCurrentProfile();
    profile.bodyColour = 0xff8a8883u;
    profile.cockpitColour = 0xffd4b176u;
    profile.exhaustColour1 = 0xff0000ffu;
    profile.exhaustColour2 = 0xff007fffu;
    auto* screen = new ContextNetManager(NetRole::GAME_LOCAL, false, false);
    game->contextManager->addChildContext(screen);
    ASSERT_TRUE(runUntil([&] { return screen->state == ContextNetManager::STATE_PLAYING; }));
    ASSERT_TRUE(runUntil([&] {
        PlayerObject* ship = shipOf(screen->client);
        // Once the arrival's shield ring has gone: its rim lies far from the ship.
        return ship && ship->state == PlayerObject::ACTIVE && ship->timeInState > 0.5 &&
               !(ship->attachedObjects && ship->attachedObjects->getFirstChild());
    }));
    PlayerObject* clientShip = shipOf(screen->client);
    PlayerObject* serverShip = shipOf(screen->server);
    ASSERT_NE(clientShip, nullptr);
    ASSERT_NE(serverShip, nullptr);

    const std::unique_ptr<CapturedImage> with = draw();
    with->saveImageTGA(utf8ToWide(engine->dataFolder) + u"/solo-game-ship.tga");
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

    int differing = 0;
    int far = 0;
    double sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < with->height; ++y)
        for (int x = 0; x < with->width; ++x) {
            const size_t i = size_t(y) * with->width + x;
            if ((with->pixels[i] & 0x00ffffffu) == (without->pixels[i] & 0x00ffffffu)) continue;
            // The faint glow of the exhaust trail (behind the ship, over the starfield) does not
            // count: the hull and its flames do.
            const uint32_t p = with->pixels[i];
            const uint32_t q = without->pixels[i];
            auto channelChange = [&](int shift) {
                return std::abs(int((p >> shift) & 0xffu) - int((q >> shift) & 0xffu));
            };
            if (std::max({channelChange(16), channelChange(8), channelChange(0)}) < 48) continue;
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

} // namespace
