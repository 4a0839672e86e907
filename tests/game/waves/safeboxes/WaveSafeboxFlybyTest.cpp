// The fly-by on the enemy bench, played at each of its eight uses on an 800 x 480 screen: the grid
// and its 39 queues, the occupants of every place by the use's table, each entering from the rim
// beyond its own place, the optional barriers' kind, the safebox's one pass and its removal; every
// peer and a late joiner build alike without a draw of the wave's own.
#include "game/waves/safeboxes/WaveSafeboxFlyby.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/safeboxes/SafeboxWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_safebox_flyby_test
{

using namespace safeboxwavetest;

// The real wave with its build wrapped in recordBuild, so that builds() gains a record for each
// role that runs it; startWave insists on exactly two. The wave's own code still does all the
// placing. The formation lines below name this class, not its parent, because the probe is what
// the wave factory hands out.
class WaveSafeboxFlybyProbe : public WaveSafeboxFlyby
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { WaveSafeboxFlyby::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(WaveSafeboxFlybyProbe, WaveSafeboxFlyby);

// What a place holds, by class (null: nothing).
ClassRecord* creatureClass(int32_t repeat, int32_t parity)
{
    // Asks the wave's own table, so the test can hold that table against the classes written out
    // in USES. NONE leaves the switch and ends in the null below.
    switch (WaveSafeboxFlyby::occupant(repeat, parity)) {
    case WaveSafeboxFlyby::QUOBLING:
        return Quobling::staticClass();
    case WaveSafeboxFlyby::QUOBLIN:
        return Quoblin::staticClass();
    case WaveSafeboxFlyby::QUOBLIN_HEAVY:
        return QuoblinHeavy::staticClass();
    case WaveSafeboxFlyby::QUOBLIN_ARMORED:
        return QuoblinArmored::staticClass();
    case WaveSafeboxFlyby::NONE:
        break;
    }
    return nullptr;
}

// One use of the wave and what it must build. The 13 x 3 grid has 39 places: columns 0, 4, 8 and
// 12 take 12 barriers, which leaves 27. Among those the parity is (row + column) % 2. The six odd
// columns give one even and two odd places each, the columns 2, 6 and 10 two even and one odd
// each, so 6 + 6 = 12 even and 12 + 3 = 15 odd.
struct Use {
    int32_t wave;
    int32_t repeatIndex;
    const char* formation;
    ClassRecord* barrier;
    ClassRecord* even; // p = 0: 12 places
    ClassRecord* odd;  // p = 1: 15 places
};
// Ordered by repeat index; the second test takes USES[0] as the use without creatures. The object
// totals follow from the places: 12 barriers, 39 queues, the grid and the safebox make 53, then 15
// or 27 creatures bring it to 68 or 80.
const Use USES[] = {
    {4, 0,
     "Wave 4 (WaveSafeboxFlybyProbe): 53 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, 1 GridFormation, 1 Safebox",
     Barrier5Type3::staticClass(), nullptr, nullptr},
    {14, 1,
     "Wave 14 (WaveSafeboxFlybyProbe): 68 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, 1 GridFormation, 15 Quobling, "
     "1 Safebox",
     Barrier5Type3::staticClass(), nullptr, Quobling::staticClass()},
    {24, 2,
     "Wave 24 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, 1 GridFormation, 27 Quobling, "
     "1 Safebox",
     Barrier5Type3::staticClass(), Quobling::staticClass(), Quobling::staticClass()},
    {44, 3,
     "Wave 44 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type3, 39 EnemyQueueKeepN, 1 GridFormation, 15 Quoblin, "
     "12 Quobling, 1 Safebox",
     Barrier5Type3::staticClass(), Quobling::staticClass(), Quoblin::staticClass()},
    {64, 4,
     "Wave 64 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type4, 39 EnemyQueueKeepN, 1 GridFormation, 27 Quoblin, "
     "1 Safebox",
     Barrier5Type4::staticClass(), Quoblin::staticClass(), Quoblin::staticClass()},
    {84, 5,
     "Wave 84 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type4, 39 EnemyQueueKeepN, 1 GridFormation, 12 Quoblin, "
     "15 QuoblinHeavy, 1 Safebox",
     Barrier5Type4::staticClass(), Quoblin::staticClass(), QuoblinHeavy::staticClass()},
    {94, 6,
     "Wave 94 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type4, 39 EnemyQueueKeepN, 1 GridFormation, 27 "
     "QuoblinHeavy, 1 Safebox",
     Barrier5Type4::staticClass(), QuoblinHeavy::staticClass(), QuoblinHeavy::staticClass()},
    {114, 7,
     "Wave 114 (WaveSafeboxFlybyProbe): 80 objects: 12 Barrier5Type4, 39 EnemyQueueKeepN, 1 GridFormation, 15 "
     "QuoblinArmored, 12 QuoblinHeavy, 1 Safebox",
     Barrier5Type4::staticClass(), QuoblinHeavy::staticClass(), QuoblinArmored::staticClass()},
};

using WaveSafeboxFlybyTest = SafeboxWaveTest;

TEST_F(WaveSafeboxFlybyTest, EachUseFillsThePlacesByItsTableAlikeOnEveryPeerWithoutADraw)
{
    for (const Use& use : USES) {
        SCOPED_TRACE(use.wave);
        // Records left by the previous use would upset startWave's check for exactly two builds.
        builds().clear();
        startWave(WaveSafeboxFlybyProbe::staticClass(), use.wave, use.repeatIndex, use.formation);
        // The one safebox's two words and the grown creatures' draws are already taken off, so
        // zero means that the placing itself drew nothing.
        EXPECT_EQ(waveDraws(), 0);
        // Entries lie on rays from a quarter of the half height below the centre.
        const V3 origin(0.0f, -60.0f, 0.0f);
        for (Peer peer : bench->peers()) {
            SCOPED_TRACE(static_cast<int>(peer));
            GridFormation* grid = all<GridFormation>(peer).at(0);
            EXPECT_EQ(grid->settings.knotsX, 13);
            EXPECT_EQ(grid->settings.knotsY, 3);
            EXPECT_EQ(grid->settings.gridWidth, 600.0f);
            EXPECT_EQ(grid->settings.gridHeight, 200.0f);
            EXPECT_TRUE(grid->settings.bColumnMajorHeadings);
            EXPECT_EQ(grid->settings.waveAmplitude, 15.0f);
            EXPECT_EQ(grid->settings.thicknessSineAmplitude, -0.5f);
            // Each place has a queue for one member, empty places included: wave 4 still has 39
            // queues for its 12 barriers.
            for (EnemyQueueKeepN* queue : all<EnemyQueueKeepN>(peer))
                EXPECT_EQ(queue->numberN, 1);

            int32_t occupied = 0;
            // Only an occupied place has a glue command, so the loop never visits the empty ones.
            // The count checked after it catches a missing member, which the loop alone would pass
            // over.
            for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer)) {
                const int32_t c = glue->column, r = glue->row;
                SCOPED_TRACE(testing::Message() << "place " << c << "," << r);
                GameObject* occupant = glue->getOwner();
                ASSERT_NE(occupant, nullptr);
                ++occupied;
                if (c % 4 == 0) {
                    EXPECT_EQ(occupant->getClass(), use.barrier);
                    EXPECT_TRUE(static_cast<Enemy*>(occupant)->bOptional);
                } else {
                    // Checked twice, against the classes written out above and against the wave's
                    // own table. A null entry also fails here if anything was placed, since an
                    // occupant's class is not null.
                    EXPECT_EQ(occupant->getClass(), (r + c) % 2 == 0 ? use.even : use.odd);
                    EXPECT_EQ(occupant->getClass(), creatureClass(use.repeatIndex, (r + c) % 2));
                    if (auto* grown = dynamic_cast<Quoblin*>(occupant)) {
                        // Rows 0, 1 and 2 give frames 40, 42 and 44.
                        EXPECT_EQ(grown->bodyFrame, 40 + 2 * r);
                        EXPECT_EQ(grown->lookMode, Quoblin::LOOK_AT_PLAYER);
                    }
                }
                EXPECT_EQ(glue->grid.as<GridFormation>(), grid);
                EXPECT_FALSE(glue->bUseLocalCoordinates);
                EXPECT_EQ(glue->influenceInterpolation, 6);
                EXPECT_EQ(glue->influenceRate, 0.5f);
                Navigator* navigator = navigatorOf(occupant);
                EXPECT_EQ(navigator->orientationMode, 1);
                // From the rim, beyond the place on the ray from the origin through it.
                const V3 entry = navigator->getPreviousCommand()->position;
                // The grid has swayed since the build, so the knot is measured at the starting
                // phase, the one its entry was worked out from.
                const V3 place = knotAtBuild(grid, c, r, 0.0f);
                EXPECT_TRUE(onRim(entry)) << entry.x << "," << entry.y;
                // The remainder folds the difference into -PI to PI, so directions on either side
                // of the atan2 cut still match: 3.14 and -3.14 differ by 6.28, which folds to
                // about -0.003.
                EXPECT_NEAR(std::remainder(std::atan2(entry.y - origin.y, entry.x - origin.x) -
                                               std::atan2(place.y - origin.y, place.x - origin.x),
                                           2.0f * std::numbers::pi_v<float>),
                            0.0f, 1e-4f);
                // The matching angle alone would allow an entry between the origin and the place;
                // it has to lie farther out.
                EXPECT_GT(std::hypot(entry.x - origin.x, entry.y - origin.y),
                          std::hypot(place.x - origin.x, place.y - origin.y));
            }
            const int32_t creatures = (use.even ? 12 : 0) + (use.odd ? 15 : 0);
            EXPECT_EQ(occupied, 12 + creatures);

            // The safebox's pass over the top, then its removal.
            ASSERT_EQ(all<Safebox>(peer).size(), 1u);
            Safebox* safebox = all<Safebox>(peer)[0];
            std::vector<NavBezier*> passes;
            for (NavBezier* b : all<NavBezier>(peer))
                if (b->getOwner() == safebox) passes.push_back(b);
            ASSERT_EQ(passes.size(), 1u);
            NavBezier* pass = passes[0];
            EXPECT_TRUE(pass->bTimeBased);
            // A twentieth of the pass each second, hence the 20 seconds the next test counts on.
            EXPECT_EQ(pass->speed, 0.05f);
            EXPECT_EQ(pass->curveEasing, 12);
            ASSERT_EQ(pass->curve.segmentCount(), 2);
            // The view's top edge is at 240: the safebox starts 72 above it at the left edge, dips
            // to 144 in the middle and leaves as high on the right.
            const V3 ends[3] = {V3(-400.0f, 312.0f, 0.0f), V3(0.0f, 144.0f, 0.0f), V3(400.0f, 312.0f, 0.0f)};
            const V3 tangents[3] = {V3(100.0f, -25.0f, 0.0f), V3(100.0f, 0.0f, 0.0f), V3(100.0f, 25.0f, 0.0f)};
            for (int32_t v = 0; v < 3; ++v) {
                V3 at, tangent;
                pass->curve.getVertex(v, &at, &tangent);
                EXPECT_EQ(at, ends[v]) << v;
                EXPECT_EQ(tangent, tangents[v]) << v;
            }
            const std::vector<NavKill*> kills = all<NavKill>(peer);
            ASSERT_EQ(kills.size(), 1u);
            EXPECT_EQ(kills[0]->getOwner(), safebox);
            // The removal has to come after the pass, or the safebox would go before it had flown;
            // the larger id shows it was made later.
            EXPECT_GT(kills[0]->objectUID, pass->objectUID);
        }
        expectSamePlaces<Enemy>();
        // Needs the bench still running, so it comes before the reset.
        if (use.repeatIndex == 7) expectJoinerAgrees(use.formation);
        bench.reset();
    }
}

TEST_F(WaveSafeboxFlybyTest, WithoutCreaturesTheWaveEndsWithTheSafeboxPassAndTheBarriersGo)
{
    // The first use: nothing but the optional barriers and the safebox, which the ship (kept low
    // and out of the way) never shoots; 20 s after the build the pass is over.
    startWave(WaveSafeboxFlybyProbe::staticClass(), 4, 0, USES[0].formation, NetRole::GAME_LOCAL);
    // Ids are kept rather than pointers, because these objects are removed while the test runs and
    // each peer has its own copy.
    const int32_t safebox = all<Safebox>(Peer::SERVER).at(0)->objectUID;
    std::vector<int32_t> barriers;
    for (Barrier5* barrier : all<Barrier5>(Peer::SERVER))
        barriers.push_back(barrier->objectUID);
    ASSERT_EQ(barriers.size(), 12u);
    // Ten seconds in, still on its pass (a step is an eighth of a second).
    bench->step(80);
    ASSERT_NE(lookup<Safebox>(Peer::CLIENT, safebox), nullptr);
    // About ten seconds of the pass remain, so the limit leaves two to spare.
    ASSERT_TRUE(bench->stepUntil([&] { return lookup<Safebox>(Peer::CLIENT, safebox) == nullptr; }, 12.0));
    // Reaching wave 5 shows that the optional barriers did not hold the wave open. The factory set
    // by startWave would hand out the same probe again, so the barriers are looked up by their old
    // ids, not by class.
    EXPECT_TRUE(bench->stepUntil([&] { return gc(Peer::CLIENT)->wave == 5; }, 5.0));
    for (Peer peer : bench->peers())
        for (int32_t id : barriers)
            EXPECT_EQ(lookup<Barrier5>(peer, id), nullptr) << id;
}

// The bench tests set the repeat index through their own factory and bypass the campaign's table;
// this one ties the wave numbers to the uses.
TEST(WaveSafeboxFlybyCampaignTest, PlaysItsEightWavesByRepeatIndexUnderTheQuotedIds)
{
    for (const Use& use : USES) {
        SCOPED_TRACE(use.wave);
        EXPECT_EQ(Campaign::findWaveClass(use.wave), WaveSafeboxFlyby::staticClass());
        EXPECT_EQ(Campaign::waveEntry(use.wave).repeatIndex, use.repeatIndex);
    }
    EXPECT_EQ(WaveSafeboxFlyby::staticClass()->parent, Wave::staticClass());
    // Looking the call up by id and then comparing its name pins the two together, so a change to
    // either fails.
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0xa3761b2bu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWaveSafeboxFlybyCreateWave"));
    EXPECT_EQ(WaveSafeboxFlyby().nameTextId, 1107);
}

} // namespace wave_safebox_flyby_test
