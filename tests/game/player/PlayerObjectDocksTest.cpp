// The ship's satellite docks on a server and a client: the six docks and their locks, the offer
// to the nearest free satellite within 150 units, the lit dock, docking on the server only, and
// the satellites the docks let go when the ship is lost.
#include "game/enemies/Dock.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/Satellite.h"
#include "game/player/weapons/SatelliteKinds.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using testsupport::Peer;

namespace
{

// Plays one game on a server and a client side by side and compares the docks of both copies of
// the ship. The fixture waits for the client's ship to become active; a test then places
// satellites on the server, runs frames so that the client catches up, and reads the docks on
// either peer. Replicated changes go through game->on for the server, while plain fields such as
// skins, locks and armedFlag are written on both peers by hand. Display state 1 means hidden, 2
// offered and 3 lit. Docks are indexed from 0.
struct PlayerObjectDocksTest : ::testing::Test {
    PlayerObjectDocksTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        // As the content cuts it: two 64-pixel frames, so a dock spans 32 world units.
        game->addSprite(u"dock", 128, 64, 2);
        // The ships already exist when the sheet is added, so their docks are given the two frames
        // here, on each peer.
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            for (int32_t i = 0; i < PlayerObject::DOCK_COUNT; ++i)
                if (Dock* d = dock(peer, i)) {
                    d->dockSkins[0] = findOptionalSkin(u"dock:0");
                    d->dockSkins[1] = findOptionalSkin(u"dock:1");
                }
        // An inactive ship offers no docks, so every test needs this wait to succeed first.
        EXPECT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0));
    }
    ~PlayerObjectDocksTest() override { game.reset(); }

    // Looked up from the player on each call, so a test never holds a stale ship pointer. The
    // result is null if the player has no PlayerObject, and dock() needs it to be set.
    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(game->player(peer)->ship.get()); }
    Dock* dock(Peer peer, int32_t i) const { return ship(peer)->getDock(i); }
    GameController* gc(Peer peer) const { return game->controller(peer); }

    // A free satellite that fits the ship's docks, standing still at `at`. The plain satellite is
    // made to fit; the armed kinds fit of themselves.
    template <class T = Satellite> T* addSatellite(const V3& at)
    {
        // The satellite is made, registered and added to the layer on the server alone; the
        // client's copy comes from replication. The returned pointer is the server's object, and
        // copyOn finds its counterpart.
        T* s = nullptr;
        game->on(Peer::SERVER, [&] {
            s = new T;
            if (s->armedFlag == 0) s->armedFlag = 1;
            game->server->registerObject(s, 0);
            s->setMotion(at, V3());
            s->netCallPostReplicate();
            s->netCallPostReplicateTree();
            gc(Peer::SERVER)->satelliteLayer->netAddChild(s);
        });
        // Two frames let the copy reach the client before it is looked up.
        game->frames(2);
        T* copy = game->copyOn(Peer::CLIENT, s);
        EXPECT_NE(copy, nullptr);
        // The flag was set by a plain write on the server, so a copy that still has 0 is set here
        // too. Otherwise the two peers could disagree on whether the satellite fits.
        if (copy && copy->armedFlag == 0) copy->armedFlag = 1;
        return s;
    }

    // The point `reach` units from a dock, straight out from the ship's wanted position.
    V3 beside(int32_t i, float reach) const
    {
        const V3 d = dock(Peer::SERVER, i)->position;
        const V3 w = ship(Peer::SERVER)->wantedPosition;
        // The dock must not lie on the wanted position itself, or len would be 0. Dock 0 at offset
        // (-20, 50) is about 53.9 units out, so a reach of 149 gives a point about 202.9 units
        // from the ship.
        const float len = std::hypot(d.x - w.x, d.y - w.y);
        return V3(d.x + (d.x - w.x) / len * reach, d.y + (d.y - w.y) / len * reach, 0.0f);
    }

    std::vector<int32_t> displayStates(Peer peer) const
    {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < PlayerObject::DOCK_COUNT; ++i)
            states.push_back(dock(peer, i)->displayState);
        return states;
    }

    // Opens a dock without any unlock being earned. The write is local to each copy, hence both
    // peers.
    void unlock(int32_t i)
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            dock(peer, i)->bLocked = false;
    }

    // The engine is declared before the game because the game is built on it and has to be
    // destroyed first.
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

TEST_F(PlayerObjectDocksTest, SixDocksFollowTheShipAndOnlyTheInnerSideDocksAreOpenWithoutUnlocks)
{
    const V3 offsets[PlayerObject::DOCK_COUNT] = {V3(-20, 50, 0),  V3(-40, 90, 0), V3(-20, -50, 0),
                                                  V3(-40, -90, 0), V3(-70, 25, 0), V3(-70, -25, 0)};
    const bool locked[PlayerObject::DOCK_COUNT] = {false, true, false, true, true, true};
    // Index of the dock that must be filled first, -1 for none: dock 1 waits for dock 0, and dock
    // 3 for dock 2.
    const int32_t prerequisite[PlayerObject::DOCK_COUNT] = {-1, 0, -1, 2, -1, -1};
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        ASSERT_NE(dock(peer, 5), nullptr);
        // Valid indexes run from 0 to 5; one past the end gives null.
        EXPECT_EQ(dock(peer, 6), nullptr);
        const float h = gc(peer)->heading.value;
        const V3 w = ship(peer)->wantedPosition;
        for (int32_t i = 0; i < PlayerObject::DOCK_COUNT; ++i) {
            Dock* d = dock(peer, i);
            EXPECT_EQ(d->acceptedKind, 1) << i;
            EXPECT_EQ(d->getOwner(), game->player(peer)) << i;
            EXPECT_EQ(d->bLocked, locked[i]) << i;
            EXPECT_EQ(d->getPrerequisite(), prerequisite[i] < 0 ? nullptr : dock(peer, prerequisite[i])) << i;
            EXPECT_EQ(d->offset, offsets[i]) << i;
            // Along the heading and to its left.
            const V3& o = offsets[i];
            // Offsets are in the ship's own frame and turn with the heading. At a heading of a
            // quarter turn, cos is 0 and sin is 1, so (-20, 50) lands at w.x - 50, w.y - 20: to
            // the left of a ship flying up the screen and a little behind it.
            EXPECT_NEAR(d->position.x, w.x + o.x * std::cos(h) - o.y * std::sin(h), 0.01f) << i;
            EXPECT_NEAR(d->position.y, w.y + o.x * std::sin(h) + o.y * std::cos(h), 0.01f) << i;
            EXPECT_TRUE(d->bHidden) << i;
        }
    }
    game->expectSameObjects();
}

TEST_F(PlayerObjectDocksTest, ASatelliteWithin150UnitsLightsTheFittingDocksAndTheNearest)
{
    struct Row {
        float reach;
        std::vector<int32_t> states;
    };
    // The range counts for the nearest dock, not for each one. At 149 units from dock 0 the
    // satellite is about 245 from dock 2, yet dock 2 is still offered. At 160 no dock is in range
    // and all stay hidden.
    const Row rows[] = {
        {149.0f, {3, 1, 2, 1, 1, 1}},
        {160.0f, {1, 1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        Satellite* s = addSatellite(beside(0, row.reach));
        game->frames(2);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_EQ(displayStates(peer), row.states) << row.reach;
            EXPECT_EQ(dock(peer, 0)->bHidden, row.states[0] == 1) << row.reach;
            EXPECT_EQ(dock(peer, 1)->bHidden, true) << row.reach;
        }
        // The lit dock wears the second frame of the sheet, an offered one the first.
        if (row.states[0] == 3) {
            EXPECT_EQ(dock(Peer::SERVER, 0)->pSkin, findOptionalSkin(u"dock:1"));
            EXPECT_EQ(dock(Peer::SERVER, 2)->pSkin, findOptionalSkin(u"dock:0"));
        }
        // Being lit is not enough to dock: at 149 units the satellite stays free.
        EXPECT_FALSE(dock(Peer::SERVER, 0)->holdsObject());
        game->on(Peer::SERVER, [&] { s->netDelete(); });
        // The satellite must be gone on both peers before the next row, or it would still be a
        // candidate there.
        game->frames(2);
    }
}

TEST_F(PlayerObjectDocksTest, TheCandidateIsTheSatelliteNearestToAFreeDock)
{
    // 100 units beats 120, so dock 0 is lit first and dock 2 merely offered. Moving the second
    // satellite to 60 units swaps the two.
    addSatellite(beside(0, 100.0f));
    Satellite* second = addSatellite(beside(2, 120.0f));
    game->frames(2);
    EXPECT_EQ(displayStates(Peer::SERVER), (std::vector<int32_t>{3, 1, 2, 1, 1, 1}));
    // The later one comes nearer to its dock and takes the light.
    game->on(Peer::SERVER, [&] { second->setMotion(beside(2, 60.0f), V3()); });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(displayStates(peer), (std::vector<int32_t>{2, 1, 3, 1, 1, 1}));
}

TEST_F(PlayerObjectDocksTest, TheServerDocksOnlyInsideTheLitDockAndTheClientFollows)
{
    // The popups the client's HUD holds.
    auto popupColours = [&] {
        std::vector<uint32_t> colours;
        if (ZeqBase* list = gc(Peer::CLIENT)->hudBonusList.get())
            for (ZeqBase* c = list->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                colours.push_back(static_cast<Renderable*>(c)->color);
        return colours;
    };
    // The HUD may already hold popups, so only the increase is checked.
    const size_t before = popupColours().size();
    game->clearSentCalls();
    // Three units is close enough to dock, unlike the distances used in the tests of the offer.
    Satellite* s = addSatellite(beside(0, 3.0f));
    game->frames(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Satellite* copy = game->copyOn(peer, s);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dock(peer, 0)->getDockedObject(), copy);
        EXPECT_EQ(copy->getDock(), dock(peer, 0));
        // A docked satellite leaves the satellite layer and has no parent; the dock and the
        // satellite refer to each other instead.
        EXPECT_EQ(copy->getParent(), nullptr);
        EXPECT_EQ(gc(peer)->satelliteLayer->getFirstChild(), nullptr);
        EXPECT_EQ(copy->playerOwner.get(), game->player(peer));
    }
    EXPECT_EQ(game->sentCalls(Peer::SERVER, "RPCDockSetDockedObject").size(), 1u);
    // The client sends no docking call of its own; it docks because the server's single call
    // arrives.
    EXPECT_TRUE(game->sentCalls(Peer::CLIENT, "RPCDockSetDockedObject").empty());
    // The satellite bonus pops up once, on the player's own screen.
    const std::vector<uint32_t> colours = popupColours();
    ASSERT_EQ(colours.size(), before + 1);
    EXPECT_EQ(colours.back(), 0xccff8000u);
    game->expectSameObjects();
}

TEST_F(PlayerObjectDocksTest, EveryArmedSatelliteKindDocksOnTheShip)
{
    // The pointer argument is null and never dereferenced; it only carries the satellite class to
    // the lambda.
    auto dockOne = [&](auto* kind, const char* name) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        SCOPED_TRACE(name);
        EXPECT_EQ(Kind().dockType(), 1);
        Kind* s = addSatellite<Kind>(beside(0, 3.0f));
        game->frames(3);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            Kind* copy = game->copyOn(peer, s);
            // A failed ASSERT leaves only this lambda, so the remaining kinds are still tried.
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getDock(), dock(peer, 0));
        }
        // Off again, for the next kind.
        game->on(Peer::SERVER, [&] { s->netDelete(); });
        // Dock 0 has to be empty again, or the next kind could not dock there.
        game->frames(2);
    };
    dockOne(static_cast<SatelliteMicrogun*>(nullptr), "microgun");
    dockOne(static_cast<SatelliteFlamethrower*>(nullptr), "flamethrower");
    dockOne(static_cast<SatelliteFluGun*>(nullptr), "flu gun");
    dockOne(static_cast<SatelliteRocket*>(nullptr), "rocket");
}

TEST_F(PlayerObjectDocksTest, AnUnlockedOuterDockWaitsForItsInnerDock)
{
    unlock(1);
    // This point is 40 units from dock 1 but also about 85 from dock 0, so dock 0 is in range and
    // can be lit in its place.
    addSatellite(beside(1, 40.0f));
    game->frames(2);
    // Dock 2 is nearest but waits for dock 1: docks 1 and 3 are offered, dock 1 is lit.
    EXPECT_EQ(displayStates(Peer::SERVER), (std::vector<int32_t>{3, 1, 2, 1, 1, 1}));
    game->on(Peer::SERVER, [&] {
        auto* held = new Satellite;
        held->armedFlag = 1;
        game->server->registerObject(held, 0);
        gc(Peer::SERVER)->satelliteLayer->netAddChild(held);
        // Filling dock 0 directly takes it out of the offer and meets dock 1's condition, so the
        // light moves from dock 0 to dock 1.
        dock(Peer::SERVER, 0)->setDockedObject(held);
    });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(displayStates(peer), (std::vector<int32_t>{1, 3, 2, 1, 1, 1}));
}

TEST_F(PlayerObjectDocksTest, NoDockIsShownWhenNothingFitsOrTheShipIsNotActive)
{
    Satellite* s = addSatellite(beside(0, 50.0f));
    game->frames(1);
    EXPECT_EQ(dock(Peer::SERVER, 0)->displayState, Dock::TARGETED);
    // A satellite of another dock kind fits nothing.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        game->copyOn(peer, s)->armedFlag = 0;
    game->frames(1);
    EXPECT_EQ(displayStates(Peer::SERVER), std::vector<int32_t>(6, 1));
    // Restoring the kind brings the light back, which shows that the kind alone had hidden the
    // docks.
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        game->copyOn(peer, s)->armedFlag = 1;
    game->frames(1);
    EXPECT_EQ(dock(Peer::SERVER, 0)->displayState, Dock::TARGETED);
    // Only an active ship offers its docks.
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->netGotoState(PlayerObject::RESET, 0.0); });
    // The state change is made on the server only, so the client needs frames to follow; the flag
    // above was written on both peers.
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(displayStates(peer), std::vector<int32_t>(6, 1));
        EXPECT_TRUE(dock(peer, 0)->bHidden);
    }
}

TEST_F(PlayerObjectDocksTest, ALostShipsDocksLetTheirSatellitesFloatAgain)
{
    Satellite* s = addSatellite(beside(0, 3.0f));
    game->frames(3);
    ASSERT_EQ(dock(Peer::SERVER, 0)->getDockedObject(), s);
    game->on(Peer::SERVER, [&] {
        // The shield ring is among the attached objects and would spare the ship, so it is removed
        // before the hit.
        ship(Peer::SERVER)->attachedObjects->netDeleteChildren();
        ship(Peer::SERVER)->takeDamage(nullptr, 1, 0, V3(), nullptr);
    });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        Satellite* copy = game->copyOn(peer, s);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ship(peer)->state, PlayerObject::DESTROYED);
        EXPECT_FALSE(dock(peer, 0)->holdsObject());
        EXPECT_EQ(copy->getDock(), nullptr);
        // Letting go undoes the docking completely: the satellite returns to the layer of free
        // satellites and loses its owner, on both peers.
        EXPECT_EQ(copy->getParent(), gc(peer)->satelliteLayer);
        EXPECT_FALSE(copy->playerOwner.isSet());
    }
    game->expectSameObjects();
}

} // namespace
