// The chained bubble on the two-peer bench: its construct call's bytes, the pop when a link dies
// (credited to a random player's ship, or to nobody without one), hits that never hurt, the
// blinking, the anchor's intangibility, and what a late joiner learns.
#include "game/enemies/bubbles/Bubble.h"

#include "engine/media/images/Skin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/saucers/UfoWreck.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "tests/game/enemies/saucers/SaucerBench.h"

#include <cmath>

namespace bubble_test
{

using namespace saucertest;

namespace
{

// The construct call goes in as a callback, so spawnWith can run it on the new bubble as part of
// the spawn. Pass null as the second object for a bubble that hangs on its anchor alone. The times
// are in seconds: delay is the length of the first visible spell, after which hidden and visible
// spells of the given lengths take turns. A delay of 999 therefore keeps a bubble visible for a
// whole test.
Bubble* spawnBubble(EnemyBench& bench, ZeqBase* anchor, ZeqBase* second, float size, float delay, float visible,
                    float hidden)
{
    return spawnWith<Bubble>(bench, [&](Bubble* b) { b->construct(anchor, second, size, delay, visible, hidden); });
}

// The killer the server's kill call of the bubble named (null for none), on the server.
ZeqBase* killerSent(EnemyBench& bench)
{
    // Counts the calls sent since the last clearSentCalls(), so a test has to clear them just
    // before the death it looks at.
    const auto calls = bench.game->sentCalls(Peer::SERVER, "RPCBubbleOnKilled");
    EXPECT_EQ(calls.size(), 1u);
    ZeqBase* killer = nullptr;
    // The check above doesn't stop the function when it fails, so this return keeps calls[0] from
    // being read out of an empty list.
    if (calls.empty()) return killer;
    // The pointer is read back in the server's context, so the result can be compared with the
    // server's own ship.
    bench.onServer([&] {
        std::unique_ptr<Packet> args = calls[0].readArguments();
        args->doPointer2(killer);
    });
    return killer;
}

// Takes the id rather than the bubble, because the pointer can't be used once the object is
// deleted. One peer that still finds the id is enough for false.
bool goneEverywhere(EnemyBench& bench, int32_t id)
{
    for (Peer peer : bench.peers())
        if (bench.game->role(peer).lookupObject(id)) return false;
    return true;
}

} // namespace

using BubbleTest = SaucerTest;

TEST_F(BubbleTest, TheBubblesConstructCallCarriesItsValuesAsHalfFloatsAfterTheLinks)
{
    auto* anchor = bench->spawn<Quobling>();
    auto* second = bench->spawn<Quobling>();
    // Drops what the two spawns above sent, leaving the bubble's own construct call to be found.
    bench->game->clearSentCalls();
    Bubble* b = spawnBubble(*bench, anchor, second, 50.0f, 999.0f, 999.0f, 1.0f);
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCBubbleConstruct");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].targetId, b->objectUID);
    const std::string& args = calls[0].arguments;
    // More than eight bytes must be there, since the links come before the numbers. With fewer
    // than eight, the unsigned subtraction below would wrap round and substr would throw.
    ASSERT_GT(args.size(), 8u);
    // Four half floats of two bytes, low byte first, in the order size, delay, visible, hidden.
    // Size 50 is 0x5240 and so 40 52, 999 is 0x63CE and comes twice, and 1 is 0x3C00.
    EXPECT_EQ(args.substr(args.size() - 8), bytes({0x40, 0x52, 0xCE, 0x63, 0xCE, 0x63, 0x00, 0x3C}));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Bubble* copy = bench->twin(b, peer);
        ASSERT_NE(copy, nullptr);
        // A link must resolve to the peer's own copy of the creature, so it is compared with that
        // peer's twin and not with the server's pointer.
        EXPECT_EQ(copy->anchorLink.get(), bench->twin(anchor, peer));
        EXPECT_EQ(copy->secondLink.get(), bench->twin(second, peer));
        EXPECT_TRUE(copy->bNeedsSecond);
        EXPECT_EQ(copy->health.get(), 1);
        EXPECT_FALSE(copy->bCountsInStatistics);
        EXPECT_EQ(copy->state, Bubble::STATE_VISIBLE);
        // Drawn 2 x size wide; the circle is 0.45 of the skin's width.
        EXPECT_FLOAT_EQ(copy->baseScale, 100.0f / copy->pSkin->width);
        auto* circle = dynamic_cast<CollisionCircle*>(copy->circles.getFirstChild());
        ASSERT_NE(circle, nullptr);
        EXPECT_FLOAT_EQ(circle->baseRadius, 0.45f * copy->pSkin->width);
        EXPECT_FLOAT_EQ(circle->damageFactor, 0.0f);
    }
}

TEST_F(BubbleTest, ABubblePopsOnTheServerTickAfterALinkDiesCreditingAPlayersShip)
{
    struct Case {
        const char* name;
        bool bSecond;    // constructed with a second object
        bool bKillFirst; // the anchor dies (else the other object)
        bool bPops;
    };
    // Three ways to lose a creature: the anchor of a bubble with no second object, the second
    // object of a bubble built with one, and a bystander that was never linked. The last shows
    // that a death nearby isn't enough to pop the bubble.
    const Case cases[] = {
        {"anchor dies", false, true, true},
        {"required second dies", true, false, true},
        {"unlinked object dies", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* anchor = bench->spawn<Quobling>();
        auto* other = bench->spawn<Quobling>();
        bench->place(anchor, V3(-50.0f, 100.0f, 0.0f));
        bench->place(other, V3(50.0f, 100.0f, 0.0f));
        Bubble* b = spawnBubble(*bench, anchor, c.bSecond ? other : nullptr, 30.0f, 999.0f, 999.0f, 1.0f);
        bench->place(b, V3(0.0f, 100.0f, 0.0f));
        bench->step(2);
        // The ids are taken while all three objects live, as the pointers of the dead ones can't
        // be followed later.
        const int32_t id = b->objectUID;
        const int32_t anchorId = anchor->objectUID;
        const int32_t otherId = other->objectUID;
        bench->game->clearSentCalls();
        bench->clearSounds();
        bench->damage(c.bKillFirst ? anchor : other, nullptr, 100000, V3(0.0f, 100.0f, 0.0f));
        // Two steps leave room for the creature's death and for the server tick after it, on which
        // the bubble notices the broken link.
        bench->step(2);
        EXPECT_EQ(goneEverywhere(*bench, id), c.bPops);
        if (c.bPops) {
            // The bench's one ship is the expected pick, so the random choice of a player has a
            // known result here.
            EXPECT_EQ(killerSent(*bench), bench->ship(Peer::SERVER));
            EXPECT_EQ(bench->sounds(Peer::CLIENT, "bubblePop").size(), 1u);
        } else {
            EXPECT_TRUE(bench->game->sentCalls(Peer::SERVER, "RPCBubbleOnKilled").empty());
            // This bubble outlived its case and would otherwise stay for the next one.
            bench->onServer([&] { b->netDelete(); });
        }
        // Whichever of the two still lives goes before the next case.
        for (int32_t qid : {anchorId, otherId})
            bench->onServer([&] {
                // The look-up gives null for the creature that was killed, so the same loop serves
                // all the cases.
                if (ZeqBase* q = bench->game->role(Peer::SERVER).lookupObject(qid)) q->netDelete();
            });
        bench->step();
    }
}

TEST_F(BubbleTest, ABubbleWhosePlayerHasNoShipPopsWithoutAKiller)
{
    auto* anchor = bench->spawn<Quobling>();
    Bubble* b = spawnBubble(*bench, anchor, nullptr, 30.0f, 999.0f, 999.0f, 1.0f);
    bench->step();
    bench->dropShip();
    const int32_t score = bench->player(Peer::CLIENT)->score.get();
    bench->game->clearSentCalls();
    const int32_t id = b->objectUID;
    // The anchor is deleted, not shot: a link that simply vanishes pops the bubble too.
    bench->onServer([&] { anchor->netDelete(); });
    bench->step(2);
    EXPECT_TRUE(goneEverywhere(*bench, id));
    EXPECT_EQ(killerSent(*bench), nullptr);
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get(), score);
}

TEST_F(BubbleTest, HitsNeverHurtABubbleAndHiddenItDiesSilently)
{
    auto* anchor = bench->spawn<Quobling>();
    bench->place(anchor, V3(-50.0f, 100.0f, 0.0f));
    // Visible for three quarters of a second, then hidden for half, visible for half, and so on.
    Bubble* b = spawnBubble(*bench, anchor, nullptr, 30.0f, 0.75f, 0.5f, 0.5f);
    bench->place(b, V3(0.0f, 100.0f, 0.0f));
    bench->step();
    bench->clearSounds();
    // A hit of 1000 against a health of 1 would kill at once if it counted. It leaves the health
    // alone but starts the wobble and the glop sound.
    bench->hit(b, bench->playerShot(1.0f, 1000), b->position);
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(bench->twin(b, peer)->health.get(), 1);
        EXPECT_EQ(bench->twin(b, peer)->wobble.from, 1.0f);
    }
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "bubbleGlop").size(), 1u);
    // The limit of 1 second leaves some room over the 0.75 seconds of the first visible spell.
    ASSERT_TRUE(bench->stepUntil([&] { return bench->twin(b, Peer::CLIENT)->state == Bubble::STATE_HIDDEN; }, 1.0));
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        Bubble* copy = bench->twin(b, peer);
        EXPECT_EQ(copy->state, Bubble::STATE_HIDDEN);
        EXPECT_TRUE(copy->bHidden);
        EXPECT_FALSE(dynamic_cast<CollisionCircle*>(copy->circles.getFirstChild())->bEnabled);
    }
    // Hiding makes the pop sound although the bubble lives on.
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "bubblePop").size(), 1u);
    // Back after its hidden time.
    ASSERT_TRUE(bench->stepUntil([&] { return bench->twin(b, Peer::CLIENT)->state == Bubble::STATE_VISIBLE; }, 1.0));
    EXPECT_FALSE(bench->twin(b, Peer::CLIENT)->bHidden);
    EXPECT_TRUE(dynamic_cast<CollisionCircle*>(bench->twin(b, Peer::CLIENT)->circles.getFirstChild())->bEnabled);
    // Popped while hidden: not a sound.
    ASSERT_TRUE(bench->stepUntil([&] { return bench->twin(b, Peer::CLIENT)->state == Bubble::STATE_HIDDEN; }, 1.0));
    // Clears the pop of the second hiding, which would otherwise be taken for a sound of the
    // death. The bubble must still be hidden when it dies, so the deletion has to follow within
    // its half second.
    bench->clearSounds();
    const int32_t id = b->objectUID;
    bench->onServer([&] { anchor->netDelete(); });
    bench->step(2);
    EXPECT_TRUE(goneEverywhere(*bench, id));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "bubblePop").empty());
}

TEST_F(BubbleTest, ABubbleTakesOverItsAnchorsIntangibility)
{
    auto* anchor = bench->spawn<Quobling>();
    Bubble* b = spawnBubble(*bench, anchor, nullptr, 30.0f, 999.0f, 999.0f, 1.0f);
    // Goes on, off and on again, so a bubble that copied the flag just once would fail. The flag
    // is set on the server's anchor alone, and the steps carry it to the bubble on both peers.
    for (bool bIntangible : {true, false, true}) {
        bench->onServer([&] { anchor->setIntangible(bIntangible); });
        bench->step(2);
        for (Peer peer : bench->peers())
            EXPECT_EQ(bench->twin(b, peer)->bIntangible, bIntangible) << static_cast<int>(peer);
    }
}

// The fixture for a game of the LAN type, which a further peer joins while it runs.
struct SaucerJoinerTest : SaucerTest {
    // Static because it is called to make the base class's argument, before the fixture itself has
    // been built.
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    SaucerJoinerTest() : SaucerTest(network()) {}
};

TEST_F(SaucerJoinerTest, ALateJoinerGetsTheBubblesStateAndLinksAndTheWrecksFlight)
{
    auto* anchor = bench->spawn<Quobling>();
    auto* second = bench->spawn<Quobling>();
    // The start delay is short so that the bubble hides before the join, and the hidden spell of
    // 30 seconds is long enough for it to be hidden still when the joiner is checked. The visible
    // and hidden times differ, so a mix-up of the two would show.
    Bubble* b = spawnBubble(*bench, anchor, second, 40.0f, 0.25f, 20.0f, 30.0f);
    UfoWreck* wreck = spawnWith<UfoWreck>(
        *bench, [](UfoWreck* w) { w->construct(V3(0.0f, 0.0f, 0.0f), 0.5f, V3(-40.0f, 80.0f, 0.0f)); });
    // The bubble hides after its start delay.
    bench->step(3);
    ASSERT_TRUE(bench->game->join());
    lookUpsFromHereOn();
    bench->step(2);
    Bubble* late = bench->twin(b, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->state, Bubble::STATE_HIDDEN);
    EXPECT_TRUE(late->bHidden);
    // The joiner must hold the server's time for the next change of state, not one counted afresh
    // from its own arrival.
    EXPECT_EQ(late->stateGoto, b->stateGoto);
    EXPECT_EQ(late->anchorLink.get(), bench->twin(anchor, Peer::JOINER));
    EXPECT_EQ(late->secondLink.get(), bench->twin(second, Peer::JOINER));
    EXPECT_TRUE(late->bNeedsSecond);
    EXPECT_FLOAT_EQ(late->visibleTime, 20.0);
    EXPECT_FLOAT_EQ(late->hiddenTime, 30.0);
    EXPECT_NEAR(late->baseScale, b->baseScale, 1e-3f);
    UfoWreck* fallen = bench->twin(wreck, Peer::JOINER);
    ASSERT_NE(fallen, nullptr);
    UfoWreck* serverWreck = wreck;
    EXPECT_NEAR(fallen->velocity.x, serverWreck->velocity.x, 0.1f);
    // The vertical speed has a far wider margin than the sideways one, 40 against 0.1, so the two
    // copies need to agree just roughly here.
    EXPECT_NEAR(fallen->velocity.y, serverWreck->velocity.y, 40.0f);
    EXPECT_EQ(fallen->velocity.z, 0.0f);
    bench->game->expectSameObjects(Peer::JOINER);
}

} // namespace bubble_test
