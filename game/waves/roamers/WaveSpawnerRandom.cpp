// The roaming spawner: placed above the top centre (loop mode 2 drops that placement once its first
// wander ends, then the wander repeats for ever); its members wait in its hold list in creation
// order, every eighth a zapper saucer, the other odd ones young, the even ones grown with a body
// frame drawn from the shared generator.
#include "game/waves/roamers/WaveSpawnerRandom.h"

#include "engine/language/LanguageStringId.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/Spawner.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "game/waves/WaveBuild.h"

#include <numbers>

namespace
{

constexpr int32_t NO_TILT = 0;
constexpr int32_t LOOP_AFTER_FIRST = 2;
// The spawner: the first release 3 s after the build, then bursts of three a quarter second
// apart, a second between bursts, one creature a release.
constexpr double FIRST_RELEASE_SECONDS = 3.0;
constexpr double BURST_PAUSE_SECONDS = 1.0;
constexpr double RELEASE_SECONDS = 0.25;
constexpr int32_t RELEASES_PER_BURST = 3;
constexpr int32_t PER_RELEASE = 1;
// It waits this fraction of the half visible height above the centre, facing down.
constexpr double SPAWNER_HEIGHT = 1.15;
constexpr float FACING_DOWN = -std::numbers::pi_v<float> / 2.0f;
// Every wander: 100 units a second, handles 200 units long, to a random point of a box given in
// fractions of the half visible sizes; the spawner's is most of the view, the members' its upper
// part.
constexpr float WANDER_SPEED = 100.0f;
constexpr float WANDER_HANDLE = 200.0f;
constexpr float BOX_SIDE = 0.9f;
constexpr float BOX_TOP = 0.9f;
constexpr float SPAWNER_BOX_BOTTOM = -0.9f;
constexpr float MEMBER_BOX_BOTTOM = -0.5f;
// Every eighth member is a saucer; the grown ones draw one of 48 body frames.
constexpr int32_t SAUCER_EVERY = 8;
constexpr uint32_t BODY_FRAMES = 48;

} // namespace

KZ5_DECLARE_WAVE_CALL(RPCWaveSpawnerRandomCreateWave, &Wave::local_createFormation);

ZEQ_REGISTER_CLASS_ID(WaveSpawnerRandom, Wave, 0x0c067eb4);
ZEQ_REGISTER_CLASS_ID(RPCWaveSpawnerRandomCreateWave, RPC, 0x7052e4de);

WaveSpawnerRandom::WaveSpawnerRandom()
{
    nameTextId = STR_WAVESPAWNERRANDOM;
}

void WaveSpawnerRandom::local_createWave()
{
    using namespace wavebuild;

    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE!=NULL");
    NetRandom& random = role->netRandom;

    // The spawner, above the top centre, then roaming the view for ever.
    auto* spawner = spawnWaveObject<Spawner>([](Spawner* s) {
        s->construct(RELEASES_PER_BURST, PER_RELEASE, FIRST_RELEASE_SECONDS, BURST_PAUSE_SECONDS, RELEASE_SECONDS);
    });
    placeInLayer(spawner, enemyLayer());
    spawner->setOptional();
    Navigator* spawnerNavigator = spawner->getNavigator();
    spawnerNavigator->setLoopMode(LOOP_AFTER_FIRST);
    spawnerNavigator->gotoPoint(V3(0.0f, scaled(SPAWNER_HEIGHT, halfVisibleHeight()), 0.0f), FACING_DOWN, nullptr);
    queueNavCommand<NavCurveFollow>(spawnerNavigator, [](NavCurveFollow* wander) {
        wander->setup(WANDER_SPEED, false, -BOX_SIDE, BOX_TOP, BOX_SIDE, SPAWNER_BOX_BOTTOM, WANDER_HANDLE);
    });

    // Its creatures, in the order they leave: each flies one curve into the upper view.
    for (int32_t i = 0; i < MEMBER_COUNT; ++i) {
        Enemy* member = nullptr;
        if ((i + 1) % SAUCER_EVERY == 0) {
            auto* saucer = spawnEnemy<UfoPilotZapper>();
            saucer->getNavigator()->setLoopMode(LOOP_AFTER_FIRST);
            member = saucer;
        } else if (i % 2 == 1) {
            member = spawnEnemy<Quobling>();
        } else {
            auto* grown = spawnEnemy<Quoblin>();
            grown->setBodySkin(Quoblin::BODY_PLAIN, static_cast<int32_t>(random.getI(BODY_FRAMES)));
            grown->setLookMode(Quoblin::LOOK_AT_PLAYER);
            member = grown;
        }
        Navigator* navigator = member->getNavigator();
        navigator->setOrientation(NO_TILT);
        spawner->add(member);
        queueNavCommand<NavCurveFollow>(navigator, [](NavCurveFollow* flight) {
            flight->setup(WANDER_SPEED, false, -BOX_SIDE, BOX_TOP, BOX_SIDE, MEMBER_BOX_BOTTOM, WANDER_HANDLE);
        });
    }
}
