// A ship's dock on its own: taking a satellite off the free satellites and giving the previous one
// back, spinning only while it is the chosen dock, and dropping a held satellite that has died.
#include "game/enemies/Dock.h"

#include "game/level/GameControllerView.h"
#include "game/player/weapons/Satellite.h"

#include <gtest/gtest.h>

#include <memory>

namespace dock_test
{

namespace
{

struct DockTest : ::testing::Test {
    DockTest() { gc.satelliteLayer = &freeSatellites; }
    ~DockTest() override { gc.satelliteLayer = nullptr; }

    Satellite* addFree()
    {
        auto* s = new Satellite;
        s->armedFlag = 1;
        freeSatellites.addChild(s);
        return s;
    }

    int countFree() const
    {
        int n = 0;
        for (ZeqBase* c = freeSatellites.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            ++n;
        return n;
    }

    ZeqBase freeSatellites;
    GameControllerView gc;
};

TEST_F(DockTest, ANewSatelliteReplacesTheHeldOneWhichFloatsFreeAgain)
{
    Dock dock;
    EXPECT_TRUE(dock.bHidden);
    EXPECT_EQ(dock.displayState, Dock::IDLE);
    Satellite* first = addFree();
    Satellite* second = addFree();

    dock.local_setDockedObject(first);
    EXPECT_EQ(dock.getDockedObject(), first);
    EXPECT_EQ(first->getDock(), &dock);
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(countFree(), 1);

    dock.local_setDockedObject(second);
    EXPECT_EQ(dock.getDockedObject(), second);
    EXPECT_EQ(first->getDock(), nullptr);
    EXPECT_EQ(first->getParent(), &freeSatellites);
    EXPECT_EQ(first->lifetime, Satellite::AFLOAT_TIME);
    EXPECT_EQ(second->getDock(), &dock);
    EXPECT_EQ(countFree(), 1);

    dock.local_setDockedObject(nullptr);
    EXPECT_FALSE(dock.holdsObject());
    EXPECT_EQ(countFree(), 2);
    // None on an empty dock changes nothing.
    dock.local_setDockedObject(nullptr);
    EXPECT_FALSE(dock.holdsObject());
    EXPECT_EQ(countFree(), 2);
}

TEST_F(DockTest, ItSpinsOnlyWhileChosenAndNeverWaitsForItself)
{
    Dock dock;
    dock.local_setup(1, nullptr, &dock, V3(-20.0f, 50.0f, 7.0f));
    EXPECT_EQ(dock.acceptedKind, 1);
    // A dock never waits for itself.
    EXPECT_EQ(dock.getPrerequisite(), nullptr);

    dock.show(Dock::TARGETED, nullptr);
    dock.tick(0.0, 0.25);
    EXPECT_FALSE(dock.bHidden);
    EXPECT_FLOAT_EQ(dock.rotation.z, 0.5f);
    dock.show(Dock::OFFERED, nullptr);
    dock.tick(0.25, 0.25);
    EXPECT_FLOAT_EQ(dock.rotation.z, 0.5f);
    dock.show(Dock::IDLE, nullptr);
    EXPECT_TRUE(dock.bHidden);
}

TEST_F(DockTest, AHeldSatelliteThatDiesLeavesTheDockOnItsNextTick)
{
    Dock dock;
    Satellite* s = addFree();
    dock.local_setDockedObject(s);
    dock.tick(0.0, 0.1);
    EXPECT_TRUE(dock.holdsObject());
    s->bDead = true;
    dock.tick(0.1, 0.1);
    EXPECT_FALSE(dock.holdsObject());
    EXPECT_EQ(countFree(), 0);
}

TEST_F(DockTest, WithNoFreeSatellitesToReturnToAReleasedSatelliteIsRemoved)
{
    auto dock = std::make_unique<Dock>();
    Satellite* s = addFree();
    dock->local_setDockedObject(s);
    gc.satelliteLayer = nullptr;
    dock->local_setDockedObject(nullptr);
    EXPECT_FALSE(dock->holdsObject());
    // A dock that goes takes what it holds with it.
    Satellite* held = addFree();
    gc.satelliteLayer = &freeSatellites;
    dock->local_setDockedObject(held);
    dock.reset();
    EXPECT_EQ(countFree(), 0);
}

} // namespace

} // namespace dock_test
