// The cover: six still curves from a side edge up to the top edge, the barriers of each wall
// spread evenly along its curve; then a keep-sixteen queue of forty creatures whose navigators
// repeat eight random curve-follows for ever.
#include "game/waves/props/WaveFromCoverToCover.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t WALLS_PER_SIDE = 3;
// A wall runs from the side edge, 0.6 to 0.9 half heights down (the span the single-precision
// difference of those two), up to the top edge, 0.5 to 0.1 half widths from the centre; its
// tangents in world units.
constexpr float WALL_LOW = -0.6f;
constexpr float WALL_LOW_SPAN = 0.29999995f;
constexpr float WALL_TOP_SIDE = 0.5f;
constexpr float WALL_TOP_SPAN = 0.4f;
constexpr float WALL_FOOT_TANGENT = -20.0f;
constexpr int32_t WALL_FOOT_TANGENT_BASE = 10;
constexpr float WALL_TOP_TANGENT = 150.0f;
constexpr float WALL_TOP_TANGENT_STEP = 20.0f;
// Barriers per wall: 6, 8 and 10, the toughest kind on the lowest wall; each bent by a sixteenth
// of a half turn and turned to face the middle, gliding in from above the screen.
constexpr int32_t BARRIERS_FIRST = 6;
constexpr int32_t BARRIERS_STEP = 2;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_BEND = PI / 16.0f;
constexpr double ENTRY_HEIGHT = 1.15;
constexpr int32_t BARRIER_RAMP = 3;
constexpr float BARRIER_RAMP_RATE = 0.5f;
// Creatures: sixteen out at once; pairs for k = 0, 2, ..., 38, the kind changing at 16, 24 and 32.
constexpr int32_t CREATURES_AT_ONCE = 16;
constexpr int32_t K_END = 40;
constexpr int32_t K_STEP = 2;
constexpr int32_t FIRST_GROWN = 16;
constexpr int32_t FIRST_HEAVY = 24;
constexpr int32_t FIRST_ARMORED = 32;
constexpr int32_t HEAVY_FACE = 1;
constexpr int32_t ARMORED_FACE = 3;
constexpr int32_t UPRIGHT = 1;
constexpr int32_t LOOP_FOR_EVER = 2;
constexpr double ENTRY_SIDE = 1.1;
// The cover each member of a pair loiters at first (a fraction of the half visible width), and the
// boxes: loiters at 100 units a second between 0.9 and -0.25 of the half height, a quarter of the
// half width to either side of the cover; the dash at three quarters of its curve a second to
// between 0.8 and 0.5 on the other side; 100-unit handles throughout.
constexpr float COVER_SIDE = 0.75f;
constexpr int32_t LOITERS = 3;
constexpr float BOX_HALF_WIDTH = 0.25f;
constexpr float LOITER_SPEED = 100.0f;
constexpr float LOITER_TOP = 0.9f;
constexpr float LOITER_BOTTOM = -0.25f;
constexpr float DASH_SPEED = 0.75f;
constexpr float DASH_TOP = 0.8f;
constexpr float DASH_BOTTOM = 0.5f;
constexpr float HANDLE = 100.0f;

// A barrier of the wall's kind (the lowest wall the toughest), constructed without a parent.
template <class T> Enemy* spawnBarrier(float turn)
{
    return wavebuild::spawnWaveObject<T>(
        [&](T* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, BARRIER_BEND, turn); });
}

Enemy* spawnWallBarrier(int32_t wall, float turn)
{
    if (wall == 0) return spawnBarrier<Barrier5Type2>(turn);
    if (wall == 1) return spawnBarrier<Barrier5Type1>(turn);
    return spawnBarrier<Barrier5Type0>(turn);
}

// The creature for step k: young, grown, heavy or armored.
Enemy* spawnCreature(int32_t k)
{
    using namespace wavebuild;
    if (k < FIRST_GROWN) return spawnEnemy<Quobling>();
    Quoblin* creature = nullptr;
    if (k < FIRST_HEAVY) {
        creature = spawnEnemy<Quoblin>();
        creature->setBodySkin(Quoblin::BODY_PLAIN, k);
    } else if (k < FIRST_ARMORED) {
        creature = spawnEnemy<QuoblinHeavy>();
        creature->setFace(HEAVY_FACE);
        creature->setBodySkin(Quoblin::BODY_PILOT, k);
    } else {
        creature = spawnEnemy<QuoblinArmored>();
        creature->setBodySkin(Quoblin::BODY_METAL, k);
        creature->setFace(ARMORED_FACE);
    }
    creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return creature;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFromCoverToCoverCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFromCoverToCover, Wave, 0x8f12d228);
ZEQ_REGISTER_CLASS_ID(RPCWaveFromCoverToCoverCreateWave, RPC, 0x09193d52);

WaveFromCoverToCover::WaveFromCoverToCover()
{
    nameTextId = STR_WAVEFROMCOVERTOCOVER;
}

void WaveFromCoverToCover::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Three walls a side, left first, each from the side edge up to the top edge.
    for (int32_t w = 0; w < 2; ++w) {
        const float s = w == 0 ? -1.0f : 1.0f;
        for (int32_t a = 0; a < WALLS_PER_SIDE; ++a) {
            const float u = static_cast<float>(a) / 2.0f;
            PathRunner* wall = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
            placeInLayer(wall, enemyBackLayer());
            wall->addVertex(V3(s * hw, (WALL_LOW - WALL_LOW_SPAN * u) * hh, 0.0f),
                            V3(WALL_FOOT_TANGENT * s * static_cast<float>(a + WALL_FOOT_TANGENT_BASE), 0.0f, 0.0f));
            wall->addVertex(V3((WALL_TOP_SIDE - WALL_TOP_SPAN * u) * s * hw, hh, 0.0f),
                            V3(0.0f, WALL_TOP_TANGENT + WALL_TOP_TANGENT_STEP * static_cast<float>(a), 0.0f));

            const int32_t m = BARRIERS_STEP * a + BARRIERS_FIRST;
            for (int32_t b = 0; b < m; ++b) {
                const float t = static_cast<float>(b) / static_cast<float>(m - 1);
                Enemy* barrier = spawnWallBarrier(a, s * PI / 2.0f);
                placeInLayer(barrier, enemyLayer());
                barrier->setOptional();
                barrier->getNavigator()->gotoPoint(V3(0.0f, scaled(ENTRY_HEIGHT, hh), 0.0f), static_cast<float>(w) * PI,
                                                   nullptr);
                queueNavCommand<NavOnPath>(
                    barrier->getNavigator(), [&](NavOnPath* place) { place->setup(wall, t); },
                    [](NavOnPath* place) { place->setRamp(BARRIER_RAMP, BARRIER_RAMP_RATE); });
            }
        }
    }

    // Sixteen creatures out at a time, the rest waiting.
    auto* creatures = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(CREATURES_AT_ONCE); });
    placeInLayer(creatures, enemyLayer());

    for (int32_t k = 0; k < K_END; k += K_STEP) {
        // A pair: the first from the right to the right-hand cover, the second mirrored.
        for (int32_t p = 0; p < 2; ++p) {
            const float mirror = p == 0 ? -1.0f : 1.0f;
            const float side = -mirror;
            const float cover = COVER_SIDE * mirror;
            Enemy* creature = spawnCreature(k);
            creatures->add(creature);
            Navigator* navigator = creature->getNavigator();
            navigator->setOrientation(UPRIGHT);
            navigator->setLoopMode(LOOP_FOR_EVER);
            navigator->gotoPoint(V3(scaled(ENTRY_SIDE * side, hw), scaled(ENTRY_HEIGHT, hh), 0.0f),
                                 static_cast<float>(p) * PI, nullptr);
            // Three loiters at one cover and a dash to the other, then back the same way.
            for (float e : {-1.0f, 1.0f}) {
                const float f = e * cover;
                for (int32_t l = 0; l < LOITERS; ++l)
                    queueNavCommand<NavCurveFollow>(navigator, [&](NavCurveFollow* loiter) {
                        loiter->setup(LOITER_SPEED, false, f - BOX_HALF_WIDTH, LOITER_TOP, f + BOX_HALF_WIDTH,
                                      LOITER_BOTTOM, HANDLE);
                    });
                queueNavCommand<NavCurveFollow>(navigator, [&](NavCurveFollow* dash) {
                    dash->setup(DASH_SPEED, true, -f - BOX_HALF_WIDTH, DASH_TOP, -f + BOX_HALF_WIDTH, DASH_BOTTOM,
                                HANDLE);
                });
            }
        }
    }
}
