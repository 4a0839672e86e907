// The triangles: six closed ring runners that never move, then a keep-one queue holding one timed
// queue of 32 group leaders; group n has a member on ring r when 6 - r divides n. Each member
// flies in and then rides its ring lap after lap (loop mode 2 drops the entry after the first).
#include "game/waves/trains/WaveConcentricTriangles.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;

// The rings: straight chords between the corners, headings from the curve; circumradius from 50
// units (ring 0) to 300 (ring 5) around (0, 50), corner tangents a third of the radius long,
// counter-clockwise.
constexpr int32_t RING_COUNT = 6;
constexpr int32_t RING_STYLE = 2;
constexpr int32_t CORNERS = 3;
constexpr float INNER_RADIUS = 50.0f;
constexpr float RADIUS_GROWTH = 250.0f;
constexpr float CENTRE_Y = 50.0f;
constexpr float CORNER_TANGENT_SHARE = 3.0f;
// The groups: 32, one every 0.3 s; the keep-one queue lets the single timed queue out at once.
constexpr int32_t GROUP_COUNT = 32;
constexpr int32_t QUEUES_AT_ONCE = 1;
constexpr int32_t GROUPS_PER_RELEASE = 1;
constexpr double GROUP_SECONDS = 0.3;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// Looks: body frame 2 per group index.
constexpr int32_t FRAME_PER_GROUP = 2;
constexpr int32_t ARMORED_FACE = 3;
constexpr int32_t HEAVY_FACE = 1;
// The entry: from beyond an upper corner (1.1 half visible widths, 1.15 half visible heights;
// even rings from the left) to a point above the rings, both shifted 50 units outwards and down
// for each pair of rings; a quarter of the curve a second, cut off after 2 s.
constexpr double ENTRY_SIDE = 1.1;
constexpr double ENTRY_HEIGHT = 1.15;
constexpr float ENTRY_STEP = 50.0f;
constexpr int32_t ENTRY_PAIRS = 4;
constexpr float ENTRY_DIVE = -400.0f;
constexpr float ENTRY_ARRIVAL = 100.0f;
constexpr float ENTRY_SPEED = 0.25f;
constexpr double ENTRY_SECONDS = 2.0;
// A lap: 16 s on every ring, eased (kind 1), odd rings backwards facing their way; taken over from
// the entry within 2 s (ramp kind 2).
constexpr int32_t LAP_EASING = 1;
constexpr float LAP_SPEED = 0.0625f;
constexpr int32_t LAP_RAMP = 2;
constexpr float LAP_RAMP_RATE = 0.5f;

// The member of ring r in group n: young on the even rings, armored on ring 1, heavy on ring 3,
// grown on ring 5.
Enemy* spawnRider(int32_t r, int32_t n)
{
    using namespace wavebuild;
    const int32_t frame = FRAME_PER_GROUP * n;
    switch (r) {
    case 1: {
        auto* armored = spawnEnemy<QuoblinArmored>();
        armored->setBodySkin(Quoblin::BODY_METAL, frame);
        armored->setFace(ARMORED_FACE);
        armored->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return armored;
    }
    case 3: {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(HEAVY_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, frame);
        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return heavy;
    }
    case 5: {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, frame);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    default:
        return spawnEnemy<Quobling>();
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveConcentricTrianglesCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveConcentricTriangles, Wave, 0x8e41c784);
ZEQ_REGISTER_CLASS_ID(RPCWaveConcentricTrianglesCreateWave, RPC, 0x3de246ae);

WaveConcentricTriangles::WaveConcentricTriangles()
{
    nameTextId = STR_WAVECONCENTRICTRIANGLES;
}

void WaveConcentricTriangles::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Six triangles around (0, 50), their lowest corner straight below the centre.
    PathRunner* rings[RING_COUNT];
    for (int32_t r = 0; r < RING_COUNT; ++r) {
        const float radius = INNER_RADIUS + RADIUS_GROWTH * static_cast<float>(r) / static_cast<float>(RING_COUNT - 1);
        PathRunner* ring = spawnWaveObject<PathRunner>([](PathRunner* p) { p->setup(RING_STYLE, 0.0f, 0.0f); });
        placeInLayer(ring, enemyBackLayer());
        const float handle = radius / CORNER_TANGENT_SHARE;
        for (int32_t k = 0; k < CORNERS; ++k) {
            const float a = static_cast<float>(k) / static_cast<float>(CORNERS) * (2.0f * PI) - PI / 2.0f;
            const float b = a + PI / 2.0f;
            ring->addVertex(V3(radius * std::cos(a), radius * std::sin(a) + CENTRE_Y, 0.0f),
                            V3(handle * std::cos(b), handle * std::sin(b), 0.0f));
        }
        ring->closePath();
        rings[r] = ring;
    }

    auto* holder = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(QUEUES_AT_ONCE); });
    placeInLayer(holder, enemyLayer());
    auto* groups = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(GROUPS_PER_RELEASE, false, 0.0, GROUP_SECONDS, GROUP_SECONDS); });
    holder->add(groups);

    const float entrySide = scaled(ENTRY_SIDE, hw);
    const float entryHeight = scaled(ENTRY_HEIGHT, hh);
    for (int32_t n = 0; n < GROUP_COUNT; ++n) {
        NavEnemy* group = spawnGroupLeader();
        groups->add(group);
        for (int32_t r = 0; r < RING_COUNT; ++r) {
            if (n % (RING_COUNT - r) != 0) continue;
            Enemy* rider = spawnRider(r, n);
            group->addMember(rider);
            Navigator* navigator = rider->getNavigator();
            navigator->setLoopMode(LOOP_AFTER_FIRST);
            navigator->setOrientation(Navigator::ORIENT_TILT_HALF);

            // In from the upper left (even rings) or right (odd), to above the rings.
            const bool bBackwards = r % 2 == 1;
            const float s = bBackwards ? 1.0f : -1.0f;
            const float h = static_cast<float>(r / 2);
            const float outwards = ENTRY_STEP * h * s;
            const float down = ENTRY_STEP * (static_cast<float>(ENTRY_PAIRS) - h);
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* entry) { entry->setSpeed(ENTRY_SPEED, true); },
                [&](NavBezier* entry) {
                    entry->addCurveVertex(V3(s * entrySide + outwards, entryHeight + down, 0.0f),
                                          V3(0.0f, ENTRY_DIVE, 0.0f));
                    entry->addCurveVertex(V3(outwards, down, 0.0f), V3(0.0f, ENTRY_ARRIVAL, 0.0f));
                    entry->setDuration(ENTRY_SECONDS);
                });

            // Round its ring: even rings counter-clockwise, odd ones clockwise, facing their way.
            PathRunner* ring = rings[r];
            queueNavCommand<NavPathSegment>(
                navigator,
                [&](NavPathSegment* lap) {
                    lap->setup(ring, bBackwards ? 1.0f : 0.0f, bBackwards ? 0.0f : 1.0f, LAP_EASING, LAP_SPEED, true);
                },
                [&](NavPathSegment* lap) {
                    if (bBackwards) lap->setHalfTurn(true);
                    lap->setRamp(LAP_RAMP, LAP_RAMP_RATE);
                });
        }
    }
}
