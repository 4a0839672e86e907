// The four armed satellites: the microgun (fast streaks after a barrel spin-up), the
// flamethrower (a spray of flame puffs), the flu gun (a slow glop every second) and the rocket
// satellite (one rocket per press from a rack of three). Each sets its timing and ammunition,
// makes its shots on every peer and shows its animation, ammunition and sounds on the clients.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/effects/LoopingSound.h"
#include "game/player/weapons/ArmedSatellite.h"

#include <vector>

class SatelliteMicrogun : public ArmedSatellite
{
    ZEQ_DECLARE_CLASS();

public:
    SatelliteMicrogun();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_fire(const V3& at, float angle) override;
    void local_triggerDown() override;
    void local_triggerUp() override;
    void local_startFiring() override;
    void local_stopFiring() override;

    // The side offset of the barrel of a shot: -1, 0, 1, 0 over and over.
    static int32_t barrelOf(int32_t counter);

    std::vector<Skin*> bodySheet;
    std::vector<Skin*> ammoSheet;
    LoopingSound fireLoop;
    LoopingSound spinSound;
    Renderable ammoIndicator;
    Renderable muzzleFlash;
    InterpolatedValue frameTime{1.0f, 1, false};
    InterpolatedValue flashLevel{10.0f, 2, false};
    double frameTimer = 0.0;
    double frameDuration = 0.001;
    int32_t frameIndex = 0;
    int32_t spinState = 0;
    int32_t barrelCounter = 0;
};

class SatelliteFlamethrower : public ArmedSatellite
{
    ZEQ_DECLARE_CLASS();

public:
    SatelliteFlamethrower();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void local_fire(const V3& at, float angle) override;
    void local_triggerDown() override;
    void local_startFiring() override;
    void local_stopFiring() override;

    std::vector<Skin*> bodySheet;
    std::vector<Skin*> ammoSheet;
    LoopingSound fireLoop;
    Renderable ammoIndicator;
    double frameTimer = 0.0;
    double frameDuration = 0.025;
    double puffTimer = 0.0;
    double puffInterval = 0.025;
    int32_t frameIndex = 0;
    int32_t bAnimating = 0;
    int32_t puffCounter = 0;
};

class SatelliteFluGun : public ArmedSatellite
{
    ZEQ_DECLARE_CLASS();

public:
    SatelliteFluGun();

    void tick(double time, double dt) override;
    void render() override;
    void netPostReplicate() override;
    void local_fire(const V3& at, float angle) override;
    void local_startFiring() override;
    void local_stopFiring() override;

    std::vector<Skin*> bodySheet;
    std::vector<Skin*> ammoSheet;
    LoopingSound fireLoop;
    Renderable ammoIndicator;
    float animPhase = 0.25f;
    int32_t bLooping = 0;
};

class SatelliteRocket : public ArmedSatellite
{
    ZEQ_DECLARE_CLASS();

public:
    SatelliteRocket();

    void tick(double time, double dt) override;
    void render() override;
    void local_fire(const V3& at, float angle) override;

    Renderable rocket1;
    Renderable rocket2;
    Renderable rocket3;
    InterpolatedValue reload{0.33f, 1, false};
};
