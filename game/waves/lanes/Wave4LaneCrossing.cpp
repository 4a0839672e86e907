// The phases: a keep-one holder lets out one timed phase queue at a time; each phase queue lets
// out a column group a second, from the first at once. A column's members, one per lane, cross
// from beyond one side edge to beyond the other in 8 s and are removed there: young creatures on
// every lane where the column number is a multiple of the lane's number plus one (so all of lane
// 0), a bomber saucer on the top lane in columns 2, 6 and 10, grown creatures elsewhere.
#include "game/waves/lanes/Wave4LaneCrossing.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <cmath>

namespace
{

// Lanes from -0.1 to 0.65 half heights.
constexpr double LOWEST_LANE = -0.1;
constexpr double HIGHEST_LANE = 0.65;
// Phases of twelve columns, a column a second from the first at once, one phase out at a time.
constexpr int32_t PHASE_COUNT = 4;
constexpr int32_t COLUMNS = 12;
constexpr int32_t PHASES_AT_ONCE = 1;
constexpr int32_t COLUMNS_PER_RELEASE = 1;
constexpr double COLUMN_SECONDS = 1.0;
// Bombers ride the top lane in every fourth column from column 2.
constexpr int32_t BOMBER_LANE = 3;
constexpr int32_t BOMBER_EVERY = 4;
constexpr int32_t BOMBER_COLUMN = 2;
// Grown creatures: plain bodies, the frame 8 x (4 - phase) less 2 a lane, watching the player.
constexpr int32_t FRAME_PER_PHASE = 8;
constexpr int32_t FRAME_PER_LANE = 2;
// The crossing: from 1.1 half widths beyond one side to as far beyond the other, an eighth of the
// curve a second with easing kind 11; both tangents 400 units along the lane and 100 up. The
// members keep their heading (orientation 0).
constexpr double CROSSING_END = 1.1;
constexpr float CROSSING_SPEED = 0.125f;
constexpr int32_t CROSSING_EASING = 11;
constexpr float TANGENT_ALONG = 400.0f;
constexpr float TANGENT_UP = 100.0f;
constexpr int32_t NO_TILT = 0;

// A lane's member: its kind by column and lane.
Enemy* spawnMember(int32_t phase, int32_t column, int32_t lane)
{
    using namespace wavebuild;
    if (column % (lane + 1) == 0) return spawnEnemy<Quobling>();
    if (lane == BOMBER_LANE && column % BOMBER_EVERY == BOMBER_COLUMN) return spawnEnemy<UfoPilotBomber>();
    auto* creature = spawnEnemy<Quoblin>();
    creature->setBodySkin(Quoblin::BODY_PLAIN, FRAME_PER_PHASE * (PHASE_COUNT - phase) - FRAME_PER_LANE * lane);
    creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return creature;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4LaneCrossingCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave4LaneCrossing, Wave, 0x34bc03af);
ZEQ_REGISTER_CLASS_ID(RPCWave4LaneCrossingCreateWave, RPC, 0x18aa76f9);

Wave4LaneCrossing::Wave4LaneCrossing()
{
    nameTextId = STR_WAVE4LANECROSSING;
}

float Wave4LaneCrossing::laneHeight(int32_t lane, float halfHeight)
{
    const float a = wavebuild::scaled(LOWEST_LANE, halfHeight);
    const float b = wavebuild::scaled(HIGHEST_LANE, halfHeight);
    return std::trunc(a + (b - a) * static_cast<float>(lane) / 3.0f);
}

void Wave4LaneCrossing::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    float lanes[LANE_COUNT];
    for (int32_t k = 0; k < LANE_COUNT; ++k)
        lanes[k] = laneHeight(k, hh);
    const float end = scaled(CROSSING_END, hw);

    // The holder: one phase out at a time.
    auto* phases = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(PHASES_AT_ONCE); });
    placeInLayer(phases, enemyLayer());

    for (int32_t p = 0; p < PHASE_COUNT; ++p) {
        // The phase: a column a second, the first at once.
        auto* columns = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(COLUMNS_PER_RELEASE, false, 0.0, COLUMN_SECONDS, COLUMN_SECONDS); });
        phases->add(columns);

        for (int32_t j = 0; j < COLUMNS; ++j) {
            // A column of four, one a lane, neighbouring lanes crossing opposite ways.
            NavEnemy* column = spawnGroupLeader();
            columns->add(column);
            for (int32_t k = 0; k < LANE_COUNT; ++k) {
                const float s = static_cast<float>(2 * ((p + k) % 2) - 1);
                Enemy* member = spawnMember(p, j, k);
                Navigator* navigator = member->getNavigator();
                navigator->setOrientation(NO_TILT);
                column->addMember(member);
                const V3 tangent(TANGENT_ALONG * s, TANGENT_UP * s, 0.0f);
                queueNavCommand<NavBezier>(
                    navigator, [](NavBezier* cross) { cross->setSpeed(CROSSING_SPEED, true); },
                    [&](NavBezier* cross) {
                        cross->addCurveVertex(V3(-s * end, lanes[k], 0.0f), tangent);
                        cross->addCurveVertex(V3(s * end, lanes[k], 0.0f), tangent);
                        cross->setEasing(CROSSING_EASING);
                    });
                queueKill(navigator);
            }
        }
    }
}
