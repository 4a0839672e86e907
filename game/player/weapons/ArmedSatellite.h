// A satellite that shoots. Docked on an active ship whose player holds satellite fire, it winds
// up, fires a first shot and then fires at its interval while the input stays held, along the
// camera's heading; the server runs that machine and every transition reaches the peers as a
// call. A satellite carries a limited number of shots and vanishes after the last.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/player/weapons/Satellite.h"

#include <vector>

class Skin;

class ArmedSatellite : public Satellite
{
    ZEQ_DECLARE_CLASS();

public:
    ArmedSatellite();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // Senders (every peer).
    virtual void fire();
    virtual void triggerDown();
    virtual void triggerUp();
    virtual void startFiring();
    virtual void stopFiring();
    // Bodies; the kinds override them and call the base's local_fire first.
    virtual void local_fire(const V3& at, float angle);
    virtual void local_triggerDown() {}
    virtual void local_triggerUp() {}
    virtual void local_startFiring() {}
    virtual void local_stopFiring() {}

    // The recoil along the ship's direction jumps to `offset` and eases back to 0 at `rate`.
    void kick(float offset, float rate);
    // Server: whether the satellite sits on a dock of an active ship whose player holds fire.
    bool fireConditionHolds() const;

    // The frame of an ammunition display of `frames` frames after `shots` of `ammo`.
    static int32_t ammoFrame(int32_t frames, int32_t shots, int32_t ammo);

    double spinUpTime = 0.0;
    double repeatInterval = 1.0;
    double minShotInterval = 0.1;
    int32_t ammo = 1;
    double lastShotTime = 0.0;
    double repeatTimer = 0.0;
    double holdTime = 0.0;
    bool bFiring = false;
    int32_t shotCount = 0;
    InterpolatedValue recoil{1.0f, 1, false};

protected:
    // The kinds' launch pattern: register, launch, replicate, then the player shots' layer.
    template <class T, class Launch> T* launchShot(Launch&& launch);
    // The displays of the kinds that show their ammunition.
    void updateAmmoDisplay(Renderable& display, const std::vector<Skin*>& frames) const;
    void followSatellite(Renderable& display) const;
};
