// The saucers first, left to right: each waits above the top edge, drops in 2 s onto its post at
// 0.7 half heights, pauses a quarter second longer than the one on its left, and then alternates
// its warning (1 s) and its beam (3 s) for ever (loop mode 4 drops the start point, the entry and
// the pause). Then per track a still path runner straight up from mid height to above the top edge
// and a keep-three queue of twelve groups; a group waits far above, then twice a second takes its
// place on the track by its age among the groups out (loop mode 2), its members dancing about
// their places in it.
#include "game/waves/lanes/Wave5Saucers4Vendors.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/NavPathRiders.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

using Member = Wave5Saucers4Vendors::Member;

constexpr float PI = std::numbers::pi_v<float>;
constexpr int32_t NO_TILT = 0;

// Saucers and tracks share one spread: eight steps of 1.8 half widths from -0.9; the saucers on
// the even steps, the tracks between them.
constexpr double SPREAD_FIRST = -0.9;
constexpr double SPREAD = 1.8;
constexpr double SPREAD_STEPS = 8.0;

// The saucers: waiting 1.15 half heights up, their posts at 0.7; the drop half the way a second,
// eased (kind 3); a quarter second more pause per saucer; the warning 1 s, the beam 3 s. Loop mode
// 4: the start point, the entry and the pause run once, then the two attacks take turns.
constexpr double SAUCER_WAIT = 1.15;
constexpr double SAUCER_POST = 0.7;
constexpr float SAUCER_ENTRY_SPEED = 0.5f;
constexpr int32_t SAUCER_ENTRY_EASING = 3;
constexpr double PAUSE_STEP = 0.25;
constexpr double WARNING_SECONDS = 1.0;
constexpr double BEAM_SECONDS = 3.0;
constexpr int32_t ATTACKS_AFTER_ENTRY = 4;

// The tracks: still, cubic, from mid height to 1.15 half heights up, tangents a third of that
// height. Three groups a track out at a time.
constexpr int32_t TRACK_STYLE = 0;
constexpr double TRACK_TOP = 1.15;
constexpr double TRACK_TANGENT_DIVISOR = 3.0;
constexpr int32_t GROUPS_AT_ONCE = 3;
// A group waits 1.6 half heights up; its places on the track are 0.2 of the track apart, oldest
// group lowest, each taken over 1 s (ramp kind 6) and held a second, the two track commands taking
// turns for ever (loop mode 2).
constexpr double GROUP_WAIT = 1.6;
constexpr float TRACK_SPACING = 0.2f;
constexpr int32_t TRACK_RAMP = 6;
constexpr float TRACK_RAMP_RATE = 1.0f;
constexpr double TRACK_SECONDS = 1.0;
constexpr int32_t REPEAT_FOR_EVER = 2;
// Members 50 units apart across the group, facing up; grown creatures plain and heavy ones in the
// pilot body with face 1, the frame 6 a group, looking about; barriers at full health and size,
// no span, turned half round. The dance: a figure of 5 units, a quarter figure a second, for ever,
// from a shared phase.
constexpr float PLACE_SPACING = 100.0f;
constexpr float PLACE_FIRST = -50.0f;
constexpr float FACING_UP = PI / 2.0f;
constexpr int32_t FRAME_PER_GROUP = 6;
constexpr int32_t HEAVY_FACE = 1;
constexpr float BARRIER_HEALTH = 1.0f;
constexpr float BARRIER_SCALE = 1.0f;
constexpr float BARRIER_TURN = PI;
constexpr float DANCE_SIZE = 5.0f;
constexpr float DANCE_RATE = 0.25f;
constexpr float DANCE_FOR_EVER = 0.0f;

// The members by group, place by place: three young creatures first, then grown and heavy ones
// creeping in, two barriers with a gap in groups 4 and 8.
constexpr Member Y = Member::YOUNG;
constexpr Member G = Member::GROWN;
constexpr Member H = Member::HEAVY;
constexpr Member B = Member::BARRIER;
constexpr Member N = Member::NONE;
constexpr Member GROUPS[Wave5Saucers4Vendors::GROUPS_PER_TRACK][Wave5Saucers4Vendors::GROUP_PLACES] = {
    {Y, Y, Y}, {Y, Y, Y}, {Y, Y, Y}, {Y, G, Y}, {B, N, B}, {G, Y, G},
    {G, G, G}, {G, H, G}, {B, N, B}, {H, G, H}, {H, H, H}, {H, H, H}};

// x at step `step` of the spread.
float spreadAt(double step, float hw)
{
    return static_cast<float>(SPREAD_FIRST * static_cast<double>(hw) +
                              SPREAD * static_cast<double>(hw) * step / SPREAD_STEPS);
}

Enemy* spawnMember(Member kind, int32_t group)
{
    using namespace wavebuild;
    switch (kind) {
    case Member::YOUNG:
        return spawnEnemy<Quobling>();
    case Member::GROWN: {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, FRAME_PER_GROUP * group);
        grown->setLookMode(Quoblin::LOOK_RANDOM);
        return grown;
    }
    case Member::HEAVY: {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(HEAVY_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, FRAME_PER_GROUP * group);
        heavy->setLookMode(Quoblin::LOOK_RANDOM);
        return heavy;
    }
    default: {
        auto* barrier = spawnWaveObject<Barrier5Type2>(
            [](Barrier5Type2* b) { b->construct(nullptr, BARRIER_HEALTH, BARRIER_SCALE, 0.0f, BARRIER_TURN); });
        barrier->setOptional();
        return barrier;
    }
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWave5Saucers4VendorsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(Wave5Saucers4Vendors, Wave, 0xbc7df853);
ZEQ_REGISTER_CLASS_ID(RPCWave5Saucers4VendorsCreateWave, RPC, 0x7661529d);

Wave5Saucers4Vendors::Wave5Saucers4Vendors()
{
    nameTextId = STR_WAVE5SAUCERS4VENDORS;
}

Wave5Saucers4Vendors::Member Wave5Saucers4Vendors::memberAt(int32_t group, int32_t place)
{
    return GROUPS[group][place];
}

void Wave5Saucers4Vendors::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();

    // Five saucers along the top, left to right, dropping in and then warning and beaming down.
    for (int32_t s = 0; s < SAUCER_COUNT; ++s) {
        const float x = spreadAt(2.0 * s, hw);
        auto* saucer = spawnEnemy<UfoPilot>();
        placeInLayer(saucer, enemyLayer());
        Navigator* navigator = saucer->getNavigator();
        navigator->setOrientation(NO_TILT);
        navigator->setLoopMode(ATTACKS_AFTER_ENTRY);
        navigator->gotoPoint(V3(x, scaled(SAUCER_WAIT, hh), 0.0f), 0.0f, nullptr);
        queueNavCommand<NavGoto>(
            navigator,
            [&](NavGoto* entry) { entry->setup(SAUCER_ENTRY_SPEED, true, V3(x, scaled(SAUCER_POST, hh), 0.0f)); },
            [](NavGoto* entry) { entry->setEasing(SAUCER_ENTRY_EASING); });
        queueNavCommand<NavWait>(navigator, [&](NavWait* pause) { pause->setup(PAUSE_STEP * s); });
        queueNavCommand<NavAttack>(
            navigator, [](NavAttack* warning) { warning->setup(UfoPilot::ATTACK_WARNING); },
            [](NavAttack* warning) { warning->setDuration(WARNING_SECONDS); });
        queueNavCommand<NavAttack>(
            navigator, [](NavAttack* beam) { beam->setup(UfoPilot::ATTACK_BEAM); },
            [](NavAttack* beam) { beam->setDuration(BEAM_SECONDS); });
    }

    const float trackTop = scaled(TRACK_TOP, hh);
    const V3 trackTangent(0.0f, static_cast<float>(static_cast<double>(trackTop) / TRACK_TANGENT_DIVISOR), 0.0f);
    for (int32_t j = 0; j < TRACK_COUNT; ++j) {
        // The track, straight up between two saucers.
        const float x = spreadAt(2.0 * j + 1.0, hw);
        auto* track = spawnWaveObject<PathRunner>([](PathRunner* r) { r->setup(TRACK_STYLE, 0.0f, 0.0f); });
        placeInLayer(track, enemyBackLayer());
        track->addVertex(V3(x, 0.0f, 0.0f), trackTangent);
        track->addVertex(V3(x, trackTop, 0.0f), trackTangent);

        auto* queue = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(GROUPS_AT_ONCE); });
        placeInLayer(queue, enemyLayer());

        for (int32_t g = 0; g < GROUPS_PER_TRACK; ++g) {
            // The group: far above, then onto the track by its age among the groups out.
            NavEnemy* group = spawnGroupLeader();
            queue->add(group);
            Navigator* navigator = group->getNavigator();
            navigator->setLoopMode(REPEAT_FOR_EVER);
            navigator->setOrientation(NO_TILT);
            navigator->gotoPoint(V3(x, scaled(GROUP_WAIT, hh), 0.0f), 0.0f, nullptr);
            for (int32_t turn = 0; turn < 2; ++turn) {
                queueNavCommand<NavOnPathSpaced>(
                    navigator, [&](NavOnPathSpaced* place) { place->setup(track, 0.0f, TRACK_SPACING); },
                    [](NavOnPathSpaced* place) {
                        place->setRamp(TRACK_RAMP, TRACK_RAMP_RATE);
                        place->setDuration(TRACK_SECONDS);
                    });
            }

            // Its members at their places across it, each dancing from its own shared phase.
            for (int32_t k = 0; k < GROUP_PLACES; ++k) {
                const Member kind = memberAt(g, k);
                if (kind == Member::NONE) continue;
                Enemy* member = spawnMember(kind, g);
                group->addMember(member);
                Navigator* memberNavigator = member->getNavigator();
                const float m = PLACE_SPACING * static_cast<float>(k) / 2.0f + PLACE_FIRST;
                memberNavigator->gotoPoint(V3(m, 0.0f, 0.0f), FACING_UP, group);
                queueNavCommand<NavLissajous>(
                    memberNavigator,
                    [&](NavLissajous* dance) {
                        const float phase = random.getF(1.0f);
                        dance->setup(DANCE_SIZE, DANCE_RATE, DANCE_FOR_EVER, phase);
                    },
                    [&](NavLissajous* dance) { dance->setParent(group); });
            }
        }
    }
}
