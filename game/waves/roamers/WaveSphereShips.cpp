// The sphere ships: a timed queue (forced whenever none of its ships lives) holds the ten; each
// ship's entry and exit x are drawn from the shared generator in that order, and its five commands
// are three wanders, the exit arc through the centre and its removal below the view.
#include "game/waves/roamers/WaveSphereShips.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/saucers/SphereShip.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

// One ship at a time, 1 to 10 s apart, at once when none of them is left.
constexpr int32_t SHIPS_PER_RELEASE = 1;
constexpr double SHIP_MIN_SECONDS = 1.0;
constexpr double SHIP_MAX_SECONDS = 10.0;
// Ships enter and leave 1.3 half visible heights from the centre line, at an x drawn across 1.2
// half visible widths either side of the middle; they enter facing down.
constexpr double EDGE_HEIGHT = 1.3;
constexpr double SPREAD = 1.2;
constexpr float FACING_DOWN = -std::numbers::pi_v<float> / 2.0f;
// Three wanders at 100 units a second, handles 200 units long, to random points of a box in
// fractions of the half visible sizes.
constexpr int32_t WANDERS = 3;
constexpr float FLIGHT_SPEED = 100.0f;
constexpr float WANDER_HANDLE = 200.0f;
constexpr float WANDER_SIDE = 0.9f;
constexpr float WANDER_TOP = 0.9f;
constexpr float WANDER_BOTTOM = -0.6f;
// The exit: from where the ship is, through the centre heading right, to straight down below the
// view; the first handle as long as the arc's radius.
constexpr float EXIT_RADIUS = 200.0f;
constexpr float EXIT_TANGENT = -100.0f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSphereShipsCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSphereShips, Wave, 0x9c076f61);
ZEQ_REGISTER_CLASS_ID(RPCWaveSphereShipsCreateWave, RPC, 0xa394066b);

WaveSphereShips::WaveSphereShips()
{
    nameTextId = STR_WAVESPHERESHIPS;
}

void WaveSphereShips::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float x0 = -scaled(SPREAD, hw);
    const float x1 = scaled(SPREAD, hw);
    const float edge = scaled(EDGE_HEIGHT, hh);

    auto* ships = spawnWaveObject<EnemyQueueTimed>(
        [](EnemyQueueTimed* q) { q->construct(SHIPS_PER_RELEASE, true, 0.0, SHIP_MIN_SECONDS, SHIP_MAX_SECONDS); });
    placeInLayer(ships, enemyLayer());

    for (int32_t k = 0; k < SHIP_COUNT; ++k) {
        // In from above the top edge, facing down.
        auto* ship = spawnEnemy<SphereShip>();
        ships->add(ship);
        Navigator* navigator = ship->getNavigator();
        navigator->gotoPoint(V3(x0 + random.getF(x1 - x0), edge, 0.0f), FACING_DOWN, nullptr);

        // Three wanders about the view.
        for (int32_t w = 0; w < WANDERS; ++w)
            queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* wander) {
                wander->setup(FLIGHT_SPEED, false, -WANDER_SIDE, WANDER_TOP, WANDER_SIDE, WANDER_BOTTOM, WANDER_HANDLE);
            });

        // Through the centre and out below the bottom edge; the arc's points come after it is
        // published.
        queueNavCommand<NavArc>(
            navigator, [](NavArc* exit) { exit->setup(FLIGHT_SPEED, false, EXIT_RADIUS); },
            [&](NavArc* exit) {
                exit->addCurveVertex(V3(), V3(1.0f, 0.0f, 0.0f));
                exit->addCurveVertex(V3(x0 + random.getF(x1 - x0), -edge, 0.0f), V3(0.0f, EXIT_TANGENT, 0.0f));
            });
        queueKill(navigator);
    }
}
