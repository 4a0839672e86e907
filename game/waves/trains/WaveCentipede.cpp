// The centipede: one still path runner of 25 vertices on straight chords, then a keep-one queue of
// four timed trains; every creature rides the whole path once in 16 s and is removed at its end.
#include "game/waves/trains/WaveCentipede.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

namespace
{

// Positions on the straight chords between the vertices, headings from the curve.
constexpr int32_t PATH_STYLE = 2;
// The zigzag: rows from beyond the side edges (a fraction of the half visible width), the first 50
// units above the bottom edge; each sweep turns 50 units further up, each row 100 above the one
// before and 50 narrower on each side. The middle vertex of a sweep takes a third of the sweep's
// half width (0.33) as its tangent; the turns take 25. All but the factors are world units.
constexpr int32_t ROW_COUNT = 4;
constexpr double ROW_SIDE = 1.1;
constexpr float FIRST_ROW_LIFT = 50.0f;
constexpr float TURN_STEP = 50.0f;
constexpr float ROW_STEP = 100.0f;
constexpr float ROW_NARROWING = 50.0f;
constexpr double SWEEP_TANGENT = 0.33;
constexpr float TURN_TANGENT = 25.0f;
// The way out: straight up the middle, 100 units beyond the last row (450 above the bottom edge),
// then beyond the top edge (a fraction of the half visible height).
constexpr float EXIT_LIFT = 450.0f;
constexpr double EXIT_HEIGHT = 1.15;

// The trains: 12 (r + 1) creatures, 0.2 s apart, one train at a time.
constexpr int32_t TRAIN_COUNT = 4;
constexpr int32_t CREATURES_PER_TRAIN_STEP = 12;
constexpr int32_t TRAINS_AT_ONCE = 1;
constexpr int32_t CREATURES_PER_RELEASE = 1;
constexpr double CREATURE_SECONDS = 0.2;
// A ride: the whole path at a sixteenth per second, eased (kind 1).
constexpr int32_t RIDE_EASING = 1;
constexpr float RIDE_SPEED = 0.0625f;
// Looks: grown creatures' body frame 12 + c, heavy ones' pilot body 36 + c.
constexpr int32_t GROWN_FRAME = 12;
constexpr int32_t HEAVY_FRAME = 36;
constexpr int32_t HEAVY_FACE = 1;

// Creature c of train r: young in train 0, grown in 1, grown and heavy by turns in 2, heavy in 3.
Enemy* spawnSegment(int32_t r, int32_t c)
{
    using namespace wavebuild;
    if (r == 0) return spawnEnemy<Quobling>();
    if (r == 1 || (r == 2 && c % 2 == 0)) {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, c + GROWN_FRAME);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    auto* heavy = spawnEnemy<QuoblinHeavy>();
    heavy->setFace(HEAVY_FACE);
    heavy->setBodySkin(Quoblin::BODY_PILOT, c + HEAVY_FRAME);
    heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return heavy;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveCentipedeStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveCentipedeCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveCentipede, Wave, 0x72bbb0c4);
ZEQ_REGISTER_CLASS_ID(RPCWaveCentipedeStart, RPC, 0xd989b5b5);
ZEQ_REGISTER_CLASS_ID(RPCWaveCentipedeCreateWave, RPC, 0xb4e91aee);

WaveCentipede::WaveCentipede()
{
    nameTextId = STR_WAVECENTIPEDE;
}

void WaveCentipede::local_start()
{
    Wave::local_start();
    heading = HEADING;
    zoom = 1.0f;
}

void WaveCentipede::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The zigzag: four rows, each swept out and back; the last return sweep stops at the middle,
    // and the path leaves straight up from there.
    PathRunner* path = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(PATH_STYLE, 0.0f, 0.0f); });
    placeInLayer(path, enemyBackLayer());
    float x = scaled(ROW_SIDE, hw);
    float y = FIRST_ROW_LIFT - hh;
    for (int32_t r = 0; r < ROW_COUNT; ++r) {
        const float back = x - ROW_NARROWING;
        const float turn = y + TURN_STEP;
        path->addVertex(V3(-x, y, 0.0f), V3(TURN_TANGENT, 0.0f, 0.0f));
        path->addVertex(V3(0.0f, y, 0.0f), V3(scaled(SWEEP_TANGENT, x), 0.0f, 0.0f));
        path->addVertex(V3(x, y, 0.0f), V3(TURN_TANGENT, 0.0f, 0.0f));
        path->addVertex(V3(back, turn, 0.0f), V3(-TURN_TANGENT, 0.0f, 0.0f));
        path->addVertex(V3(0.0f, turn, 0.0f), V3(scaled(-SWEEP_TANGENT, back), 0.0f, 0.0f));
        if (r < ROW_COUNT - 1) path->addVertex(V3(-back, turn, 0.0f), V3(-TURN_TANGENT, 0.0f, 0.0f));
        y += ROW_STEP;
        x -= ROW_NARROWING;
    }
    path->addVertex(V3(0.0f, EXIT_LIFT - hh, 0.0f), V3(0.0f, TURN_TANGENT, 0.0f));
    path->addVertex(V3(0.0f, scaled(EXIT_HEIGHT, hh), 0.0f), V3(0.0f, TURN_TANGENT, 0.0f));

    // One train at a time: the next when the one before is gone.
    auto* trains = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(TRAINS_AT_ONCE); });
    placeInLayer(trains, enemyLayer());

    for (int32_t r = 0; r < TRAIN_COUNT; ++r) {
        auto* train = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
            q->construct(CREATURES_PER_RELEASE, false, 0.0, CREATURE_SECONDS, CREATURE_SECONDS);
        });
        trains->add(train);
        const int32_t length = CREATURES_PER_TRAIN_STEP * (r + 1);
        for (int32_t c = 0; c < length; ++c) {
            Enemy* segment = spawnSegment(r, c);
            train->add(segment);
            Navigator* navigator = segment->getNavigator();
            queueNavCommand<NavPathSegment>(
                navigator, [&](NavPathSegment* ride) { ride->setup(path, 0.0f, 1.0f, RIDE_EASING, RIDE_SPEED, true); });
            queueKill(navigator);
        }
    }
}
