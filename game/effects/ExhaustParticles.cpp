// The exhaust pool.
#include "game/effects/ExhaustParticles.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"

#include <cmath>

ExhaustParticles::ExhaustParticles(int count_) : count(count_ > 0 ? count_ : 0)
{
    Skin* skin = findEffectSkin(u"particleExhaust:0");
    for (int i = 0; i < count; ++i) {
        auto puff = std::make_unique<Puff>();
        puff->sprite.bSkipVisibility = true;
        puff->sprite.pSkin = skin;
        // This gives each puff a valid rate, velocity and place from the default settings. Because
        // respawn also unhides the sprite, the hiding and the random ages have to come in a second
        // pass.
        respawn(*puff);
        particles.push_back(std::move(puff));
    }
    for (auto& puff : particles) {
        puff->sprite.bHidden = true;
        puff->age = gameRandom.getF();
    }
}

void ExhaustParticles::respawn(Puff& puff)
{
    float c = 2.0f * gameRandom.getF() - 1.0f;
    puff.age = 0.0f;
    // At the middle (c = 0) the rate is 4, a life of 0.25 s, with the full particleScale; at
    // either edge (c = ±1) it is 8, a life of 0.125 s, at half that scale.
    puff.rate = 4.0f + 4.0f * std::fabs(c);
    float s = (0.5f + 0.5f * std::cos(c * HALF_PI_FLOAT)) * particleScale;
    puff.velocity = V3(speed * std::cos(direction), speed * std::sin(direction), 0.0f);
    float across = spreadWidth / 2.0f * c;
    Renderable& r = puff.sprite;
    // The start is shifted at right angles to the flight: a spreadWidth of 8 puts puffs up to 4
    // units to either side.
    r.position = V3(emitterX + across * std::cos(direction + HALF_PI_FLOAT),
                    emitterY + across * std::sin(direction + HALF_PI_FLOAT), 0.0f);
    r.scale = V3(s, s, 1.0f);
    r.color = colour;
    r.bHidden = false;
    r.updateXform();
}

void ExhaustParticles::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float step = static_cast<float>(dt);
    for (auto& puff : particles) {
        Renderable& r = puff->sprite;
        r.position = V3(r.position.x + puff->velocity.x * step, r.position.y + puff->velocity.y * step,
                        r.position.z + puff->velocity.z * step);
        // The age is read before it advances and puffs that reach 1 are respawned below, so the
        // value never goes negative before the unsigned cast.
        uint32_t alpha = static_cast<uint32_t>(255.0f - 255.0f * puff->age);
        r.color = (r.color & 0x00FFFFFFu) | (alpha << 24);
        puff->age += puff->rate * step;
        if (puff->age >= 1.0f)
            respawn(*puff);
        else
            r.updateXform();
    }
}

void ExhaustParticles::render()
{
    for (auto& puff : particles)
        puff->sprite.render();
}
