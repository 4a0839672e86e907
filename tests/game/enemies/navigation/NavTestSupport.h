// The navigation tests' navigated object: a world object that builds its navigator in a body
// every peer runs (as an enemy does), ticks it each frame, takes its position and records where
// it went; it fires into a list and, when told to, is visible only inside the game's visible area.
#pragma once

#include "engine/media/animation/Easing.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace navtest
{

class NavProbe : public GameObject, public NavigatedObject
{
    ZEQ_DECLARE_CLASS();

public:
    Navigator* getNavigator() const override { return navigator; }
    void fire(const V3& at, int32_t parameter) override { fires.push_back({at, parameter}); }
    void tick(double time, double dt) override;
    void calcVisibility() override;

    // Sent by the server; the body creates and registers the navigator on every peer.
    void construct();
    void local_construct();

    struct Shot {
        V3 at;
        int32_t parameter;
    };
    struct Sample {
        V3 position;
        float direction;
    };
    Navigator* navigator = nullptr;
    std::vector<Shot> fires;
    std::vector<Sample> track;
    // Visible only inside the game controller's visible area.
    bool bAreaVisibility = false;
};

// A navigator and its owner without any network: every call runs at once and this side decides.
struct Moved {
    Moved()
    {
        owner.navigator = &navigator;
        navigator.setOwner(&owner);
    }
    NavProbe owner;
    Navigator navigator;
};

// Ticks the navigator n times by dt.
inline void run(Navigator& navigator, int n, double dt)
{
    for (int i = 0; i < n; ++i)
        navigator.tick(0.0, dt);
}

inline void expectNear(const V3& actual, const V3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace navtest
