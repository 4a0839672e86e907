// The polyp spawner convulses its vase the vase's number of times at its intervals, never a vase
// with a count of 0, and binds nothing for an id the level does not hold.
#include "game/level/PolypSpawner.h"

#include "engine/media/graphics/Renderable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// It derives from both classes because the spawner finds a ZeqBase by id and then needs its
// PolypVase side. The timings are fixed, so convulsions fall due at 0.5, 1.5 and 2.5 seconds.
class TestVase : public Renderable, public PolypVase
{
public:
    int32_t getConvulsionCount() const override { return count; }
    double getFirstDelay() const override { return 0.5; }
    double getInterval() const override { return 1.0; }
    float getIntensity() const override { return 0.7f; }
    float getTimeFactor() const override { return 2.0f; }
    // Records when the call came, not its arguments; now is advanced by Level::run.
    void addConvulsion(float intensity, float timeFactor) override { convulsions.push_back(now); }
    int32_t count = 3;
    double now = 0.0;
    std::vector<double> convulsions;
};

// Stands in for the level's lookup while it lives. The static hook captures this, so a Level must
// not be copied or moved, and the destructor clears the hook before the vase goes.
struct Level {
    Level()
    {
        PolypSpawner::findLevelObject = [this](int32_t uid) -> ZeqBase* {
            if (uid == 7) return &vase;
            // Found, but not a PolypVase, so the spawner must end up without a vase.
            if (uid == 8) return &plain;
            return nullptr;
        };
    }
    ~Level() { PolypSpawner::findLevelObject = nullptr; }
    void run(PolypSpawner& spawner, double seconds)
    {
        // The small slack keeps rounding in the summed 0.05 steps from adding an extra frame.
        for (double end = vase.now + seconds - 1e-9; vase.now < end;) {
            // The clock moves first, so a convulsion is stamped with the time its tick was given.
            vase.now += 0.05;
            spawner.tick(vase.now, 0.05);
        }
    }
    TestVase vase;
    ZeqBase plain;
};

} // namespace

TEST(PolypSpawnerTest, ConvulsesTheVaseItsCountOfTimes)
{
    Level level;
    PolypSpawner spawner;
    spawner.local_setup(7);
    ASSERT_EQ(spawner.getVase(), &level.vase);
    EXPECT_DOUBLE_EQ(spawner.timer, 0.5);
    // Ten seconds have room for ten convulsions at this interval; only the count stops them at
    // three.
    level.run(spawner, 10.0);
    ASSERT_EQ(level.vase.convulsions.size(), 3u);
    EXPECT_NEAR(level.vase.convulsions[0], 0.5, 0.06); // within a frame
    EXPECT_NEAR(level.vase.convulsions[1], 1.5, 0.06); // within a frame
    EXPECT_NEAR(level.vase.convulsions[2], 2.5, 0.06); // within a frame
    EXPECT_EQ(spawner.spawnCount, 3);
}

TEST(PolypSpawnerTest, AVaseWithCountZeroOrAnUnknownIdNeverConvulses)
{
    Level level;
    level.vase.count = 0;
    PolypSpawner spawner;
    spawner.local_setup(7);
    level.run(spawner, 5.0);
    EXPECT_TRUE(level.vase.convulsions.empty());
    for (int32_t uid : {8, 99, -1}) {
        PolypSpawner other;
        other.local_setup(uid);
        EXPECT_EQ(other.getVase(), nullptr) << uid;
        // Without a vase, a tick must simply do nothing.
        other.tick(1.0, 1.0);
    }
}
