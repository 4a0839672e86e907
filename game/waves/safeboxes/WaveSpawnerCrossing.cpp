// The crossing: a timed queue letting a spawner out every 3 s; per spawner (in this order) its
// chord and its group delay are drawn from the shared generator, it is put at its chord's start
// and sent to the other end, and its four contents are made, the heavy creatures' body frames
// drawn as they are made. Every peer builds the same, from the same generator.
#include "game/waves/safeboxes/WaveSpawnerCrossing.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/obstacles/EggShell.h"
#include "game/session/GameHelpers.h"
#include "game/waves/WaveBuild.h"
#include "game/waves/safeboxes/SafeboxWaveKit.h"

#include <cmath>

namespace
{

constexpr float QUARTER_TURN = 1.5707964f;
// The largest draw below a quarter turn, so that the angle stays under three eighths of a turn.
constexpr float ANGLE_RANGE = 1.5707963f;
constexpr float ANGLE_FROM = 0.7853982f;
// The chord's point lies up to three quarters of the half height from the centre.
constexpr double DISTANCE_RANGE = 0.75;
// The release queue: one spawner at a time, the first at once, then every 3 s.
constexpr int32_t SPAWNERS = 16;
constexpr int32_t PER_RELEASE = 1;
constexpr double RELEASE_SECONDS = 3.0;
// A spawner: its first content 3 s after it is out, then one every group delay (0.5 to 1 s,
// drawn; with one batch of one per group the batch delay is never used).
constexpr double SPAWNER_FIRST = 3.0;
constexpr float GROUP_DELAY_FROM = 0.5f;
constexpr float GROUP_DELAY_RANGE = 0.5f;
constexpr double BATCH_DELAY = 1.0;
constexpr int32_t BATCHES_PER_GROUP = 1;
constexpr int32_t PER_BATCH = 1;
constexpr float SPAWNER_SPEED = 100.0f;
constexpr int32_t CONTENTS = 4;
constexpr int32_t UPRIGHT = 0;
// The eggs: 0.8 in size, no coin of their own kind; the heavy creature inside comes out tilted,
// its body one of 48 frames, and flies once to a random point (within 0.8 of the half sizes
// either side and up, 0.5 down) at 100 units a second.
constexpr float EGG_SCALE = 0.8f;
constexpr int32_t EGG_COIN = 0;
constexpr int32_t FACE_HEAVY = 1;
constexpr uint32_t BODY_FRAMES = 48;
constexpr int32_t TILT_HALF = 1;
constexpr int32_t DROP_PLACEMENT = 2;
constexpr float FLIGHT_SPEED = 100.0f;
constexpr float FLIGHT_SIDE = 0.8f;
constexpr float FLIGHT_TOP = 0.8f;
constexpr float FLIGHT_BOTTOM = -0.5f;
constexpr float FLIGHT_TANGENT = 200.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSpawnerCrossingCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSpawnerCrossing, Wave, 0x6fca529b);
ZEQ_REGISTER_CLASS_ID(RPCWaveSpawnerCrossingCreateWave, RPC, 0x9e244365);

WaveSpawnerCrossing::WaveSpawnerCrossing()
{
    nameTextId = STR_WAVESPAWNERCROSSING;
}

WaveSpawnerCrossing::Chord WaveSpawnerCrossing::chord(float angle, float distance, const FloatRect& frame)
{
    const V3 point(std::cos(angle) * distance, std::sin(angle) * distance, 0.0f);
    return Chord{rayExitPoint(angle + QUARTER_TURN, point, frame), rayExitPoint(angle - QUARTER_TURN, point, frame)};
}

void WaveSpawnerCrossing::local_createWave()
{
    using namespace wavebuild;

    NetRandom& random = THEROLE->netRandom;
    const FloatRect frame = entryRectangle(zoom);
    const float distanceRange = scaled(DISTANCE_RANGE, halfVisibleHeight());

    // One spawner out every 3 s.
    auto* releases = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(PER_RELEASE, false, 0.0, RELEASE_SECONDS, RELEASE_SECONDS); });
    placeInLayer(releases, enemyLayer());

    for (int32_t i = 0; i < SPAWNERS; ++i) {
        // A chord through the upper half; even spawners cross it right to left, odd ones back.
        const float angle = random.getF(ANGLE_RANGE) + ANGLE_FROM;
        const float distance = random.getF(distanceRange);
        const Chord line = chord(angle, distance, frame);
        const V3& from = i % 2 == 0 ? line.behind : line.ahead;
        const V3& to = i % 2 == 0 ? line.ahead : line.behind;

        const double groupDelay = carriedDelay(GROUP_DELAY_FROM + random.getF(GROUP_DELAY_RANGE));
        auto* spawner = spawnWaveObject<Spawner>(
            [&](Spawner* s) { s->construct(BATCHES_PER_GROUP, PER_BATCH, SPAWNER_FIRST, groupDelay, BATCH_DELAY); });
        releases->add(spawner);
        Navigator* navigator = spawner->getNavigator();
        navigator->gotoPoint(from, 0.0f, nullptr);
        queueNavCommand<NavGoto>(navigator, [&](NavGoto* cross) { cross->setup(SPAWNER_SPEED, false, to); });

        // Its contents: young, egg, egg, young.
        for (int32_t j = 0; j < CONTENTS; ++j) {
            Enemy* content = nullptr;
            if (j == 0 || j == CONTENTS - 1) {
                content = spawnEnemy<Quobling>();
            } else {
                auto* egg = spawnWaveObject<EggShellBonus>([](EggShellBonus* e) { e->construct(EGG_SCALE, EGG_COIN); });
                auto* heavy = spawnEnemy<QuoblinHeavy>();
                heavy->setFace(FACE_HEAVY);
                heavy->setBodySkin(Quoblin::BODY_PILOT, static_cast<int32_t>(random.getI(BODY_FRAMES)));
                heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
                Navigator* heavyNavigator = heavy->getNavigator();
                heavyNavigator->setOrientation(TILT_HALF);
                heavyNavigator->setLoopMode(DROP_PLACEMENT);
                egg->setContents(heavy);
                queueNavCommand<NavCurveFollow>(heavyNavigator, [](NavCurveFollow* flight) {
                    flight->setup(FLIGHT_SPEED, false, -FLIGHT_SIDE, FLIGHT_TOP, FLIGHT_SIDE, FLIGHT_BOTTOM,
                                  FLIGHT_TANGENT);
                });
                content = egg;
            }
            spawner->add(content);
            content->getNavigator()->setOrientation(UPRIGHT);
        }
    }
}
