// The amphitheatre: a keep-four queue of row leaders; a released row glides from far above onto the
// track and holds its place on it by its index among the rows out (the oldest lowest), the two
// track commands taking turns every second, so the rows close up when one is gone.
#include "game/waves/plain/WaveAmphitheatre.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/waves/WaveBuild.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;
constexpr float EIGHTH_TURN = std::numbers::pi_v<float> / 4.0f;
constexpr int32_t ROW_COUNT = 8;
constexpr int32_t ROWS_AT_ONCE = 4;
// The rows' radii: world units for the first row, then this fraction of the half visible height
// more per row (over five rows).
constexpr double FIRST_RADIUS = 100.0;
constexpr double RADIUS_GROWTH = 1.15;
constexpr double RADIUS_GROWTH_ROWS = 5.0;
// World units of arc per member.
constexpr float ARC_PER_MEMBER = 60.0f;
// The track: from just above the centre (world units) to this fraction of the half visible height,
// straight up; its tangents a third of its top.
constexpr float TRACK_START = 10.0f;
constexpr double TRACK_TOP = 1.15;
constexpr double TRACK_TANGENT_SHARE = 3.0;
// Where a row waits before its release: this fraction of the half visible height above the centre.
constexpr double WAITING_HEIGHT = 1.6;
// The rows one behind the other: path fraction between neighbours; eased over (ramp kind 6) in a
// second.
constexpr float ROW_SPACING = 0.25f;
constexpr int32_t TRACK_RAMP = 6;
constexpr float TRACK_RAMP_RATE = 1.0f;
constexpr double TRACK_SECONDS = 1.0;
// The navigators: the rows keep their heading and take turns on the track after their first glide.
constexpr int32_t NO_TILT = 0;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The grown creatures' body frame in row g: 12 + 8 per pair of rows.
constexpr int32_t BODY_FRAME_BASE = 12;
constexpr int32_t BODY_FRAME_PER_PAIR = 8;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveAmphitheatreCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveAmphitheatre, Wave, 0xb402402f);
ZEQ_REGISTER_CLASS_ID(RPCWaveAmphitheatreCreateWave, RPC, 0x3e8f26f9);

WaveAmphitheatre::WaveAmphitheatre()
{
    nameTextId = STR_WAVEAMPHITHEATRE;
}

float WaveAmphitheatre::rowRadius(int32_t g, float halfHeight)
{
    return static_cast<float>(FIRST_RADIUS + RADIUS_GROWTH * static_cast<double>(halfHeight) * g / RADIUS_GROWTH_ROWS);
}

int32_t WaveAmphitheatre::rowMembers(float radius)
{
    return static_cast<int32_t>(radius * QUARTER_TURN / ARC_PER_MEMBER + 1.0f);
}

void WaveAmphitheatre::local_createWave()
{
    using namespace wavebuild;

    const float hh = halfVisibleHeight();

    // The track, straight up the middle from just above the centre to beyond the top edge.
    auto* track = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(0, 0.0f, 0.0f); });
    placeInLayer(track, enemyBackLayer());
    const V3 trackTangent(0.0f, static_cast<float>(TRACK_TOP * static_cast<double>(hh) / TRACK_TANGENT_SHARE), 0.0f);
    track->addVertex(V3(0.0f, TRACK_START, 0.0f), trackTangent);
    track->addVertex(V3(0.0f, scaled(TRACK_TOP, hh), 0.0f), trackTangent);

    // Four rows out at a time; the next when one is gone.
    auto* rows = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(ROWS_AT_ONCE); });
    placeInLayer(rows, enemyLayer());

    for (int32_t g = 0; g < ROW_COUNT; ++g) {
        // The row's leader waits far above the screen, then takes its place on the track.
        NavEnemy* row = spawnGroupLeader();
        rows->add(row);
        Navigator* navigator = row->getNavigator();
        navigator->setLoopMode(LOOP_AFTER_FIRST);
        navigator->setOrientation(NO_TILT);
        navigator->gotoPoint(V3(0.0f, scaled(WAITING_HEIGHT, hh), 0.0f), 0.0f, nullptr);
        for (int32_t turn = 0; turn < 2; ++turn)
            queueNavCommand<NavOnPathSpaced>(
                navigator, [&](NavOnPathSpaced* onTrack) { onTrack->setup(track, 0.0f, ROW_SPACING); },
                [](NavOnPathSpaced* onTrack) {
                    onTrack->setRamp(TRACK_RAMP, TRACK_RAMP_RATE);
                    onTrack->setDuration(TRACK_SECONDS);
                });

        // A quarter arc from 45 to 135 degrees, its top on the row's centre: young on even rows,
        // grown on odd ones.
        const float radius = rowRadius(g, hh);
        const int32_t members = rowMembers(radius);
        for (int32_t m = 0; m < members; ++m) {
            Enemy* member = nullptr;
            if (g % 2 == 0) {
                member = spawnEnemy<Quobling>();
            } else {
                auto* grown = spawnEnemy<Quoblin>();
                grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_PAIR * (g / 2) + BODY_FRAME_BASE);
                grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
                member = grown;
            }
            row->addMember(member);
            const float a = EIGHTH_TURN + QUARTER_TURN * static_cast<float>(m) / static_cast<float>(members - 1);
            member->getNavigator()->gotoPoint(V3(radius * std::cos(a), radius * std::sin(a) - radius, 0.0f), a, row);
        }
    }
}
