// What the seven train waves share, one row a global wave, each on the enemy bench at 800 x 480:
// the campaign plays them under their quoted ids with their own call classes; the title; both
// peers log the same formation, a player joining after the build holds the same objects and
// generator; the wave's own shared draws (one per chain link, none elsewhere); the camera the
// start leaves.
#include "engine/core/object/RuntimeClassManager.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

#include <algorithm>
#include <numbers>

namespace trainwavetest
{

// Each probe is registered against the wave class it derives from. A wave added to ROWS needs its
// probe declared in the bench header and registered here, because its row hands the probe's
// staticClass to the wave factory.
ZEQ_REGISTER_CLASS(WaveBowKnotProbe, WaveBowKnot);
ZEQ_REGISTER_CLASS(WaveBowKnot2SidedProbe, WaveBowKnot2Sided);
ZEQ_REGISTER_CLASS(WaveBubbleChainProbe, WaveBubbleChain);
ZEQ_REGISTER_CLASS(WaveCentipedeProbe, WaveCentipede);
ZEQ_REGISTER_CLASS(WaveChaingunIntroductionProbe, WaveChaingunIntroduction);
ZEQ_REGISTER_CLASS(WaveClassic2SquaresProbe, WaveClassic2Squares);
ZEQ_REGISTER_CLASS(WaveConcentricTrianglesProbe, WaveConcentricTriangles);

} // namespace trainwavetest

namespace train_waves_test
{

using namespace trainwavetest;

// Halving a float is exact, so the rounding of pi to float is the sole rounding in the expected
// heading, which is compared with plain equality.
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

// What one global wave is expected to be. Both class columns hold the address of staticClass
// rather than its result, so filling the table calls nothing in the class registry; the tests make
// the calls when they run.
struct Row {
    int32_t wave;
    // Used in two ways: as the value the campaign entry must hold, and as the value the test's
    // factory passes to the build.
    int32_t repeatIndex;
    ClassRecord* (*waveClass)();
    ClassRecord* (*probe)();
    // The calls the class registers right after itself, in order.
    std::vector<uint32_t> calls;
    const char16_t* title;
    // After the probe's name.
    const char* formation;
    // The draws left after the astronauts' construct draws are taken off, so wave 110 expects 0
    // although it holds two astronauts.
    int32_t ownDraws;
    float zoom;
    float heading;
};

// A formation is matched as text, with the classes in alphabetical order and the total equal to
// the sum of the counts: for wave 15, 1 + 3 + 36 + 6 + 54 + 54 = 154. Waves 15 and 91 share a
// class and differ by repeat index, which turns the 54 Quobling into 54 QuoblinArmored and widens
// the zoom.
const Row ROWS[] = {
    {15,
     0,
     &WaveBowKnot::staticClass,
     &WaveBowKnotProbe::staticClass,
     {0xac4d91a8u, 0xe4ea43c1u},
     u"Bow Tie",
     "154 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, 36 NavEnemy, 6 PathRunner, 54 Quoblin, 54 Quobling",
     0,
     1.0f,
     HALF_PI},
    {91,
     1,
     &WaveBowKnot::staticClass,
     &WaveBowKnotProbe::staticClass,
     {0xac4d91a8u, 0xe4ea43c1u},
     u"Bow Tie",
     "154 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, 36 NavEnemy, 6 PathRunner, 54 Quoblin, 54 QuoblinArmored",
     0,
     1.25f,
     HALF_PI},
    {82,
     0,
     &WaveBowKnot2Sided::staticClass,
     &WaveBowKnot2SidedProbe::staticClass,
     {0x9315e0fcu},
     u"Tying Shoelaces",
     "184 objects: 1 EnemyQueueKeepN, 3 EnemyQueueTimed, 24 NavEnemy, 12 PathRunner, 72 QuoblinHeavy, 72 Quobling",
     0,
     1.0f,
     HALF_PI},
    {67,
     0,
     &WaveBubbleChain::staticClass,
     &WaveBubbleChainProbe::staticClass,
     {0xe711e3ccu},
     u"Chink in the Armor",
     "23 objects: 11 Bubble, 3 Quoblin, 3 QuoblinHeavy, 3 Quobling, 3 UfoPilotBomber",
     12,
     1.0f,
     HALF_PI},
    {42,
     0,
     &WaveCentipede::staticClass,
     &WaveCentipedeProbe::staticClass,
     {0xd989b5b5u, 0xb4e91aeeu},
     u"Centipede",
     "126 objects: 1 EnemyQueueKeepN, 4 EnemyQueueTimed, 1 PathRunner, 42 Quoblin, 66 QuoblinHeavy, 12 Quobling",
     0,
     1.0f,
     -HALF_PI},
    {21,
     0,
     &WaveChaingunIntroduction::staticClass,
     &WaveChaingunIntroductionProbe::staticClass,
     {0xf678d96cu},
     u"Quobling Gatling Gun",
     "32 objects: 1 Chaingun, 3 EnemyQueueTimed, 1 NavFollower, 3 PathRunner, 12 Quoblin, 12 Quobling",
     0,
     1.0f,
     HALF_PI},
    {110,
     0,
     &WaveClassic2Squares::staticClass,
     &WaveClassic2SquaresProbe::staticClass,
     {0x2c436f55u},
     u"Two Squares",
     "97 objects: 2 Astronaut5, 1 EnemyQueueTimed, 14 NavEnemy, 80 Quobling",
     0,
     1.0f,
     HALF_PI},
    {115,
     0,
     &WaveConcentricTriangles::staticClass,
     &WaveConcentricTrianglesProbe::staticClass,
     {0x3de246aeu},
     u"Concentric Triangles",
     "120 objects: 1 EnemyQueueKeepN, 1 EnemyQueueTimed, 32 NavEnemy, 6 PathRunner, 32 Quoblin, 7 QuoblinArmored, "
     "11 QuoblinHeavy, 30 Quobling",
     0,
     1.0f,
     HALF_PI},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row. A
// failure then shows the wave number instead of the raw bytes of the row.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "wave " << row.wave;
}

class TrainWavesTest : public TrainWaveTest, public ::testing::WithParamInterface<Row>
{
};

// Needs no bench: it reads the campaign table and the class registry alone.
TEST_P(TrainWavesTest, TheCampaignPlaysItUnderItsIdFollowedByItsOwnCalls)
{
    const Row& row = GetParam();
    EXPECT_EQ(Campaign::findWaveClass(row.wave), row.waveClass());
    EXPECT_EQ(Campaign::waveEntry(row.wave).repeatIndex, row.repeatIndex);
    // In registration order (the registry links each new record in front), the class and then
    // its calls, each an RPC.
    std::vector<ClassRecord*> order;
    // Inserting at the front undoes the registry's newest-first order: records met as C, B, A end
    // up as A, B, C.
    for (ClassRecord* r = RuntimeClassManager::getInstance()->firstRecord; r; r = r->next)
        order.insert(order.begin(), r);
    const auto at = std::find(order.begin(), order.end(), row.waveClass());
    ASSERT_NE(at, order.end());
    EXPECT_EQ((*at)->parent, Wave::staticClass());
    // The distance counts the class itself, so it must exceed the number of calls. With two calls,
    // the loop reads at[1] and at[2], which needs a distance of at least 3.
    ASSERT_GT(order.end() - at, static_cast<std::ptrdiff_t>(row.calls.size()));
    for (size_t k = 0; k < row.calls.size(); ++k) {
        const ClassRecord* call = at[static_cast<std::ptrdiff_t>(k + 1)];
        EXPECT_EQ(call->classId, row.calls[k]) << k;
        ASSERT_NE(call->parent, nullptr);
        EXPECT_EQ(call->parent->name, UString(u"RPC"));
    }
}

// Builds the probe in place of the campaign's class, so the generator is noted around each build
// and the expected log line carries the probe's name.
TEST_P(TrainWavesTest, EveryPeerAndALateJoinerBuildItAlike)
{
    const Row& row = GetParam();
    const std::string formation =
        "Wave " + std::to_string(row.wave) + " (" + wideToUtf8(row.probe()->getReadableName()) + "): " + row.formation;
    makeBench(row.wave, 800, 480, NetRole::GAME_LAN);
    const int32_t repeat = row.repeatIndex;
    ClassRecord* probe = row.probe();
    // The factory outlives this scope in a static member, so it captures the record and the repeat
    // by value. It ignores the wave number asked for and returns the repeat through its reference
    // parameter.
    GameController::waveFactory = [probe, repeat](int32_t, int32_t& r) {
        r = repeat;
        return probe;
    };
    EXPECT_EQ(titleAtStart(), UString(row.title));
    // Two matching lines mean that both peers have logged the formation; the checks below need
    // both builds finished.
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), formation) == 2; }, 20.0))
        << formationLines();
    ASSERT_EQ(builds().size(), 2u) << "both roles built";
    // For wave 110 the two astronauts account for one draw each, so 2 noted draws give 0. A failed
    // reading comes back as -1, which matches no row.
    EXPECT_EQ(wavesOwnDraws(), row.ownDraws);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(gc(peer)->currentWave->zoom, row.zoom);
        EXPECT_EQ(gc(peer)->currentWave->heading, row.heading);
        EXPECT_EQ(gc(peer)->currentWave->repeatIndex, row.repeatIndex);
    }
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(formation);
}

INSTANTIATE_TEST_SUITE_P(Waves, TrainWavesTest, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Test names must be unique within the suite, so two rows can't share
                             // a wave number.
                             return "Wave" + std::to_string(info.param.wave);
                         });

} // namespace train_waves_test
