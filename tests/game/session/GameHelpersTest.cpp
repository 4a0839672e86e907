// The shared helpers: score texts, random colours, the table arcsine, directions, angle
// differences and ray exits.
#include "game/session/GameHelpers.h"
#include "engine/core/text/GameRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// Runs the number and geometry helpers over tables of inputs and expected results, streaming the
// inputs so that a failure names its case. The colour test works differently: it drives the global
// gameRandom, so it seeds that generator before each part and depends on the count and order of
// draws. The extra-life test plays the caller's loop itself, since its two helpers each deal with
// a single threshold.
TEST(GameHelpersTest, FormatThousandsGroupsDigitsInThrees)
{
    struct Case {
        int value;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {100000, u"100,000"},
        {1234567, u"1,234,567"},
        {2147483647, u"2,147,483,647"},
        {-1234, u"-1,234"},
        {-999, u"-999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatThousands(c.value), c.text) << c.value;
    // The second argument replaces the default comma, and it need not be ASCII: a no-break space
    // must come through intact.
    EXPECT_EQ(formatThousands(1234567, u"."), u"1.234.567");
    EXPECT_EQ(formatThousands(1234567, u"\u00a0"), u"1\u00a0234\u00a0567");
}

TEST(GameHelpersTest, RandomColourHasOneOrTwoFullChannelsAndSteppedOthers)
{
    gameRandom.seed(1);
    std::set<uint32_t> fullMasks;
    for (int i = 0; i < 500; ++i) {
        uint32_t colour = randomColor();
        EXPECT_EQ(colour >> 24, 0xFFu);
        int full = 0;
        uint32_t mask = 0;
        for (int channel = 0; channel < 3; ++channel) {
            // Shifts of 16, 8 and 0 pick red, green and blue, so mask bit 0 stands for red.
            uint32_t value = (colour >> (16 - 8 * channel)) & 0xFF;
            if (value == 255) {
                ++full;
                mask |= 1u << channel;
            } else {
                EXPECT_EQ(value % 32, 0u);
                EXPECT_LE(value, 128u);
            }
        }
        EXPECT_GE(full, 1);
        EXPECT_LE(full, 2);
        fullMasks.insert(mask);
    }
    // Three channels give eight masks. The bounds above rule out 0 (none full) and 7 (all full),
    // so the six from 1 to 6 must all turn up.
    EXPECT_EQ(fullMasks.size(), 6u);

    // The draws: which channels are full, then the others in red, green, blue order.
    gameRandom.seed(77);
    GameRandom draws;
    draws.seed(77);
    uint32_t m = draws.next() % 6 + 1;
    uint32_t expected[3];
    // A full channel takes no draw: with m = 5, red and blue are 255 and only green calls next().
    for (int i = 0; i < 3; ++i)
        expected[i] = (m >> i) & 1 ? 255u : (draws.next() % 5) * 32u;
    EXPECT_EQ(randomColor(), 0xFF000000u | expected[0] << 16 | expected[1] << 8 | expected[2]);
    // Equal states show that randomColor made exactly these draws; an extra one could leave the
    // colour right yet shift every later random value.
    EXPECT_EQ(gameRandom.state, draws.state);
}

TEST(GameHelpersTest, FastAsinFollowsTheTable)
{
    AsinTable table;
    EXPECT_FLOAT_EQ(table.entries[255], 1.5707964f);
    EXPECT_FLOAT_EQ(table.fastAsin(1.0f), table.entries[255]);
    // The sign is dropped, unlike std::asin, so callers must restore it themselves.
    EXPECT_EQ(table.fastAsin(-0.5f), table.fastAsin(0.5f));
    EXPECT_NEAR(table.fastAsin(0.5f), std::asin(0.5), 1e-4);
    EXPECT_EQ(table.fastAsin(0.0f), 0.0f);
    // Outside the table's range it stays on the last segment, and a NaN reads no memory it
    // should not.
    EXPECT_GT(table.fastAsin(2.0f), 1.5707964f);
    EXPECT_TRUE(std::isnan(table.fastAsin(NAN)));
    EXPECT_FLOAT_EQ(floatAsin(1.0f), 1.5707964f);
}

TEST(GameHelpersTest, YawAndPitchTurnTheForwardVector)
{
    struct Case {
        float yaw;
        float pitch;
        V3 direction;
    };
    const float half = 1.5707964f;
    // Zero yaw looks along -z, positive yaw turns towards +x and positive pitch towards +y.
    const Case cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f, -1.0f}},
        {half, 0.0f, {1.0f, 0.0f, 0.0f}},
        {-half, 0.0f, {-1.0f, 0.0f, 0.0f}},
        {0.0f, half, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        V3 d = yawPitchToDirection(c.yaw, c.pitch);
        EXPECT_NEAR(d.x, c.direction.x, 1e-6) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(d.y, c.direction.y, 1e-6) << c.yaw << " " << c.pitch;
        EXPECT_NEAR(d.z, c.direction.z, 1e-6) << c.yaw << " " << c.pitch;
    }
}

TEST(GameHelpersTest, AngleDifferenceIsTheSignedShortestTurn)
{
    struct Case {
        float a;
        float b;
        float turn;
    };
    // The result is b - a brought within half a turn: 0.1 to 6.2 is 6.1, less 2 pi gives -0.183.
    // An exact half turn comes out with the sign opposite to b - a.
    const Case cases[] = {
        {0.1f, 6.2f, -0.1831855f},
        {6.2f, 0.1f, 0.1831855f},
        {1.0f, 2.0f, 1.0f},
        {2.0f, 1.0f, -1.0f},
        {-0.5f, 0.5f, 1.0f},
        {0.3f, 0.3f, 0.0f},
        {7.0f, 0.8f, 0.0831855f},
        {0.0f, 3.1415927f, -3.1415927f},
        {3.1415927f, 0.0f, 3.1415927f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(angleDifference(c.a, c.b), c.turn, 1e-5) << c.a << " -> " << c.b;
}

TEST(GameHelpersTest, RayExitPointLandsOnTheEdgeTheRayCrosses)
{
    const FloatRect box{-100.0f, 50.0f, 100.0f, -50.0f}; // left, top, right, bottom
    const float pi = 3.1415927f;
    struct Case {
        float angle;
        V3 start;
        V3 exit;
    };
    // From the centre at pi / 4 the ray meets the top at y = 50 before the right edge at x = 100.
    // From x = 10 at -3 pi / 4 it falls 50 to the bottom and moves 50 left, to -40. The last two
    // angles lie outside one half turn and must be wrapped first.
    const Case cases[] = {
        {0.0f, {0, 0, 5}, {100, 0, 5}},     {pi / 2, {0, 0, 0}, {0, 50, 0}},
        {pi, {0, 0, 0}, {-100, 0, 0}},      {-pi / 2, {0, 0, 0}, {0, -50, 0}},
        {pi / 4, {0, 0, 0}, {50, 50, 0}},   {-3 * pi / 4, {10, 0, 0}, {-40, -50, 0}},
        {2 * pi, {0, 10, 0}, {100, 10, 0}}, {-3 * pi, {0, 10, 0}, {-100, 10, 0}},
    };
    for (const Case& c : cases) {
        V3 p = rayExitPoint(c.angle, c.start, box);
        EXPECT_NEAR(p.x, c.exit.x, 1e-3) << c.angle;
        EXPECT_NEAR(p.y, c.exit.y, 1e-3) << c.angle;
        // The z of the start passes through untouched, hence the exact comparison.
        EXPECT_EQ(p.z, c.exit.z) << c.angle;
    }
    // An angle too large to wrap by steps still ends.
    V3 far = rayExitPoint(1e30f, {0, 0, 0}, box);
    (void)far;
}

TEST(GameHelpersTest, ExtraLivesEndEvenWithADamagedStep)
{
    // Hands out every life the score has reached, the way the player record does.
    auto livesFor = [](int score, int next, int step) {
        int lives = 0;
        // The cap turns an endless run of lives into a wrong count instead of a hung test.
        while (isExtraLifeDue(score, next, step) && lives < 1000) {
            next = followingExtraLifeScore(next, step);
            ++lives;
        }
        return lives;
    };
    struct Case {
        int score;
        int next;
        int step;
        int lives;
    };
    // 6100000 passes 3000000 and 6000000 but not 9000000, so two lives. A zero or negative step
    // gives none, even with the score past the threshold. In the last case next plus step exceeds
    // the int range; a sum wrapped to a negative threshold would count as reached again.
    const Case cases[] = {
        {6100000, 3000000, 3000000, 2}, {2900000, 3000000, 3000000, 0},        {5000000, 1000000, 0, 0},
        {5000000, 1000000, -7, 0},      {2147483647, 2147000000, 10000000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(livesFor(c.score, c.next, c.step), c.lives) << c.score << " " << c.next << " " << c.step;
    EXPECT_EQ(followingExtraLifeScore(3000000, 3000000), 6000000);
}
