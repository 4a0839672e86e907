// The threats as the pilot's watch sees them in a world: beams from their warning on, fences from
// theirs, force fields across their disc, a grenade's blast where it will blow up, a knife's whole
// blade, the space ship's balls, arcs and the cone of its mouth (never fled into its hull), a body
// riding a curved path as turning, and cover with its full room.
#include "game/session/autopilot/Threats.h"

#include "engine/core/object/ObjectRefNode.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "game/effects/ScrollingBeam.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/hazards/Fence.h"
#include "game/enemies/obstacles/DamageSkinEnemy.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/BulletElectricityArc.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/projectiles/BulletForceField.h"
#include "game/projectiles/BulletGrenade.h"
#include "game/projectiles/BulletRamboKnife.h"
#include "game/session/autopilot/Dodging.h"
#include "game/session/autopilot/Flight.h"
#include "game/session/autopilot/Measures.h"
#include "game/session/autopilot/Pilot.h"
#include "tests/game/session/autopilot/PilotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

using autopilot_test::PilotTargetTest;

using ThreatsTest = PilotTargetTest;

TEST_F(ThreatsTest, ReckonsABodyRidingACurvedPathAsTurningAndNoOtherBody)
{
    // Each body goes round a circle frame by frame. Only one that sits on a grid bent along the
    // curved path it follows is reckoned as going on round; one on a grid that follows no path, or
    // on none, may move any way, and is reckoned in a line as before.
    struct Case {
        const char* what;
        bool bGlued;
        bool bPath;
        bool bTurns;
    };
    const Case cases[] = {
        {"on a grid bent along its path", true, true, true},
        {"on a grid that follows no path", true, false, false},
        {"on no grid", false, false, false},
    };
    const V3 pivot(0.0f, 0.0f, 0.0f);
    const float bend = 120.0f;
    const float turn = -1.5f;
    auto round = [&](float t) {
        const float a = std::numbers::pi_v<float> / 2.0f + turn * t;
        return V3(pivot.x + bend * std::cos(a), pivot.y + bend * std::sin(a), 0.0f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gc.enemyLayer->deleteChildren();
        GridFormation* g = grid(c.bPath);
        Enemy* body = hullAt(round(0.0f), 16.0f);
        if (c.bGlued)
            seated(body, g);
        else
            navigated(body);
        Autopilot::Watch watch;
        std::vector<Autopilot::Threat> threats;
        for (int32_t frame = 0; frame < 3; ++frame) {
            gc.time = frame / 60.0;
            body->position = round(float(gc.time));
            body->updateXform();
            for (ZeqBase* circle = body->circles.getFirstChild(); circle; circle = static_cast<ZeqBase*>(circle->next))
                if (auto* cc = CollisionCircle::from(circle)) cc->updateWorldPosition();
            threats = watch.look(gc);
        }
        ASSERT_EQ(threats.size(), 1u);
        const float t = 1.0f;
        const V3 told = Autopilot::placeAfter(threats[0], t);
        const V3 truth = round(2.0f / 60.0f + t);
        const float miss = std::hypot(told.x - truth.x, told.y - truth.y);
        if (c.bTurns)
            EXPECT_LT(miss, 4.0f) << "told (" << told.x << ", " << told.y << ")";
        else
            EXPECT_EQ(threats[0].spin, 0.0f);
    }
}

TEST_F(ThreatsTest, KeepsClearOfABeamFromItsWarningOn)
{
    using namespace autopilot_test;
    Texture texture(64, 16, Texture::KEEP_SOURCE);
    gc.lowEffectLayer = gc.addChild(new ZeqBase);
    // The warning a saucer shows a second before it fires its beam straight down over the ship.
    auto* warning = new ScrollingBeam(-0.25f, static_cast<Quad*>(texture.skins[0]));
    warning->position = V3(0.0f, 200.0f, 0.0f);
    warning->rotation = V3(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
    warning->lifetime = 1.0;
    gc.lowEffectLayer->addChild(warning);
    Autopilot::Watch watch;
    const std::vector<Autopilot::Threat>& threats = watch.look(gc);
    ASSERT_FALSE(threats.empty());
    Autopilot::Flight ship;
    ship.at = V3(0.0f, LOW, 0.0f);
    const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, threats, gc.playArea);
    EXPECT_GT(std::fabs(spot.x), Autopilot::WARNED_BEAM_WIDTH * 0.5f + Autopilot::SHOT_RADIUS + Autopilot::SHIP_RADIUS);
    // Gone with its warning.
    warning->bDead = true;
    gc.time += 0.1;
    EXPECT_EQ(Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea), ship.at);
}

TEST_F(ThreatsTest, KeepsClearOfAFenceFromItsWarningOn)
{
    using namespace autopilot_test;
    // A fence hanging straight down over the ship from a saucer to the sphere under it: it strikes
    // a ship in its line the tick it switches on, a second after its warning shows.
    struct Case {
        const char* what;
        Fence::State state;
        double warnCountdown;
        bool bKeptClear;
    };
    const Case cases[] = {
        {"off, its warning not yet shown", Fence::OFF, 0.5, false},
        {"off, its warning showing", Fence::OFF, 0.0, true},
        {"on", Fence::ON, 0.0, true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        auto* fence = new Fence;
        fence->position = V3(0.0f, 150.0f, 0.0f);
        fence->rotation = V3(0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f);
        fence->beamLength = 250.0f;
        fence->state = c.state;
        fence->warnCountdown = c.warnCountdown;
        gc.enemyLayer->addChild(fence);
        Autopilot::Watch watch;
        Autopilot::Flight ship;
        ship.at = V3(0.0f, -60.0f, 0.0f);
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea);
        if (c.bKeptClear) {
            EXPECT_GT(std::fabs(spot.x), Autopilot::SHOT_RADIUS + Autopilot::SHIP_RADIUS) << c.what;
        } else {
            EXPECT_EQ(spot, ship.at) << c.what;
        }
    }
}

TEST_F(ThreatsTest, KeepsClearOfAForceFieldAcrossItsWholeDisc)
{
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    // The field a boss in the middle of the screen opens round itself, wide enough to take in the
    // spot under it where the ship keeps.
    auto* field = new BulletForceFieldElectro;
    field->position = V3(0.0f, -8.0f, 0.0f);
    field->maxRadius = 250.0f;
    field->rate = 0.2;
    field->fade = 0.25;
    gc.enemyShotLayer->addChild(field);
    Autopilot::Flight ship;
    ship.at = V3(0.0f, LOW, 0.0f);
    struct Case {
        const char* what;
        float progress;
        // The room the ship's centre needs from the field's; none: it may stay where it is.
        std::optional<float> clear;
    };
    const float open = 250.0f + Autopilot::SHIP_RADIUS;
    const Case cases[] = {
        {"just fired: it opens faster than the ship could leave", 0.0f, open},
        {"open", 0.5f, open},
        {"nearly closed: only what is left of it", 0.97f, std::nullopt},
    };
    for (const Case& c : cases) {
        field->progress = c.progress;
        Autopilot::Watch watch;
        const V3 spot = Autopilot::clearSpot(ship, ship.at, ship.at, watch.look(gc), gc.playArea);
        if (c.clear)
            EXPECT_GT(std::hypot(spot.x - field->position.x, spot.y - field->position.y), *c.clear) << c.what;
        else
            EXPECT_EQ(spot, ship.at) << c.what;
    }
}

TEST_F(ThreatsTest, KeepsOutOfAGrenadesBlastWhereItWillBlowUp)
{
    // A grenade blows up on the floor, far wider than its body, once a bounce leaves it too slow to
    // rise again: the floor lies within the blast's reach of the height the ship keeps to.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const FloatRect& view = gc.visibleArea;
    const float floor = BulletGrenade::floorOf(view.bottom, gc.pixelScale);
    const V3 fall(0.0f, -256.0f, 0.0f);
    const V3 wanted(0.0f, LOW, 0.0f);
    ASSERT_LT(LOW - floor, BulletGrenade::BLAST_RADIUS + Autopilot::SHIP_RADIUS);
    struct Case {
        const char* what;
        V3 at;
        V3 velocity;
        // Where it blows up within the pilot's foresight, across the screen; none: it does not.
        std::optional<float> blastX;
    };
    const Case cases[] = {
        {"rolling slowly onto the floor under the ship", V3(10.0f, -205.0f, 0.0f), V3(30.0f, -60.0f, 0.0f), 13.0f},
        {"dropping beside the ship, one bounce left in it", V3(60.0f, -180.0f, 0.0f), V3(0.0f, -50.0f, 0.0f), 60.0f},
        {"thrown against the side, back off it", V3(390.0f, -200.0f, 0.0f), V3(100.0f, -40.0f, 0.0f), 388.0f},
        {"thrown up high above the ship", V3(0.0f, 100.0f, 0.0f), V3(0.0f, 200.0f, 0.0f), std::nullopt},
        {"falling fast onto the floor: it bounces on", V3(-150.0f, 0.0f, 0.0f), V3(0.0f, -300.0f, 0.0f), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<V3> blast =
            Autopilot::grenadeBlast(c.at, c.velocity, fall, view, floor, Autopilot::GRENADE_FORESIGHT);
        ASSERT_EQ(blast.has_value(), c.blastX.has_value());
        auto* grenade = new BulletGrenade;
        grenade->position = c.at;
        grenade->velocity = c.velocity;
        gc.enemyShotLayer->addChild(grenade);
        const V3 spot = spotClearOfAll(wanted);
        grenade->bDead = true;
        if (!blast) {
            // A grenade that only flies by is dodged for its body alone.
            EXPECT_EQ(spot, wanted);
            continue;
        }
        EXPECT_NEAR(blast->x, *c.blastX, 6.0f);
        EXPECT_NEAR(blast->y, floor, 10.0f);
        EXPECT_GT(std::hypot(spot.x - blast->x, spot.y - blast->y),
                  BulletGrenade::BLAST_RADIUS + Autopilot::SHIP_RADIUS)
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(ThreatsTest, KeepsClearOfAThrownKnifeAlongItsWholeBlade)
{
    // A knife cuts along a blade as long as its picture, far beyond a shot's reach of its middle.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const V3 wanted(0.0f, LOW, 0.0f);
    Skin picture;
    picture.width = 128.0f;
    const float down = -std::numbers::pi_v<float> / 2.0f;
    struct Case {
        const char* what;
        V3 at;
        float heading;
        bool bStays;
    };
    const Case cases[] = {
        {"coming down onto the ship, its point nearly there", V3(0.0f, LOW + 70.0f, 0.0f), down, false},
        {"lying across the ship's row beside it", V3(70.0f, LOW + 20.0f, 0.0f), 0.0f, false},
        {"coming down well beside the ship", V3(150.0f, LOW + 70.0f, 0.0f), down, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* knife = new BulletRamboKnife;
        knife->pSkin = &picture;
        knife->position = c.at;
        knife->travelAngle = c.heading;
        gc.enemyShotLayer->addChild(knife);
        const V3 spot = spotClearOfAll(wanted);
        knife->bDead = true;
        knife->pSkin = nullptr;
        if (c.bStays) {
            EXPECT_EQ(spot, wanted);
            continue;
        }
        // The blade's nearest point to the spot.
        const float dx = std::cos(c.heading);
        const float dy = std::sin(c.heading);
        const float along = std::clamp((spot.x - c.at.x) * dx + (spot.y - c.at.y) * dy, -64.0f, 64.0f);
        EXPECT_GT(std::hypot(spot.x - (c.at.x + along * dx), spot.y - (c.at.y + along * dy)),
                  Autopilot::SHIP_RADIUS + Autopilot::SHOT_RADIUS)
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(ThreatsTest, KeepsClearOfWhatTheSpaceShipFiresAsFarAsItReaches)
{
    // The space ship's big energy balls hurt far beyond their middle, its electric arcs along their
    // whole band, and a ball leaves its mouth faster than the ship can dodge when the ship is in
    // front of it: the pilot keeps out of all three.
    using namespace autopilot_test;
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    const V3 wanted(0.0f, LOW, 0.0f);
    const float ballReach = BulletEnergyBall::REACH_PER_SCALE * BossMothership::BALL_SCALE;
    struct Case {
        const char* what;
        std::function<GameObject*(ZeqBase& shots, ZeqBase& enemies)> place;
        // Whether a spot is clear of it.
        std::function<bool(const V3& spot)> clear;
    };
    const Case cases[] = {
        {"an energy ball of the boss's size standing above the ship",
         [&](ZeqBase& shots, ZeqBase&) {
             auto* ball = new BulletEnergyBall;
             ball->scale = V3(BossMothership::BALL_SCALE, BossMothership::BALL_SCALE, 1.0f);
             ball->position = V3(0.0f, LOW + ballReach * 0.75f, 0.0f);
             shots.addChild(ball);
             return ball;
         },
         [&](const V3& spot) {
             return std::hypot(spot.x, spot.y - (LOW + ballReach * 0.75f)) > ballReach + Autopilot::SHIP_RADIUS;
         }},
        {"an electric arc across the ship's row",
         [&](ZeqBase& shots, ZeqBase&) {
             auto* arc = new BulletElectricityArc;
             arc->position = V3(-300.0f, LOW + 10.0f, 0.0f);
             arc->travelAngle = 0.0f;
             arc->length = 600.0f;
             arc->hitWidth = 40.0f;
             shots.addChild(arc);
             return arc;
         },
         [&](const V3& spot) {
             return std::fabs(spot.y - (LOW + 10.0f)) > 20.0f + Autopilot::SHIP_RADIUS || std::fabs(spot.x) > 300.0f;
         }},
        {"the ship boss that fires energy balls, sweeping above the ship",
         [&](ZeqBase&, ZeqBase& enemies) {
             auto* boss = new BossMothershipC;
             boss->position = V3(-200.0f, LOW + 350.0f, 0.0f);
             boss->state = boss->movingState;
             enemies.addChild(boss);
             return boss;
         },
         [&](const V3& spot) {
             // Out of the first stretch of the cone the balls leave the mouth in, straight down.
             const float below = LOW + 350.0f - spot.y;
             const float half = ballReach + below * std::tan(BossMothership::BALL_REACH);
             return std::fabs(spot.x + 200.0f) > half;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.clear(wanted)) << "the case puts the ship in harm's way";
        GameObject* fired = c.place(*gc.enemyShotLayer, *gc.enemyLayer);
        const V3 spot = spotClearOfAll(wanted);
        EXPECT_TRUE(c.clear(spot)) << "at (" << spot.x << ", " << spot.y << ")";
        fired->bDead = true;
    }
}

TEST_F(ThreatsTest, NeverFleesTheSpaceShipsConeIntoItsHull)
{
    // The ship boss in from the left edge of a turned view, firing right: its hull reaches a little
    // before its centre from far behind, and the cone its balls may leave the mouth in fills the
    // field ahead. A ship in the cone gets out of it, but never into the hull, a certain crash, where
    // it is and where it will be a moment on.
    using namespace autopilot_test;
    const float pi = std::numbers::pi_v<float>;
    gc.visibleArea = FloatRect{-800.0f, 480.0f, 800.0f, -480.0f};
    gc.playArea = FloatRect{-760.0f, 435.0f, 760.0f, -405.0f};
    gc.enemyShotLayer = gc.addChild(new ZeqBase);
    auto* boss = new BossMothershipC;
    boss->headingOffset = 0.5f * pi;
    boss->state = boss->movingState;
    gc.enemyLayer->addChild(boss);
    const float hullBehind = 1200.0f;
    const float hullRadius = 1400.0f;
    Enemy* hull = hullAt(V3(-hullBehind, 0.0f, 0.0f), hullRadius);
    auto* hullCircle = CollisionCircle::from(hull->circles.getFirstChild());
    ASSERT_NE(hullCircle, nullptr);
    struct Case {
        const char* what;
        float bossX;
        float speed;
        V3 ship;
    };
    const Case cases[] = {
        {"coming in, the ship low ahead of it", -400.0f, 200.0f, V3(-140.0f, -250.0f, 0.0f)},
        {"coming in, the ship before its mouth", -130.0f, 200.0f, V3(180.0f, 0.0f, 0.0f)},
        {"in the middle, the ship before its mouth", 0.0f, 200.0f, V3(340.0f, 0.0f, 0.0f)},
        {"standing, the ship before its mouth", -60.0f, 0.0f, V3(260.0f, 0.0f, 0.0f)},
        {"going back, the ship before its mouth", -130.0f, -200.0f, V3(100.0f, 0.0f, 0.0f)},
    };
    const V3 wanted(300.0f, 0.0f, 0.0f);
    const double dt = 1.0 / 60.0;
    double clock = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Autopilot::Watch watch;
        // Seen a frame apart, so that the pilot knows where they are going.
        for (int32_t frame = 0; frame < 2; ++frame) {
            const float back = frame == 0 ? static_cast<float>(dt) : 0.0f;
            boss->position = V3(c.bossX - c.speed * back, 0.0f, 0.0f);
            hull->position = V3(boss->position.x - hullBehind, 0.0f, 0.0f);
            hull->updateXform();
            hullCircle->updateWorldPosition();
            clock += dt;
            gc.time = clock;
            watch.look(gc);
        }
        clock += 10.0;
        Autopilot::Flight ship;
        ship.at = c.ship;
        const V3 spot = Autopilot::clearSpot(ship, wanted, c.ship, watch.look(gc), gc.playArea, pi);
        auto inHull = [&](float bossX) {
            return std::hypot(spot.x - (bossX - hullBehind), spot.y) < hullRadius + Autopilot::SHIP_RADIUS;
        };
        EXPECT_FALSE(inHull(c.bossX) && inHull(c.bossX + c.speed * Autopilot::LOOK_AHEAD))
            << "at (" << spot.x << ", " << spot.y << ")";
    }
}

TEST_F(ThreatsTest, KeepsItsFullRoomFromCoverThatNeedNotBeKilled)
{
    // Cover stands where it is and never comes down to the ship: skimming it only gets the ship
    // rammed. A creature's body, or a boss's part, may hang low where the ship shoots it from. Cover
    // fixed to something else goes with that (the sphere under a saucer sweeps the bottom of the
    // field with it), and is never shot from close by either.
    struct Case {
        const char* what;
        bool bRequired;
        bool bOptional;
        float margin;
        bool bFixed = false;
    };
    const Case cases[] = {
        {"a creature's body", true, false, Autopilot::BODY_MARGIN},
        {"cover that need not be killed", false, true, Autopilot::COVER_MARGIN},
        {"a part of something else, neither required nor optional", false, false, Autopilot::BODY_MARGIN},
        {"a sphere fixed under a saucer", true, false, Autopilot::COVER_MARGIN, true},
    };
    for (const Case& c : cases) {
        gc.enemyLayer->deleteChildren();
        gc.enemyCircles.deleteChildren();
        Enemy* e = nullptr;
        if (c.bFixed) {
            auto* sphere = new BarrierSphere;
            autopilot_test::withBody(sphere, 22.0f);
            sphere->position = V3(50.0f, -100.0f, 0.0f);
            gc.enemyLayer->addChild(sphere);
            sphere->mount.parentObject.set(enemy(50.0f, 150.0f));
            sphere->mount.bParentSet = true;
            e = sphere;
        } else {
            e = enemy(50.0f, -100.0f);
        }
        e->bRequired = c.bRequired;
        e->bOptional = c.bOptional;
        auto* circle = static_cast<CollisionCircle*>(e->circles.getFirstChild());
        circle->position = e->position;
        gc.enemyCircles.addChild(new ObjectRefNode(circle));
        Autopilot::Watch watch;
        const std::vector<Autopilot::Threat>& threats = watch.look(gc);
        ASSERT_EQ(threats.size(), 1u) << c.what;
        EXPECT_TRUE(threats[0].bBody) << c.what;
        EXPECT_EQ(threats[0].margin, c.margin) << c.what;
    }
    EXPECT_GT(Autopilot::COVER_MARGIN, Autopilot::BODY_MARGIN);
}
