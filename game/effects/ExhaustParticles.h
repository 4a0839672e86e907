// A fixed pool of exhaust puffs streaming from an emitter that its owner moves every frame
// (rockets, the super missile, one enemy ship). Each puff flies off along the direction, fades
// and is respawned at the emitter; edge puffs are smaller and live half as long as central ones.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/Renderable.h"

#include <memory>
#include <vector>

class ExhaustParticles : public ZeqBase
{
public:
    struct Puff {
        Renderable sprite;
        float age = 0.0f;
        V3 velocity;
        float rate = 4.0f;
    };

    // Every puff starts hidden at a random age, so they appear one by one as their ages run out.
    explicit ExhaustParticles(int count);

    void tick(double time, double dt) override;
    void render() override;
    void respawn(Puff& puff);

    float emitterX = 0.0f;
    float emitterY = 0.0f;
    float emitterZ = 0.0f;
    float particleScale = 1.0f;
    float direction = 0.0f;
    float spreadWidth = 8.0f;
    float speed = 100.0f;
    UColor colour = 0xFFFFFFFFu;
    std::vector<std::unique_ptr<Puff>> particles;
    int count;
};
