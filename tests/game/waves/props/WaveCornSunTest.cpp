// The corn sun on the enemy bench, played as global wave 17 through the start-wave switch on an
// 800 x 600 screen: the cobs every peer and a late joiner build alike from 24 shared draws, the
// state script (fight, sunset once the server's field is clear, done a second later, and no end
// before that), and the two coronas that only the drawing peers keep, once each.
#include "game/waves/props/WaveCornSun.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/effects/GlowSprite.h"
#include "game/enemies/NavEnemy.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/toys/CornEnemy.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/props/ToyWaveBench.h"

#include <cmath>
#include <map>
#include <numbers>

namespace wave_corn_sun_test
{

using namespace toywavetest;
using plainwavetest::childrenOf;

const char* const FORMATION_LINE = "Wave 17 (WaveCornSun): 16 objects: 12 CornEnemy, 1 EnemyQueueKeepN, 3 NavEnemy";

// The wave with the generator noted before and after its build, per role.
class CornSunProbe : public WaveCornSun
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        const NetRandom before = THEROLE->netRandom;
        WaveCornSun::local_createWave();
        builds[NetRoleBase::current()] = {before, THEROLE->netRandom};
    }
    static std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> builds;
};
std::map<NetRoleBase*, std::pair<NetRandom, NetRandom>> CornSunProbe::builds;
ZEQ_REGISTER_CLASS(CornSunProbe, WaveCornSun);

class WaveCornSunTest : public ToyWaveTest
{
public:
    WaveCornSun* sun(Peer peer) const { return wave<WaveCornSun>(peer); }
    // The coronas in the peer's layer of local effects.
    size_t coronasIn(Peer peer) const { return childrenOf<GlowSprite>(gc(peer)->effectsLayer).size(); }
    // Both coronas of the peer's wave have this scale.
    void expectCoronaScale(Peer peer, float e)
    {
        for (int32_t i = 0; i < 2; ++i) {
            Renderable* c = sun(peer)->getCorona(i);
            ASSERT_NE(c, nullptr) << i;
            EXPECT_NEAR(c->postScale.x, 8.0f * e, 1e-4f) << i;
            EXPECT_NEAR(c->postScale.y, 4.0f * e, 1e-4f) << i;
            EXPECT_NEAR(c->postScale.z, e, 1e-4f) << i;
        }
    }
};

TEST_F(WaveCornSunTest, TheCoronasRiseOnTheDrawingPeersOnlyAndALateJoinerGetsTheStateAndOnePair)
{
    makeToyBench(17, 800, 600, NetRole::GAME_LAN);
    EXPECT_EQ(titleAtStart(), UString(u"Popcorn"));
    EXPECT_EQ(gc(Peer::CLIENT)->hudMessage(3)->text, UString(u"Make'em pop!"));
    // Before the build: the sun is there on the client, at no size; the server never has one.
    ASSERT_NE(sun(Peer::SERVER), nullptr);
    EXPECT_EQ(sun(Peer::SERVER)->state, WaveCornSun::STATE_NEW);
    EXPECT_EQ(sun(Peer::SERVER)->getCorona(0), nullptr);
    EXPECT_EQ(sun(Peer::SERVER)->getCorona(1), nullptr);
    EXPECT_EQ(coronasIn(Peer::SERVER), 0u);
    EXPECT_EQ(coronasIn(Peer::CLIENT), 2u);
    expectCoronaScale(Peer::CLIENT, 0.0f);
    const Renderable* c1 = sun(Peer::CLIENT)->getCorona(0);
    const Renderable* c2 = sun(Peer::CLIENT)->getCorona(1);
    EXPECT_EQ(c1->position, V3(0.0f, 900.0f, 0.0f));
    EXPECT_EQ(c1->color, UColor(0xFFFF0000u));
    EXPECT_EQ(c2->color, UColor(0xFFFF8000u));
    // Glowing discs of the two corona pictures.
    ASSERT_NE(dynamic_cast<const GlowSprite*>(c1), nullptr);
    ASSERT_NE(dynamic_cast<const GlowSprite*>(c2), nullptr);
    EXPECT_EQ(static_cast<const GlowSprite*>(c1)->spinRate, 0.0f);
    EXPECT_EQ(static_cast<const GlowSprite*>(c2)->spinRate, 0.1f);

    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), FORMATION_LINE) == 2; }, 20.0))
        << formationLines();
    for (Peer peer : bench->peers())
        EXPECT_EQ(sun(peer)->state, WaveCornSun::STATE_RISING);
    // Fully up after a second of play.
    ASSERT_TRUE(bench->stepUntil([&] { return sun(Peer::SERVER)->timeInState > 1.5; }, 5.0));
    expectCoronaScale(Peer::CLIENT, 1.0f);
    EXPECT_EQ(coronasIn(Peer::SERVER), 0u);

    // Published again on the client: still one pair.
    bench->game->on(Peer::CLIENT, [&] { sun(Peer::CLIENT)->netPostReplicate(); });
    EXPECT_EQ(sun(Peer::CLIENT)->getCorona(0), c1);
    EXPECT_EQ(sun(Peer::CLIENT)->getCorona(1), c2);
    EXPECT_EQ(coronasIn(Peer::CLIENT), 2u);

    expectLateJoinerAgrees(FORMATION_LINE);
    EXPECT_EQ(sun(Peer::JOINER)->state, WaveCornSun::STATE_RISING);
    EXPECT_NEAR(sun(Peer::JOINER)->timeInState, sun(Peer::SERVER)->timeInState, 0.25);
    EXPECT_EQ(coronasIn(Peer::JOINER), 2u);
    bench->step(2);
    expectCoronaScale(Peer::JOINER, 1.0f);
}

TEST_F(WaveCornSunTest, TheSunSetsOnceTheServersFieldIsClearAndTheWaveEndsASecondLater)
{
    startToyBench(17, FORMATION_LINE);
    bench->step(8);
    // The cobs shrug off shots, and the field stays full: the fight goes on.
    for (Peer peer : bench->peers()) {
        EXPECT_EQ(sun(peer)->state, WaveCornSun::STATE_RISING);
        EXPECT_FALSE(sun(peer)->isFinished());
    }
    // The field cleared on the server: the sun sets at the next tick on every peer.
    bench->onServer([&] { gc(Peer::SERVER)->layer(GameController::ENEMY_LAYER)->netDeleteChildren(); });
    ASSERT_TRUE(bench->stepUntil([&] { return sun(Peer::CLIENT)->state == WaveCornSun::STATE_SETTING; }, 1.0));
    EXPECT_EQ(sun(Peer::SERVER)->state, WaveCornSun::STATE_SETTING);
    bench->step(2);
    // Nothing is counted any more, yet the wave waits for the sun.
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_EQ(gc(peer)->primaryEnemyCount, 0);
        EXPECT_EQ(gc(peer)->secondaryEnemyCount, 0);
        EXPECT_EQ(sun(peer)->state, WaveCornSun::STATE_SETTING);
        EXPECT_FALSE(sun(peer)->isFinished());
    }
    const float e = sun(Peer::CLIENT)->sunFactor();
    EXPECT_LT(e, 1.0f);
    EXPECT_GT(e, 0.0f);
    expectCoronaScale(Peer::CLIENT, e);
    // Done a second after the sunset began.
    int32_t steps = 2;
    while (sun(Peer::SERVER)->state != WaveCornSun::STATE_DONE && steps < 40) {
        bench->step();
        ++steps;
    }
    EXPECT_NEAR(steps * EnemyBench::STEP, 1.0, EnemyBench::STEP);
    // Done: the wave ends, and with the next wave object its coronas leave the client's layer.
    standInsFollow();
    ASSERT_TRUE(bench->stepUntil([&] { return gc(Peer::SERVER)->wave == 18; }, 10.0));
    ASSERT_TRUE(bench->stepUntil([&] { return sun(Peer::CLIENT) == nullptr; }, 10.0));
    bench->step(2);
    EXPECT_EQ(coronasIn(Peer::CLIENT), 0u);
}

TEST_F(WaveCornSunTest, TwentyFourDrawsPlaceAndSizeTheCobsAlikeOnEveryPeer)
{
    game.testSwitches.startWaveClassId = CornSunProbe::staticClass()->classId;
    CornSunProbe::builds.clear();
    makeToyBench(0, 800, 600, NetRole::GAME_LAN);
    ASSERT_TRUE(bench->stepUntil([&] { return CornSunProbe::builds.size() == 2; }, 20.0)) << formationLines();
    const auto& first = CornSunProbe::builds.begin()->second;
    for (const auto& build : CornSunProbe::builds) {
        EXPECT_EQ(drawsBetween(build.second.first, first.first, 0), 0) << "every peer starts alike";
        // The wave's 24, and two of each cob's own construct call (its turn and its spin).
        EXPECT_EQ(drawsBetween(build.second.first, build.second.second), 48);
    }
    // Per cob: its height, then its size, then the cob's own two.
    NetRandom replay = first.first;
    std::vector<float> heights, sizes;
    bench->game->on(Peer::SERVER, [&] {
        NetRole& server = role(Peer::SERVER);
        server.bExecutesOnServer = server.bExecutesOnClient = true;
        for (int i = 0; i < 12; ++i) {
            heights.push_back(300.0f * (replay.getF(0.5f) - 0.25f));
            sizes.push_back(replay.getF(0.35f) + 0.65f);
            replay.next();
            replay.next();
        }
        server.bExecutesOnServer = server.bExecutesOnClient = false;
    });
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const std::vector<CornEnemy*> cobs = all<CornEnemy>(peer);
        const std::vector<NavEnemy*> groups = all<NavEnemy>(peer);
        ASSERT_EQ(cobs.size(), 12u);
        // The queue, then the three leaders.
        ASSERT_EQ(groups.size(), 4u);
        ASSERT_NE(dynamic_cast<EnemyQueueKeepN*>(groups[0]), nullptr);
        const int32_t groupOf[12] = {1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3};
        const int32_t member[12] = {0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 4};
        for (size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            CornEnemy* cob = cobs[i];
            const float s = member[i] % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_EQ(cob->getGroupLeader(), groups[size_t(groupOf[i])]);
            EXPECT_EQ(cob->scale.x, sizes[i]);
            EXPECT_EQ(cob->heatRate, 0.5f);
            if (groupOf[i] == 1) continue; // out at once, and moving
            // Held: where they start, all heading -x (angle pi or -pi) at 50 units a second.
            EXPECT_EQ(cob->cornPosition, V3(1.2f * 400.0f * s, heights[i], 0.0f));
            EXPECT_GE(cob->cornPosition.y, -75.0f);
            EXPECT_LT(cob->cornPosition.y, 75.0f);
            EXPECT_NEAR(cob->cornVelocity.x, -50.0f, 1e-3f);
            EXPECT_NEAR(cob->cornVelocity.y, 0.0f, 1e-3f);
        }
    }
    // The first group is out: those on the left turned in at once, those on the right come in.
    for (CornEnemy* cob : all<CornEnemy>(Peer::SERVER))
        if (cob->getGroupLeader() == all<NavEnemy>(Peer::SERVER)[1]) {
            EXPECT_LT(std::fabs(cob->cornPosition.x), 500.0f);
            EXPECT_EQ(cob->cornVelocity.x > 0.0f, cob->cornPosition.x < 0.0f);
        }
}

TEST(WaveCornSunCampaignTest, PlaysWaveSeventeenUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(17), WaveCornSun::staticClass());
    EXPECT_EQ(WaveCornSun::staticClass()->classId, 0xf28ed9dbu);
    for (auto [id, name] : {std::pair{0x5f7a9ea5u, u"RPCWaveCornSunCreateWave"},
                            std::pair{0x3e795ac2u, u"RPCWaveCornSunOnStateChange"}}) {
        ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->getReadableName(), UString(name));
    }
}

} // namespace wave_corn_sun_test
