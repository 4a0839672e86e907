// The egg on the two-peer bench: its launch call's bytes, the frame pair and scale of each size,
// the break near the bottom that only the clients show and hear, leaving the view, and the one
// ship it hurts.
#include "game/enemies/creatures/Egg5.h"

#include "engine/media/images/Texture.h"
#include "game/effects/EggBreak.h"
#include "game/shell/ResourceLookup.h"
#include "tests/game/enemies/creatures/CreatureBench.h"

#include <cmath>

namespace egg5_test
{

using namespace creaturetest;

namespace
{

constexpr float EGG_PI = 3.14159265358979f;

struct Egg5Test : CreatureTest {
    // The server's creation pattern.
    // Steps once, so that the egg has reached every peer.
    Egg5* launch(const V3& at, float angle, float speed, float size = 1.0f, bool bFirstFrame = true)
    {
        Egg5* egg = nullptr;
        bench->onServer([&] { egg = Egg5::drop(at, angle, speed, size, bFirstFrame); });
        bench->step();
        return egg;
    }
    // Looks the egg up by id because its pointer is no longer valid once the egg is deleted.
    bool alive(Peer peer, int32_t id) const { return bench->game->role(peer).lookupObject(id) != nullptr; }
    size_t breaksShown(Peer peer) const
    {
        size_t n = 0;
        for (ZeqBase* c = bench->gc(peer)->lowEffectLayer->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (dynamic_cast<EggBreak*>(c)) ++n;
        return n;
    }
};

// Compares skin pointers, not their contents. A skin from elsewhere, or none, gives -1, which
// matches no expected frame.
int32_t frameIndex(const Skin* skin)
{
    const Texture* eggs = findOptionalTexture(u"egg");
    for (size_t i = 0; i < eggs->skins.size(); ++i)
        if (eggs->skins[i] == skin) return static_cast<int32_t>(i);
    return -1;
}

} // namespace

TEST_F(Egg5Test, TheLaunchTravelsAsHalfFloatsAndABit)
{
    bench->game->clearSentCalls();
    bench->onServer([] { Egg5::drop(V3(0.0f, 0.0f, 0.0f), -EGG_PI / 2.0f, 100.0f, 1.0f, true); });
    const auto calls = bench->game->sentCalls(Peer::SERVER, "RPCEgg5Launch");
    ASSERT_EQ(calls.size(), 1u);
    // Five numbers of two bytes each and one byte for the flag make 11, so only two of the point's
    // three coordinates are sent. The length is given explicitly because the string would
    // otherwise end at its first zero byte.
    EXPECT_EQ(calls[0].arguments, std::string("\x00\x00\x00\x00\x48\xBE\x40\x56\x00\x3C\x01", 11));
}

TEST_F(Egg5Test, EachSizeStepTakesThePairOfFramesTwiceAsLarge)
{
    struct Case {
        float size;
        bool bFirstFrame;
        int32_t frame;
        float scale;
    };
    // The frame is twice the pair's index, plus 1 when it is not the first frame. The scale is the
    // size divided by 1, 2 or 4 for the three pairs: size 3 takes the third pair at 3 / 4 = 0.75.
    // Beyond the ends the outer pairs stay in use, so 8 is drawn at scale 2 and 0.5 at scale 0.5.
    const Case cases[] = {
        {1.0f, true, 0, 1.0f},   {1.0f, false, 1, 1.0f}, {1.01f, true, 0, 1.01f},
        {2.0f, true, 2, 1.0f},   {2.0f, false, 3, 1.0f}, {3.0f, true, 4, 0.75f},
        {3.0f, false, 5, 0.75f}, {8.0f, true, 4, 2.0f},  {0.5f, true, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.bFirstFrame ? " first" : " second"));
        // Speed 0 keeps the egg in place, well inside the view, while its copies are read.
        Egg5* egg = launch(V3(0.0f, 100.0f, 0.0f), 0.0f, 0.0f, c.size, c.bFirstFrame);
        for (Peer peer : bench->peers()) {
            Egg5* copy = bench->twin(egg, peer);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(frameIndex(copy->pSkin), c.frame);
            EXPECT_NEAR(copy->scale.x, c.scale, 1e-3f);
            EXPECT_NEAR(copy->scale.y, c.scale, 1e-3f);
        }
    }
}

TEST_F(Egg5Test, AnEggBelowTheBreakLineBreaksOnTheClientsOnly)
{
    const float bottom = bench->gc(Peer::SERVER)->visibleArea.bottom;
    Egg5* egg = launch(V3(0.0f, bottom + 60.0f, 0.0f), -EGG_PI / 2.0f, 100.0f);
    const int32_t id = egg->objectUID;
    // The line: 25 units above the bottom in normal play, lowered by the egg's margin (0 to 16).
    float line = 0.0f;
    // Asked while the egg still exists, and on the server, whose view the bounds below are taken
    // from.
    bench->onServer([&] { line = egg->breakLine(); });
    EXPECT_LE(line, bottom + 25.0f);
    EXPECT_GE(line, bottom + 9.0f);
    bench->clearSounds();
    // The egg falls 12.5 units a step and is about 47 above the bottom by now, so it passes even
    // the lowest line after about half a second, well within the limit.
    EXPECT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, id); }, 2.0));
    EXPECT_FALSE(alive(Peer::SERVER, id));
    ASSERT_EQ(bench->sounds(Peer::CLIENT, "eggBreakSound").size(), 1u);
    EXPECT_TRUE(bench->sounds(Peer::SERVER).empty());
    EXPECT_EQ(breaksShown(Peer::CLIENT), 1u);
    EXPECT_EQ(breaksShown(Peer::SERVER), 0u);
    const std::vector<HeardSound> heard = bench->sounds(Peer::CLIENT, "eggBreakSound");
    EXPECT_GE(heard[0].frequency, 0.75f - 1e-5f);
    EXPECT_LE(heard[0].frequency, 1.0f + 1e-5f);
}

TEST_F(Egg5Test, AnEggLeavingTheViewGoesWithoutABreak)
{
    const float top = bench->gc(Peer::SERVER)->visibleArea.top;
    // Starts 20 units below the top and rises 25 units a step, so it is soon out of view without
    // ever coming near the break line.
    Egg5* egg = launch(V3(0.0f, top - 20.0f, 0.0f), EGG_PI / 2.0f, 200.0f);
    const int32_t id = egg->objectUID;
    bench->clearSounds();
    EXPECT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, id); }, 3.0));
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "eggBreakSound").empty());
    EXPECT_EQ(breaksShown(Peer::CLIENT), 0u);
}

TEST_F(Egg5Test, AnEggHurtsOnlyTheFirstShipItTouchesAndDoesNotBreak)
{
    ShipStandIn* first = addShipStandIn(V3(0.0f, 0.0f, 0.0f), 12.0f);
    ShipStandIn* second = addShipStandIn(V3(4.0f, 0.0f, 0.0f), 12.0f);
    // At x = 2 the egg falls midway between two overlapping circles around 0 and 4, so it could
    // hit both. The total of one hit shows that it stops at the first.
    Egg5* egg = launch(V3(2.0f, 60.0f, 0.0f), -EGG_PI / 2.0f, 100.0f);
    const int32_t id = egg->objectUID;
    bench->clearSounds();
    EXPECT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, id); }, 2.0));
    for (Peer peer : bench->peers()) {
        // Summed over both ships, since which of them is hit first is not fixed here.
        const size_t hits = bench->twin(first, peer)->damage.size() + bench->twin(second, peer)->damage.size();
        EXPECT_EQ(hits, 1u) << "one hit per egg";
        for (ShipStandIn* ship : {first, second})
            for (int32_t amount : bench->twin(ship, peer)->damage)
                EXPECT_EQ(amount, 1);
    }
    EXPECT_TRUE(bench->sounds(Peer::CLIENT, "eggBreakSound").empty());
    EXPECT_EQ(breaksShown(Peer::CLIENT), 0u);

    // Between two ships an egg falls through to the bottom and breaks there, hurting no one.
    Egg5* between = launch(V3(100.0f, 40.0f, 0.0f), -EGG_PI / 2.0f, 300.0f);
    const int32_t betweenId = between->objectUID;
    // At x = 100 the egg passes far outside both circles of radius 12. The total below therefore
    // stays at the one hit of the earlier egg, and the single break sound is this egg's.
    EXPECT_TRUE(bench->stepUntil([&] { return !alive(Peer::CLIENT, betweenId); }, 3.0));
    EXPECT_EQ(bench->twin(first, Peer::SERVER)->damage.size() + bench->twin(second, Peer::SERVER)->damage.size(), 1u);
    EXPECT_EQ(bench->sounds(Peer::CLIENT, "eggBreakSound").size(), 1u);
}

TEST_F(Egg5Test, EveryPeerFliesTheEggAlike)
{
    Egg5* egg = launch(V3(-100.0f, 200.0f, 0.0f), -EGG_PI / 4.0f, 80.0f);
    // Starts at 1 because launch already ran a step: seven more make eight, or one second of
    // flight.
    for (int i = 1; i < 8; ++i) {
        bench->step();
        Egg5* copy = bench->twin(egg, Peer::CLIENT);
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(copy->position.x, egg->position.x, 0.1f);
        EXPECT_NEAR(copy->position.y, egg->position.y, 0.1f);
        EXPECT_FLOAT_EQ(copy->velocity.z, 0.0f);
    }
    // 80 x cos 45 degrees is about 56.6 units in that second, so x ends near -43.4.
    EXPECT_NEAR(egg->position.x, -100.0f + 80.0f * std::cos(EGG_PI / 4.0f) * 8.0f * 0.125f, 0.1f);
}

} // namespace egg5_test
