// The player's ship on a server and a client: the entry's timings and shield, the heat cycle with
// its client-only warning, recoil and bank, what the calls carry, and the saved weapon.
#include "game/player/PlayerObject.h"
#include "game/player/weapons/GatlingWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/fonts/FloatingText.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerRing.h"
#include "game/player/SuperLauncher.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/ProfileData.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using testsupport::Peer;

// An enemy whose one circle the tests aim at ships; it notes what it is dealt.
class ShipTestEnemy : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    // Reports the full amount as taken and touches no health, so the enemy stays alive however
    // often it is struck.
    int32_t takeDamage(GameObject*, int32_t amount, int32_t, const V3&, CollisionCircle*) override
    {
        dealt.push_back(amount);
        return amount;
    }
    std::vector<int32_t> dealt;
};

ZEQ_REGISTER_CLASS(ShipTestEnemy, GameObject);

namespace
{

// Starts one server and one client in the same process for each test. Code that acts for a peer
// goes through game->on, and a change made on the server needs at least one frame before a test
// may look for it on the client.
struct PlayerObjectTest : ::testing::Test {
    PlayerObjectTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
    }
    // The game was built on the engine, so it has to go first. The member order below gives the
    // same order of destruction.
    ~PlayerObjectTest() override { game.reset(); }

    // Looks the ship up afresh at each call, so a ship that replaced an earlier one is found. The
    // result is null when the record holds no ship; the record itself must exist.
    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(game->player(peer)->ship.get()); }

    // A second ship for the solo player, built and set up on the server as the record builds its own.
    PlayerObject* buildShip()
    {
        PlayerObject* built = nullptr;
        // The lambda has run by the time on returns, which is why built can be captured by
        // reference and returned straight after.
        game->on(Peer::SERVER, [&] {
            built = new PlayerObject;
            // Registration comes before setup and the post-replicate calls, and joining the layer
            // comes last, so the ship is complete when it enters the scene. Tests find the
            // client's copy through the objectUID of the returned server ship.
            game->server->registerObject(built, 0);
            built->setup(game->player(Peer::SERVER));
            built->netCallPostReplicate();
            built->netCallPostReplicateTree();
            game->controller(Peer::SERVER)->shipLayer->netAddChild(built);
        });
        return built;
    }

    // Looks at the first attached object alone. Null covers a missing ship, a ship without an
    // attachment list, an empty list and a first child of another class, so a test can use it both
    // to wait for the ring and to see that it is gone.
    static PlayerRing* ringOf(PlayerObject* s)
    {
        return s && s->attachedObjects ? dynamic_cast<PlayerRing*>(s->attachedObjects->getFirstChild()) : nullptr;
    }

    // Matches on the start of the text, so whatever follows the word doesn't matter. Other effects
    // in the layer fail the cast and are passed over.
    static int countOverheatTexts(GameController* gc)
    {
        int n = 0;
        for (ZeqBase* c = gc->effectsLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* text = dynamic_cast<FloatingText*>(c); text && text->text.starts_with(u"OVERHEAT")) ++n;
        return n;
    }

    // Declared before game because members are destroyed in reverse order, and the game needs its
    // engine until the end.
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

TEST_F(PlayerObjectTest, TheRecordsShipIsBuiltOnBothPeersAndBecomesActive)
{
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        PlayerObject* s = ship(peer);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->playerOwner.get(), game->player(peer));
        EXPECT_NE(s->launcher, nullptr);
        // 10 is the start weapon's type, so a new ship has the start weapon at level 0 without a
        // test having set it.
        EXPECT_EQ(s->getWeaponType(), 10);
        EXPECT_EQ(s->getWeaponLevel(), 0);
        ASSERT_NE(s->findPrimaryCircle(), nullptr);
        EXPECT_EQ(s->findPrimaryCircle()->radius, 18.0f);
    }
    // runUntil gives false when the 5 seconds run out, so a ship stuck in its entry fails here
    // instead of hanging the test.
    ASSERT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0));
    game->expectSameObjects();
}

TEST_F(PlayerObjectTest, AShipKnowsItsWeaponFromTheWeaponObjectAsALateJoinerReceivesIt)
{
    // Set on the server alone; the two frames that follow carry the weapon to the client.
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->setWeapon(GatlingWeapon::TYPE, 7); });
    game->frames(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(ship(peer)->getWeaponType(), GatlingWeapon::TYPE);
        EXPECT_EQ(ship(peer)->getWeaponLevel(), 7);
    }
    // A peer that joins later builds the ship from its state, which holds the weapon object but
    // never ran the set-weapon call.
    PlayerObject joined;
    GatlingWeapon gatling;
    gatling.powerLevel = 7;
    // Assigned directly, so the type and level read below can come from nothing but the weapon
    // object.
    joined.weapon = &gatling;
    EXPECT_EQ(joined.getWeaponType(), GatlingWeapon::TYPE);
    EXPECT_EQ(joined.getWeaponLevel(), 7);
    // With no weapon the ship answers with the start type. Clearing the pointer also matters for
    // lifetime: gatling is declared after joined and so is destroyed before it.
    joined.weapon = nullptr;
    EXPECT_EQ(joined.getWeaponType(), PlayerObject::START_WEAPON_TYPE);
}

TEST_F(PlayerObjectTest, EntryRunsThroughResetEnteringAndActiveOnBothPeersUnderItsShield)
{
    PlayerObject* built = buildShip();
    ShipTestEnemy* enemy = nullptr;
    game->on(Peer::SERVER, [&] {
        enemy = new ShipTestEnemy;
        game->server->registerObject(enemy, 0);
        game->controller(Peer::SERVER)->enemyLayer->netAddChild(enemy);
    });
    // The same id names the ship on both peers, so each copy is looked up by it. The lookup is
    // repeated at every check, and a copy that has gone shows up as null rather than as a stale
    // pointer.
    const int32_t id = built->objectUID;
    auto copy = [&](Peer peer) { return dynamic_cast<PlayerObject*>(game->role(peer).lookupObject(id)); };
    game->frame();
    // An ASSERT inside a lambda leaves the lambda, not the test. Here it keeps a missing copy from
    // being dereferenced on the next line.
    auto expectState = [&](int32_t wanted, const char* when) {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            ASSERT_NE(copy(peer), nullptr) << when;
            EXPECT_EQ(copy(peer)->state, wanted) << when << (peer == Peer::SERVER ? " server" : " client");
        }
    };
    // Frames are 1/60 s; each check stands a few frames clear of the change.
    expectState(PlayerObject::RESET, "t=0");
    // Frames add up from the single one run above: 1 + 27 = 28 frames, or 28 / 60 = 0.47 s.
    game->frames(27);
    expectState(PlayerObject::RESET, "t=0.47");
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_FALSE(copy(peer)->findPrimaryCircle()->bEnabled) << "disabled before the entry";
    // 64 frames in all, about 1.07 s, so the change from RESET to ENTERING lies between the two
    // checks.
    game->frames(36);
    expectState(PlayerObject::ENTERING, "t=1.05");
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_TRUE(copy(peer)->findPrimaryCircle()->bEnabled);
        PlayerRing* ring = ringOf(copy(peer));
        ASSERT_NE(ring, nullptr);
        // With about 3 s left at 1.07 s the ring should end near 4.07 s. The two hits below are
        // placed on either side of that moment.
        EXPECT_NEAR(ring->timeLeft, 3.0, 0.1);
        EXPECT_TRUE(copy(peer)->isShielded());
    }
    // 116 frames in all are 1.93 s, and the 8 after that make 124, or 2.07 s. The ship must turn
    // ACTIVE within those 8 frames.
    game->frames(52);
    expectState(PlayerObject::ENTERING, "t=1.93");
    game->frames(8);
    expectState(PlayerObject::ACTIVE, "t=2.07");

    // Shielded at t = 3.5: a hit changes nothing.
    game->runUntil([] { return false; }, 1.45);
    CollisionCircle* circle = built->findPrimaryCircle();
    // The damage is given straight to the ship's own circle on the server, so the test doesn't
    // depend on the two objects touching.
    game->on(Peer::SERVER, [&] { circle->damageOwner(enemy, 100, 0, built->position); });
    game->frame();
    expectState(PlayerObject::ACTIVE, "hit at t=3.5");
    // At t = 4.2 the ring is gone and the ship is lost at once.
    game->runUntil([] { return false; }, 0.7);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_EQ(ringOf(copy(peer)), nullptr) << "the ring removed itself";
    game->on(Peer::SERVER, [&] { circle->damageOwner(enemy, 100, 0, built->position); });
    game->frame();
    expectState(PlayerObject::DESTROYED, "hit at t=4.2");
}

TEST_F(PlayerObjectTest, TheRingPulsesThenBurstsOutAndFades)
{
    // The inner radius is half the outer one in each row, and the radii are rounded to one
    // decimal, hence the tolerance of 0.05. Alpha is compared exactly in all rows, so the -1 is an
    // expected result and not a mark for a skipped check.
    struct Row {
        double left;
        float outer;
        float inner;
        int32_t alpha;
    } rows[] = {
        {0.2, 438.3f, 219.2f, 129},
        {0.0, 850.0f, 425.0f, 0},
        {std::numbers::pi / 4.0, 100.0f, 50.0f, -1},
    };
    for (const Row& row : rows) {
        const PlayerRing::Look look = PlayerRing::lookAt(row.left);
        EXPECT_NEAR(look.outer, row.outer, 0.05f) << row.left;
        EXPECT_NEAR(look.inner, row.inner, 0.05f) << row.left;
        EXPECT_EQ(look.alpha, row.alpha) << row.left;
    }

    // A step longer than what is left ends at exactly 0, and the server removes the ring then.
    PlayerObject* built = buildShip();
    // The ring isn't there when the ship is built; it comes with the entry, about a second later,
    // so the test waits for it.
    ASSERT_TRUE(game->runUntil([&] { return ringOf(built) != nullptr; }, 2.0));
    PlayerRing* ring = ringOf(built);
    const int32_t ringId = ring->objectUID;
    PlayerRing* clientRing = dynamic_cast<PlayerRing*>(game->client->lookupObject(ringId));
    ASSERT_NE(clientRing, nullptr);
    EXPECT_TRUE(ring->bHidden) << "the server never draws it";
    // Ten seconds against the roughly three that are left. The client's copy is stepped first,
    // while the server's ring still exists, because the server's own step marks the ring dead.
    game->on(Peer::CLIENT, [&] { clientRing->tick(0.0, 10.0); });
    EXPECT_EQ(clientRing->timeLeft, 0.0);
    EXPECT_EQ(clientRing->lastOuter, 850.0f);
    // The top byte of the colour is its alpha, which must agree with the 0 that lookAt gives for
    // no time left.
    EXPECT_EQ(clientRing->color >> 24, 0u);
    game->on(Peer::SERVER, [&] { ring->tick(0.0, 10.0); });
    EXPECT_TRUE(ring->bDead);
}

TEST_F(PlayerObjectTest, OverheatingLastsUntilTheCoolantIsFullAndWarnsOnTheClientOnly)
{
    ASSERT_TRUE(game->runUntil([&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE; }, 5.0));
    PlayerObject* s = ship(Peer::SERVER);
    game->on(Peer::SERVER, [&] { s->setCoolant(0.0f); });
    game->frame();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT})
        EXPECT_TRUE(ship(peer)->isOverheated());
    EXPECT_EQ(countOverheatTexts(game->controller(Peer::CLIENT)), 1);
    EXPECT_EQ(countOverheatTexts(game->controller(Peer::SERVER)), 0);
    // Starts at 1 because the frame run above has already refilled some coolant. The limit of 400
    // frames, about 6.7 s, ends the loop if the ship never recovers.
    int frames = 1;
    while (s->isOverheated() && frames < 400) {
        game->frame();
        ++frames;
    }
    // 1 / 0.35 s to refill.
    EXPECT_NEAR(frames / 60.0, 1.0 / 0.35, 0.05);
    // An exact comparison: the last step must stop at full, not run past it. The frame after it
    // lets the client hear that the overheating has ended.
    EXPECT_EQ(s->getCoolant(), 1.0f);
    game->frame();
    EXPECT_FALSE(ship(Peer::CLIENT)->isOverheated());
    EXPECT_EQ(countOverheatTexts(game->controller(Peer::CLIENT)), 0) << "the text lived 1.5 s";

    game->on(Peer::SERVER, [&] { s->setCoolant(-3.0f); });
    // Coolant is held as whole millionths, so full is 1000000. Both values are read on the server
    // right after the call, with no frame between that could refill or spend any.
    EXPECT_EQ(s->coolant.get(), 0) << "clamped into [0, 1]";
    game->on(Peer::SERVER, [&] { s->setCoolant(7.0f); });
    EXPECT_EQ(s->coolant.get(), 1000000);
}

TEST_F(PlayerObjectTest, AWeakerRecoilNeverCutsAStrongerOneShort)
{
    PlayerObject* s = ship(Peer::SERVER);
    // The local call changes this copy alone. Strength is the distance from 0: -8 arriving while
    // the offset is at -16 changes neither value nor rate.
    s->local_recoil(-16.0f, 4.0f);
    s->local_recoil(-8.0f, 4.0f);
    EXPECT_EQ(s->recoilOffset.value, -16.0f);
    EXPECT_EQ(s->recoilOffset.rate, 4.0f);
    // Puts the offset halfway back by hand. Now -16 is the stronger one and takes over.
    s->recoilOffset.value = -8.0f;
    s->local_recoil(-16.0f, 4.0f);
    EXPECT_EQ(s->recoilOffset.value, -16.0f);
    // Quadratic ease-out back to 0 in 1/rate seconds.
    s->recoilOffset.tick(0.0, 0.125);
    EXPECT_FLOAT_EQ(s->recoilOffset.value, -16.0f * 0.25f);
    s->recoilOffset.tick(0.0, 0.125);
    EXPECT_EQ(s->recoilOffset.value, 0.0f);

    // Drops the calls sent while the game started, so the list below holds what this one recoil
    // sent.
    game->clearSentCalls();
    game->on(Peer::SERVER, [&] { s->recoil(-16.0f, 4.0f); });
    const auto calls = game->sentCalls(Peer::SERVER, "RPCPlayerObjectRecoil");
    ASSERT_EQ(calls.size(), 1u);
    // Two bytes for each of the two arguments. The explicit length is needed because the bytes
    // include zeros, and a plain literal would end at the first.
    EXPECT_EQ(calls[0].arguments, std::string("\x00\xCC\x00\x44", 4));
}

TEST_F(PlayerObjectTest, BankFollowsTheSidewaysInputAndSettlesAtExactlyZero)
{
    PlayerObject* s = ship(Peer::CLIENT);
    s->bank = 0.0f;
    // 15 steps of 1/60 s at 4 per second add up to 1. The input of 2 is beyond full bank and must
    // not carry it past 1. Summing leaves a small rounding error, hence the tolerance; the 16th
    // step meets the limit and is exact.
    for (int i = 0; i < 15; ++i)
        s->updateBank(2.0f, 1.0 / 60.0);
    EXPECT_NEAR(s->bank, 1.0f, 1e-5f) << "a quarter second at 4 per second";
    s->updateBank(2.0f, 1.0 / 60.0);
    EXPECT_EQ(s->bank, 1.0f);
    for (int i = 0; i < 15; ++i)
        s->updateBank(0.0f, 1.0 / 60.0);
    EXPECT_NEAR(s->bank, 0.0f, 1e-5f);
    s->updateBank(0.0f, 1.0 / 60.0);
    EXPECT_EQ(s->bank, 0.0f) << "never past 0";
    // 0.1 s at 4 per second moves the bank by 0.4 towards the input's side.
    s->updateBank(-1.0f, 0.1);
    EXPECT_FLOAT_EQ(s->bank, -0.4f);
    // A full second would move it by 4, far past level, so the step has to be cut to the 0.4 that
    // is left.
    s->updateBank(0.0f, 1.0);
    EXPECT_EQ(s->bank, 0.0f);

    // Quadrants are centred on the axes, not bounded by them: 0 spans 0 plus or minus a quarter of
    // pi. A heading on a boundary belongs to the next quadrant, so pi / 4 gives 1 and 7 pi / 4
    // wraps round to 0. A small negative heading is still in 0.
    struct Row {
        float heading;
        int32_t quadrant;
    } rows[] = {{std::numbers::pi_v<float> / 4.0f, 1},
                {-0.1f, 0},
                {std::numbers::pi_v<float>, 2},
                {5.0f, 3},
                {7.0f * std::numbers::pi_v<float> / 4.0f, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(PlayerObject::headingQuadrant(row.heading), row.quadrant) << row.heading;
}

TEST_F(PlayerObjectTest, SayShowsTheLanguageTextForAnIdAndTheGivenTextOtherwise)
{
    PlayerObject* s = ship(Peer::CLIENT);
    // Id 0 selects the given text, and a duration of 0 leaves the time to the ship: these ten
    // characters get 2.5 s. One frame has passed by the time of the check.
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->say(0, u"0123456789", 0.0f); });
    game->frame();
    EXPECT_NEAR(s->speechBubble.remaining, 2.5 - 1.0 / 60.0, 1e-6);
    // A duration above 0 is used as given, whatever the length of the text.
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->say(956, u"ignored", 1.0f); });
    game->frame();
    EXPECT_NEAR(s->speechBubble.remaining, 1.0 - 1.0 / 60.0, 1e-3);
    EXPECT_EQ(ship(Peer::SERVER)->speechBubble.remaining, 0.0) << "the server shows no bubble";
}

TEST_F(PlayerObjectTest, TheMinimumPowerFlagRaisesLowLevelsInASoloGame)
{
    PlayerObject* s = ship(Peer::SERVER);
    game->on(Peer::SERVER, [&] {
        s->setWeapon(0, 2);
        EXPECT_EQ(s->getWeaponLevel(), 2) << "no minimum-power flag";
        // The flag is set on the server's controller, which is where the level is decided. Level 2
        // is then raised to 5, while the same call without the flag kept 2.
        game->controller(Peer::SERVER)->unlockables[17] = true;
        s->setWeapon(0, 2);
        EXPECT_EQ(s->getWeaponLevel(), 5);
        game->controller(Peer::SERVER)->unlockables[17] = false;
    });
}

TEST_F(PlayerObjectTest, ARestoredWeaponLevelIsHeldToTheProfilesUnlessThePartIsPartial)
{
    testsupport::TestGlobal testGlobal;
    // A reference into the profiles, not a copy: the level that saving writes is seen through it,
    // and the rows below set the level that restoring reads.
    ProfileData& profile = global->profiles.getCurrentProfile();
    PlayerObject* s = ship(Peer::SERVER);
    game->on(Peer::SERVER, [&] { s->setWeapon(1, 12); });
    ObjectPacket out(0);
    // One method does both directions. This packet is empty and gets written; the ones made from
    // its bytes below are read.
    s->serializeSaveState(false, out);
    EXPECT_EQ(profile.powerLevel, 12) << "writing keeps the level in the profile";

    // The saved level is 12. A full restore takes the lower of that and the profile's level: 8
    // gives 8, and 20 still gives 12. A partial one ignores the profile, so 12 survives a profile
    // level of 8.
    struct Row {
        bool partial;
        int32_t profileLevel;
        int32_t restored;
    } rows[] = {{false, 8, 8}, {true, 8, 12}, {false, 20, 12}};
    for (const Row& row : rows) {
        profile.powerLevel = row.profileLevel;
        // A new packet over the same bytes for each row, because reading uses a packet up.
        ObjectPacket in(0, out.data(), out.getLength());
        game->on(Peer::SERVER, [&] { s->serializeSaveState(row.partial, in); });
        // Reading must take exactly as many bytes as writing produced, or whatever follows the
        // ship in a save would be read from the wrong place.
        EXPECT_EQ(in.remaining(), 0);
        game->frame();
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_EQ(ship(peer)->getWeaponType(), 1);
            EXPECT_EQ(ship(peer)->getWeaponLevel(), row.restored) << row.partial << " " << row.profileLevel;
        }
    }
}

TEST_F(PlayerObjectTest, TheWantedPositionIsClampedToThePlayAreaAndTheClientKeepsItsOwnUnlessSettled)
{
    PlayerObject* s = ship(Peer::SERVER);
    const FloatRect area = game->controller(Peer::SERVER)->playArea;
    game->on(Peer::SERVER, [&] {
        game->player(Peer::SERVER)->wantedPosition = V3(1.0e5f, -1.0e5f, 7.0f);
        // A step of no length takes the record's wanted position over without moving time on. Both
        // coordinates lie far outside the area; y grows upwards, so the large negative one ends at
        // the bottom edge. The z value passes through unclamped.
        s->tick(0.0, 0.0);
    });
    EXPECT_EQ(s->wantedPosition.x, area.right);
    EXPECT_EQ(s->wantedPosition.y, area.bottom);
    EXPECT_EQ(s->wantedPosition.z, 7.0f);

    // The client's own ship follows the server's position only when the player has settled.
    PlayerObject* own = ship(Peer::CLIENT);
    own->wantedPosition = V3(10.0f, 20.0f, 0.0f);
    // Without the settled flag the server's position is dropped, so the player's own steering
    // isn't pulled back by an older position.
    game->on(Peer::CLIENT, [&] { own->local_syncPosition(V3(50.0f, 60.0f, 0.0f), false); });
    EXPECT_EQ(own->wantedPosition.x, 10.0f);
    game->on(Peer::CLIENT, [&] { own->local_syncPosition(V3(50.0f, 60.0f, 0.0f), true); });
    EXPECT_EQ(own->wantedPosition.x, 50.0f);
    EXPECT_EQ(own->wantedPosition.y, 60.0f);
}

// The solo pair with the local player's controls read: the keyboard's keys as the test holds
// them, the mouse at a point the test sets and moves.
struct ShipEntryTest : ::testing::Test {
    static constexpr int32_t KEY_RIGHT_ARROW = 205;
    ShipEntryTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), keys(engine)
    {
        GameConfiguration& c = settings.configuration;
        c.keys[KEYACTION_RIGHT][0] = KEY_RIGHT_ARROW;
        c.sensitivity = 0;
        c.mouseButtonFire = 0;
        input().setInputMode(INPUT_MODE_MOUSE);
        // Where the menus left the pointer: above and right of the middle of an 800 x 600 screen.
        input().pointerPosition = V3(600.0f, 450.0f, 0.0f);
        // Built last, so the key binding, input mode and pointer position are already in place
        // when the first ship flies in.
        game = std::make_unique<testsupport::PeerGame>(engine);
    }
    ~ShipEntryTest() override { game.reset(); }
    ZeqInput& input() const { return *engine.engine->pZeqInput; }
    PlayerInfo* own() const { return game->player(Peer::CLIENT); }
    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(game->player(peer)->ship.get()); }
    // Asks the ship's own rule for the point, with the client's current heading and play area, so
    // the rows compare against the same calculation the game uses.
    V3 entry() const
    {
        const GameController* gc = game->controller(Peer::CLIENT);
        return PlayerObject::entryPoint(gc->heading.value, gc->playArea);
    }
    // The pointer as the mouse moves it in one frame.
    void movePointer(float dx)
    {
        // Position and motion are changed together, as a real move would do. The motion is cleared
        // after the frame, or the next frame would count the same move again.
        input().pointerPosition.x += dx;
        input().pointerMotion = V3(dx, 0.0f, 0.0f);
        game->frame();
        input().pointerMotion = V3();
    }
    // Waits for half a second in ACTIVE on the client, not just for the state, so both peers have
    // had time to agree on the position. Gives false after 5 seconds.
    bool flownIn()
    {
        return game->runUntil(
            [&] { return ship(Peer::CLIENT)->state == PlayerObject::ACTIVE && ship(Peer::CLIENT)->timeInState > 0.5; },
            5.0);
    }

    // The order matters: keys and game are built from the engine, and the game, declared last, is
    // the first to be destroyed.
    testsupport::NetTestEngine engine;
    testsupport::TestGlobal settings;
    testsupport::HeldKeys keys;
    std::unique_ptr<testsupport::PeerGame> game;
};

// A ship that flies in (the game's start, then each new life) waits at its entry point, the bottom
// middle of the play area, on both peers, with the pointer left elsewhere. The keys move it from
// there at once; the pointer takes over once it has moved more than two pixels or pressed.
TEST_F(ShipEntryTest, TheShipWaitsAtItsEntryUntilThePlayerSteers)
{
    enum Steering { NONE, NUDGE, MOVE, PRESS, KEY };
    struct Row {
        const char* name;
        Steering steering;
        bool bFollowsPointer;
    } rows[] = {
        {"the game's start, untouched", NONE, false},
        {"a new life, the pointer nudged a pixel", NUDGE, false},
        {"a new life, the pointer moved three pixels", MOVE, true},
        {"a new life, a press", PRESS, true},
        {"a new life, the right key", KEY, false},
    };
    const GameController* gc = game->controller(Peer::CLIENT);
    ASSERT_NEAR(gc->heading.value, std::numbers::pi_v<float> / 2.0f, 1e-3f);
    EXPECT_NEAR(entry().x, 0.0f, 1e-3f);
    EXPECT_EQ(entry().y, gc->playArea.bottom);
    // The first row uses the ship the game starts with. Each later row destroys the ship on the
    // server and waits for the next life.
    bool bFirst = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!bFirst) {
            game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->netGotoState(PlayerObject::DESTROYED, 0.0); });
            // The client must learn of the loss before flownIn is asked; otherwise its old ship,
            // long ACTIVE, would satisfy the wait at once.
            game->frames(2);
        }
        bFirst = false;
        ASSERT_TRUE(flownIn());
        const V3 at = entry();
        EXPECT_NEAR(own()->localWantedPosition.x, at.x, 1e-3f);
        EXPECT_EQ(own()->localWantedPosition.y, at.y);
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            EXPECT_NEAR(ship(peer)->wantedPosition.x, at.x, 0.5f);
            EXPECT_NEAR(ship(peer)->wantedPosition.y, at.y, 0.5f);
        }
        switch (row.steering) {
        case NONE:
            game->frames(30);
            break;
        case NUDGE:
            // One pixel is under the threshold, so the ship must stay where it is.
            movePointer(1.0f);
            break;
        case MOVE:
            // Neither move is more than two pixels by itself; their sum of three is. The row
            // therefore needs motion to be added up over frames.
            movePointer(1.0f);
            movePointer(2.0f);
            break;
        case PRESS: {
            TouchPoint* press = input().addTouchPoint(V3(), 1, 0, 0.0);
            press->bDown = true;
            game->frame();
            // The press is taken away after its one frame so that it can't steer the ship of the
            // next row.
            input().pointerList.deleteChildren();
            break;
        }
        case KEY:
            keys.next({KEY_RIGHT_ARROW});
            game->frames(10);
            keys.next({});
            break;
        }
        game->frames(2);
        // Measured from the middle of the 800 x 600 screen, 400 and 300. The pointer isn't put
        // back between rows: after the nudge and the two moves it stands at 604, so the target is
        // 204 by 150 before scaling.
        const V3 pointerTarget(input().pointerPosition.x - 400.0f, input().pointerPosition.y - 300.0f, 0.0f);
        if (row.bFollowsPointer) {
            EXPECT_NEAR(own()->localWantedPosition.x, pointerTarget.x * gc->pixelScale, 1e-3f);
            EXPECT_NEAR(own()->localWantedPosition.y, pointerTarget.y * gc->pixelScale, 1e-3f);
        } else if (row.steering == KEY) {
            // The key moves the ship sideways from the entry point. An unchanged y shows that the
            // pointer, which is well above it, hasn't taken over.
            EXPECT_GT(own()->localWantedPosition.x, at.x + 1.0f);
            EXPECT_EQ(own()->localWantedPosition.y, at.y);
        } else {
            EXPECT_NEAR(own()->localWantedPosition.x, at.x, 1e-3f);
            EXPECT_EQ(own()->localWantedPosition.y, at.y);
        }
    }
}

} // namespace

TEST_F(PlayerObjectTest, TheFireKeyFiresTheStartWeaponAndItsShotsAreTheSameOnBothPeers)
{
    ASSERT_TRUE(game->runUntil([&] {
        return ship(Peer::SERVER)->state == PlayerObject::ACTIVE && ship(Peer::CLIENT)->state == PlayerObject::ACTIVE;
    }));
    ASSERT_EQ(ship(Peer::SERVER)->getWeaponType(), PlayerObject::START_WEAPON_TYPE);
    ASSERT_TRUE(game->objectsOf<Bullet>(Peer::SERVER).empty());
    // The start weapon at level 0 on the wire: two plain variable-length integers.
    game->clearSentCalls();
    game->on(Peer::SERVER, [&] { ship(Peer::SERVER)->setWeapon(PlayerObject::START_WEAPON_TYPE, 0); });
    const auto setWeapon = game->sentCalls(Peer::SERVER, "RPCPlayerObjectSetWeapon");
    ASSERT_EQ(setWeapon.size(), 1u);
    // 0x0A is the start weapon's type 10 and the zero byte is its level. The length is given
    // because that zero would otherwise end the string.
    EXPECT_EQ(setWeapon[0].arguments, std::string("\x0A\x00", 2));

    // The player holds fire: the client's record sends it with its input once per network tick.
    // The streaks leave the screen quickly, so each frame's shots are compared as they fly.
    PlayerInfo* own = game->player(Peer::CLIENT);
    size_t framesWithShots = 0;
    for (int i = 0; i < 60; ++i) {
        // Noted again before each frame, so fire counts as held for the whole second.
        game->on(Peer::CLIENT, [&] { own->notePendingInput(true, false, false, 0, 0); });
        game->frame();
        const auto onServer = game->objectsOf<Bullet>(Peer::SERVER);
        const auto onClient = game->objectsOf<Bullet>(Peer::CLIENT);
        if (onServer.empty()) continue;
        ++framesWithShots;
        for (const Bullet* shot : onServer) {
            // Shots are paired by identity, not by their place in the lists, since the peers
            // needn't hold the same number at a given moment.
            const Bullet* copy = game->copyOn(Peer::CLIENT, shot);
            if (!copy) continue; // launched this frame, on its way to the client
            EXPECT_EQ(copy->getClass(), shot->getClass());
            EXPECT_EQ(shot->parent, game->controller(Peer::SERVER)->playerShotLayer);
        }
        // Allows the client one shot more than the server, for one that the server has already
        // removed and the client still shows.
        EXPECT_LE(onClient.size(), onServer.size() + 1);
    }
    EXPECT_TRUE(game->player(Peer::SERVER)->bFire);
    // The loop skips frames without shots, so without this count it would pass even if nothing had
    // been fired.
    EXPECT_GT(framesWithShots, 10u) << "the start weapon fired nothing";
    // Half a second without new input lets calls still on their way arrive, so that the two peers
    // can be compared object by object.
    for (int i = 0; i < 30; ++i)
        game->frame();
    game->expectSameObjects();
    // Both peers must also have drawn the same random numbers, or later shots would differ between
    // them.
    game->expectSameRandom();
}
