// The exhaust pool: hidden at first and appearing within a quarter second, respawned puffs at the
// emitter across the spread, fading as they age, and a drawn frame.
#include "support/EffectFixture.h"

#include "engine/media/animation/Easing.h"
#include "game/effects/ExhaustParticles.h"

using effecttest::EffectFixture;

namespace
{

class ExhaustParticlesTest : public EffectFixture
{
};

int shown(const ExhaustParticles& e)
{
    int n = 0;
    for (auto& p : e.particles)
        n += !p->sprite.bHidden;
    return n;
}

TEST_F(ExhaustParticlesTest, NothingOnTheFirstFrameThenEveryPuffWithinAQuarterSecond)
{
    ExhaustParticles pool(10);
    EXPECT_EQ(shown(pool), 0);
    for (int i = 0; i < 25; ++i)
        pool.tick(0.0, 0.01);
    EXPECT_EQ(shown(pool), 10);
}

TEST_F(ExhaustParticlesTest, RespawnedPuffsLeaveTheEmitterAcrossTheSpreadAndFade)
{
    ExhaustParticles pool(1);
    pool.emitterX = 50.0f;
    pool.emitterY = -20.0f;
    pool.direction = PI_FLOAT;
    pool.speed = 200.0f;
    pool.colour = 0xFF80FF80u;
    pool.particleScale = 2.0f;
    ExhaustParticles::Puff& puff = *pool.particles[0];
    pool.respawn(puff);
    EXPECT_EQ(puff.age, 0.0f);
    // Across the direction (here vertical) by at most half the spread; size and life by the place.
    float c = (puff.sprite.position.y + 20.0f) / -4.0f;
    EXPECT_NEAR(puff.sprite.position.x, 50.0f, 1e-3f);
    EXPECT_LE(std::fabs(c), 1.0f + 1e-5f);
    EXPECT_NEAR(puff.rate, 4.0f + 4.0f * std::fabs(c), 1e-3f);
    EXPECT_NEAR(puff.sprite.scale.x, (0.5f + 0.5f * std::cos(c * HALF_PI_FLOAT)) * 2.0f, 1e-3f);
    EXPECT_NEAR(puff.velocity.x, -200.0f, 1e-3f);
    float x = puff.sprite.position.x;
    pool.tick(0.0, 0.01);
    EXPECT_NEAR(puff.sprite.position.x, x - 2.0f, 1e-3f);
    EXPECT_EQ(puff.sprite.color, 0xFF80FF80u); // age 0 when drawn
    pool.tick(0.0, 0.01);
    EXPECT_EQ(puff.sprite.color >> 24, static_cast<uint32_t>(255.0f - 255.0f * puff.rate * 0.01f));
}

TEST_F(ExhaustParticlesTest, FrameShowsTheStreamBehindTheEmitter)
{
    startGraphics();
    ExhaustParticles pool(30);
    pool.colour = 0xFF00FF00u;
    pool.emitterX = 100.0f;
    pool.direction = PI_FLOAT;
    for (int i = 0; i < 30; ++i)
        pool.tick(0.0, 0.01);
    auto image = frame([&] { pool.render(); });
    int lit = 0, ahead = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            if ((image->at(x, y) & 0x00FFFFFFu) == 0) continue;
            ++lit;
            ahead += x > px(110.0f);
        }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(ahead, 0);
}

} // namespace
