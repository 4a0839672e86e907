// What the pilot's tests share: the play area of the headless screen and the diagonal a four-turret
// wave swings the view to, where a spot lies against a line of fire, plain enemies given bodies, the
// pilot at the keys of every local ship, and a client's world that target() and the watch look at.
#pragma once

#include "engine/net/NetRole.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/autopilot/Autopilot.h"
#include "game/session/autopilot/Dodging.h"
#include "game/session/autopilot/Pilot.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace autopilot_test
{

// The play area of the headless screen, and the diagonal a four-turret wave swings the view to.
const FloatRect AREA{-380.0f, 225.0f, 380.0f, -215.0f};
const float LOW = AREA.bottom + (AREA.top - AREA.bottom) * Autopilot::LOW_IN_PLAY_AREA;
const float DIAGONAL = std::atan2(240.0f, 400.0f);

// How far `spot` lies off the line through `prey` along `heading`, and how far behind the prey.
inline float offLine(const V3& spot, const V3& prey, float heading)
{
    return std::fabs((spot.x - prey.x) * std::sin(heading) - (spot.y - prey.y) * std::cos(heading));
}
inline float behind(const V3& spot, const V3& prey, float heading)
{
    return (prey.x - spot.x) * std::cos(heading) + (prey.y - spot.y) * std::sin(heading);
}

// A plain enemy has no circle of its own: its body, which a shot can hit, on this peer.
inline Enemy* withBody(Enemy* enemy, float radius = 16.0f)
{
    (new CollisionCircle)->local_attachTo(enemy, V3(), radius);
    return enemy;
}
// The pilot flies in the client's world.
inline void giveBodies(testsupport::PeerGame& peers)
{
    for (Enemy* e : peers.objectsOf<Enemy>(testsupport::Peer::CLIENT))
        withBody(e);
}

// While one lives the pilot flies every local ship, as under autoplay.
struct PilotAtTheKeys {
    PilotAtTheKeys() { PlayerInfo::keyFeed = Autopilot::newPilot(); }
    ~PilotAtTheKeys() { PlayerInfo::keyFeed = nullptr; }
};

// A client's world with its controller and an enemy layer of plain enemies.
struct PilotTargetTest : ::testing::Test {
    PilotTargetTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        gc.enemyLayer = gc.addChild(new ZeqBase);
        gc.visibleArea = FloatRect{-400.0f, 240.0f, 400.0f, -240.0f};
        gc.playArea = FloatRect{-380.0f, 225.0f, 380.0f, -215.0f};
    }
    static MyClient* makeRole()
    {
        auto* client = new MyClient(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(client);
        return client;
    }
    Enemy* enemy(float x, float y, ZeqBase* parent = nullptr)
    {
        auto* e = withBody(new Enemy);
        e->position = V3(x, y, 0.0f);
        (parent ? parent : gc.enemyLayer)->addChild(e);
        return e;
    }
    // A body as wide as a boss's hull, its circle placed where the enemy is.
    Enemy* hullAt(const V3& centre, float radius)
    {
        auto* e = new Enemy;
        e->position = centre;
        e->updateXform();
        withBody(e, radius);
        gc.enemyLayer->addChild(e);
        e->netPostReplicate();
        return e;
    }
    // A navigator of the enemy's own, as its construction on a server gives it.
    static Enemy* navigated(Enemy* e)
    {
        auto* nav = new Navigator;
        e->addChild(nav);
        e->navigator.set(nav);
        nav->local_setOwner(e);
        return e;
    }
    // A grid in the enemy layer, bent along the curved path it follows when `bPath`.
    GridFormation* grid(bool bPath)
    {
        auto* g = new GridFormation;
        navigated(g);
        gc.enemyLayer->addChild(g);
        if (bPath) drive(g, new NavGotoBezier);
        return g;
    }
    // `command` at the head of `e`'s navigator, as the navigator holds the command it carries out.
    static void drive(Enemy* e, NavCommand* command)
    {
        e->getNavigator()->addChild(command);
        e->getNavigator()->local_setActiveCommand(command);
    }
    // `e` sitting on a knot of `g`.
    static Enemy* seated(Enemy* e, GridFormation* g)
    {
        navigated(e);
        auto* seat = new NavGlueToGrid;
        seat->grid.set(g);
        drive(e, seat);
        return e;
    }
    // The spot the pilot flies a ship standing at `wanted`, where it wants to be, to keep clear of what
    // the world holds now.
    V3 spotClearOfAll(const V3& wanted)
    {
        Autopilot::Flight ship;
        ship.at = wanted;
        Autopilot::Watch watch;
        return Autopilot::clearSpot(ship, wanted, wanted, watch.look(gc), gc.playArea);
    }
    testsupport::NetTestEngine engine;
    std::unique_ptr<MyClient> role{makeRole()};
    GameController gc;
};

} // namespace autopilot_test
