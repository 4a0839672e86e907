// The shield ring as the game draws it with the content build's art, on the real engine: one
// closed band round the ship's place, centred on it, and nothing drawn beside it.
#include "game/player/PlayerRing.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "support/GameFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace player_ring_test
{

class PlayerRingTest : public testsupport::GameFixture
{
protected:
    // One frame of the ring alone over black, with the default camera.
    std::unique_ptr<CapturedImage> draw(PlayerRing& ring)
    {
        ZeqGraphics* g = zeq->pZeqGraphics;
        g->beginFrame();
        g->clear(0xff000000u);
        Camera camera;
        camera.render();
        ring.render();
        return std::unique_ptr<CapturedImage>(g->captureBackBuffer());
    }
    // Whether the frame shows the ring at a point of the world (origin at the screen's centre).
    static bool lit(CapturedImage& image, float x, float y)
    {
        const float w = float(zeq->pZeqGraphics->screenWidth), h = float(zeq->pZeqGraphics->screenHeight);
        const int px = int((x + w / 2.0f) * float(image.width) / w);
        const int py = int((h / 2.0f - y) * float(image.height) / h);
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) return false;
        const uint32_t p = image.at(px, py);
        return std::max({(p >> 16) & 0xffu, (p >> 8) & 0xffu, p & 0xffu}) > 64u;
    }
};

TEST_F(PlayerRingTest, TheShieldIsOneRingCentredOnTheShip)
{
    PlayerRing ring;
    ring.bSkipVisibility = true;
    ring.setPosition(V3(120.0f, -60.0f, 0.0f));
    // Well before its burst: a band from about 25 to 51 units round the ship.
    ring.timeLeft = 2.0;
    ring.tick(0.0, 0.0);
    const PlayerRing::Look look = PlayerRing::lookAt(ring.timeLeft);
    auto image = draw(ring);
    int lit360 = 0;
    float far = 0.0f, near = 1e9f;
    for (int step = 0; step < 72; ++step) {
        const float a = float(step) * std::numbers::pi_v<float> / 36.0f;
        bool any = false;
        for (float r = 0.0f; r < 2.0f * look.outer; r += 0.5f) {
            if (!lit(*image, ring.position.x + r * std::cos(a), ring.position.y + r * std::sin(a))) continue;
            any = true;
            far = std::max(far, r);
            near = std::min(near, r);
        }
        lit360 += any ? 1 : 0;
    }
    // Every direction from the ship crosses the band, and only within it (the wave moves the
    // band's edges by two units).
    EXPECT_EQ(lit360, 72);
    EXPECT_LE(far, look.outer + 4.0f);
    EXPECT_GE(near, look.inner - 4.0f);
}

} // namespace player_ring_test
