// The chain: per position, the enemy with its entry point (one shared draw) and its endless roam,
// then, from the second on, the bubble that sits on the enemy before and holds both. Each bubble
// is as large as the enemy it sits on.
#include "game/waves/trains/WaveBubbleChain.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/bubbles/Bubble.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

namespace
{

constexpr int32_t CHAIN_LENGTH = 12;
// Positions 0-2 saucers, 3-5 heavy, 6-8 grown and 9-11 young creatures.
constexpr int32_t PER_KIND = 3;
// The size of a bubble that sits on each kind (world units), in chain order.
constexpr float BUBBLE_SIZES[] = {50.0f, 40.0f, 40.0f, 30.0f};
// A bubble shows for the whole wave: it blinks out only after 999 s, for 1 s (its start delay,
// visible and hidden times, in seconds).
constexpr float BUBBLE_START = 999.0f;
constexpr float BUBBLE_VISIBLE = 999.0f;
constexpr float BUBBLE_HIDDEN = 1.0f;
// Looks: the heavy creatures' pilot body and the grown ones' plain body.
constexpr int32_t HEAVY_FACE = 1;
constexpr int32_t HEAVY_FRAME = 32;
constexpr int32_t GROWN_FRAME = 24;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The entry: a random x across the view, above its top edge (a fraction of the half visible
// height).
constexpr double ENTRY_HEIGHT = 1.2;
// The roam: 100 units a second to random points of a box (fractions of the half visible sizes),
// handles 200 units long.
constexpr float ROAM_SPEED = 100.0f;
constexpr float ROAM_LEFT = -0.9f;
constexpr float ROAM_TOP = 0.9f;
constexpr float ROAM_RIGHT = 0.9f;
constexpr float ROAM_BOTTOM = -0.6f;
constexpr float ROAM_HANDLE = 200.0f;

// The enemy of chain position i, built and dressed.
Enemy* spawnLink(int32_t i)
{
    using namespace wavebuild;
    switch (i / PER_KIND) {
    case 0: {
        auto* saucer = spawnEnemy<UfoPilotBomber>();
        saucer->getNavigator()->setOrientation(Navigator::ORIENT_TILT_QUARTER);
        return saucer;
    }
    case 1: {
        auto* heavy = spawnEnemy<QuoblinHeavy>();
        heavy->setFace(HEAVY_FACE);
        heavy->setBodySkin(Quoblin::BODY_PILOT, HEAVY_FRAME);
        heavy->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return heavy;
    }
    case 2: {
        auto* grown = spawnEnemy<Quoblin>();
        grown->setBodySkin(Quoblin::BODY_PLAIN, GROWN_FRAME);
        grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
        return grown;
    }
    default:
        return spawnEnemy<Quobling>();
    }
}

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveBubbleChainCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveBubbleChain, Wave, 0x8421ef62);
ZEQ_REGISTER_CLASS_ID(RPCWaveBubbleChainCreateWave, RPC, 0xe711e3cc);

WaveBubbleChain::WaveBubbleChain()
{
    nameTextId = STR_WAVEBUBBLECHAIN;
}

void WaveBubbleChain::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;
    const float hw = halfVisibleWidth();
    const float hh = halfVisibleHeight();
    const float left = -hw;
    const float right = hw;

    Enemy* previous = nullptr;
    for (int32_t i = 0; i < CHAIN_LENGTH; ++i) {
        // The enemy, from its random point above the view, roaming for ever once there.
        Enemy* link = spawnLink(i);
        placeInLayer(link, enemyLayer());
        Navigator* navigator = link->getNavigator();
        navigator->setLoopMode(LOOP_AFTER_FIRST);
        const float x = left + random.getF(right - left);
        navigator->gotoPoint(V3(x, scaled(ENTRY_HEIGHT, hh), 0.0f), 0.0f, nullptr);
        queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* roam) {
            roam->setup(ROAM_SPEED, false, ROAM_LEFT, ROAM_TOP, ROAM_RIGHT, ROAM_BOTTOM, ROAM_HANDLE);
        });

        // The bubble that ties it to the enemy before, riding on that one.
        if (previous) {
            const float size = BUBBLE_SIZES[(i - 1) / PER_KIND];
            auto* bubble = spawnWaveObject<Bubble>(
                [&](Bubble* b) { b->construct(link, previous, size, BUBBLE_START, BUBBLE_VISIBLE, BUBBLE_HIDDEN); });
            bubble->getNavigator()->gotoPoint(V3(0.0f, 0.0f, 0.0f), 0.0f, previous);
            placeInLayer(bubble, enemyLayer());
        }
        previous = link;
    }
}
