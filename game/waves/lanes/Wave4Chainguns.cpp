// The four turrets and their frame: each turret from 1.5 times its post out along the same
// diagonal, eased onto the post in 4 s; then the two rows of six barriers (bottom, then top) and
// the two columns of four (left, then right), every barrier of a side fanning out in 8 s from one
// point beyond the middle of that edge.
#include "game/waves/lanes/Wave4Chainguns.h"

#include "engine/core/object/StateBase.h"
#include "engine/language/LanguageStringId.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/GameController.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

// The turrets: posts at 0.75 of the half sizes in each quadrant, waiting at 1.5 times the post;
// the move onto the post a quarter of the way a second, eased (kind 3). The bottom left and top
// right turrets start aiming after 4 s, the other two after 6 s; 4 s to turn onto a ship, bursts
// of three shots 0.25 s apart; barrels pointing away from the centre line at first.
constexpr int32_t TURRET_COUNT = 4;
constexpr double POST = 0.75;
constexpr double TURRET_START = 1.5;
constexpr float TURRET_ENTRY_SPEED = 0.25f;
constexpr int32_t TURRET_ENTRY_EASING = 3;
constexpr double TURRET_EARLY_DELAY = 4.0;
constexpr double TURRET_LATE_DELAY = 6.0;
constexpr double TURRET_AIM_SECONDS = 4.0;
constexpr double TURRET_SHOT_SECONDS = 0.25;
constexpr int32_t TURRET_SHOTS_PER_BURST = 3;

// The barriers: optional, full health and size, an eighth of the curve a second. Rows of six
// across the bottom and the top, spread over 1.1 half widths at 0.9 half heights out, entering
// from 1.3 half heights out; columns of four down the sides, spread over 1.1 half heights at 0.9
// half widths out, entering from 1.2 half widths out. The start tangent is 200 units inwards, the
// end tangent one unit inwards.
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_ENTRY_SPEED = 0.125f;
constexpr float ENTRY_TANGENT = 200.0f;
constexpr float SETTLE_TANGENT = 1.0f;
constexpr int32_t ROW_BARRIERS = 6;
constexpr double ROW_ENTRY = 1.3;
constexpr int32_t COLUMN_BARRIERS = 4;
constexpr double COLUMN_ENTRY = 1.2;
constexpr double EDGE_PLACE = 0.9;
constexpr double SPREAD_FIRST = -0.55;
constexpr double SPREAD = 1.1;

// The barrier kinds by their span: none at the ends of a row, wider towards the middle.
enum class Span { NONE, EIGHTH, QUARTER };

Barrier5* spawnBarrier(Span span)
{
    using namespace wavebuild;
    const auto construct = [](float bend) {
        return [bend](auto* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, bend, 0.0f); };
    };
    switch (span) {
    case Span::NONE:
        return spawnWaveObject<Barrier5Type0>(construct(0.0f));
    case Span::EIGHTH:
        return spawnWaveObject<Barrier5Type1>(construct(PI / 8.0f));
    default:
        return spawnWaveObject<Barrier5Type2>(construct(PI / 4.0f));
    }
}

// An optional barrier in the enemy layer, fanning out from `entry` to `place`.
void spawnFrameBarrier(Span span, const V3& entry, const V3& entryTangent, const V3& place, const V3& settleTangent)
{
    using namespace wavebuild;
    Barrier5* barrier = spawnBarrier(span);
    placeInLayer(barrier, enemyLayer());
    barrier->setOptional();
    queueNavCommand<NavBezier>(
        barrier->getNavigator(), [](NavBezier* fan) { fan->setSpeed(BARRIER_ENTRY_SPEED, true); },
        [&](NavBezier* fan) {
            fan->addCurveVertex(entry, entryTangent);
            fan->addCurveVertex(place, settleTangent);
        });
}

// The spread position t (0 to 1) along an edge of half size `half`.
float spreadAlong(double t, float half)
{
    return static_cast<float>(SPREAD_FIRST * static_cast<double>(half) + SPREAD * static_cast<double>(half) * t);
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4ChaingunsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave4Chainguns, Wave, 0xd4cbf847);
ZEQ_REGISTER_CLASS_ID(RPCWave4ChaingunsCreateWave, RPC, 0x15bfd711);

Wave4Chainguns::Wave4Chainguns()
{
    nameTextId = STR_WAVE4CHAINGUNS;
}

float Wave4Chainguns::diagonalOf(int32_t index, float halfWidth, float halfHeight)
{
    const float x = index == 0 || index == 3 ? halfWidth : -halfWidth;
    const float y = index < 2 ? halfHeight : -halfHeight;
    return std::atan2(y, x);
}

void Wave4Chainguns::tick(double time, double dt)
{
    Wave::tick(time, dt);
    if (ServerScope scope; scope.runs()) {
        swingTimer += dt;
        GameController* gc = controller();
        if (swingTimer >= swingPeriod && gc) {
            // Whatever ran over the period is dropped: the next swing is a whole period away.
            swingTimer = 0.0;
            diagonalIndex = (diagonalIndex + 1) % 4;
            gc->setCameraHeading(diagonalOf(diagonalIndex, gc->halfVisibleWidth(), gc->halfVisibleHeight()),
                                 SWING_RATE);
        }
    }
}

void Wave4Chainguns::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Four turrets, bottom left, bottom right, top left, top right, each gliding in along its
    // diagonal onto its post.
    for (int32_t c = 0; c < TURRET_COUNT; ++c) {
        const float sx = static_cast<float>(2 * (c % 2) - 1);
        const float sy = static_cast<float>(2 * (c / 2) - 1);
        const V3 post(scaled(POST * sx, hw), scaled(POST * sy, hh), 0.0f);
        const bool bEarly = c == 0 || c == 3;
        auto* turret = spawnWaveObject<Chaingun>([&](Chaingun* g) {
            g->construct(bEarly ? TURRET_EARLY_DELAY : TURRET_LATE_DELAY, TURRET_AIM_SECONDS, TURRET_SHOT_SECONDS,
                         TURRET_SHOTS_PER_BURST, sy * PI / 2.0f);
        });
        placeInLayer(turret, enemyLayer());
        Navigator* navigator = turret->getNavigator();
        navigator->gotoPoint(V3(scaled(TURRET_START, post.x), scaled(TURRET_START, post.y), 0.0f), 0.0f, nullptr);
        queueNavCommand<NavGoto>(
            navigator, [&](NavGoto* entry) { entry->setup(TURRET_ENTRY_SPEED, true, post); },
            [](NavGoto* entry) { entry->setEasing(TURRET_ENTRY_EASING); });
    }

    // Rows of six along the bottom, then the top, from beyond the middle of their edge.
    for (int32_t o = 0; o < 2; ++o) {
        const float d = static_cast<float>(2 * (o % 2) - 1);
        const V3 entry(0.0f, scaled(ROW_ENTRY * d, hh), 0.0f);
        const float y = scaled(EDGE_PLACE * d, hh);
        for (int32_t i = 0; i < ROW_BARRIERS; ++i) {
            const Span span = i == 0 || i == 5 ? Span::NONE : i == 1 || i == 4 ? Span::EIGHTH : Span::QUARTER;
            const double t = static_cast<double>(i) / 5.0;
            spawnFrameBarrier(span, entry, V3(0.0f, -ENTRY_TANGENT * d, 0.0f), V3(spreadAlong(t, hw), y, 0.0f),
                              V3(0.0f, -SETTLE_TANGENT * d, 0.0f));
        }
    }

    // Columns of four down the left side, then the right, from beyond the middle of their edge.
    for (int32_t o = 0; o < 2; ++o) {
        const float d = static_cast<float>(2 * (o % 2) - 1);
        const V3 entry(scaled(COLUMN_ENTRY * d, hw), 0.0f, 0.0f);
        const float x = scaled(EDGE_PLACE * d, hw);
        for (int32_t i = 0; i < COLUMN_BARRIERS; ++i) {
            const Span span = i == 0 || i == 3 ? Span::EIGHTH : Span::QUARTER;
            const double t = static_cast<double>(i) / 3.0;
            spawnFrameBarrier(span, entry, V3(-ENTRY_TANGENT * d, 0.0f, 0.0f), V3(x, spreadAlong(t, hh), 0.0f),
                              V3(-SETTLE_TANGENT * d, 0.0f, 0.0f));
        }
    }
}
