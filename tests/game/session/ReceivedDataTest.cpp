// What a client does with damaged data from its server: calls and states that name the wrong
// kind of object, a HUD line or a bonus that does not exist are refused or dropped, never
// followed into a crash.
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/NavEnemy.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/player/weapons/HypergunWeapon.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::Peer;

namespace
{

// Feeds a client damaged input in two ways: some tests serialize a call from hand-written bytes
// and ask whether the read failed, the others hand wrong arguments straight to the checks and
// handlers behind it. Each test gets its own engine and game, so scores and counters begin afresh.
// Work that must happen as the client goes through game->on with the client peer, while plain
// lookups and the part checks are made directly.
struct ReceivedDataTest : ::testing::Test {
    ReceivedDataTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
    }
    // The game is built from the engine, so it is let go here while the engine still stands.
    ~ReceivedDataTest() override { game.reset(); }

    // Reads a call of the class from bytes that `write` puts down, as the client receives it;
    // whether the call was refused.
    bool refused(const char16_t* className, const std::function<void(Packet&)>& write)
    {
        bool bError = false;
        game->on(Peer::CLIENT, [&] {
            Packet bytes(PACKET_NETWORK);
            write(bytes);
            // Without the rewind the call would not start reading at the first byte written.
            bytes.rewindToRead();
            ClassRecord* record = RuntimeClassManager::getInstance()->findClassName(className);
            // A failed ASSERT leaves only this lambda: the failure is recorded, but refused()
            // still returns false and the calling test goes on.
            ASSERT_NE(record, nullptr) << "no class";
            std::unique_ptr<RPC> call(record->create<RPC>());
            // The call is read but never executed, so a refusal has to show as a read error on the
            // packet.
            call->serialize(bytes);
            bError = bytes.hasReadError();
        });
        return bError;
    }

    // Declared before the game because the game's constructor takes it; members are destroyed in
    // reverse order.
    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
};

} // namespace

TEST_F(ReceivedDataTest, AMessageForALineTheHudLacksIsRefused)
{
    GameController* gc = game->controller(Peer::CLIENT);
    // The list mixes messengers on both sides of the check, with negative and large ones; what to
    // expect comes from isMessenger, so the test holds reading and that check to the same answer.
    for (int32_t messenger : {1, 2, 3, 9, 0, 4, 5, -1, 100}) {
        SCOPED_TRACE(messenger);
        const bool bKnown = GameController::isMessenger(messenger);
        EXPECT_EQ(refused(u"RPCGameControllerSetMessage",
                          [&](Packet& p) {
                              // The fields go down in the order the call reads them. Only the
                              // messenger varies between rounds, so a refusal can be put down to
                              // it alone.
                              p.doPointer(gc);
                              int32_t m = messenger, id = 0;
                              UString text = u"hello";
                              float duration = 1.0f;
                              p.doVarInt(m);
                              p.doVarInt(id);
                              p.doUString(text, GameController::MAX_MESSAGE);
                              p.doFloat16(duration);
                          }),
                  !bKnown);
    }
}

TEST_F(ReceivedDataTest, ABonusOfAnUnknownKindIsDroppedWithoutPoints)
{
    PlayerInfo* record = game->player(Peer::CLIENT);
    // Compared with itself afterwards, so the test does not depend on what the score starts at.
    const int32_t score = record->score.get();
    game->on(Peer::CLIENT, [&] {
        // The first two calls step outside the kinds at either end, at BONUS_KINDS and at -1; the
        // third names kind 3 with a negative second argument, which must leave the score alone as
        // well.
        record->local_giveBonus(PlayerInfo::BONUS_KINDS, 1);
        record->local_giveBonus(-1, 1);
        record->local_giveBonus(3, -5);
    });
    EXPECT_EQ(record->score.get(), score);
}

TEST_F(ReceivedDataTest, AShipStateMayNameOnlyHoldersAndAWeaponAsItsParts)
{
    auto* ship = dynamic_cast<PlayerObject*>(game->player(Peer::CLIENT)->ship.get());
    ASSERT_NE(ship, nullptr);
    // Held as plain ZeqBase pointers, the type that lets the cases below put a ship or a
    // controller where a holder belongs.
    ZeqBase* attached = ship->attachedObjects;
    ZeqBase* docks = ship->docks;
    ZeqBase* weapon = ship->weapon;
    EXPECT_TRUE(ship->partsFit(attached, docks, weapon)) << "the ship's own parts";
    // Null in every place is accepted, so a missing part alone is no reason to refuse a state.
    EXPECT_TRUE(ship->partsFit(nullptr, nullptr, nullptr));
    EXPECT_FALSE(ship->partsFit(ship, docks, weapon)) << "the ship itself";
    // The same holder passed in first place above, so what is refused here is its second
    // appearance.
    EXPECT_FALSE(ship->partsFit(attached, attached, weapon)) << "one holder twice";
    EXPECT_FALSE(ship->partsFit(game->controller(Peer::CLIENT), docks, weapon)) << "a context as a holder";
    EXPECT_FALSE(ship->partsFit(attached, docks, ship)) << "a ship as the weapon";
}

TEST_F(ReceivedDataTest, TheControllersStateMayNameEachContextAndLayerOnceAndLayersOnlyAsHolders)
{
    GameController* gc = game->controller(Peer::CLIENT);
    Context* contexts[4] = {gc->backgroundContext, gc->overlayContext, gc->worldContext, gc->hudContext};
    // Slot 0 is the queue of pending objects and layer i sits in slot i + 1, hence one slot more
    // than there are layers. Slot 5 below is therefore layers[4], and slot 6 is layers[5].
    ZeqBase* holders[GameController::LAYER_COUNT + 1];
    holders[0] = gc->pendingObjects;
    for (int32_t i = 0; i < GameController::LAYER_COUNT; ++i)
        holders[i + 1] = gc->layers[i];
    EXPECT_TRUE(gc->worldPartsFit(contexts, holders)) << "the game's own parts";

    // Swaps one slot, asks, and puts the old object back, so each case differs from the game's own
    // parts in a single place.
    auto withHolder = [&](int32_t index, ZeqBase* object) {
        ZeqBase* kept = holders[index];
        holders[index] = object;
        const bool bFits = gc->worldPartsFit(contexts, holders);
        holders[index] = kept;
        return bFits;
    };
    EXPECT_FALSE(withHolder(5, holders[6])) << "a layer twice";
    EXPECT_FALSE(withHolder(5, gc)) << "the controller itself";
    EXPECT_FALSE(withHolder(5, gc->worldContext)) << "a context as a layer";
    EXPECT_FALSE(withHolder(0, game->player(Peer::CLIENT))) << "a record as the queue";
    EXPECT_TRUE(withHolder(5, nullptr)) << "a layer not yet known";

    Context* keptOverlay = contexts[1];
    // Slot 1 held the overlay; now slots 1 and 2 both name the world context, while the holders
    // are all in order.
    contexts[1] = contexts[2];
    EXPECT_FALSE(gc->worldPartsFit(contexts, holders)) << "the world context twice";
    contexts[1] = keptOverlay;
}

TEST_F(ReceivedDataTest, AWeaponWithoutAPlayerFiresNothing)
{
    game->on(Peer::CLIENT, [&] {
        HypergunWeapon weapon;
        // Built directly instead of read from bytes, so this exercises execute() with a weapon
        // that exists but belongs to nobody.
        RPCWeaponFire call(&weapon, V3(), 0.0f);
        call.execute();
        EXPECT_EQ(weapon.getFirstChild(), nullptr);
    });
    // The game is new for this test, so the count can be compared with zero outright.
    EXPECT_EQ(game->controller(Peer::CLIENT)->waveStatistics.shotsFired.get(), 0);
}
