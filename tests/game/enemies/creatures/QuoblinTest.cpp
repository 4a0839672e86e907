// The main creature and its young on the two-peer bench: health and points by planet, the rare
// gold carrier, skins, tint, face and look as every peer (and a late joiner) shows them, damaged
// skin data, flight in step, recoil, and death with its smoke, feather and squeal.
#include "game/enemies/creatures/Quoblin.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Texture.h"
#include "game/effects/FallingFeather.h"
#include "game/effects/SmokeEffects.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/session/GameHelpers.h"
#include "game/shell/ResourceLookup.h"
#include "support/TestSupport.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace creaturetest
{
ZEQ_REGISTER_CLASS(ShipStandIn, GameObject);
} // namespace creaturetest

namespace quoblin_test
{

using namespace creaturetest;

namespace
{

constexpr float QUOBLIN_PI = 3.14159265358979f;

// How a test makes each kind of creature.
struct Kind {
    // The name is more than a label for traces: the recoil and death tests compare it with
    // "QuoblinArmored" and "Quobling" to choose the expected sounds and feathers, so changing one
    // here changes what those tests expect.
    const char* name;
    std::function<Enemy*(EnemyBench&)> spawn;
};

// Gives each class a plain function with the same signature, so that one table can hold main
// creatures and young ones alike; the new object comes back as an Enemy pointer.
template <class T> Enemy* spawnQuoblin(EnemyBench& bench)
{
    return bench.spawn<T>();
}

// The kinds live at namespace scope because the case tables hold them by reference.
const Kind kQuoblin{"Quoblin", spawnQuoblin<Quoblin>};
const Kind kArmored{"QuoblinArmored", spawnQuoblin<QuoblinArmored>};
const Kind kArmoredExtra{"QuoblinArmoredExtra", spawnQuoblin<QuoblinArmoredExtra>};
const Kind kHeavy{"QuoblinHeavy", spawnQuoblin<QuoblinHeavy>};
const Kind kQuobling{"Quobling", spawnQuoblin<Quobling>};
const Kind kQuoblingExtra{"QuoblingExtra", spawnQuoblin<QuoblingExtra>};
const Kind kQuoblingScuba{"QuoblingScuba", spawnQuoblin<QuoblingScuba>};

float length(const V3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The index of the skin within the sheet of that name, or -1.
int32_t frameIn(const Skin* skin, const char16_t* sheet)
{
    // A missing sheet gives -1 instead of a crash, so a comparison with an expected frame simply
    // fails. The skin is found by its address, so an equal picture from another sheet does not
    // count.
    const Texture* t = findOptionalTexture(sheet);
    if (!t) return -1;
    for (size_t i = 0; i < t->skins.size(); ++i)
        if (t->skins[i] == skin) return static_cast<int32_t>(i);
    return -1;
}

// Walks the sibling list from the first child on; a null layer gives an empty list. The cast also
// accepts classes derived from T. The order of the list matters to the coin test, which takes the
// entries past the old count as the new coins.
template <class T> std::vector<T*> childrenOf(ZeqBase* layer)
{
    std::vector<T*> found;
    for (ZeqBase* c = layer ? layer->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    return found;
}

// The effects of that kind that the last step added to the layer: they have lived one step at most.
template <class T> std::vector<T*> addedInTheLastStep(ZeqBase* layer)
{
    std::vector<T*> result;
    // Effects of earlier cases may still be in the layer, so age tells them from the ones the
    // current hit made.
    for (T* t : childrenOf<T>(layer))
        if (t->timeInState <= EnemyBench::STEP) result.push_back(t);
    return result;
}

} // namespace

using QuoblinTest = CreatureTest;

TEST_F(QuoblinTest, HealthPointsAndStatisticsFollowTheKindAndPlanet)
{
    struct Case {
        const Kind& kind;
        int32_t planet;
        int32_t health, points;
        bool bCounted;
    };
    // The two Quoblin rows fix the growth by planet: from planet 0 to planet 11 both health (100
    // to 1200) and points (1000 to 2100) rise by 1100, which is 100 a planet. The Extra kinds have
    // the health of their plain kind but pay 1 point and stay out of the statistics.
    const Case cases[] = {
        {kQuoblin, 0, 100, 1000, true},     {kQuoblin, 11, 1200, 2100, true},    {kArmored, 0, 150, 2000, true},
        {kHeavy, 0, 125, 1500, true},       {kArmoredExtra, 0, 150, 1, false},   {kQuobling, 3, 200, 650, true},
        {kQuoblingExtra, 3, 200, 1, false}, {kQuoblingScuba, 3, 200, 650, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " on planet " + std::to_string(c.planet));
        // The planet has to be set before the spawn, because the health and points are read
        // straight afterwards without another step.
        bench->setPlanet(c.planet);
        // The counter keeps rising from case to case, so only the difference made by this spawn is
        // compared.
        const int32_t spawned = bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get();
        Enemy* e = c.kind.spawn(*bench);
        for (Peer peer : bench->peers()) {
            Enemy* copy = bench->twin(e, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getClass()->name, e->getClass()->name);
            EXPECT_EQ(copy->health.get(), c.health);
            EXPECT_EQ(copy->points, c.points);
            EXPECT_EQ(copy->bCountsInStatistics, c.bCounted);
        }
        EXPECT_EQ(bench->gc(Peer::CLIENT)->waveStatistics.enemiesSpawned.get() - spawned, c.bCounted ? 1 : 0);
        bench->game->expectSameRandom();
    }
}

TEST_F(QuoblinTest, AKillAtTheHardestDifficultyCreditsNineTimesThePointsOnEveryPeer)
{
    // Planet and difficulty come before the spawn, so that the creature starts with planet 11's
    // 1200 health and 2100 points.
    bench->setPlanet(11);
    bench->setDifficulty(2);
    // Past the first seconds of the wave: no early-bird bonus joins the kill.
    bench->gc(Peer::SERVER)->waveStatistics.flightTime = 10.0;
    auto* q = bench->spawn<Quoblin>();
    bench->place(q, V3(0.0f, 100.0f, 0.0f));
    bench->step();
    // The shot's 3600 damage is cut to 3600 / 3 = 1200, exactly the creature's health. A weaker
    // shot would leave it alive and no kill would be paid.
    const int32_t before[2] = {bench->player(Peer::SERVER)->score.get(), bench->player(Peer::CLIENT)->score.get()};
    // 1200 health: at difficulty 2 a hit deals a third.
    bench->hit(q, bench->playerShot(1.0f, 3600), q->position);
    bench->step();
    // 2100 points at planet 11 times nine is 18900. Both peers' copies of the score are checked,
    // so the credit has to reach the client as well.
    EXPECT_EQ(bench->player(Peer::SERVER)->score.get() - before[0], 18900);
    EXPECT_EQ(bench->player(Peer::CLIENT)->score.get() - before[1], 18900);
}

TEST_F(QuoblinTest, OneCreatureInTwoHundredCarriesThreeGoldCoins)
{
    // The rare pass runs first, so the plain pass also shows that coins already lying in the layer
    // are not counted again.
    for (bool bRare : {true, false}) {
        SCOPED_TRACE(bRare ? "rare" : "plain");
        // The construct body's first shared draw, modulo 200, is 0 only for the rare one.
        bench->advanceSharedRandomUntil([&](uint32_t next) { return (next % 200 == 0) == bRare; });
        // The spawn must follow the search directly: a shared draw in between would use up the
        // number that was looked for.
        auto* q = bench->spawn<Quoblin>();
        bench->game->expectSameRandom();
        for (Peer peer : bench->peers()) {
            // Slot 6 of the drop tables is where the three coins come from: chance 1 with a count
            // of 3 for the rare creature, and 0 for both otherwise.
            EXPECT_FLOAT_EQ(bench->twin(q, peer)->dropChance[6], bRare ? 1.0f : 0.0f);
            EXPECT_EQ(bench->twin(q, peer)->dropCount[6], bRare ? 3 : 0);
        }
        bench->place(q, V3(0.0f, 100.0f, 0.0f));
        bench->step();
        // The count is taken on the client but subtracted for both peers below, which relies on
        // both holding equally many coins before the kill.
        const size_t coinsBefore = childrenOf<CollectibleCoin>(bench->gc(Peer::CLIENT)->pickupLayer).size();
        bench->hit(q, bench->playerShot(1.0f, 10000), q->position);
        bench->step();
        for (Peer peer : bench->peers()) {
            std::vector<CollectibleCoin*> coins = childrenOf<CollectibleCoin>(bench->gc(peer)->pickupLayer);
            EXPECT_EQ(coins.size() - coinsBefore, bRare ? 3u : 0u);
            // New coins stand at the end of the list, so the entries from the old count on are
            // those this kill dropped.
            for (size_t i = coinsBefore; i < coins.size(); ++i)
                EXPECT_EQ(coins[i]->coinType, 2);
        }
        bench->game->expectSameRandom();
    }
}

struct BodyFrameTest : CreatureTest {
    // The 4 passed here is the number at which the expected frames below wrap round.
    BodyFrameTest() : CreatureTest({}, 4) {}
};

TEST_F(BodyFrameTest, BodyStyleAndFrameChooseTheBodyAFrameWrappingRound)
{
    struct Case {
        int32_t style, frame;
        bool bUnderwear;
        const char16_t* sheet;
        int32_t shown;
    };
    // The frame wraps in both directions: 9 is 2 * 4 + 1 and shows 1, while -6 is -2 * 4 + 2 and
    // shows 2. A bare C++ remainder would give -2 for the latter. The last two rows show that the
    // underwear replaces the body of style 0 but leaves the pilot's alone.
    const Case cases[] = {
        {0, 0, false, u"quoblinBodyZigzag", 0},   {0, -1, false, u"quoblinBodyZigzag", 3},
        {0, 9, false, u"quoblinBodyZigzag", 1},   {0, -6, false, u"quoblinBodyZigzag", 2},
        {1, 2, false, u"quoblinBodyPilot", 2},    {2, 7, false, u"quoblinBodyMetal", 3},
        {0, 1, true, u"quoblinBodyUnderwear", 1}, {1, 1, true, u"quoblinBodyPilot", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + ", " + std::to_string(c.frame));
        // Set in each case, true or false, and before the body is chosen, since the sheet for
        // style 0 depends on it.
        bench->setUnlockable(Quoblin::UNLOCKABLE_UNDERWEAR, c.bUnderwear);
        auto* q = bench->spawn<Quoblin>();
        // The choice is made on the server alone; the step then lets it reach the client before
        // both peers are compared.
        bench->onServer([&] { q->setBodySkin(c.style, c.frame); });
        bench->step();
        for (Peer peer : bench->peers())
            EXPECT_EQ(frameIn(bench->twin(q, peer)->pSkin, c.sheet), c.shown);
    }
}

TEST_F(QuoblinTest, TintTruncatesAndFacesOutsideTheFourKeepTheLastOne)
{
    struct Case {
        float tint;
        uint32_t colour;
        int32_t face;
        const char16_t* faceSheet;
    };
    // The tint is limited to 0 to 1 and scales the three colour bytes, with alpha staying FF. For
    // 0.5 that is 127.5, cut to 127 or 7F; rounding would give 80. The faces differ from row to
    // row, so a call that failed to change the face would show.
    const Case cases[] = {
        {1.5f, 0xFFFFFFFFu, 0, u"quoblinFace"},
        {-1.0f, 0xFF000000u, 1, u"quoblinFacePilotHelmet"},
        {0.5f, 0xFF7F7F7Fu, 3, u"quoblinFaceElmo"},
        {1.0f, 0xFFFFFFFFu, 2, u"quoblinFaceDiveHelmet"},
    };
    // One creature goes through all the cases, so each face has to replace the one before it.
    auto* q = bench->spawn<Quoblin>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tint);
        bench->onServer([&] {
            q->setTint(c.tint);
            q->setFace(c.face);
        });
        bench->step();
        for (Peer peer : bench->peers()) {
            Quoblin* copy = bench->twin(q, peer);
            EXPECT_EQ(copy->color, c.colour);
            EXPECT_EQ(copy->faceSkins, findOptionalTexture(c.faceSheet));
        }
        // A face the creature lacks leaves the last one.
        bench->onServer([&] { q->setFace(7); });
        bench->step();
        for (Peer peer : bench->peers())
            EXPECT_EQ(bench->twin(q, peer)->faceSkins, findOptionalTexture(c.faceSheet));
    }
}

TEST_F(QuoblinTest, SetUpCallsTravelInTheirWireForm)
{
    auto* q = bench->spawn<Quoblin>();
    // Drops the calls that the spawn itself sent, so that exactly one of each kind remains to be
    // found.
    bench->game->clearSentCalls();
    bench->onServer([&] {
        q->setBodySkin(0, -1);
        q->fire(V3(100.0f, 50.0f, 0.0f), 0);
    });
    const auto skins = bench->game->sentCalls(Peer::SERVER, N(fixedClassIdName(0xe4a5a8cc)));
    ASSERT_EQ(skins.size(), 1u);
    // The length is given because the bytes include a zero: built from the literal alone, the
    // string would end there and be empty.
    EXPECT_EQ(skins[0].arguments, std::string("\x00\x41", 2));
    const auto fire = bench->game->sentCalls(Peer::SERVER, "RPCQuoblinFire");
    ASSERT_EQ(fire.size(), 1u);
    // Five bytes, again with an explicit length, since the last one is zero and would otherwise be
    // lost.
    EXPECT_EQ(fire[0].arguments, std::string("\x40\x56\x40\x52\x00", 5));
}

TEST_F(QuoblinTest, ABodyStyleOutsideTheThreeFromTheServerIsDamagedData)
{
    auto* q = bench->spawn<Quoblin>();
    const std::u16string name = fixedClassIdName(0xe4a5a8cc);
    // Covers both edges of the range: 0 and 2 must pass, while -1 and 3 lie just outside and must
    // be refused, as must 5.
    for (int32_t style : {-1, 0, 1, 2, 3, 5}) {
        SCOPED_TRACE(style);
        // The lambda writes the arguments in the order in which setBodySkin takes them, style and
        // then frame. The frame stays 0, so only the style can be the reason for a refusal.
        EXPECT_EQ(bench->clientRefuses(name.c_str(), q,
                                       [&](Packet& p) {
                                           int32_t s = style, frame = 0;
                                           p.doVarInt(s);
                                           p.doVarInt(frame);
                                       }),
                  style < 0 || style > 2);
    }

    // A copy of the state that names such a body is refused and changes nothing.
    Quoblin* copy = bench->twin(q, Peer::CLIENT);
    // Only the server's object changes here. With 2 on the server, 5 in the packet and 0 on the
    // client, the value that the copy holds afterwards tells where it came from.
    bench->onServer([&] { q->local_setBodySkin(2, 0); });
    Packet state(PACKET_NETWORK);
    bench->game->on(Peer::SERVER, [&] {
        // The field is written directly, just long enough to put the bad style into the packet,
        // and put back before anything else uses it.
        q->bodyStyle = 5;
        q->netSerializeState(state);
        q->bodyStyle = 2;
    });
    // The same netSerializeState writes and reads, depending on the packet; rewinding turns the
    // freshly written packet into one to read from.
    state.rewindToRead();
    bench->game->on(Peer::CLIENT, [&] { copy->netSerializeState(state); });
    EXPECT_TRUE(state.hasReadError());
    // A read error alone would not be enough: the style must be checked before it is stored, or
    // the copy would be left with a body that has no sheet.
    EXPECT_EQ(copy->bodyStyle, 0);

    // Our own code naming such a body is a fault of ours: fatal.
    bench->onServer([&] {
        q->bodyStyle = 5;
        EXPECT_FATAL(q->updateSkinStyle(), "Unknown body skin.");
        // Put back at once, because another update of the skin with style 5 would be fatal outside
        // the expected check.
        q->bodyStyle = 2;
    });
}

struct LateJoinerTest : CreatureTest {
    // Static, because it is called for the base class's argument, before the fixture itself is
    // constructed.
    static PeerGameOptions network()
    {
        PeerGameOptions o;
        o.gameType = NetRole::GAME_LAN;
        return o;
    }
    LateJoinerTest() : CreatureTest(network()) {}
};

TEST_F(LateJoinerTest, ALateJoinerShowsTheSameBodyFaceFrameTintAndLook)
{
    auto* q = bench->spawn<Quoblin>();
    bench->onServer([&] {
        // Frame 45 lies within this fixture's sheets, so it shows as it is, without the wrapping
        // that the four-frame fixture tests.
        q->setBodySkin(1, 45);
        q->setFace(2);
        q->setTint(0.25f);
        q->setLookMode(Quoblin::LOOK_RANDOM);
    });
    // These steps bring the setters' calls to the first client before the join. The joiner was not
    // there to receive them and can learn the look only from the creature's state.
    bench->step(4);
    ASSERT_TRUE(bench->game->join());
    // The joiner's own world looks up what the bench lacks: the ship, the backgrounds.
    lookUpsFromHereOn();
    bench->step(2);
    Quoblin* late = bench->twin(q, Peer::JOINER);
    ASSERT_NE(late, nullptr);
    // The first client got its look by calls and the joiner by state; both routes must end in the
    // same picture.
    for (Peer peer : {Peer::CLIENT, Peer::JOINER}) {
        SCOPED_TRACE(static_cast<int>(peer));
        Quoblin* copy = bench->twin(q, peer);
        EXPECT_EQ(copy->bodyStyle, 1);
        EXPECT_EQ(copy->bodyFrame, 45);
        EXPECT_EQ(frameIn(copy->pSkin, u"quoblinBodyPilot"), 45);
        EXPECT_EQ(copy->faceSkins, findOptionalTexture(u"quoblinFaceDiveHelmet"));
        // 0.25 * 255 is 63.75, cut to 63 or 3F in each colour byte.
        EXPECT_EQ(copy->color, 0xFF3F3F3Fu);
        EXPECT_EQ(copy->lookMode, Quoblin::LOOK_RANDOM);
    }
    bench->game->expectSameObjects(Peer::JOINER);
}

TEST_F(QuoblinTest, EveryPeerFliesTheCreatureInStep)
{
    auto* q = bench->spawn<Quoblin>();
    auto* young = bench->spawn<Quobling>();
    bench->place(q, V3(-50.0f, 120.0f, 0.0f), QUOBLIN_PI / 2.0f);
    bench->place(young, V3(50.0f, 120.0f, 0.0f), QUOBLIN_PI / 2.0f);
    for (int i = 0; i < 12; ++i) {
        bench->step();
        // The casts give both pointers the same type, which the braced list needs for its element
        // type to be deduced.
        for (Enemy* e : {static_cast<Enemy*>(q), static_cast<Enemy*>(young)}) {
            // The navigator's place and heading reach the client as half floats.
            Enemy* copy = bench->twin(e, Peer::CLIENT);
            EXPECT_NEAR(copy->position.x, e->position.x, 0.01f);
            EXPECT_NEAR(copy->position.y, e->position.y, 0.01f);
            // Near a quarter turn, 1.5708, half floats lie about 0.001 apart, so rounding shifts
            // the heading by at most 0.0005, within this tolerance.
            EXPECT_NEAR(copy->rotation.z, e->rotation.z, 1e-3f);
        }
        // Scale and flap phase are compared far more tightly than the place: both peers must reach
        // the same value step by step.
        EXPECT_FLOAT_EQ(bench->twin(q, Peer::CLIENT)->scale.x, q->scale.x);
        EXPECT_FLOAT_EQ(bench->twin(q, Peer::CLIENT)->flapPhase, q->flapPhase);
    }
    // Flying up the screen the body stands upright (its heading less a quarter turn) and bobs at
    // most 4 units across that, up and down; it squashes and stretches by a 32nd.
    EXPECT_NEAR(q->rotation.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(q->position.x, -50.0f);
    EXPECT_LE(std::fabs(q->position.y - 120.0f), 4.0f + 1e-3f);
    // One side is the reciprocal of the other, so the area stays the same: with x at 33/32, y is
    // 32/33.
    EXPECT_NEAR(q->scale.x * q->scale.y, 1.0f, 1e-5f);
    EXPECT_LE(std::fabs(q->scale.x - 1.0f), 1.0f / 32.0f + 1e-5f);
}

TEST_F(QuoblinTest, AHitPushesTheCreatureAwayByItsStrengthTimesTheShotsKnockback)
{
    struct Case {
        const Kind& kind;
        float knockback;
        V3 offset; // of the hit point from the creature
        int32_t damage;
        float pushed;
        size_t hitSounds;
    };
    // The push is the creature's strength times the knockback: 8 * 2 = 16 for the main creature
    // and 10 * 0.5 = 5 for the young one. The offsets (0, -10) and (3, 4) have lengths 10 and 5
    // yet both give 8 at knockback 1, so the distance of the hit gives only a direction.
    const Case cases[] = {
        {kQuoblin, 2.0f, V3(0.0f, -10.0f, 0.0f), 10, 16.0f, 1},
        {kQuoblin, 1.0f, V3(3.0f, 4.0f, 0.0f), 10, 8.0f, 1},
        {kArmored, 1.0f, V3(0.0f, -10.0f, 0.0f), 10, 8.0f, 1},
        {kQuobling, 0.5f, V3(-10.0f, 0.0f, 0.0f), 10, 5.0f, 0},
        // A killing hit and a hit that does no damage give no reaction at all.
        {kQuoblin, 1.0f, V3(0.0f, -10.0f, 0.0f), 100000, 0.0f, 0},
        {kQuoblin, 1.0f, V3(0.0f, -10.0f, 0.0f), 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " damage " + std::to_string(c.damage));
        Enemy* e = c.kind.spawn(*bench);
        // Taken before the hit, because the killing case may leave the pointer without an object.
        const int32_t id = e->objectUID;
        bench->place(e, V3(0.0f, 100.0f, 0.0f), QUOBLIN_PI / 2.0f);
        bench->step();
        // Cleared after the step, so that only sounds of the hit itself are counted.
        bench->clearSounds();
        // Measured from where the creature stands after the step, since its flight has already
        // moved it from the place it was given.
        const V3 at(e->position.x + c.offset.x, e->position.y + c.offset.y, 0.0f);
        bench->hit(e, bench->playerShot(c.knockback, c.damage), at);
        for (Peer peer : bench->peers()) {
            // A killed creature is gone by now.
            auto* copy = dynamic_cast<Enemy*>(bench->game->role(peer).lookupObject(id));
            if (!copy) continue;
            // The offset is read through the concrete class. Whatever is not a Quoblin is taken
            // for a Quobling without a check, so a case of a third family would need its own
            // branch.
            auto* grown = dynamic_cast<Quoblin*>(copy);
            const V3 start = grown ? grown->knockbackOffset.from : static_cast<Quobling*>(copy)->knockbackOffset.from;
            EXPECT_NEAR(length(start), c.pushed, 1e-3f);
            if (c.pushed > 0.0f) {
                // A negative dot product means that the push points against the offset. A hit 10
                // below that pushes 16 up gives 16 * -10 = -160.
                EXPECT_LT(start.x * c.offset.x + start.y * c.offset.y, 0.0f) << "away from the hit point";
            }
        }
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        // Armour rings instead of losing feathers, and at a lower pitch: 0.6 to 0.8 against 1.0 to
        // 1.2 for the plain creature.
        const bool bArmored = c.kind.name == std::string("QuoblinArmored");
        const std::vector<HeardSound> plucks = bench->sounds(Peer::CLIENT, bArmored ? "ricochets" : "quoblinPlucks");
        ASSERT_EQ(plucks.size(), c.hitSounds);
        if (!plucks.empty()) {
            // Frequency offsets from the creature's pitch to 0.2 above it.
            const float low = bArmored ? 0.6f : 1.0f;
            EXPECT_GE(plucks[0].frequency, low - 1e-5f);
            EXPECT_LE(plucks[0].frequency, low + 0.2f + 1e-5f);
        }
    }
}

TEST_F(QuoblinTest, AHitOnTheCreaturesOwnPlacePushesItNowhere)
{
    auto* q = bench->spawn<Quoblin>();
    auto* young = bench->spawn<Quobling>();
    Bullet* shot = bench->playerShot(2.0f, 10);
    bench->onServer([&] {
        // Called directly on the server's objects with the hit point on the creature itself, so
        // there is no direction to push in. Normalising that zero vector would give NaN, which
        // would fail the exact comparison with 0 below.
        q->local_onHit(shot, q->position, false);
        young->local_onHit(shot, young->position, false);
    });
    EXPECT_EQ(length(q->knockbackOffset.from), 0.0f);
    EXPECT_EQ(length(young->knockbackOffset.from), 0.0f);
}

TEST_F(QuoblinTest, DeathShowsSmokeOnTheClientAndAFeatherOnlyWithDetail)
{
    struct Case {
        const Kind& kind;
        int32_t detail;
        const char* deathSound;
        uint32_t smoke;
    };
    const Case cases[] = {
        {kQuoblin, 0, "quoblinDies", 0xFF808080u},
        {kQuoblin, 1, "quoblinDies", 0xFF808080u},
        {kHeavy, 1, "quoblinDies", 0xFF808080u},
        {kQuobling, 0, "quoblingDies", 0xFF806D36u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + " detail " + std::to_string(c.detail));
        // The detail level decides whether a feather is made at death, so it is set before
        // anything in the case happens.
        bench->setDetailLevel(c.detail);
        Enemy* e = c.kind.spawn(*bench);
        bench->place(e, V3(0.0f, 100.0f, 0.0f));
        bench->step();
        bench->clearSounds();
        bench->hit(e, bench->playerShot(1.0f, 100000), e->position);
        const auto serverSmoke = addedInTheLastStep<SmokeExplosionEffect>(bench->gc(Peer::SERVER)->effectsLayer);
        const auto clientSmoke = addedInTheLastStep<SmokeExplosionEffect>(bench->gc(Peer::CLIENT)->effectsLayer);
        const auto feathers = addedInTheLastStep<FallingFeather>(bench->gc(Peer::CLIENT)->effectsLayer);
        EXPECT_TRUE(serverSmoke.empty());
        EXPECT_EQ(clientSmoke.size(), 1u);
        // The young one appears here only at detail 0, where its feather cannot fall. At detail 1
        // it would be a matter of chance, which the next test covers.
        if (c.kind.name == std::string("Quobling"))
            EXPECT_TRUE(feathers.empty()) << "no feather without detail";
        else
            EXPECT_EQ(feathers.size(), c.detail >= 1 ? 1u : 0u);
        EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
        EXPECT_EQ(bench->sounds(Peer::CLIENT, c.deathSound).size(), 1u);
        EXPECT_TRUE(bench->sounds(Peer::CLIENT, "quoblinPlucks").empty()) << "the killing hit plucks nothing";
    }
}

TEST_F(QuoblinTest, AYoungOneDropsASmallGoldenFeatherOnAboutOneDeathInFive)
{
    // Without detail no feather would fall and the lower bound below could not be met.
    bench->setDetailLevel(1);
    // A fixed seed makes the same deaths drop a feather on each run, so the bounds cannot fail now
    // and then by chance.
    gameRandom.seed(12345);
    std::vector<FallingFeather*> feathers;
    constexpr int DEATHS = 40;
    for (int i = 0; i < DEATHS; ++i) {
        auto* young = bench->spawn<Quobling>();
        // The young ones are placed 10 units apart, from x = -200 to 190.
        bench->place(young, V3(-200.0f + 10.0f * static_cast<float>(i), 100.0f, 0.0f));
        bench->step();
        bench->hit(young, bench->playerShot(1.0f, 100000), young->position);
        for (FallingFeather* f : addedInTheLastStep<FallingFeather>(bench->gc(Peer::CLIENT)->effectsLayer)) {
            EXPECT_EQ(f->color, 0xFFFFDB6Au) << "small and golden";
            feathers.push_back(f);
        }
    }
    // One in five of 40 deaths is 8. The bounds are wide enough to survive a change in the order
    // of draws, yet still catch a feather that falls at nearly every death or hardly at all.
    EXPECT_GE(feathers.size(), 2u);
    EXPECT_LE(feathers.size(), 20u);
}

TEST_F(QuoblinTest, TheHeadLooksAsItsModeSays)
{
    auto* q = bench->spawn<Quoblin>();
    bench->place(q, V3(0.0f, 100.0f, 0.0f), QUOBLIN_PI / 2.0f);
    bench->step();
    Quoblin* copy = bench->twin(q, Peer::CLIENT);
    // Fixed: straight down, the seventh of eight faces.
    EXPECT_NEAR(copy->headAngle.value, 3.0f * QUOBLIN_PI / 2.0f, 1e-4f);
    // Faces are an eighth of a turn apart: 270 / 45 = 6, counted from 0.
    EXPECT_EQ(frameIn(copy->face.pSkin, u"quoblinFace"), 6);

    // At the player: the ship up and to the creature's right, about 22 degrees from it: the
    // first of the eight faces.
    bench->placeShip(V3(200.0f, 180.0f, 0.0f));
    bench->onServer([&] { q->setLookMode(Quoblin::LOOK_AT_PLAYER); });
    // Makes the next look due at once instead of after the time the copy had already planned.
    copy->nextLookTime = 0.0;
    // Many steps, because the head turns gradually and must have arrived before its angle is
    // compared.
    bench->step(16);
    // The ship is 200 to the right and 180 - 100 = 80 above the creature, which gives about 21.8
    // degrees.
    const float towards = std::atan2(80.0f, 200.0f);
    // The head's angle is relative to the body, so the body's rotation is added. The difference is
    // taken as an angle, so that a full turn more or less does not matter.
    EXPECT_NEAR(angleDifference(towards, copy->headAngle.value + copy->rotation.z), 0.0f, 0.02f);
    EXPECT_EQ(frameIn(copy->face.pSkin, u"quoblinFace"), 0);

    // Without a ship the head stays (once its last turn is over) and asks again a quarter of a
    // second later.
    bench->dropShip();
    bench->step(4);
    const float held = copy->headAngle.value;
    const double asked = copy->nextLookTime;
    bench->step(3);
    // The wait is a quarter of a second but can end only on a step, and three steps make 0.375
    // seconds. Over any three steps the planned time therefore moves on by just that much.
    EXPECT_DOUBLE_EQ(copy->nextLookTime - asked, 0.375) << "it asked again at each third step";
    EXPECT_NEAR(angleDifference(held, copy->headAngle.value), 0.0f, 1e-3f);
    // The server has no head to turn.
    EXPECT_FLOAT_EQ(q->headAngle.value, 0.0f);
}

TEST_F(QuoblinTest, EveryNameTheCreaturesLookUpIsInTheContent)
{
    bench->setDetailLevel(1);
    for (const Kind* kind : {&kQuoblin, &kArmored, &kHeavy, &kQuobling, &kQuoblingScuba}) {
        Enemy* e = kind->spawn(*bench);
        bench->place(e, V3(0.0f, 150.0f, 0.0f));
        bench->onServer([&] {
            // The young ones have no body styles or faces to go through, so the cast leaves them
            // out of this part.
            if (auto* q = dynamic_cast<Quoblin*>(e)) {
                for (int32_t style : {0, 1, 2})
                    q->setBodySkin(style, 0);
                for (int32_t face : {0, 1, 2, 3})
                    q->setFace(face);
            }
        });
        bench->step();
        bench->onServer([&] { e->fire(e->position, 0); });
        bench->step(2);
        // A weak hit and then a killing one: the first reaches the names used for a hit, the
        // second those used for death, which a single killing hit would pass over.
        bench->hit(e, bench->playerShot(1.0f, 10), e->position);
        bench->hit(e, bench->playerShot(1.0f, 100000), e->position);
    }
    // Switched on only after the loop, so that the plain body of style 0 has been looked up before
    // the underwear takes its place.
    bench->setUnlockable(Quoblin::UNLOCKABLE_UNDERWEAR, true);
    bench->spawn<Quoblin>();
    // Eggs break near the bottom; the fixture then finds nothing missing.
    bench->step(80);
}

} // namespace quoblin_test
