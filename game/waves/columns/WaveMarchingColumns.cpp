// The march: a still path runner that only carries the marching line, and a keep-four queue of
// rank leaders. Each leader repeats two identical one-second commands that take its place on the
// line anew each time one begins (a quarter of the line per leader ahead of it), so a gap left by
// a fallen rank closes within a second or so; its members stand across the line and follow it.
#include "game/waves/columns/WaveMarchingColumns.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float HALF_TURN = std::numbers::pi_v<float>;
// The danger strip: left of the centre by 0.75 half screens (in pixels, times the zoom), 0.8 half
// screen heights in size.
constexpr double WARNING_SIDE = -0.75;
constexpr double WARNING_SIZE = 0.8;
constexpr double HALF = 0.5;
// The marching line, from 0.25 to 1.1 half visible widths left of the centre, its tangents a third
// of the span from the first point to 0.5 half widths; it never moves (cubic, rate 0).
constexpr double LINE_FRONT = 0.25;
constexpr double LINE_BACK = 1.1;
constexpr double TANGENT_FROM = 0.5;
constexpr double TANGENT_PARTS = 3.0;
constexpr int32_t LINE_STYLE = 0;
// Thirteen ranks, four out at a time, a quarter of the line apart.
constexpr int32_t RANK_COUNT = 13;
constexpr int32_t RANKS_AT_ONCE = 4;
constexpr float RANK_SPACING = 0.25f;
constexpr int32_t LOOP_AFTER_FIRST = 2;
constexpr int32_t PLACE_TAKINGS = 2;
constexpr int32_t STEP_EASING = 6;
constexpr float STEP_RATE = 1.0f;
constexpr double STEP_SECONDS = 1.0;
// A rank: six or seven members 60 units apart across the line, upright.
constexpr int32_t MEMBER_SPACING = 60;
constexpr int32_t UPRIGHT = 0;
// Grown creatures of rank k wear body frame 17k; the barriers are bent a quarter turn.
constexpr int32_t BODY_FRAME_PER_RANK = 17;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = std::numbers::pi_v<float> / 4.0f;
constexpr int32_t SAUCER_RANK = 12;
constexpr int32_t LAST_PLAIN_BARRIER_RANK = 4;
constexpr int32_t LAST_SECOND_BARRIER_RANK = 8;

template <class B> Enemy* spawnBarrier()
{
    auto* barrier = wavebuild::spawnWaveObject<B>(
        [](B* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, 0.0f); });
    barrier->setOptional();
    return barrier;
}

// Member m of rank k.
Enemy* spawnMember(int32_t k, int32_t m)
{
    using namespace wavebuild;
    if (k == SAUCER_RANK) return spawnEnemy<UfoPilotZapper>();
    if (k % 2 == 0) {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_RANK * k);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    if (m % 2 == 1) return spawnEnemy<Quobling>();
    // Tougher barriers further down the queue.
    if (k <= LAST_PLAIN_BARRIER_RANK) return spawnBarrier<Barrier5Type0>();
    if (k <= LAST_SECOND_BARRIER_RANK) return spawnBarrier<Barrier5Type1>();
    return spawnBarrier<Barrier5Type2>();
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveMarchingColumnsStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveMarchingColumnsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveMarchingColumns, Wave, 0xca863d1d);
ZEQ_REGISTER_CLASS_ID(RPCWaveMarchingColumnsStart, RPC, 0xcda844ce);
ZEQ_REGISTER_CLASS_ID(RPCWaveMarchingColumnsCreateWave, RPC, 0x3cef58a7);

WaveMarchingColumns::WaveMarchingColumns()
{
    nameTextId = STR_WAVEMARCHINGCOLUMNS;
}

void WaveMarchingColumns::local_start()
{
    Wave::local_start();
    heading = HALF_TURN;
    // Where the ranks march in.
    const double w = static_cast<double>(gameScreenWidth());
    const double h = static_cast<double>(gameScreenHeight());
    showWarning(V3(static_cast<float>(w * WARNING_SIDE * HALF) * zoom, 0.0f, 0.0f),
                static_cast<float>(h * WARNING_SIZE * HALF), false);
}

void WaveMarchingColumns::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const double w = static_cast<double>(hw);

    // The marching line along world x, front to back.
    auto* line = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(LINE_STYLE, 0.0f, 0.0f); });
    placeInLayer(line, enemyBackLayer());
    const V3 tangent(static_cast<float>(-(LINE_BACK * w - TANGENT_FROM * w) / TANGENT_PARTS), 0.0f, 0.0f);
    line->addVertex(V3(scaled(-LINE_FRONT, hw), 0.0f, 0.0f), tangent);
    line->addVertex(V3(scaled(-LINE_BACK, hw), 0.0f, 0.0f), tangent);

    auto* ranks = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(RANKS_AT_ONCE); });
    placeInLayer(ranks, enemyLayer());

    for (int32_t k = 0; k < RANK_COUNT; ++k) {
        // The leader joins at the back of the line and keeps taking its place in the queue.
        NavEnemy* leader = spawnGroupLeader();
        ranks->add(leader);
        Navigator* navigator = leader->getNavigator();
        navigator->setLoopMode(LOOP_AFTER_FIRST);
        navigator->gotoPoint(V3(scaled(-LINE_BACK, hw), 0.0f, 0.0f), -HALF_TURN, nullptr);
        for (int32_t t = 0; t < PLACE_TAKINGS; ++t)
            queueNavCommand<NavOnPathSpaced>(
                navigator, [&](NavOnPathSpaced* place) { place->setup(line, 0.0f, RANK_SPACING); },
                [](NavOnPathSpaced* place) {
                    place->setRamp(STEP_EASING, STEP_RATE);
                    place->setDuration(STEP_SECONDS);
                });

        // The rank across the line, centred on its leader.
        const int32_t n = k % 2 == 0 ? 6 : 7;
        const float last = static_cast<float>(n - 1);
        for (int32_t m = 0; m < n; ++m) {
            const float y = std::trunc(static_cast<float>(m) / last * (static_cast<float>(-MEMBER_SPACING) * last) +
                                       static_cast<float>(MEMBER_SPACING / 2) * last);
            Enemy* member = spawnMember(k, m);
            leader->addMember(member);
            Navigator* memberNavigator = member->getNavigator();
            memberNavigator->setOrientation(UPRIGHT);
            memberNavigator->gotoPoint(V3(0.0f, y, 0.0f), 0.0f, leader);
        }
    }
}
