// The grid formation on a server and a client: its calls' wire forms, the knots and headings of
// the plain grid, the ring and the grid bent along a followed path, the deformations, members
// glued to knots, the copy of a level grid's settings, the end of a linked grid, the debug view,
// and damaged sizes that are refused without an allocation.
#include "game/enemies/formations/GridFormation.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/level/LevelView.h"

#include "FormationFixture.h"
#include "support/EnemyBench.h"

#include <cmath>
#include <numbers>
#include <string>

namespace grid_formation_test
{

using namespace formationtest;

namespace
{

constexpr float GRID_PI = std::numbers::pi_v<float>;

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off. The
// default of 1e-3 suits values that reach the client exactly. Callers pass a wider one where
// 16-bit floats, curve maths or frame timing add error.
void expectClose(const V3& actual, const V3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A level with grid objects and nothing else.
class GridLevel : public LevelView
{
public:
    // Hands out the address of the member below, so the pointer is good only as long as the
    // GridLevel itself lives.
    ZeqBase* levelObject() override { return &object; }
    ZeqBase object;
};

// Each test works with the server's grid and reaches the client's copy through `twin` or `on`.
// Most checks run once per peer, because each peer works out the knots from its own settings: a
// setting that is lost or rounded on the way shows up as a knot out of place on the client.
struct GridFormationTest : FormationFixture {
    // A grid made as the waves make it: the enemy construct call, then `configure` and the sync.
    GridFormation* makeGrid(const std::function<void(GridFormation*)>& configure)
    {
        // The sync comes after `configure`, so on the wire it follows every setting the test made.
        // The step after it lets the client take the calls in; without it a test would look at a
        // client that has not yet heard of the grid.
        GridFormation* grid = make<GridFormation>([&](GridFormation* g) {
            g->construct();
            configure(g);
            g->syncKnots();
        });
        step();
        return grid;
    }

    // Every knot of the grid on a peer, local to the grid.
    std::vector<V3> knots(GridFormation* grid)
    {
        std::vector<V3> all;
        for (int32_t r = 0; r < grid->settings.knotsY; ++r)
            for (int32_t c = 0; c < grid->settings.knotsX; ++c)
                all.push_back(grid->getKnotPosition(c, r, nullptr, true));
        return all;
    }

    void expectSameKnots(GridFormation* grid)
    {
        GridFormation* copy = twin(grid);
        ASSERT_NE(copy, nullptr);
        const std::vector<V3> a = knots(grid), b = knots(copy);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            expectClose(b[i], a[i], 1e-2f);
        }
    }
};

} // namespace

// Three columns over a width of 100 stand at x = -50, 0 and 50, and two rows over a height of 50
// at y = 25 and -25. Column 0 is on the left and row 0 at the top, with the grid's own position in
// the middle.
TEST_F(GridFormationTest, APlainGridCentresItsKnotsOnTheGridAndBothPeersAgree)
{
    GridFormation* grid = makeGrid([](GridFormation* g) { g->setSize(3, 2, 100.0f, 50.0f); });
    const std::vector<testsupport::SentCall> sizes = game().sentCalls(Peer::SERVER, "RPCGridFormationSetSize");
    ASSERT_EQ(sizes.size(), 1u);
    // Two one-byte counts, 3 and 2, then width and height as little-endian 16-bit floats: 100 is
    // 0x5640 and 50 is 0x5240. The explicit length matters in strings like this one, since a zero
    // byte would otherwise end the literal early.
    EXPECT_EQ(sizes[0].arguments, std::string("\x03\x02\x40\x56\x40\x52", 6));
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        GridFormation* g = on(peer, grid);
        ASSERT_NE(g, nullptr);
        // Starts at a value that is not the answer, so the check for 0 also proves that the call
        // writes the heading.
        float heading = 1.0f;
        expectClose(g->getKnotPosition(0, 0, &heading, true), V3(-50.0f, 25.0f, 0.0f));
        EXPECT_NEAR(heading, 0.0f, 1e-6f);
        expectClose(g->getKnotPosition(2, 1, &heading, true), V3(50.0f, -25.0f, 0.0f));
        EXPECT_NEAR(heading, 0.0f, 1e-6f);
        // Indices beyond the grid are clamped to it.
        expectClose(g->getKnotPosition(7, -3, nullptr, true), V3(50.0f, 25.0f, 0.0f));
        EXPECT_FALSE(g->bRequired);
        EXPECT_FALSE(g->bCountsInStatistics);
    }
}

TEST_F(GridFormationTest, TheHeadingAxisAndItsInversionTurnTheKnotsHeadings)
{
    struct Case {
        bool bColumnMajor;
        bool bInvert;
        float heading;
    };
    // Headings run along the row (0) or, when column-major, along the column (a quarter turn). The
    // inversion adds half a turn: 0 becomes pi, and pi/2 becomes 3 pi/2, which is expected in its
    // wrapped form of -pi/2. Both rows are tried, so the heading may not depend on the row.
    const Case cases[] = {
        {false, false, 0.0f},
        {false, true, GRID_PI},
        {true, false, GRID_PI / 2.0f},
        {true, true, -GRID_PI / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bColumnMajor) + " " + std::to_string(c.bInvert));
        GridFormation* grid = makeGrid([&](GridFormation* g) {
            g->setSize(3, 2, 100.0f, 50.0f);
            g->setHeadingAxis(c.bColumnMajor, c.bInvert);
        });
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            for (int32_t row : {0, 1}) {
                float heading = 0.0f;
                on(peer, grid)->getKnotPosition(1, row, &heading, true);
                EXPECT_NEAR(heading, c.heading, 1e-5f) << "row " << row;
            }
        }
    }
}

// The navigator's place and angle are applied on top of the local knot. Knot (0, 0) is (-50, 25)
// locally; a quarter turn to the left makes it (-25, -50), and adding (100, 50) gives (75, 0). The
// local heading is 0, so the world heading must equal the grid's own rotation.
TEST_F(GridFormationTest, InTheWorldTheKnotsTurnAndMoveWithTheGridsNavigator)
{
    GridFormation* grid = makeGrid([](GridFormation* g) {
        g->setSize(3, 2, 100.0f, 50.0f);
        g->getNavigator()->gotoPoint(V3(100.0f, 50.0f, 0.0f), GRID_PI / 2.0f, nullptr);
    });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        GridFormation* g = on(peer, grid);
        float heading = 0.0f;
        // Local (-50, 25) turned a quarter to the left (the angle travels as a 16-bit float).
        expectClose(g->getKnotPosition(0, 0, &heading, false), V3(75.0f, 0.0f, 0.0f), 0.05f);
        EXPECT_NEAR(heading, GRID_PI / 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ(heading, g->rotation.z);
    }
}

// In a ring the columns go round and the rows go inwards. Five columns make four quarter turns,
// which brings column 4 back onto column 0. Three rows between radius 100 and radius 10 put the
// middle one at 55, so knot (1, 1) is a quarter turn round at (0, 55) and knot (2, 2) half a turn
// round at (-10, 0).
TEST_F(GridFormationTest, ARingsFirstAndLastColumnsCoincideFromTheOuterToTheInnerRadius)
{
    GridFormation* grid = makeGrid([](GridFormation* g) {
        g->setSize(5, 3, 100.0f, 50.0f);
        g->setRadial(10.0f, 100.0f);
    });
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        GridFormation* g = on(peer, grid);
        for (int32_t row = 0; row < 3; ++row)
            expectClose(g->getKnotPosition(0, row, nullptr, true), g->getKnotPosition(4, row, nullptr, true));
        expectClose(g->getKnotPosition(0, 0, nullptr, true), V3(100.0f, 0.0f, 0.0f));
        expectClose(g->getKnotPosition(1, 1, nullptr, true), V3(0.0f, 55.0f, 0.0f));
        expectClose(g->getKnotPosition(2, 2, nullptr, true), V3(-10.0f, 0.0f, 0.0f));
    }
}

TEST_F(GridFormationTest, TheEdgeBiasTheProfileAndTheRippleShapeTheKnots)
{
    // Knot (column, row) of a 3 x 3 grid 100 wide and 50 high; the middle row runs along y = 0.
    struct Case {
        const char* what;
        std::function<void(GridFormation*)> configure;
        int32_t column, row;
        V3 knot;
    };
    // Undeformed, the rows stand at y = 25, 0 and -25. A bias of -1 moves row 0 from 25 to 50 and
    // row 2 from -25 to 0, so the total height stays 50. In the ripple cases knot (1, 0) starts at
    // (0, 25), 25 away from the centre: cos(25 / 100) + 1 is about 1.969, times 10 is 19.69, which
    // puts it at y = 44.69. With a decay distance of 50 half of that is left, giving 34.84.
    const Case cases[] = {
        {"edge bias -1 doubles the first edge", [](GridFormation* g) { g->setEdgeBias(-1.0f); }, 0, 0,
         V3(-50.0f, 50.0f, 0.0f)},
        {"edge bias -1 removes the second", [](GridFormation* g) { g->setEdgeBias(-1.0f); }, 0, 2,
         V3(-50.0f, 0.0f, 0.0f)},
        {"edge bias +1 removes the first", [](GridFormation* g) { g->setEdgeBias(1.0f); }, 2, 0, V3(50.0f, 0.0f, 0.0f)},
        {"the profile halves the last column", [](GridFormation* g) { g->setThicknessProfile(1.0f, 0.5f, 0.0f); }, 2, 0,
         V3(50.0f, 12.5f, 0.0f)},
        {"the profile's bulge widens the middle", [](GridFormation* g) { g->setThicknessProfile(1.0f, 1.0f, 1.0f); }, 1,
         0, V3(0.0f, 50.0f, 0.0f)},
        // cos(r / 100) + 1 with r = 50 pushes the corner outwards along its diagonal.
        {"the ripple without decay",
         [](GridFormation* g) { g->setRipple(V3(0.0f, 0.0f, 0.0f), 0.0f, 10.0f, 100.0f, -1.0f, true, 0.0); }, 1, 0,
         V3(0.0f, 25.0f + 10.0f * (std::cos(0.25f) + 1.0f), 0.0f)},
        {"a decay distance of 0 is no decay",
         [](GridFormation* g) { g->setRipple(V3(0.0f, 0.0f, 0.0f), 0.0f, 10.0f, 100.0f, 0.0f, true, 0.0); }, 1, 0,
         V3(0.0f, 25.0f + 10.0f * (std::cos(0.25f) + 1.0f), 0.0f)},
        {"a decay distance of 50 leaves half at 25",
         [](GridFormation* g) { g->setRipple(V3(0.0f, 0.0f, 0.0f), 0.0f, 10.0f, 100.0f, 50.0f, true, 0.0); }, 1, 0,
         V3(0.0f, 25.0f + 5.0f * (std::cos(0.25f) + 1.0f), 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is set before the deformation under test. Each case gets a grid of its own, so
        // no deformation carries over into the next one.
        GridFormation* grid = makeGrid([&](GridFormation* g) {
            g->setSize(3, 3, 100.0f, 50.0f);
            c.configure(g);
        });
        for (Peer peer : {Peer::SERVER, Peer::CLIENT})
            expectClose(on(peer, grid)->getKnotPosition(c.column, c.row, nullptr, true), c.knot, 1e-2f);
    }
}

// Runs the wave forwards and backwards, because the two directions leave the range at opposite
// ends: a positive rate passes 2 pi and a negative one drops below 0. Either way the phase has to
// come back into [0, 2 pi), and this is checked on both peers after each step.
TEST_F(GridFormationTest, AWaveMovesTheKnotsAndItsPhaseStaysInOneTurnWhateverItsRate)
{
    for (double rate : {3.0, -3.0}) {
        SCOPED_TRACE(rate);
        // Equal weights of 1 at all corners keep the amplitude the same over the whole grid, which
        // is what lets one formula predict the knot below.
        const float corners[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        GridFormation* grid = makeGrid([&](GridFormation* g) {
            g->setSize(3, 2, 100.0f, 50.0f);
            g->setWaveDeformation(0.0f, 10.0f, 0.0f, 0.0f, rate, corners);
        });
        for (int i = 0; i < 30; ++i) {
            step();
            for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
                const float phase = on(peer, grid)->settings.wavePhase;
                ASSERT_GE(phase, 0.0f);
                ASSERT_LT(phase, 2.0f * GRID_PI);
            }
        }
        // Every knot moves by the same (cos w, sin w) x 10 in a wave without steps.
        GridFormation* g = on(Peer::CLIENT, grid);
        const V3 k = g->getKnotPosition(0, 0, nullptr, true);
        // The expected place is worked out from the client's own phase, so the check does not
        // depend on how many ticks the client has run or on its phase matching the server's.
        const float w = g->settings.wavePhase;
        expectClose(k, V3(-50.0f + 10.0f * std::cos(w), 25.0f + 10.0f * std::sin(w), 0.0f), 1e-2f);
    }
}

// The path runs straight up from (0, 0), so the columns lie along it and the rows across it. The
// width of 100 spreads the columns from y = -50 to 50, and the height of 50 spreads the rows from
// x = -25 to 25. Row 0 is at -25, the left-hand side when travelling up.
TEST_F(GridFormationTest, AlongAFollowedPathTheGridLiesAcrossItCentredOnThePathPoint)
{
    GridFormation* grid = makeGrid([&](GridFormation* g) {
        g->setSize(3, 2, 100.0f, 50.0f);
        Navigator* nav = g->getNavigator();
        // Without an orientation the grid does not turn into the path itself. The bend alone turns
        // the knots, and local and world places agree while the grid stands at the origin.
        nav->setOrientation(Navigator::ORIENT_NONE);
        auto* path = new NavGotoBezier;
        // The command is registered with the server first, then filled, then announced with the
        // two post-replicate calls, and only then given to the navigator. The seat of a glued
        // member is built in the same order.
        game().server->registerObject(path, 0);
        path->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(0.0f, 100.0f, 0.0f));
        path->addCurveVertex(V3(0.0f, 300.0f, 0.0f), V3(0.0f, 100.0f, 0.0f));
        // So slow that the path point stays at the start of the curve within the tolerances below.
        // That is why column 0 lies before the first vertex, where the path has to be carried on
        // backwards.
        path->setSpeed(0.0001f, true);
        path->netCallPostReplicate();
        path->netCallPostReplicateTree();
        nav->addCommand(path);
    });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        GridFormation* g = on(peer, grid);
        // Up the path, half the grid before its start; row 0 on the left of the travel.
        float heading = 0.0f;
        expectClose(g->getKnotPosition(0, 0, &heading, true), V3(-25.0f, -50.0f, 0.0f), 0.1f);
        EXPECT_NEAR(heading, GRID_PI / 2.0f, 1e-3f);
        expectClose(g->getKnotPosition(2, 1, nullptr, true), V3(25.0f, 50.0f, 0.0f), 0.1f);
        expectClose(g->getKnotPosition(1, 0, nullptr, false), V3(-25.0f, 0.0f, 0.0f), 0.1f);
    }
    // Rebuilt every tick along the path, in the same arrays.
    const Vertex* knots = grid->mesh.knots.data();
    const V3* points = grid->mesh.pathPoints.data();
    step(3);
    EXPECT_EQ(grid->mesh.knots.data(), knots);
    EXPECT_EQ(grid->mesh.pathPoints.data(), points);
}

// Four columns over 120 put column 2 at x = 20, and the middle of three rows is y = 0. Turned by
// 0.3 the local (20, 0) becomes about (19.11, 5.91), and with the grid at (-40, 30) the member
// belongs at about (-20.89, 35.91). The test asks each peer's grid for the knot rather than using
// these numbers, so it checks that member and grid agree on that peer.
TEST_F(GridFormationTest, AGluedMemberSitsOnItsKnotOnBothPeers)
{
    GridFormation* grid = makeGrid([](GridFormation* g) {
        g->setSize(4, 3, 120.0f, 60.0f);
        g->getNavigator()->gotoPoint(V3(-40.0f, 30.0f, 0.0f), 0.3f, nullptr);
    });
    NavFollower* member = make<NavFollower>([&](NavFollower* f) {
        f->construct();
        auto* seat = new NavGlueToGrid;
        game().server->registerObject(seat, 0);
        seat->setup(grid, 2, 1, false);
        seat->netCallPostReplicate();
        seat->netCallPostReplicateTree();
        f->getNavigator()->addCommand(seat);
    });
    step(2);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        SCOPED_TRACE(peer == Peer::SERVER ? "server" : "client");
        float heading = 0.0f;
        const V3 knot = on(peer, grid)->getKnotPosition(2, 1, &heading, false);
        expectClose(on(peer, member)->position, knot, 1e-2f);
        EXPECT_NEAR(on(peer, member)->rotation.z, heading, 1e-4f);
    }
}

// With no knots to choose from, column and row are ignored: a world query gives the grid's
// position and rotation, a local one gives the origin and heading 0. The second query reuses
// `heading`, which still holds about 0.5, so the 0 has to be written by the call.
TEST_F(GridFormationTest, BeforeItHasASizeAGridAnswersItsOwnPlaceAndHeading)
{
    GridFormation* grid =
        makeGrid([](GridFormation* g) { g->getNavigator()->gotoPoint(V3(10.0f, 20.0f, 0.0f), 0.5f, nullptr); });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        float heading = 0.0f;
        expectClose(on(peer, grid)->getKnotPosition(1, 1, &heading, false), V3(10.0f, 20.0f, 0.0f));
        EXPECT_NEAR(heading, 0.5f, 1e-5f);
        expectClose(on(peer, grid)->getKnotPosition(1, 1, &heading, true), V3());
        EXPECT_EQ(heading, 0.0f);
        EXPECT_TRUE(on(peer, grid)->mesh.knots.empty());
    }
}

// Each peer looks the UID up in its own current level, so both levels need the entry and only the
// UID travels. The off-centre factor of -1 acts like an edge bias of -1: half the height, 20, is
// doubled to 40 for row 0. The inverted headings turn 0 into pi. UID 8 is in neither level, and
// that grid keeps 0 columns and an empty mesh.
TEST_F(GridFormationTest, ALevelGridsSettingsReachEveryPeerAndAnUnknownUidChangesNothing)
{
    GridLevel levels[2];
    EditorGridSettings settings;
    settings.knotsX = 5;
    settings.knotsY = 2;
    settings.gridWidth = 200.0f;
    settings.gridHeight = 40.0f;
    settings.bInvertHeadings = true;
    settings.bOffCenterEnabled = true;
    settings.offCenterFactor = -1.0f;
    settings.deformBezierAlignment = 0.25f;
    // The levels above are locals of this test, so the peers' own levels are remembered and put
    // back before it ends; otherwise both game contexts would point at destroyed objects. They are
    // put back only after both `makeGrid` calls, whose steps let the client look the UID up while
    // its replacement level is in place.
    LevelView* kept[2] = {gc(Peer::SERVER)->currentLevel, gc(Peer::CLIENT)->currentLevel};
    for (int i = 0; i < 2; ++i) {
        levels[i].editorGrids[7] = settings;
        gc(i == 0 ? Peer::SERVER : Peer::CLIENT)->currentLevel = &levels[i];
    }
    GridFormation* grid = makeGrid([](GridFormation* g) { g->setupFromEditor(7); });
    GridFormation* unknown = makeGrid([](GridFormation* g) { g->setupFromEditor(8); });
    gc(Peer::SERVER)->currentLevel = kept[0];
    gc(Peer::CLIENT)->currentLevel = kept[1];
    EXPECT_EQ(game().sentCalls(Peer::SERVER, "RPCGridFormationSetSize").size(), 0u) << "the copy is made by each peer";
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        GridFormation* g = on(peer, grid);
        EXPECT_EQ(g->settings.knotsX, 5);
        EXPECT_EQ(g->settings.knotsY, 2);
        EXPECT_FLOAT_EQ(g->settings.deformBezierAlignment, 0.25f);
        float heading = 0.0f;
        expectClose(g->getKnotPosition(0, 0, &heading, true), V3(-100.0f, 40.0f, 0.0f));
        EXPECT_NEAR(heading, GRID_PI, 1e-5f);
        EXPECT_EQ(on(peer, unknown)->settings.knotsX, 0);
        EXPECT_TRUE(on(peer, unknown)->mesh.knots.empty());
    }
    EXPECT_TRUE(logged("The level has no grid object with editor UID 8"));
}

// The linked grid must outlive nothing but its anchor: it is still there after three steps with
// the anchor alive, and gone from both peers within three steps of the anchor's deletion. The
// second grid has the same size but no link, which shows that the link is what removes the first.
TEST_F(GridFormationTest, ALinkedGridLeavesAfterItsObjectAndAnUnlinkedOneStays)
{
    NavFollower* anchor = make<NavFollower>([](NavFollower* f) { f->construct(); });
    GridFormation* linked = makeGrid([&](GridFormation* g) {
        g->setSize(2, 2, 10.0f, 10.0f);
        g->setLinkedObject(anchor);
    });
    GridFormation* free = makeGrid([](GridFormation* g) { g->setSize(2, 2, 10.0f, 10.0f); });
    // The ids are taken while both grids exist, since the pointer to the linked grid must not be
    // used once the grid has gone.
    const int32_t linkedId = linked->objectUID, freeId = free->objectUID;
    step(3);
    EXPECT_NE(game().server->lookupObject(linkedId), nullptr);
    server([&] { anchor->netDelete(); });
    step(3);
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(game().role(peer).lookupObject(linkedId), nullptr);
        EXPECT_NE(game().role(peer).lookupObject(freeId), nullptr);
    }
    game().expectSameObjects();
}

TEST_F(GridFormationTest, TheCallsTravelInTheirOwnOrder)
{
    // The rate of the wave and of the ripple goes first, whatever the senders' order.
    const float corners[8] = {1.0f, 2.0f, 3.0f, 4.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    struct Case {
        const char* call;
        std::function<void(GridFormation*)> send;
        std::string bytes;
    };
    // The arguments are chosen to be exact as 16-bit floats, so the bytes are fixed: 0.5 is
    // 0x3800, 1 is 0x3c00, 10 is 0x4900, low byte first. The wave sends 13 floats, the rate and
    // four parameters before the eight corners, which makes 26 bytes. The ripple sends seven
    // floats and a flag byte, 15 in all, with no place for the centre's z of 9. The two heading
    // flags share a single byte.
    const Case cases[] = {
        {"RPCGridFormationSetHeadingAxis", [](GridFormation* g) { g->setHeadingAxis(true, false); },
         std::string("\x01", 1)},
        {"RPCGridFormationSetRadial", [](GridFormation* g) { g->setRadial(10.0f, 100.0f); },
         std::string("\x00\x49\x40\x56", 4)},
        {"RPCGridFormationSetWaveDeformation",
         [&](GridFormation* g) { g->setWaveDeformation(1.0f, 2.0f, 3.0f, 4.0f, 0.5, corners); },
         std::string("\x00\x38\x00\x3c\x00\x40\x00\x42\x00\x44"
                     "\x00\x3c\x00\x40\x00\x42\x00\x44\x00\x3c\x00\x40\x00\x42\x00\x44",
                     26)},
        {"RPCGridFormationSetRipple",
         [](GridFormation* g) { g->setRipple(V3(1.0f, 2.0f, 9.0f), 3.0f, 4.0f, 10.0f, 50.0f, true, 0.5); },
         std::string("\x00\x38\x00\x3c\x00\x40\x00\x42\x00\x44\x00\x49\x40\x52\x01", 15)},
        {"RPCGridFormationSetEdgeBias", [](GridFormation* g) { g->setEdgeBias(-1.0f); }, std::string("\x00\xbc", 2)},
        {"_9a12b5c6", [](GridFormation* g) { g->setThicknessProfile(1.0f, 0.5f, 2.0f); },
         std::string("\x00\x3c\x00\x38\x00\x40", 6)},
        {"RPCGridFormationSetBezierAlignment", [](GridFormation* g) { g->setPathHotspot(0.25f); },
         std::string("\x00\x34", 2)},
        {"RPCGridFormationSetupFromEditor", [](GridFormation* g) { g->setupFromEditor(3); }, std::string("\x03", 1)},
        {"_936a0c1d", [](GridFormation* g) { g->syncKnots(); }, std::string()},
    };
    GridFormation* grid = makeGrid([](GridFormation* g) { g->setSize(3, 2, 100.0f, 50.0f); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clears what the grid's creation and the previous case sent, so that exactly one call of
        // the expected name may follow.
        game().clearSentCalls();
        server([&] { c.send(grid); });
        const std::vector<testsupport::SentCall> sent = game().sentCalls(Peer::SERVER, c.call);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].arguments, c.bytes);
    }
    step();
    // The ripple's centre arrives without its depth.
    EXPECT_EQ(twin(grid)->settings.rippleCenter.z, 0.0f);
    // The server drops the depth as well, although its caller passed 9. Both peers then measure
    // the ripple from the same centre.
    EXPECT_EQ(grid->settings.rippleCenter.z, 0.0f);
}

// Tries the three ways a bad size can come in: a damaged call, the server's own `setSize`, and a
// state copy. The pairs mark the edges of what is accepted: 64 columns pass and 65 do not, and a
// single row is too few. 100000 x 100000 is ten thousand million knots, more than a 32-bit count
// can hold, so the counts have to be refused before they are multiplied or used to size an array.
TEST_F(GridFormationTest, AHugeSizeIsRefusedWithoutAnAllocationFromTheNetworkAStateOrTheServersOwnCode)
{
    GridFormation* grid = makeGrid([](GridFormation* g) { g->setSize(3, 2, 100.0f, 50.0f); });
    GridFormation* copy = twin(grid);
    struct Size {
        int32_t columns, rows;
        bool bRefused;
    };
    for (const Size& s :
         {Size{100000, 100000, true}, Size{65, 2, true}, Size{2, 1, true}, Size{-3, 4, true}, Size{64, 64, false}}) {
        SCOPED_TRACE(std::to_string(s.columns) + " x " + std::to_string(s.rows));
        bool bError = false;
        game().on(Peer::CLIENT, [&] {
            // Builds the call's wire form by hand, the target first and then the arguments,
            // because `setSize` would not send such a size. A refusal shows as a read error on the
            // packet.
            Packet bytes(PACKET_NETWORK);
            ZeqBase* target = copy;
            bytes.doPointer2(target);
            int32_t x = s.columns, y = s.rows;
            float w = 10.0f, h = 10.0f;
            bytes.doVarInt(x);
            bytes.doVarInt(y);
            bytes.doFloat16(w);
            bytes.doFloat16(h);
            bytes.rewindToRead();
            std::unique_ptr<RPC> call(
                RuntimeClassManager::getInstance()->findClassName(u"RPCGridFormationSetSize")->create<RPC>());
            // The call is only read, never carried out. That is why the copy still has 3 columns
            // afterwards, even though 64 x 64 was accepted.
            call->serialize(bytes);
            bError = bytes.hasReadError();
        });
        EXPECT_EQ(bError, s.bRefused);
    }
    EXPECT_EQ(copy->mesh._knotsX, 3);

    // The server's own code cannot ask for one either.
    server([&] { grid->setSize(100000, 100000, 1.0f, 1.0f); });
    step();
    for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
        EXPECT_EQ(on(peer, grid)->settings.knotsX, 3);
        EXPECT_EQ(on(peer, grid)->mesh._knotsX, 3);
    }
    EXPECT_TRUE(logged("Refused a grid of 100000 x 100000 knots"));

    // A state copy with such a size is damaged and leaves the grid as it was.
    Packet state(PACKET_NETWORK);
    // Writes the count straight into the settings to get past the check in `setSize`, and restores
    // 3 at once so that the server's grid is not left with a count its mesh does not match.
    server([&] {
        grid->settings.knotsX = 100000;
        grid->netSerializeState(state);
        grid->settings.knotsX = 3;
    });
    state.rewindToRead();
    game().on(Peer::CLIENT, [&] { copy->netSerializeState(state); });
    EXPECT_TRUE(state.hasReadError());
    EXPECT_EQ(copy->settings.knotsX, 3);
}

// Drawing is measured by the count of visited renderables. The counter keeps running, so `before`
// is read again for the second half. The debug level belongs to the shared services and is put
// back at the end so that later tests are not affected.
TEST_F(GridFormationTest, TheGridIsDrawnOnlyInTheDebugDisplay)
{
    GridFormation* grid = makeGrid([](GridFormation* g) { g->setSize(3, 2, 100.0f, 50.0f); });
    GridFormation* copy = twin(grid);
    const int32_t kept = zeq->debugLevel;
    zeq->debugLevel = 0;
    int32_t before = zeq->renderablesVisited;
    game().on(Peer::CLIENT, [&] { copy->render(); });
    EXPECT_EQ(zeq->renderablesVisited, before);
    zeq->debugLevel = 0x100;
    before = zeq->renderablesVisited;
    game().on(Peer::CLIENT, [&] { copy->render(); });
    // The grid's own sprite and the symbol at knot (0, 0).
    EXPECT_EQ(zeq->renderablesVisited, before + 2);
    zeq->debugLevel = kept;
}

// Builds its own engine and bench instead of using the fixture, because it needs a peer that joins
// a running game. The joiner missed the calls that shaped the grid and seated the member, so all
// it knows comes from the state copy.
TEST(GridFormationNetworkTest, ALateJoinersGridAndItsGluedMemberMatchTheOthers)
{
    testsupport::NetTestEngine engine("grid-joiner");
    testsupport::PeerGameOptions options;
    options.gameType = NetRole::GAME_LAN;
    testsupport::EnemyBench bench(engine, options);
    // The corners are uneven, so that a weight lost or put in the wrong place in the copy can bend
    // the joiner's grid differently from the server's.
    const float corners[8] = {1.0f, 0.5f, 1.0f, 1.0f, 0.25f, 1.0f, 1.0f, 2.0f};
    auto* grid = bench.spawn<GridFormation>([&](GridFormation* g) {
        g->construct();
        g->setSize(5, 4, 160.0f, 80.0f);
        g->setHeadingAxis(true, false);
        g->setEdgeBias(0.5f);
        g->setThicknessProfile(1.0f, 0.5f, 0.2f);
        g->setWaveDeformation(0.5f, 6.0f, 1.0f, 2.0f, 2.0, corners);
        g->setRipple(V3(10.0f, 0.0f, 0.0f), 0.25f, 4.0f, 30.0f, -1.0f, false, -1.5);
        g->syncKnots();
    });
    bench.place(grid, V3(30.0f, 40.0f, 0.0f), 0.4f);
    auto* member = bench.spawn<NavFollower>([&](NavFollower* f) {
        f->construct();
        auto* seat = new NavGlueToGrid;
        bench.game->server->registerObject(seat, 0);
        seat->setup(grid, 3, 2, false);
        seat->netCallPostReplicate();
        seat->netCallPostReplicateTree();
        f->getNavigator()->addCommand(seat);
    });
    // The wave and the ripple run for four steps before the join, so the joiner has to take over
    // phases that are already under way.
    bench.step(4);
    ASSERT_TRUE(bench.game->join());
    bench.step(2);
    for (Peer peer : bench.peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        GridFormation* g = bench.twin(grid, peer);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->settings.knotsX, 5);
        // Compared exactly, unlike the phases: rates of 2.0 and -1.5 lose nothing as 16-bit
        // floats, and a small difference in rate would make the peers drift further apart with
        // time.
        EXPECT_EQ(g->settings.waveTimeFactor, grid->settings.waveTimeFactor);
        EXPECT_EQ(g->settings.rippleTimeFactor, grid->settings.rippleTimeFactor);
        // The joiner took the phases as 16-bit floats at the moment of its copy and has run since,
        // perhaps a frame of the join behind: the knots agree within what a frame moves them.
        EXPECT_NEAR(g->settings.wavePhase, grid->settings.wavePhase, 0.05f);
        EXPECT_NEAR(g->settings.ripplePhase, grid->settings.ripplePhase, 0.05f);
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 5; ++c) {
                float heading = 0.0f, expectedHeading = 0.0f;
                const V3 knot = g->getKnotPosition(c, r, &heading, false);
                expectClose(knot, grid->getKnotPosition(c, r, &expectedHeading, false), 0.5f);
                EXPECT_NEAR(heading, expectedHeading, 0.02f);
            }
        }
        NavFollower* seated = bench.twin(member, peer);
        ASSERT_NE(seated, nullptr);
        expectClose(seated->position, member->position, 0.5f);
    }
    bench.game->expectSameObjects(Peer::JOINER);
}

} // namespace grid_formation_test
