// The warning beam lives one second of ticks; the electro beam fades as 255 - 255 s^2.
#include "support/EffectFixture.h"

#include "game/effects/HazardBeams.h"
#include "game/effects/MeshSkin.h"

using effecttest::EffectFixture;

namespace
{

// A straight path along x.
class StraightPath : public MeshPath
{
public:
    explicit StraightPath(float length, const V3& from = V3()) : total(length), start(from) {}
    // The distance is not clamped, so points past the length carry on along the line; the heading
    // is 0 everywhere.
    V3 pointAt(float distance, float& heading) const override
    {
        heading = 0.0f;
        return V3(start.x + distance, start.y, start.z);
    }
    float length() const override { return total; }
    float total;
    V3 start;
};

class HazardBeamsTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        // The beams are constructed from a path alone, so both images are added here, after the
        // base set-up and before any beam exists.
        EffectFixture::SetUp();
        addImage(u"warningBeam", 128, 32, 1);
        addImage(u"electroBeam1", 256, 128, 4);
    }
};

TEST_F(HazardBeamsTest, AWarningBeamLivesExactlyOneSecondOfTicks)
{
    StraightPath path(300.0f, V3(-100.0f, 5.0f, 0.0f));
    auto* beam = new WarningBeam(path);
    root->addChild(beam);
    EXPECT_EQ(beam->position.x, -100.0f);
    EXPECT_EQ(beam->color, 0xff00ffffu);
    // One tile spans the whole 300-unit path.
    EXPECT_EQ(beam->tileLength, 300.0f);
    // Ten ticks of 0.1 must leave the beam attached; the eleventh removes it.
    run(1.0, 0.1);
    EXPECT_EQ(root->firstChild, beam);
    run(0.1, 0.1);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(HazardBeamsTest, AnElectroBeamHasAlpha191AtHalfASecondAndGoesAfterOne)
{
    // 255 - 255 * 0.25 is 191.25, cut to 191.
    EXPECT_EQ(ElectroBeam::alphaAt(0.5), 191);
    EXPECT_EQ(ElectroBeam::alphaAt(0.0), 255);
    StraightPath path(200.0f);
    auto* beam = new ElectroBeam(path);
    root->addChild(beam);
    run(0.5, 0.01);
    // The exact match also pins the tick count: an age of 0.49 would give 193 and 0.51 would give
    // 188.
    EXPECT_EQ(beam->color >> 24, 191u);
    run(0.6, 0.01);
    EXPECT_EQ(root->firstChild, nullptr);
}

TEST_F(HazardBeamsTest, EachElectroColumnTakesOneThicknessFactorForBothEdges)
{
    StraightPath path(200.0f);
    ElectroBeam beam(path);
    MeshSkin* mesh = beam.mesh();
    // Stops the test here on a wrong size, since the loop indexes 16 entries in both arrays.
    ASSERT_EQ(mesh->thicknessTop.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        // Equal factors above and below keep each column symmetric about the path while its
        // thickness varies from half up to, but not including, one and a half.
        EXPECT_EQ(mesh->thicknessTop[i], mesh->thicknessBottom[i]);
        EXPECT_GE(mesh->thicknessTop[i], 0.5f);
        EXPECT_LT(mesh->thicknessTop[i], 1.5f);
    }
}

} // namespace
