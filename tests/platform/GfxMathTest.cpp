// The matrix helpers against matrices worked out by hand in the row-vector, left-handed convention.
#include "platform/GfxMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

void expectMatrix(const Matrix& m, std::initializer_list<float> rowMajor, float tolerance = 1e-6f)
{
    auto it = rowMajor.begin();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c, ++it)
            EXPECT_NEAR(m[r][c], *it, tolerance) << "row " << r << " column " << c;
}

} // namespace

TEST(GfxMathTest, TranslationSitsInFourthRowAndAppliesToRowVectors)
{
    Matrix t = matrixTranslation(3, 4, 5);
    expectMatrix(t, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1});
    Vec3 p = vec3TransformCoord(Vec3(1, 2, 3), t);
    EXPECT_EQ(p, Vec3(4, 6, 8));
}

TEST(GfxMathTest, MultiplyAppliesLeftOperandFirst)
{
    // Scale by 2, then move by (10, 0, 0): (1, 1, 0) → (2, 2, 0) → (12, 2, 0).
    Matrix m = matrixMultiply(matrixScaling(2, 2, 2), matrixTranslation(10, 0, 0));
    EXPECT_EQ(vec3TransformCoord(Vec3(1, 1, 0), m), Vec3(12, 2, 0));
    // The other order moves first: (11, 1, 0) → (22, 2, 0).
    Matrix n = matrixMultiply(matrixTranslation(10, 0, 0), matrixScaling(2, 2, 2));
    EXPECT_EQ(vec3TransformCoord(Vec3(1, 1, 0), n), Vec3(22, 2, 0));
}

TEST(GfxMathTest, RotationsFollowLeftHandedRowVectorConvention)
{
    float h = static_cast<float>(M_PI / 2);
    // Roll about z by +90°: x axis goes to +y.
    Vec3 p = vec3TransformCoord(Vec3(1, 0, 0), matrixRotationZ(h));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    // Pitch about x by +90°: y axis goes to +z.
    p = vec3TransformCoord(Vec3(0, 1, 0), matrixRotationX(h));
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
    // Yaw about y by +90°: z axis goes to +x.
    p = vec3TransformCoord(Vec3(0, 0, 1), matrixRotationY(h));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
}

TEST(GfxMathTest, YawPitchRollRollsFirstThenPitchesThenYaws)
{
    float yaw = 0.3f, pitch = 0.5f, roll = 0.7f;
    Matrix expected =
        matrixMultiply(matrixMultiply(matrixRotationZ(roll), matrixRotationX(pitch)), matrixRotationY(yaw));
    Matrix m = matrixRotationYawPitchRoll(yaw, pitch, roll);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], expected[r][c]);
    // Hand-worked roll only (0.5 rad): first row (cos, sin, 0).
    Matrix z = matrixRotationYawPitchRoll(0, 0, 0.5f);
    expectMatrix(z,
                 {std::cos(0.5f), std::sin(0.5f), 0, 0, -std::sin(0.5f), std::cos(0.5f), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(GfxMathTest, InverseUndoesTransformAndRefusesSingularMatrix)
{
    Matrix m = matrixMultiply(matrixMultiply(matrixScaling(2, 3, 4), matrixRotationYawPitchRoll(0.2f, 0.4f, 0.6f)),
                              matrixTranslation(5, -6, 7));
    Matrix inv;
    ASSERT_TRUE(matrixInverse(inv, m));
    expectMatrix(matrixMultiply(m, inv), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);
    Matrix untouched = matrixTranslation(9, 9, 9);
    EXPECT_FALSE(matrixInverse(untouched, matrixScaling(1, 0, 1)));
    EXPECT_EQ(untouched, matrixTranslation(9, 9, 9));
}

TEST(GfxMathTest, PerspectiveAndLookAtShowTheVirtualScreenAtZZero)
{
    // The default camera: eye 400 in front of z = 0, a view 2 wide and 1.2 high at the near plane 1.
    Matrix proj = matrixPerspectiveLH(2.0f, 1.2f, 1.0f, 1048576.0f);
    expectMatrix(
        proj, {1, 0, 0, 0, 0, 1.0f / 0.6f, 0, 0, 0, 0, 1048576.0f / 1048575.0f, 1, 0, 0, -1048576.0f / 1048575.0f, 0},
        1e-5f);
    Matrix view = matrixLookAtLH(Vec3(0, 0, -400), Vec3(0, 0, 0), Vec3(0, 1, 0));
    expectMatrix(view, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 400, 0 + 1});
    Matrix vp = matrixMultiply(view, proj);
    // Corners of the 800 × 480 screen land on the corners of clip space.
    Vec3 corner = vec3TransformCoord(Vec3(400, 240, 0), vp);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6);
    corner = vec3TransformCoord(Vec3(-400, -240, 0), vp);
    EXPECT_NEAR(corner.x, -1.0f, 1e-6);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6);
}
