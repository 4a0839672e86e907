// The laser and uzi emitters: the ray's reach, which circle it hits, and the flash calls that the
// server sends but never runs itself.
#include "game/player/weapons/emitters/OutletLaser.h"

#include "engine/core/stream/Packet.h"
#include "game/effects/WeaponBeams.h"
#include "game/player/weapons/LaserWeapon.h"
#include "game/player/weapons/UziWeapon.h"
#include "game/player/weapons/emitters/OutletUzi.h"
#include "tests/game/player/weapons/emitters/EmitterTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using emittertest::EmitterTest;
using emittertest::Target;
using testsupport::Peer;

namespace
{

// Fires the laser and uzi emitters on the server and checks the ray through its two results: the
// hits noted by the targets and the flash call sent to the client. The call's arguments are read
// back from the recorded call in the order they were written, a mismatch there giving wrong
// values. Tests that read calls clear the record before firing, so that exactly one call is
// expected per shot. Flashes are counted in each peer's flash layer by class, as the server must
// have none.
template <class T> int countIn(ZeqBase* layer)
{
    int n = 0;
    for (ChildIterator it(layer); !it.bDone; it.next())
        n += dynamic_cast<T*>(it.current) != nullptr;
    return n;
}

struct OutletLaserTest : EmitterTest {
    // The first match in child order, or null when the weapon has no emitter of the class on the
    // server.
    template <class T> T* serverOutlet(Weapon* weapon)
    {
        auto found = outlets<T>(Peer::SERVER, weapon);
        return found.empty() ? nullptr : found[0];
    }
    ZeqBase* flashLayer(Peer peer) { return game->controller(peer)->playerFlashLayer; }
};

} // namespace

TEST_F(OutletLaserTest, AMissingLaserShowsAViewHighBeamOnTheClientsOnly)
{
    const float heading = 0.5f;
    placeShip(V3(0.0f, 0.0f, 0.0f), heading);
    Weapon* weapon = arm(LaserWeapon::TYPE, 0);
    OutletLaser* laser = serverOutlet<OutletLaser>(weapon);
    ASSERT_NE(laser, nullptr);
    game->frame();
    game->clearSentCalls();
    const int32_t before = shotsFired();
    game->on(Peer::SERVER, [&] { laser->server_onFire(); });
    game->frames(2);

    auto calls = game->sentCalls(Peer::SERVER, "RPCOutletLaserShowBeam");
    ASSERT_EQ(calls.size(), 1u);
    auto args = calls[0].readArguments();
    // Each variable starts at a value that the checks below reject, so an argument that isn't read
    // can't pass.
    bool bHit = true;
    float length = 0.0f;
    float angle = 0.0f;
    args->doBool(bHit);
    args->doFloat16(length);
    args->doFloat16(angle);
    EXPECT_FALSE(bHit);
    EXPECT_FLOAT_EQ(length, 480.0f);
    // The angle travels as a 16-bit float, so it is compared with a tolerance of 2e-3. The length
    // of 480 has to arrive unchanged.
    EXPECT_NEAR(angle, heading + std::numbers::pi_v<float>, 2e-3f);
    EXPECT_EQ(countIn<LaserBeam>(flashLayer(Peer::SERVER)), 0) << "the call never runs on the server";
    EXPECT_EQ(countIn<LaserBeam>(flashLayer(Peer::CLIENT)), 1);
    EXPECT_EQ(shotsFired(), before + 1);
}

TEST_F(OutletLaserTest, TheLaserHitsTheFirstBandItEntersWithinItsWidth)
{
    struct Case {
        const char* name;
        int32_t level;
        float besideRay; // the circle's edge, this far beside the ray
        bool bHit;
    };
    const Case cases[] = {
        {"weakest, 3 beside", 0, 3.0f, true},
        {"weakest, 6 beside", 0, 6.0f, false},
        {"strongest, 9 beside", 3, 9.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = arm(LaserWeapon::TYPE, c.level);
        // With radius 10 the centre lies at 10 plus the gap: 3 beside the ray means a centre at y
        // = 13 and an edge at y = 3.
        Target* target = addTarget(V3(150.0f, 10.0f + c.besideRay, 0.0f), 10.0f);
        // Lies on the ray behind the first target. It takes the shot when the first is missed,
        // which shows that the ray went on, and stays unhurt when the first is hit.
        Target* further = addTarget(V3(250.0f, 0.0f, 0.0f), 10.0f);
        OutletLaser* laser = serverOutlet<OutletLaser>(weapon);
        game->on(Peer::SERVER, [&] { laser->server_onFire(); });
        game->frame();
        EXPECT_EQ(target->hits.size(), c.bHit ? 1u : 0u);
        EXPECT_EQ(further->hits.size(), c.bHit ? 0u : 1u);
        if (c.bHit) {
            // Damage grows by 100 a level: 100 at level 0, 400 at level 3.
            EXPECT_EQ(target->hits[0].first, 100 * (c.level + 1));
        }
        // Otherwise the circle on the ray from this case could take the next case's shot.
        game->on(Peer::SERVER, [&] { game->controller(Peer::SERVER)->enemyCircles.deleteChildren(); });
    }
}

TEST_F(OutletLaserTest, AnUziTracerRunsTheViewsWidthPlusHeight)
{
    Weapon* weapon = arm(UziWeapon::TYPE, 0);
    OutletUzi* uzi = serverOutlet<OutletUzi>(weapon);
    ASSERT_NE(uzi, nullptr);
    uzi->spread = 0.0f; // every shot along the emitter's angle
    game->frame();
    game->clearSentCalls();
    const int32_t before = shotsFired();
    game->on(Peer::SERVER, [&] { uzi->server_onFire(); });
    game->frames(2);
    auto calls = game->sentCalls(Peer::SERVER, "RPCOutletUziShowTracer");
    ASSERT_EQ(calls.size(), 1u);
    auto args = calls[0].readArguments();
    float x1 = 1.0f, y1 = 1.0f, x2 = 0.0f, y2 = 1.0f;
    args->doFloat16(x1);
    args->doFloat16(y1);
    args->doFloat16(x2);
    args->doFloat16(y2);
    EXPECT_FLOAT_EQ(x1, 0.0f);
    EXPECT_FLOAT_EQ(y1, 0.0f);
    // The view is 800 wide and 480 high, which adds up to 1280.
    EXPECT_FLOAT_EQ(x2, 1280.0f);
    EXPECT_FLOAT_EQ(y2, 0.0f);
    EXPECT_EQ(countIn<UziTracer>(flashLayer(Peer::SERVER)), 0);
    EXPECT_EQ(countIn<UziTracer>(flashLayer(Peer::CLIENT)), 1);
    EXPECT_EQ(shotsFired(), before + 1);
}

TEST_F(OutletLaserTest, UziShotsStayWithinHalfTheSpreadAndMustTouchTheCircle)
{
    Weapon* weapon = arm(UziWeapon::TYPE, 10);
    OutletUzi* uzi = serverOutlet<OutletUzi>(weapon);
    ASSERT_NE(uzi, nullptr);
    // The spread is the full angle, so a shot may turn by half of it to either side of the
    // heading, which is 0 here.
    const float half = uzi->spread / 2.0f;
    for (int i = 0; i < 40; ++i) {
        // Cleared for each shot, so that the single call found is the one just fired. The call is
        // on record as soon as the server has fired, so no frame is needed.
        game->clearSentCalls();
        game->on(Peer::SERVER, [&] { uzi->server_onFire(); });
        auto calls = game->sentCalls(Peer::SERVER, "RPCOutletUziShowTracer");
        ASSERT_EQ(calls.size(), 1u);
        auto args = calls[0].readArguments();
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        args->doFloat16(x1);
        args->doFloat16(y1);
        args->doFloat16(x2);
        args->doFloat16(y2);
        EXPECT_LE(std::fabs(std::atan2(y2 - y1, x2 - x1)), half + 2e-3f);
    }
    // A circle just beside the ray is missed without a band.
    uzi->spread = 0.0f;
    // The circle's edge is 0.5 from the ray. Even the weakest laser hits at a gap of 3, so this
    // miss shows that the uzi's ray has no width of its own.
    Target* beside = addTarget(V3(150.0f, 10.5f, 0.0f), 10.0f);
    game->on(Peer::SERVER, [&] { uzi->server_onFire(); });
    game->frame();
    EXPECT_TRUE(beside->hits.empty());
}
