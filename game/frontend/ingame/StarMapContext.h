// The star map before a planet: the galaxy with its glints, a closed route past five named places,
// and the profile's ship travelling with a trail behind it to the place of the planet being
// started. It stands still for 4 s, travels for 8 s of the next 10, then closes the ring wipe and
// asks to close 2 s later. The arrow keys move the ship along the route by hand, within the route.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/effects/GalaxyCutsceneContext.h"
#include "game/level/BezierPath.h"

class Ladder;
class ProfileSpaceshipModel;
class SoundStream;

class StarMapContext : public GalaxyCutsceneContext
{
public:
    static constexpr int32_t ROUTE_VERTICES = 13;
    static constexpr int32_t STOPS = 12;
    // Units per second the arrow keys move the ship.
    static constexpr double HAND_SPEED = 100.0;
    // The places that have a marker and a name.
    static constexpr int32_t NAMED_STOPS[5] = {0, 1, 2, 4, 6};

    // `planet`: the planet being started (1 to STOPS - 1); any other number shows the trip from
    // the first place to the second.
    explicit StarMapContext(SoundStream* music, int32_t planet = -1);

    void tickContents(double time, double dt) override;
    void onStateChange() override;

    // The ship's distance along the route.
    float distance() const { return travel.value; }

    BezierPath path;
    float stops[STOPS] = {};
    Ladder* ladder = nullptr;
    InterpolatedValue travel{0.125f, 6};
    ProfileSpaceshipModel* ship = nullptr;

private:
    // The map plays on each client by itself (no server runs its states): its steps are timed
    // here, where a timed state change would only be recorded on a client.
    void nextStateAfter(int32_t next, double delay)
    {
        stateGoto = next;
        stateLeft = delay;
    }
};
