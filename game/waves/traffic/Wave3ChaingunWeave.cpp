// The weave: three dropping chainguns, four still path runners, and a keep-one queue of five
// traffic groups; each group holds four timed path queues of four creatures that ride their path
// once and are removed at its end.
#include "game/waves/traffic/Wave3ChaingunWeave.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr int32_t GUN_COUNT = 3;
// The guns' row: a fraction of the half visible width between neighbours, the height they drop
// from and the height they stop at (fractions of the half visible height).
constexpr double GUN_SPACING = 0.666;
constexpr double GUN_DROP_FROM = 1.3;
constexpr double GUN_ROW = 0.35;
constexpr float FACING_DOWN = -std::numbers::pi_v<float> / 2.0f;
// The descent: world units per second, eased (kind 3).
constexpr float DESCENT_SPEED = 100.0f;
constexpr int32_t DESCENT_EASING = 3;
// The guns' script: the first aim after 1, 2 and 3 s (left to right), 3 s to turn onto the target,
// two shots a burst 0.1 s apart.
constexpr double FIRST_AIM_SECONDS = 1.0;
constexpr double AIM_SECONDS = 3.0;
constexpr double SHOT_SECONDS = 0.1;
constexpr int32_t SHOTS_PER_BURST = 2;

// The paths: ends beyond the side edges, bends a third of the way out from the centre (fractions
// of the half visible width); heights swing between the low and the high line either side of the
// guns' row, the outer paths 50 units further; tangents in world units.
constexpr int32_t PATH_COUNT = 4;
constexpr double PATH_END = 1.1;
constexpr double PATH_BEND = 0.666;
constexpr double PATH_LOW = 0.1;
constexpr double PATH_HIGH = 0.6;
constexpr float OUTER_SWING = 50.0f;
constexpr float END_TANGENT = 50.0f;
constexpr float BEND_TANGENT = 100.0f;

// The traffic: five groups, one at a time; each with four path queues of four creatures.
constexpr int32_t TRAFFIC_WAVES = 5;
constexpr int32_t WAVES_AT_ONCE = 1;
constexpr int32_t CREATURES_PER_PATH = 4;
constexpr int32_t CREATURES_PER_RELEASE = 1;
// Seconds: the second pair of paths starts after the first, the second path of a pair after the
// first, and a path's creatures follow each other this far apart.
constexpr double PAIR_DELAY = 1.5;
constexpr double PATH_DELAY = 0.15;
constexpr double CREATURE_SPACING = 0.3;
// A ride: the whole path at a quarter per second (4 s), eased (kind 1).
constexpr int32_t RIDE_EASING = 1;
constexpr float RIDE_SPEED = 0.25f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave3ChaingunWeaveCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave3ChaingunWeave, Wave, 0x920aea8b);
ZEQ_REGISTER_CLASS_ID(RPCWave3ChaingunWeaveCreateWave, RPC, 0x2bcc28d5);

Wave3ChaingunWeave::Wave3ChaingunWeave()
{
    nameTextId = STR_WAVE3CHAINGUNWEAVE;
}

void Wave3ChaingunWeave::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Three guns drop from above the screen into a row across its upper part.
    const float spacing = scaled(GUN_SPACING, hw);
    for (int32_t k = 0; k < GUN_COUNT; ++k) {
        const float x = -spacing + static_cast<float>(k) * spacing;
        auto* gun = spawnWaveObject<Chaingun>([k](Chaingun* g) {
            g->construct(static_cast<double>(k) + FIRST_AIM_SECONDS, AIM_SECONDS, SHOT_SECONDS, SHOTS_PER_BURST,
                         FACING_DOWN);
        });
        placeInLayer(gun, enemyLayer());
        Navigator* navigator = gun->getNavigator();
        navigator->gotoPoint(V3(x, scaled(GUN_DROP_FROM, hh), 0.0f), FACING_DOWN, nullptr);
        queueNavCommand<NavGoto>(
            navigator,
            [&](NavGoto* descent) { descent->setup(DESCENT_SPEED, false, V3(x, scaled(GUN_ROW, hh), 0.0f)); },
            [](NavGoto* descent) { descent->setEasing(DESCENT_EASING); });
    }

    // Four weaving paths from the left edge to the right: 0 and 1 dip at the sides and rise in the
    // middle, 2 and 3 the other way round; 1 and 3 swing wider.
    const float end = scaled(PATH_END, hw);
    const float bend = scaled(PATH_BEND, hw);
    const float side = scaled(GUN_ROW, hh);
    const float low = scaled(PATH_LOW, hh);
    const float high = scaled(PATH_HIGH, hh);
    PathRunner* paths[PATH_COUNT];
    for (int32_t p = 0; p < PATH_COUNT; ++p) {
        const bool bRisesInMiddle = p < 2;
        const float swing = p % 2 == 1 ? OUTER_SWING : 0.0f;
        const float outer = bRisesInMiddle ? low - swing : high + swing;
        const float middle = bRisesInMiddle ? high + swing : low - swing;
        const float turn = bRisesInMiddle ? -END_TANGENT : END_TANGENT;
        PathRunner* path = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
        placeInLayer(path, enemyBackLayer());
        const V3 along(BEND_TANGENT, 0.0f, 0.0f);
        path->addVertex(V3(-end, side, 0.0f), V3(END_TANGENT, turn, 0.0f));
        path->addVertex(V3(-bend, outer, 0.0f), along);
        path->addVertex(V3(0.0f, middle, 0.0f), along);
        path->addVertex(V3(bend, outer, 0.0f), along);
        path->addVertex(V3(end, side, 0.0f), V3(END_TANGENT, -turn, 0.0f));
        paths[p] = path;
    }

    // The traffic: one group at a time, the next when the one before has nothing left alive.
    auto* traffic = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(WAVES_AT_ONCE); });
    placeInLayer(traffic, enemyLayer());

    for (int32_t g = 0; g < TRAFFIC_WAVES; ++g) {
        NavEnemy* group = spawnGroupLeader();
        traffic->add(group);
        // Even groups fly left to right, odd ones back.
        const bool bBack = g % 2 == 1;
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t b = 0; b < 2; ++b) {
                PathRunner* path = paths[2 * a + b];
                const double delay = PAIR_DELAY * a + PATH_DELAY * b;
                auto* queue = spawnWaveObject<EnemyQueueTimed>([delay](EnemyQueueTimed* q) {
                    q->construct(CREATURES_PER_RELEASE, false, delay, CREATURE_SPACING, CREATURE_SPACING);
                });
                group->addMember(queue);
                for (int32_t m = 0; m < CREATURES_PER_PATH; ++m) {
                    auto* creature = spawnEnemy<Quobling>();
                    queue->add(creature);
                    Navigator* navigator = creature->getNavigator();
                    queueNavCommand<NavPathSegment>(navigator, [&](NavPathSegment* ride) {
                        ride->setup(path, bBack ? 1.0f : 0.0f, bBack ? 0.0f : 1.0f, RIDE_EASING, RIDE_SPEED, true);
                    });
                    queueKill(navigator);
                }
            }
    }
}
