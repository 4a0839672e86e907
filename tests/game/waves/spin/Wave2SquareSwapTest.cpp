// The swapping squares on the enemy bench, played as global wave 10 on an 800 x 480 screen at
// zoom 1: one shared draw per member, in creation order, for its drop point; the formation every
// peer and a late joiner build alike; the squares' turns; each member's partner knot; and the
// navigator's loop keeping both glues and all four turns going round.
#include "game/waves/spin/Wave2SquareSwap.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/formations/GridFormation.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <numbers>

namespace wave_2_square_swap_test
{

using namespace gridwavetest;

constexpr float PI = std::numbers::pi_v<float>;
const char* const FORMATION = "Wave 10 (Wave2SquareSwapProbe): 92 objects: 8 Barrier5Type1, 2 GridFormation, "
                              "22 Quoblin, 58 Quobling, 2 UfoPilotZapper";

class Wave2SquareSwapProbe : public Wave2SquareSwap
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave2SquareSwap::local_createWave(); });
    }
};
ZEQ_REGISTER_CLASS(Wave2SquareSwapProbe, Wave2SquareSwap);

using Wave2SquareSwapTest = GridWaveTest;

// The members (everything the squares carry), in creation order.
std::vector<Enemy*> membersOf(const std::vector<Enemy*>& enemies)
{
    std::vector<Enemy*> members;
    for (Enemy* e : enemies)
        if (!dynamic_cast<GridFormation*>(e)) members.push_back(e);
    return members;
}

TEST_F(Wave2SquareSwapTest, EachMemberDropsFromItsOwnSharedDrawAlikeOnEveryPeer)
{
    makeBench(10, 800, 480, NetRole::GAME_LAN);
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave2SquareSwapProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Interchangeable Squares"));
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(ownDraws(), 90);
    // Replayed: a grown creature's two draws, then the member's drop point, 1.1 half widths
    // (440) left of the centre plus a draw of up to 2.2 half widths, 1.15 half heights up.
    NetRandom replay = builds().begin()->second.before;
    std::vector<float> drops;
    const std::vector<Enemy*> members = membersOf(all<Enemy>(Peer::SERVER));
    ASSERT_EQ(members.size(), 90u);
    bench->game->on(Peer::SERVER, [&] {
        drawShared(role(Peer::SERVER), [&] {
            for (Enemy* m : members) {
                if (dynamic_cast<Quoblin*>(m)) {
                    replay.next();
                    replay.next();
                }
                drops.push_back(replay.getF(880.0f));
            }
        });
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<Enemy*> here = membersOf(all<Enemy>(peer));
        ASSERT_EQ(here.size(), 90u);
        for (size_t i = 0; i < here.size(); ++i) {
            NavCommand* drop = here[i]->getNavigator()->getPreviousCommand();
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->position.x, -440.0f + drops[i]) << i;
            EXPECT_EQ(drop->position.y, 276.0f) << i;
            EXPECT_EQ(here[i]->getNavigator()->loopMode, 2);
        }
    }
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave2SquareSwapTest, SquaresTurnTheirWaysAndMembersSwapWithTheirPartnerKnots)
{
    startProbe(Wave2SquareSwapProbe::staticClass(), 10, 0, FORMATION);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<GridFormation*> squares = all<GridFormation>(peer);
        ASSERT_EQ(squares.size(), 2u);
        // Left square turns counter-clockwise, right one clockwise, a quarter turn each 4 s.
        const std::vector<NavFixedPoint*> points = all<NavFixedPoint>(peer);
        for (size_t k = 0; k < 2; ++k) {
            const float s = k == 0 ? 1.0f : -1.0f;
            EXPECT_EQ(squares[k]->settings.knotsX, 7);
            EXPECT_EQ(squares[k]->settings.gridWidth, 300.0f);
            EXPECT_TRUE(squares[k]->settings.bColumnMajorHeadings);
            int32_t j = 0;
            for (NavFixedPoint* turn : points) {
                if (turn->getOwner() != squares[k] || turn->duration < 0.0) continue;
                EXPECT_FLOAT_EQ(turn->position.x, float(0.666 * 400.0) * -s);
                EXPECT_EQ(turn->position.y, 120.0f);
                EXPECT_FLOAT_EQ(turn->angle, s * float(j) * PI / 2.0f);
                EXPECT_EQ(turn->duration, 4.0);
                EXPECT_EQ(turn->influenceInterpolation, 6);
                ++j;
            }
            EXPECT_EQ(j, 4);
        }
        // Even knots go to the same knot of the other square, odd ones across their own diagonal;
        // the inner block keeps its one glue and its four corners stay empty.
        std::map<GameObject*, std::vector<NavGlueToGrid*>> glues;
        for (NavGlueToGrid* glue : all<NavGlueToGrid>(peer))
            glues[glue->getOwner()].push_back(glue);
        ASSERT_EQ(glues.size(), 90u);
        for (auto& [member, own] : glues) {
            const NavGlueToGrid* first = own[0];
            const int32_t a = first->column, b = first->row;
            const bool bInner = a >= 2 && a <= 4 && b >= 2 && b <= 4;
            EXPECT_FALSE(bInner && a != 3 && b != 3) << "an inner corner";
            EXPECT_EQ(first->duration, 5.0);
            if (bInner) {
                EXPECT_EQ(own.size(), 1u);
                continue;
            }
            ASSERT_EQ(own.size(), 2u);
            const NavGlueToGrid* second = own[1];
            GridFormation* other = first->grid.get() == squares[0] ? squares[1] : squares[0];
            if ((a + b) % 2 == 0) {
                EXPECT_EQ(second->grid.get(), other);
                EXPECT_EQ(second->column, a);
                EXPECT_EQ(second->row, b);
            } else {
                EXPECT_EQ(second->grid.get(), first->grid.get());
                EXPECT_EQ(second->column, b);
                EXPECT_EQ(second->row, a);
            }
        }
    }
    // The loop drops only the drop points: twelve seconds on, every glue and turn still goes round.
    bench->step(96);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(all<NavGlueToGrid>(peer).size(), 170u);
        EXPECT_EQ(all<NavFixedPoint>(peer).size(), 8u);
    }
}

TEST(Wave2SquareSwapCampaignTest, PlaysWaveTenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(10), Wave2SquareSwap::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x81d8af5bu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave2SquareSwapCreateWave"));
}

} // namespace wave_2_square_swap_test
