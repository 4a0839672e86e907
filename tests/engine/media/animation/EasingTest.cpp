// The interpolation curves in both forms, their exact ends and precision, the fatal unknown type,
// and the Bezier point.
#include "engine/media/animation/Easing.h"
#include "engine/media/animation/InterpolatedValue.h"

#include "support/TestSupport.h"

#include <cmath>

namespace
{

float scalar(int type, float t)
{
    return InterpolatedValue::interpolate(type, 2.0f, 5.0f, t);
}

} // namespace

TEST(EasingTest, ScalarCurvesAtKnownPoints)
{
    struct Row {
        int type;
        float t;
        float expected;
    };
    // from 2 to 5: result = 2 + 3 f(t).
    const Row rows[] = {
        {0, 0.0f, 2.0f},   {0, 0.5f, 2.0f},   {0, 1.0f, 2.0f},  {0, 7.0f, 2.0f}, {1, 0.5f, 3.5f}, {1, 1.5f, 6.5f},
        {1, -1.0f, -1.0f}, {2, 0.5f, 2.75f},  {3, 0.5f, 4.25f}, {4, 1.0f, 5.0f}, {5, 0.0f, 2.0f}, {5, 1.0f, 5.0f},
        {6, 0.0f, 2.0f},   {6, 0.5f, 3.5f},   {6, 1.0f, 5.0f},  {7, 0.0f, 2.0f}, {7, 0.5f, 5.0f}, {8, 0.0f, 2.0f},
        {8, 0.5f, 5.0f},   {8, 1.0f, 2.0f},   {8, 0.25f, 3.5f}, {9, 0.0f, 2.0f}, {9, 0.5f, 5.0f}, {9, 1.0f, 2.0f},
        {9, 0.25f, 4.25f}, {9, 0.75f, 4.25f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(scalar(r.type, r.t), r.expected, 1e-6f) << "type " << r.type << " t " << r.t;
}

TEST(EasingTest, OutAndBackTypesReturnToTheStart)
{
    for (int type : {7, 8, 9}) {
        EXPECT_EQ(scalar(type, 0.0f), 2.0f) << type;
        EXPECT_NEAR(scalar(type, 1.0f), 2.0f, 3e-7f) << type;
        EXPECT_EQ(scalar(type, 0.5f), 5.0f) << type;
    }
}

TEST(EasingTest, WaveTypesStartAndEndOnTheEnds)
{
    for (int type = 10; type <= 17; ++type) {
        if (type <= 13) {
            EXPECT_EQ(scalar(type, 0.0f), 2.0f) << type;
        }
        EXPECT_NEAR(scalar(type, 0.0f), 2.0f, 1e-6f) << type;
        EXPECT_NEAR(scalar(type, 1.0f), 5.0f, 1e-6f) << type;
        EXPECT_NEAR(scalar(type, 0.5f), 3.5f, 1e-6f) << type;
    }
    // 10-13 run ahead of linear in the first half, 14-17 behind; 13 pauses at the middle.
    EXPECT_GT(scalar(10, 0.25f), 2.75f);
    EXPECT_LT(scalar(14, 0.25f), 2.75f);
    float k4 = static_cast<float>(4.0 / (8.0 * double(PI_FLOAT)));
    EXPECT_NEAR(InterpolatedValue::interpolate(13, 0, 1, 0.25f), 0.25f + k4, 1e-6f);
    EXPECT_NEAR(InterpolatedValue::interpolate(17, 0, 1, 0.25f), 0.25f - k4, 1e-6f);
}

TEST(EasingTest, WidePrecisionTypesRoundOnce)
{
    // Type 11 at t = 0.1 from 1 to 1000: the double product and sum rounded once.
    float t = 0.1f;
    float s = static_cast<float>(std::sin(double(t * TWO_PI_FLOAT)));
    double f = double(t) + 2.0 / (8.0 * double(PI_FLOAT)) * double(s);
    float expected = static_cast<float>(1.0 + double(1000.0f - 1.0f) * f);
    EXPECT_EQ(InterpolatedValue::interpolate(11, 1.0f, 1000.0f, t), expected);
    // The vector form rounds the factor to single precision first.
    float ff = static_cast<float>(f);
    EXPECT_EQ(easeInterpolate(V3(1, 0, 0), V3(1000, 0, 0), t, 11).x, 1.0f + 999.0f * ff);
}

TEST(EasingTest, UnknownScalarTypeIsFatal)
{
    EXPECT_FATAL(InterpolatedValue::interpolate(18, 0, 1, 0.5f), "Unknown InterpolatedValue type (18)");
    EXPECT_FATAL(InterpolatedValue::interpolate(-1, 0, 1, 0.5f), "Unknown InterpolatedValue type (-1)");
}

TEST(EasingTest, VectorFormClampsAndMovesLinearlyForTypeZero)
{
    EXPECT_EQ(easeInterpolate(V3(2, 0, 0), V3(5, 0, 0), 0.5f, 0), V3(3.5f, 0, 0));
    EXPECT_EQ(easeInterpolate(V3(0, 0, 0), V3(10, 20, -4), 1.5f, 1), V3(10, 20, -4));
    EXPECT_EQ(easeInterpolate(V3(0, 0, 0), V3(10, 20, -4), -0.5f, 1), V3(0, 0, 0));
    EXPECT_EQ(easeInterpolate(V3(0, 0, 0), V3(4, 8, 0), 0.5f, 2), V3(1, 2, 0));
    // Outside 0 to 17 the vector form moves linearly instead of stopping.
    EXPECT_EQ(easeInterpolate(V3(0, 0, 0), V3(4, 8, 0), 0.25f, 99), V3(1, 2, 0));
}

TEST(EasingTest, BezierEndsAndStraightSegment)
{
    V3 p0(10, 20, 0), p1(110, -30, 8), t0(30, 40, 0), t1(-5, 60, 1);
    for (float t : {0.0f, -2.0f})
        EXPECT_EQ(bezierInterpolate(p0, t0, p1, t1, t), p0);
    for (float t : {1.0f, 3.0f})
        EXPECT_EQ(bezierInterpolate(p0, t0, p1, t1, t), p1);
    // Zero tangents: P1's weight is 3t² − 2t³, so the midpoint at 0.5.
    V3 zero;
    EXPECT_EQ(bezierInterpolate(p0, zero, p1, zero, 0.5f), V3(60, -5, 4));
    V3 q = bezierInterpolate(p0, zero, p1, zero, 0.25f);
    float w = 3 * 0.0625f - 2 * 0.015625f;
    EXPECT_NEAR(q.x, 10 + 100 * w, 1e-4f);
    EXPECT_NEAR(q.y, 20 - 50 * w, 1e-4f);
}
