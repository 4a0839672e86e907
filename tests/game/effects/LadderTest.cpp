// The ladder's vertex pairs along its path.
#include "support/EffectFixture.h"

#include "game/effects/Ladder.h"
#include "game/effects/MeshSkin.h"

using effecttest::EffectFixture;

namespace
{

class RisingPath : public MeshPath
{
public:
    V3 pointAt(float distance, float& heading) const override
    {
        heading = std::numbers::pi_v<float> / 2.0f;
        return V3(50.0f, distance, 2.0f);
    }
    float length() const override { return 1000.0f; }
};

class LadderTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // 32 by 8 world units: rungs 4 units either side of the path.
        addImage(u"ladder", 64, 16, 1);
    }
};

TEST_F(LadderTest, ALadderOfLengthThirtyHasPairsAtNoughtTwelveTwentyFourAndThirty)
{
    Ladder ladder;
    RisingPath path;
    ladder.layoutAlongPath(path, 30.0f);
    const VertexBuffer& vb = ladder.quad()->vertexBuffer;
    ASSERT_EQ(vb.numVertices, 8);
    const float along[4] = {0.0f, 12.0f, 24.0f, 30.0f};
    for (int pair = 0; pair < 4; ++pair) {
        SCOPED_TRACE(pair);
        const Vertex& left = vb.vertices[2 * pair];
        const Vertex& right = vb.vertices[2 * pair + 1];
        EXPECT_NEAR(left.y, along[pair], 1e-4f);
        EXPECT_NEAR(right.y, along[pair], 1e-4f);
        // Heading up: +90 degrees lies to the left (-x), -90 to the right.
        EXPECT_NEAR(left.x, 46.0f, 1e-4f);
        EXPECT_NEAR(right.x, 54.0f, 1e-4f);
        EXPECT_EQ(left.z, 2.0f);
        // u from the unclamped distance: the last pair repeats the end with u of 36 units.
        EXPECT_NEAR(left.u, 12.0f * static_cast<float>(pair) / 32.0f, 1e-5f);
        EXPECT_EQ(left.v, 0.0f);
        EXPECT_EQ(right.v, 1.0f);
    }
}

TEST_F(LadderTest, ALadderOfLengthNoughtOrLessHasFourVerticesAtTheStart)
{
    for (float length : {0.0f, -5.0f}) {
        Ladder ladder;
        RisingPath path;
        ladder.layoutAlongPath(path, length);
        const VertexBuffer& vb = ladder.quad()->vertexBuffer;
        ASSERT_EQ(vb.numVertices, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(vb.vertices[i].y, 0.0f, 1e-5f);
    }
}

} // namespace
