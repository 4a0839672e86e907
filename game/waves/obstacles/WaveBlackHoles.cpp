// The holes: portals spread evenly along the top edge, each wandering for ever about its own box
// (loop mode 2 drops the starting point once the first wander ends). The squads: a keep-one
// holder of timed queues; every member loops over its route of appear-at / glide-to pairs, each
// tied to a hole, so the route follows the holes wherever they drift.
#include "game/waves/obstacles/WaveBlackHoles.h"

#include "engine/language/LanguageStringId.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Portal.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <vector>

namespace
{

constexpr int32_t SQUAD_SIZE = 10;
constexpr int32_t SQUADS_AT_ONCE = 1;
// A squad's members leave their queue one at a time, this far apart, never forced.
constexpr int32_t PER_RELEASE = 1;
constexpr double MEMBER_SECONDS = 0.25;
// The holes wait above the top edge (a fraction of the half visible height) until they wander.
constexpr double HOLE_HEIGHT = 1.15;
constexpr int32_t LOOP_AFTER_FIRST = 2;
constexpr int32_t LOOP_FOR_EVER = 1;
// A hole's wander: 75 units a second to random points of its box (fractions of the half visible
// sizes; the box of hole t runs from 0.9 t - 0.9 to 0.9 t across), handles 200 units long.
constexpr float WANDER_SPEED = 75.0f;
constexpr double BOX_WIDTH = 0.9;
constexpr float BOX_TOP = 0.9f;
constexpr float BOX_BOTTOM = -0.6f;
constexpr float WANDER_HANDLE = 200.0f;
// A skip: 0.1 s at a hole, then 2 s gliding to the next, eased from where it was (ramp kind 6).
constexpr double APPEAR_SECONDS = 0.1;
constexpr double GLIDE_SECONDS = 2.0;
constexpr int32_t GLIDE_RAMP = 6;
constexpr float GLIDE_RAMP_RATE = 0.5f;
// The grown creatures' body frame: 2 per member, 16 per squad.
constexpr int32_t BODY_FRAME_PER_MEMBER = 2;
constexpr int32_t BODY_FRAME_PER_SQUAD = 16;
// The holes a repeat may ask for stay below this; more is a broken repeat index.
constexpr int32_t HOLE_LIMIT = 10;

// Squad h's member m: young (squad 0, and the even members of squad 1), grown (the rest of the
// first three squads) or a bomber saucer (squad 3).
Enemy* spawnSquadMember(int32_t h, int32_t m)
{
    using namespace wavebuild;
    if (h == 0 || (h == 1 && m % 2 == 0)) return spawnEnemy<Quobling>();
    if (h >= 3) return spawnEnemy<UfoPilotBomber>();
    auto* grown = spawnEnemy<Quoblin>();
    grown->setBodySkin(Quoblin::BODY_PLAIN, BODY_FRAME_PER_MEMBER * m + BODY_FRAME_PER_SQUAD * h);
    grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
    return grown;
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBlackHolesStart, &Wave::local_start);
KZ5_DECLARE_WAVE_CALL(RPCWaveBlackHolesCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBlackHoles, Wave, 0xdb74924b);
ZEQ_REGISTER_CLASS_ID(RPCWaveBlackHolesStart, RPC, 0x0b95f3fc);
ZEQ_REGISTER_CLASS_ID(RPCWaveBlackHolesCreateWave, RPC, 0xcd61a695);

WaveBlackHoles::WaveBlackHoles()
{
    nameTextId = STR_WAVEBLACKHOLES;
}

void WaveBlackHoles::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const int32_t numHoles = holeCount(repeatIndex);

    // One squad out at a time: the next when the one before is gone.
    auto* squads = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(SQUADS_AT_ONCE); });
    placeInLayer(squads, enemyLayer());

    ZEQ_ASSERT_TEXT(numHoles < HOLE_LIMIT, "numHoles<10");

    // The holes above the top edge, from the left edge to the right, each wandering its box.
    std::vector<Portal*> holes;
    for (int32_t h = 0; h < numHoles; ++h) {
        const float t = static_cast<float>(h) / static_cast<float>(numHoles - 1);
        auto* hole = spawnEnemy<Portal>();
        placeInLayer(hole, enemyLayer());
        Navigator* navigator = hole->getNavigator();
        navigator->setLoopMode(LOOP_AFTER_FIRST);
        navigator->gotoPoint(V3(-hw + 2.0f * hw * t, scaled(HOLE_HEIGHT, hh), 0.0f), 0.0f, nullptr);
        const float left = static_cast<float>(BOX_WIDTH * static_cast<double>(t) - BOX_WIDTH);
        const float right = static_cast<float>(BOX_WIDTH * static_cast<double>(t));
        queueNavCommand<NavCurveFollow>(navigator, [&](NavCurveFollow* wander) {
            wander->setup(WANDER_SPEED, false, left, BOX_TOP, right, BOX_BOTTOM, WANDER_HANDLE);
        });
        holes.push_back(hole);
    }

    for (int32_t h = 0; h < numHoles; ++h) {
        auto* squad = spawnWaveObject<EnemyQueueTimed>(
            [](EnemyQueueTimed* q) { q->construct(PER_RELEASE, false, 0.0, MEMBER_SECONDS, MEMBER_SECONDS); });
        squads->add(squad);
        for (int32_t m = 0; m < SQUAD_SIZE; ++m) {
            Enemy* member = spawnSquadMember(h, m);
            squad->add(member);
            Navigator* navigator = member->getNavigator();
            navigator->setLoopMode(LOOP_FOR_EVER);
            // From hole 0 every other hole on: 0 to 1, 2 to 0, 1 to 2 with three holes.
            for (int32_t n = 0, q = 0; n < numHoles; ++n, q = (q + 2) % numHoles) {
                Portal* from = holes[static_cast<size_t>(q)];
                Portal* to = holes[static_cast<size_t>((q + 1) % numHoles)];
                queueNavCommand<NavFixedPoint>(
                    navigator, [](NavFixedPoint* appear) { appear->setup(V3(), 0.0f); },
                    [from](NavFixedPoint* appear) {
                        appear->setParent(from);
                        appear->setDuration(APPEAR_SECONDS);
                    });
                queueNavCommand<NavFixedPoint>(
                    navigator, [](NavFixedPoint* glide) { glide->setup(V3(), 0.0f); },
                    [to](NavFixedPoint* glide) {
                        glide->setParent(to);
                        glide->setRamp(GLIDE_RAMP, GLIDE_RAMP_RATE);
                        glide->setDuration(GLIDE_SECONDS);
                    });
            }
        }
    }
}
