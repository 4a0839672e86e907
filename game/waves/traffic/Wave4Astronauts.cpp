// The quartet: a closed loop runner with four astronauts seated on it a quarter apart, and two
// looping three-point tracks, each fed by a timed queue of eight creatures that swoop onto their
// seats an eighth of the track apart. Every runner goes round once in 32 s.
#include "game/waves/traffic/Wave4Astronauts.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/astronaut/Astronaut5.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

// Every runner: once round in 32 s.
constexpr float RUNNER_RATE = 0.03125f;
constexpr int32_t TILT_HALF = 1;

// The astronauts' loop: mixed style, its corners a fraction of the half visible width either side
// and of the half visible height (upper and lower edge of the loop); tangents in world units.
constexpr int32_t LOOP_STYLE = 2;
constexpr double LOOP_SIDE = 0.5;
constexpr double LOOP_TOP = 0.8;
constexpr double LOOP_BOTTOM = 0.4;
constexpr float LOOP_TANGENT = 200.0f;
constexpr int32_t ASTRONAUT_COUNT = 4;
// An astronaut's entry: from above the screen (1.3 half visible heights), spread from -0.5 half
// visible widths by a quarter each; a third of its curve a second, cut off after 0.1 s; its seat
// a quarter of the loop after the one before, taken over 4 s (ramp kind 6).
constexpr double ENTRY_LEFT = -0.5;
constexpr double ENTRY_SPREAD = 0.25;
constexpr double ENTRY_HEIGHT = 1.3;
constexpr float ENTRY_DIVE = -100.0f;
constexpr float ENTRY_END_TANGENT = -1.0f;
constexpr float ENTRY_SPEED = 1.0f / 3.0f;
constexpr double ENTRY_SECONDS = 0.1;
constexpr float SEAT_SPACING = 0.25f;
constexpr int32_t SEAT_RAMP = 6;
constexpr float SEAT_RAMP_RATE = 0.25f;

// The tracks: cubic, their ends beyond the side edges (1.1 half visible widths), dipping 50 units
// at the ends and rising 50 in the middle; the creatures face across them.
constexpr int32_t TRACK_STYLE = 0;
constexpr double TRACK_END = 1.1;
constexpr float TRACK_BEND = 50.0f;
constexpr float TRACK_TANGENT = 200.0f;
constexpr float FACING_ACROSS = std::numbers::pi_v<float> / 2.0f;
// Each stream: eight creatures 0.1 s apart, from 0.5 half visible widths to one side of the centre
// and 1.15 half visible heights up, swooping to a point a quarter of the half visible width further
// along per creature; the swoop cut off after 2 s, the seat taken within 1 s (ramp kind 2).
constexpr int32_t STREAM_CREATURES = 8;
constexpr int32_t CREATURES_PER_RELEASE = 1;
constexpr double CREATURE_SPACING = 0.1;
constexpr double STREAM_ENTRY_SIDE = 0.5;
constexpr double STREAM_ENTRY_HEIGHT = 1.15;
constexpr float SWOOP_DIVE = -100.0f;
constexpr float SWOOP_SPEED = 1.0f / 3.0f;
constexpr double SWOOP_SECONDS = 2.0;
constexpr double SWOOP_STEP = 0.25;
constexpr int32_t TRACK_RAMP = 2;
constexpr float TRACK_RAMP_RATE = 1.0f;

// A track: its height (a fraction of the half visible height) and its direction along x.
struct Track {
    double height;
    float direction;
};
// First the lower track, right to left, then the one a little higher, left to right.
constexpr Track TRACKS[2] = {{-0.25, -1.0f}, {-0.15, 1.0f}};

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave4AstronautsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave4Astronauts, Wave, 0xa806a45b);
ZEQ_REGISTER_CLASS_ID(RPCWave4AstronautsCreateWave, RPC, 0x0ed3eb25);

Wave4Astronauts::Wave4Astronauts()
{
    nameTextId = STR_WAVE4ASTRONAUTS;
}

void Wave4Astronauts::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // The astronauts' loop: round the upper part of the screen, closed by its first point.
    PathRunner* loop = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(LOOP_STYLE, RUNNER_RATE, 0.0f); });
    placeInLayer(loop, enemyBackLayer());
    const float side = scaled(LOOP_SIDE, hw);
    const float top = scaled(LOOP_TOP, hh);
    const float bottom = scaled(LOOP_BOTTOM, hh);
    loop->addVertex(V3(side, top, 0.0f), V3(LOOP_TANGENT, -LOOP_TANGENT, 0.0f));
    loop->addVertex(V3(side, bottom, 0.0f), V3(-LOOP_TANGENT, -LOOP_TANGENT, 0.0f));
    loop->addVertex(V3(-side, bottom, 0.0f), V3(-LOOP_TANGENT, LOOP_TANGENT, 0.0f));
    loop->addVertex(V3(-side, top, 0.0f), V3(LOOP_TANGENT, LOOP_TANGENT, 0.0f));
    loop->closePath();

    // Four astronauts drop in and glide onto their seats a quarter of the loop apart.
    for (int32_t i = 0; i < ASTRONAUT_COUNT; ++i) {
        auto* astronaut = spawnEnemy<Astronaut5>();
        Navigator* navigator = astronaut->getNavigator();
        navigator->setOrientation(TILT_HALF);
        placeInLayer(astronaut, enemyLayer());
        const V3 entry(scaled(ENTRY_LEFT + ENTRY_SPREAD * i, hw), scaled(ENTRY_HEIGHT, hh), 0.0f);
        queueNavCommand<NavBezier>(
            navigator, [](NavBezier* drop) { drop->setSpeed(ENTRY_SPEED, true); },
            [&](NavBezier* drop) {
                drop->addCurveVertex(entry, V3(0.0f, ENTRY_DIVE, 0.0f));
                drop->addCurveVertex(V3(0.0f, 0.0f, 0.0f), V3(0.0f, ENTRY_END_TANGENT, 0.0f));
                drop->setDuration(ENTRY_SECONDS);
            });
        queueNavCommand<NavOnPath>(
            navigator, [&](NavOnPath* seat) { seat->setup(loop, SEAT_SPACING * static_cast<float>(i)); },
            [](NavOnPath* seat) { seat->setRamp(SEAT_RAMP, SEAT_RAMP_RATE); });
    }

    // Two tracks across the lower half, running opposite ways without end, each fed by a stream
    // of eight creatures swooping in from the other side above.
    for (const Track& track : TRACKS) {
        const float d = track.direction;
        const float y = scaled(track.height, hh);
        const float end = scaled(TRACK_END, hw);
        PathRunner* path =
            spawnWaveObject<PathRunner>([d](PathRunner* r) { r->setup(TRACK_STYLE, RUNNER_RATE, -d * FACING_ACROSS); });
        placeInLayer(path, enemyBackLayer());
        path->setLoop(true);
        const V3 along(d * TRACK_TANGENT, 0.0f, 0.0f);
        path->addVertex(V3(-d * end, y - TRACK_BEND, 0.0f), along);
        path->addVertex(V3(0.0f, y + TRACK_BEND, 0.0f), along);
        path->addVertex(V3(d * end, y - TRACK_BEND, 0.0f), along);

        auto* stream = spawnWaveObject<EnemyQueueTimed>([](EnemyQueueTimed* q) {
            q->construct(CREATURES_PER_RELEASE, false, 0.0, CREATURE_SPACING, CREATURE_SPACING);
        });
        placeInLayer(stream, enemyLayer());

        const V3 entry(scaled(STREAM_ENTRY_SIDE * d, hw), scaled(STREAM_ENTRY_HEIGHT, hh), 0.0f);
        for (int32_t j = 0; j < STREAM_CREATURES; ++j) {
            auto* creature = spawnEnemy<Quobling>();
            Navigator* navigator = creature->getNavigator();
            navigator->setOrientation(TILT_HALF);
            stream->add(creature);
            const V3 landing(scaled(-d * (1.0 - SWOOP_STEP * j), hw), y, 0.0f);
            queueNavCommand<NavBezier>(
                navigator, [](NavBezier* swoop) { swoop->setSpeed(SWOOP_SPEED, true); },
                [&](NavBezier* swoop) {
                    swoop->addCurveVertex(entry, V3(0.0f, SWOOP_DIVE, 0.0f));
                    swoop->addCurveVertex(landing, V3(0.0f, SWOOP_DIVE, 0.0f));
                    swoop->setDuration(SWOOP_SECONDS);
                });
            queueNavCommand<NavOnPath>(
                navigator,
                [&](NavOnPath* seat) {
                    seat->setup(path, static_cast<float>(j) / static_cast<float>(STREAM_CREATURES));
                },
                [](NavOnPath* seat) { seat->setRamp(TRACK_RAMP, TRACK_RAMP_RATE); });
        }
    }
}
