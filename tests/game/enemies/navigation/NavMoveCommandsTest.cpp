// Commands that move by themselves: Lissajous figures that shrink and end, flights that remove an
// owner only once it is out of view and moving away, and seats on a grid that die with the grid.
#include "game/enemies/navigation/NavMoveCommands.h"

#include "NavTestSupport.h"

#include <cmath>

namespace nav_move_commands_test
{

using namespace navtest;

namespace
{

// A grid of knots 10 apart in x and 20 in y, heading 0.7 along its axis.
class KnotGrid : public ZeqBase, public NavKnotGrid
{
public:
    V3 getKnotPosition(int32_t column, int32_t row, float* heading, bool bLocal) override
    {
        if (heading) *heading = 0.7f;
        const float base = bLocal ? 0.0f : 1000.0f;
        return V3(base + 10.0f * static_cast<float>(column), 20.0f * static_cast<float>(row), 0.0f);
    }
};

// One frame of the owner: its visibility is due again, then it ticks its navigator.
void frame(Moved& m, double dt)
{
    m.owner.visibilityFrame = -1;
    m.owner.tick(0.0, dt);
}

} // namespace

TEST(NavMoveCommandsTest, ALissajousFigureStartsAtItsPhaseAndShrinksToItsCentreAtTheFadeRate)
{
    Moved m;
    m.navigator.gotoPoint(V3(10, 20, 0), 0.4f, nullptr);
    auto* figure = new NavLissajous;
    figure->setup(50.0f, 0.0f, 0.5f, 0.25f);
    EXPECT_EQ(figure->duration, 2.0);
    m.navigator.addCommand(figure);
    m.navigator.tick(0.0, 0.0);
    expectNear(m.navigator.position, V3(60, 20, 0)); // centre + (size, 0)
    EXPECT_NEAR(m.navigator.direction, 0.4f, 1e-6f);
    run(m.navigator, 3, 0.5);
    expectNear(m.navigator.position, V3(22.5f, 20, 0)); // a quarter of the size left
    EXPECT_FALSE(figure->bDone);
    m.navigator.tick(0.0, 0.5);
    expectNear(m.navigator.position, V3(10, 20, 0));
    EXPECT_TRUE(figure->bDone);
}

TEST(NavMoveCommandsTest, ALissajousFigureTracesThreeSwingsAcrossForTwoUpAndDown)
{
    Moved m;
    auto* figure = new NavLissajous;
    figure->setup(100.0f, 1.0f, 0.0f, 0.25f);
    m.navigator.addCommand(figure);
    // A quarter cycle on: u = 0.25, so (cos 1.5π, sin π) × 100.
    m.navigator.tick(0.0, 0.25);
    expectNear(m.navigator.position, V3(0, 0, 0), 1e-3f);
    m.navigator.tick(0.0, 0.125);
    expectNear(m.navigator.position,
               V3(100.0f * std::cos(6.0f * PI_FLOAT * 0.375f), 100.0f * std::sin(4.0f * PI_FLOAT * 0.375f), 0), 1e-3f);
    EXPECT_FALSE(figure->bDone) << "without a fade it never ends";
    EXPECT_LT(figure->phase, 1.0f);
}

TEST(NavMoveCommandsTest, AFlightRemovesItsOwnerOnlyOnceOutOfViewAndMovingAway)
{
    GameControllerView gc; // visible area x -400 to 400, y -300 to 300
    struct Case {
        const char* name;
        V3 start;
        V3 velocity;
        bool bKill;
        bool bRemoved;
    };
    const Case cases[] = {
        {"leaving on the left", V3(-350, 0, 0), V3(-100, 0, 0), true, true},
        {"entering from the left", V3(-450, 0, 0), V3(100, 0, 0), true, false},
        {"leaving at the top", V3(0, 250, 0), V3(0, 100, 0), true, true},
        {"leaving without the kill flag", V3(-350, 0, 0), V3(-100, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Moved m;
        m.owner.bAreaVisibility = true;
        m.navigator.gotoPoint(c.start, 0.0f, nullptr);
        auto* flight = new NavVelocity;
        flight->setup(c.velocity, c.bKill);
        m.navigator.addCommand(flight);
        frame(m, 0.25);
        EXPECT_FALSE(m.owner.bDead) << "still in view";
        for (int i = 0; i < 4; ++i)
            frame(m, 0.25);
        EXPECT_EQ(m.owner.bDead, c.bRemoved);
        EXPECT_NEAR(flight->angle, std::atan2(c.velocity.y, c.velocity.x), 1e-6f);
    }
}

TEST(NavMoveCommandsTest, AGridSeatFollowsItsKnotAndTheOwnerGoesWithTheGrid)
{
    Moved m;
    auto* grid = new KnotGrid;
    auto* seat = new NavGlueToGrid;
    seat->setup(grid, 3, 2, true);
    m.navigator.addCommand(seat);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(30, 40, 0));
    EXPECT_NEAR(m.navigator.direction, 0.7f, 1e-6f);
    seat->setup(grid, 3, 2, false);
    m.navigator.tick(0.0, 0.1);
    expectNear(m.navigator.position, V3(1030, 40, 0));
    EXPECT_FALSE(m.owner.bDead);
    delete grid;
    m.navigator.tick(0.0, 0.1);
    EXPECT_TRUE(m.owner.bDead);
    expectNear(m.navigator.position, V3(1030, 40, 0)); // it holds the last knot
}

} // namespace nav_move_commands_test
