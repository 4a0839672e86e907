// The kick: a keep-one queue of four line leaders; every creature drops to its spot, waits, rises
// and is removed, its ball held below it by a random offset until the ball's own random delay is up.
#include "game/waves/props/WaveFootballKick.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/toys/Football.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t LINE_COUNT = 4;
constexpr int32_t LINES_AT_ONCE = 1;
// Creatures enter and leave 1.3 half heights up and hover 0.7 of it up; on the second use each
// third one a quarter and each third one half a half height lower.
constexpr double OUTSIDE_HEIGHT = 1.3;
constexpr double HOVER_HEIGHT = 0.7;
constexpr double HOVER_STEP = 0.25;
constexpr int32_t HOVER_ROWS = 3;
// Units a second of the drop and the climb, eased in and out (kinds 3 and 2), and the hover.
constexpr float FLIGHT_SPEED = 100.0f;
constexpr int32_t DROP_EASING = 3;
constexpr int32_t CLIMB_EASING = 2;
constexpr double HOVER_SECONDS = 5.0;
// Looks: the face, and a body frame four further on per line, odd places another 24 (12 on the
// second use) further.
constexpr int32_t FACE = 0;
constexpr int32_t FRAME_PER_LINE = 4;
constexpr int32_t ODD_FRAME_FIRST_USE = 24;
constexpr int32_t ODD_FRAME_REPEAT = 12;
constexpr int32_t NO_TILT = 0;
// The ball: 30 units below its creature, up to 20 to either side, kicked after 3 to 3.5 s.
constexpr float BALL_SPREAD = 40.0f;
constexpr float BALL_BELOW = -30.0f;
constexpr float KICK_DELAY = 3.0f;
constexpr float KICK_SPREAD = 0.5f;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveFootballKickCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveFootballKick, Wave, 0x02aef108);
ZEQ_REGISTER_CLASS_ID(RPCWaveFootballKickCreateWave, RPC, 0x5837fe32);

WaveFootballKick::WaveFootballKick()
{
    nameTextId = STR_WAVEFOOTBALLKICK;
}

int32_t WaveFootballKick::lineSize(int32_t line, int32_t repeat)
{
    const int32_t p = repeat > 0 ? 1 : 0;
    return (1 + 2 * p) * (line + 2) * 2;
}

void WaveFootballKick::local_createWave()
{
    using namespace wavebuild;

    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const bool bRepeat = repeatIndex > 0;
    NetRandom& random = THEROLE->netRandom;
    const float outside = scaled(OUTSIDE_HEIGHT, hh);

    // One line at a time: the next when the one before is gone.
    auto* lines = spawnWaveObject<EnemyQueueKeepN>([](EnemyQueueKeepN* q) { q->construct(LINES_AT_ONCE); });
    placeInLayer(lines, enemyLayer());

    for (int32_t i = 0; i < LINE_COUNT; ++i) {
        NavEnemy* line = spawnGroupLeader();
        lines->add(line);
        const int32_t n = lineSize(i, repeatIndex);
        // Evenly across the screen, never on an edge.
        for (int32_t j = 0; j < n; ++j) {
            const float x = -hw + 2.0f * hw * static_cast<float>(j + 1) / static_cast<float>(n + 1);
            const float y = bRepeat
                                ? scaled(HOVER_HEIGHT, hh) - static_cast<float>(j % HOVER_ROWS) * scaled(HOVER_STEP, hh)
                                : scaled(HOVER_HEIGHT, hh);
            auto* creature = spawnEnemy<Quoblin>();
            creature->setFace(FACE);
            const int32_t odd = j % 2 == 1 ? (bRepeat ? ODD_FRAME_REPEAT : ODD_FRAME_FIRST_USE) : 0;
            creature->setBodySkin(Quoblin::BODY_PLAIN, FRAME_PER_LINE * (i + 1) + odd);
            creature->setLookMode(Quoblin::LOOK_AT_PLAYER);
            Navigator* navigator = creature->getNavigator();
            navigator->setOrientation(NO_TILT);
            navigator->gotoPoint(V3(x, outside, 0.0f), 0.0f, nullptr);
            line->addMember(creature);

            // Down, a wait, up again and away.
            queueNavCommand<NavGoto>(
                navigator, [&](NavGoto* drop) { drop->setup(FLIGHT_SPEED, false, V3(x, y, 0.0f)); },
                [](NavGoto* drop) { drop->setEasing(DROP_EASING); });
            queueNavCommand<NavWait>(navigator, [](NavWait* hover) { hover->setup(HOVER_SECONDS); });
            queueNavCommand<NavGoto>(
                navigator, [&](NavGoto* climb) { climb->setup(FLIGHT_SPEED, false, V3(x, outside, 0.0f)); },
                [](NavGoto* climb) { climb->setEasing(CLIMB_EASING); });
            queueKill(navigator);

            // The ball at its feet.
            const float dx = random.getF(BALL_SPREAD) - BALL_SPREAD / 2.0f;
            auto* ball = new Football;
            registerWaveObject(ball);
            const float r = random.getF(KICK_SPREAD);
            ball->construct(creature, KICK_DELAY + r, dx, BALL_BELOW, 0.0f);
            publish(ball);
            ball->getNavigator()->gotoPoint(V3(dx, BALL_BELOW, 0.0f), 0.0f, creature);
            line->addMember(ball);
        }
    }
}
