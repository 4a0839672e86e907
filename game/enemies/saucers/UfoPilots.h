// The saucers with a pilot aboard: each puts its cockpit skins into the saucer, sets its health
// by planet, its points, damage kinds and drops, and brings its own attack. The plain pilot
// fires on command only (a warning beam, then a blue cone straight down); the zapper shoots two
// green bolts down the screen on a timer (its B kind only on command); the bomber aims eggs at a
// random player. A dead zapper's or bomber's pilot escapes as a creature from the cockpit.
//
// Construct calls: the target only. Their class records name the plain enemy as parent (the B
// zapper's names the zapper).
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/enemies/saucers/UfoSaucer.h"

class UfoPilot : public UfoSaucer
{
    ZEQ_DECLARE_CLASS();

public:
    // The warning beam (drawing peers only) and the beam itself.
    static constexpr int32_t ATTACK_WARNING = -1;
    static constexpr int32_t ATTACK_BEAM = 0;

    UfoPilot();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    static int32_t fullHealth(int32_t planet) { return 250 * planet + 1500; }
};

class UfoPilotZapper : public UfoSaucer
{
    ZEQ_DECLARE_CLASS();

public:
    UfoPilotZapper();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void local_onKilled(GameObject* killer) override;
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    static int32_t fullHealth(int32_t planet) { return 200 * planet + 500; }
};

// A zapper that fires only when a navigation command tells it to.
class UfoPilotZapperB : public UfoPilotZapper
{
    ZEQ_DECLARE_CLASS();

public:
    UfoPilotZapperB();
};

class UfoPilotBomber : public UfoSaucer
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float EGG_SPEED = 150.0f;
    // Units either side of the line of fire that an egg may start.
    static constexpr float EGG_SPREAD = 30.0f;

    UfoPilotBomber();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    // The cockpit, the body, then the glass dome over both.
    void render() override;
    void local_onKilled(GameObject* killer) override;
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    static int32_t fullHealth(int32_t planet) { return 200 * planet + 1000; }

    Renderable bomberSprite;
};
