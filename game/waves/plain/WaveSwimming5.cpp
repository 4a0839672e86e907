// The schools: a timed queue of school leaders, each leading the school's members and its grid;
// the grid swims its zigzag once in 16 s and is removed at its end, its members with it. Sizes and
// heights come from the shared generator, three draws per school before any of its objects.
#include "game/waves/plain/WaveSwimming5.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t SCHOOL_COUNT = 10;
// School sizes: 2 + a draw below these.
constexpr int32_t MIN_COLUMNS = 2;
constexpr uint32_t COLUMN_CHOICES = 7;
constexpr int32_t MIN_ROWS = 2;
constexpr uint32_t ROW_CHOICES = 3;
// The school's height: between these fractions of the half visible height.
constexpr double LOWEST = -0.25;
constexpr double HIGHEST = 0.5;
// World units between knots across and down.
constexpr int32_t KNOT_SPACING_ACROSS = 60;
constexpr int32_t KNOT_SPACING_DOWN = 50;
// The school's shape: thinner at both ends, bulging in the middle.
constexpr float THICKNESS_ENDS = 0.6f;
constexpr float THICKNESS_BULGE = 0.5f;
// The queue: one school at a time, 1 to 8 s apart, at once when none is left.
constexpr int32_t SCHOOLS_PER_RELEASE = 1;
constexpr double PAUSE_MIN = 1.0;
constexpr double PAUSE_MAX = 8.0;
// The swim: once in 16 s, eased (kind 11), from beyond one side edge (a fraction of the half
// visible width) to beyond the other; vertices a quarter half-width apart, 10 units below and
// above the school's height by turns, their tangents a third of the way on.
constexpr float SWIM_SPEED = 0.0625f;
constexpr int32_t SWIM_EASING = 11;
constexpr double SWIM_SIDE = 1.1;
constexpr float WIGGLE = 10.0f;
constexpr double TANGENT_SHARE = 0.333;
constexpr float HALF = 0.5f;
constexpr int32_t NO_TILT = 0;
// The grown creatures' body frame in column c: -2c, counted back from the sheet's end.
constexpr int32_t BODY_FRAME_PER_COLUMN = -2;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSwimming5CreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSwimming5, Wave, 0xc6311e53);
ZEQ_REGISTER_CLASS_ID(RPCWaveSwimming5CreateWave, RPC, 0xcbf1911d);

WaveSwimming5::WaveSwimming5()
{
    nameTextId = STR_WAVESWIMMING5;
}

void WaveSwimming5::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float lowest = scaled(LOWEST, hh);
    const float highest = scaled(HIGHEST, hh);

    auto* schools = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(SCHOOLS_PER_RELEASE, true, 0.0, PAUSE_MIN, PAUSE_MAX); });
    placeInLayer(schools, enemyLayer());

    for (int32_t g = 0; g < SCHOOL_COUNT; ++g) {
        // The school's size and height, drawn before any of its objects.
        const int32_t columns = MIN_COLUMNS + static_cast<int32_t>(random.getI(COLUMN_CHOICES));
        const int32_t rows = MIN_ROWS + static_cast<int32_t>(random.getI(ROW_CHOICES));
        const float y = lowest + random.getF(highest - lowest);
        // Even schools swim right to left, odd ones left to right.
        const float s = g % 2 == 0 ? -1.0f : 1.0f;
        const int32_t width = KNOT_SPACING_ACROSS * (columns - 1);
        const int32_t height = KNOT_SPACING_DOWN * (rows - 1);

        // The school's leader waits its turn; the inner leader holds the members.
        NavEnemy* school = spawnGroupLeader();
        schools->add(school);
        NavEnemy* members = spawnGroupLeader();
        school->addMember(members);

        auto* grid = spawnEnemy<GridFormation>();
        grid->setSize(columns, rows, static_cast<float>(width), static_cast<float>(height));
        grid->setThicknessProfile(THICKNESS_ENDS, THICKNESS_ENDS, THICKNESS_BULGE);
        grid->syncKnots();
        grid->setLinkedObject(members);
        school->addMember(grid);
        Navigator* navigator = grid->getNavigator();
        navigator->setOrientation(NO_TILT);

        // The zigzag: from beyond one side edge by the school's half width to beyond the other.
        const int32_t h = width / 2;
        const float halfWidth = HALF * hw;
        const float tx = static_cast<float>(s * TANGENT_SHARE * static_cast<double>(halfWidth) * HALF);
        const float step = halfWidth * HALF;
        const double end = SWIM_SIDE * static_cast<double>(hw) + h;
        queueNavCommand<NavGotoBezier>(
            navigator, [](NavGotoBezier* swim) { swim->setSpeed(SWIM_SPEED, true); },
            [&](NavGotoBezier* swim) {
                swim->setEasing(SWIM_EASING);
                float x = static_cast<float>(-(SWIM_SIDE * static_cast<double>(hw)) - h);
                for (int32_t k = 0; k < WaveSwimming5::MAX_PATH_VERTICES; ++k) {
                    swim->addCurveVertex(V3(s * x, k % 2 == 0 ? y - WIGGLE : y + WIGGLE, 0.0f), V3(tx, 0.0f, 0.0f));
                    if (static_cast<double>(x) > end) break;
                    x = x + step;
                }
            });
        queueKill(navigator);

        // Column by column: young on the outer columns, grown inside.
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rows; ++r) {
                Enemy* member = nullptr;
                if (c > 0 && c < columns - 1) {
                    auto* grown = spawnEnemy<Quoblin>();
                    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_COLUMN * c);
                    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                    member = grown;
                } else {
                    member = spawnEnemy<Quobling>();
                }
                members->addMember(member);
                queueNavCommand<NavGlueToGrid>(member->getNavigator(),
                                               [&](NavGlueToGrid* glue) { glue->setup(grid, c, r, false); });
            }
    }
}
