// The turret pair on the enemy bench, played as global wave 46 on an 800 x 480 screen at zoom 1:
// the formation every peer and a late joiner build alike without a shared draw, the carrier's
// descent, the turrets' timing, the rings' sides, spins and slots, and the end once both turrets
// are down, which takes the segments still held with it.
#include "game/waves/spin/Wave2Chainguns.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/formations/NavFollower.h"
#include "game/enemies/hazards/Chaingun.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/obstacles/Barrier5.h"
#include "game/session/Campaign.h"
#include "tests/game/waves/spin/GridWaveBench.h"

#include <cmath>
#include <numbers>

namespace wave_2_chainguns_test
{

using namespace gridwavetest;

const char* const FORMATION = "Wave 46 (Wave2ChaingunsProbe): 75 objects: 16 Barrier5Type0, 20 Barrier5Type1, "
                              "24 Barrier5Type2, 2 Chaingun, 6 EnemyQueueTimed, 7 NavFollower";
constexpr float PI = std::numbers::pi_v<float>;

// The wave, noting the generator around its build.
class Wave2ChaingunsProbe : public Wave2Chainguns
{
    ZEQ_DECLARE_CLASS();

public:
    void local_createWave() override
    {
        recordBuild([this] { Wave2Chainguns::local_createWave(); });
    }
};

using Wave2ChaingunsTest = GridWaveTest;

TEST_F(Wave2ChaingunsTest, EveryPeerAndALateJoinerBuildTheTurretPairWithoutADraw)
{
    makeBench(46, 800, 480, NetRole::GAME_LAN);
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave2ChaingunsProbe::staticClass();
    };
    EXPECT_EQ(titleAtStart(), UString(u"Heavy Metal"));
    ASSERT_TRUE(bench->stepUntil([&] { return plainwavetest::countLines(engine.logLines(), FORMATION) == 2; }, 20.0))
        << formationLines();
    EXPECT_EQ(ownDraws(), 0);
    expectSamePlaces<Enemy>();
    expectJoinerAgrees(FORMATION);
}

TEST_F(Wave2ChaingunsTest, TheTurretsRideTheCarrierDownAndStartAimingASecondApart)
{
    startProbe(Wave2ChaingunsProbe::staticClass(), 46, 0, FORMATION);
    const std::vector<Chaingun*> guns = all<Chaingun>(Peer::SERVER);
    ASSERT_EQ(guns.size(), 2u);
    for (Chaingun* gun : guns) {
        EXPECT_EQ(gun->acquireTargetDelay, 2.0);
        EXPECT_EQ(gun->interBurstDelay, 0.25);
        EXPECT_EQ(gun->shotsPerBurst, 3);
        EXPECT_NEAR(std::remainder(gun->heading.value + PI / 2.0f, 2.0f * PI), 0.0f, 1e-5f) << "barrel down";
        EXPECT_EQ(gun->stateGoto, Chaingun::AIM);
    }
    // Both were built in one frame: the second aims a second after the first.
    EXPECT_NEAR(guns[1]->stateLeft - guns[0]->stateLeft, 1.0, 1e-6);
    EXPECT_LE(guns[0]->stateLeft, 1.0);
    // After its one-second descent the carrier holds half the half height, the turrets half a
    // half width either side of it.
    bench->step(12);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        NavFollower* carrier = all<NavFollower>(peer)[0];
        EXPECT_NEAR(carrier->position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(carrier->position.y, 120.0f, 1e-3f);
        const std::vector<Chaingun*> seated = all<Chaingun>(peer);
        EXPECT_NEAR(seated[0]->position.x, 200.0f, 1e-3f);
        EXPECT_NEAR(seated[1]->position.x, -200.0f, 1e-3f);
        EXPECT_NEAR(seated[1]->position.y, 120.0f, 1e-3f);
    }
}

TEST_F(Wave2ChaingunsTest, EachRingEntersFromItsSideSpinsItsWayAndSettlesIntoItsSlots)
{
    startProbe(Wave2ChaingunsProbe::staticClass(), 46, 0, FORMATION);
    struct Ring {
        int32_t segments;
        float radius;
        float span;
        float side; // +1 right, -1 left: the entry side, the entry heading's sign and the spin's
    };
    const Ring rings[3] = {
        {8, 100.0f, PI / 4.0f, 1.0f}, {10, 137.5f, 5.0f * PI / 32.0f, -1.0f}, {12, 175.0f, PI / 16.0f, 1.0f}};
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        // Hubs follow the carrier: one per ring and turret, in order.
        const std::vector<NavFollower*> followers = all<NavFollower>(peer);
        ASSERT_EQ(followers.size(), 7u);
        const std::vector<NavSpin*> spins = all<NavSpin>(peer);
        ASSERT_EQ(spins.size(), 6u);
        std::vector<NavFixedPoint*> slots;
        for (NavFixedPoint* p : all<NavFixedPoint>(peer))
            if (dynamic_cast<Barrier5*>(p->getOwner()) && p->getParentObject()) slots.push_back(p);
        ASSERT_EQ(slots.size(), 60u);
        size_t next = 0;
        for (int32_t h = 0; h < 6; ++h) {
            SCOPED_TRACE(h);
            const Ring& ring = rings[h % 3];
            NavFollower* hub = followers[size_t(h + 1)];
            EXPECT_EQ(spins[size_t(h)]->getOwner(), hub);
            EXPECT_EQ(spins[size_t(h)]->getParentObject(), followers[0]);
            EXPECT_FLOAT_EQ(spins[size_t(h)]->spinRate, 0.1f * ring.side);
            for (int32_t j = 0; j < ring.segments; ++j, ++next) {
                NavFixedPoint* slot = slots[next];
                auto* segment = dynamic_cast<Barrier5*>(slot->getOwner());
                ASSERT_NE(segment, nullptr);
                EXPECT_EQ(segment->getClass()->getReadableName(), UString(h % 3 == 0   ? u"Barrier5Type0"
                                                                          : h % 3 == 1 ? u"Barrier5Type1"
                                                                                       : u"Barrier5Type2"));
                EXPECT_FALSE(segment->bRequired);
                EXPECT_TRUE(segment->bOptional);
                EXPECT_NEAR(segment->mount.bend, ring.span, 1e-3f) << "sent as a 16-bit float";
                EXPECT_EQ(slot->getParentObject(), hub);
                EXPECT_EQ(slot->influenceInterpolation, 3);
                EXPECT_EQ(slot->influenceRate, 0.25f);
                const float a = 2.0f * PI * float(j) / float(ring.segments);
                EXPECT_NEAR(slot->position.x, ring.radius * std::cos(a), 1e-3f);
                EXPECT_NEAR(slot->position.y, ring.radius * std::sin(a), 1e-3f);
                EXPECT_FLOAT_EQ(slot->angle, a);
                // It waits 1.1 half widths out on its ring's side, heading up or down.
                NavCommand* entry = segment->getNavigator()->getPreviousCommand();
                ASSERT_NE(entry, nullptr);
                EXPECT_FLOAT_EQ(entry->position.x, 440.0f * ring.side);
                EXPECT_EQ(entry->position.y, 0.0f);
                EXPECT_FLOAT_EQ(entry->angle, ring.side * PI / 2.0f);
                EXPECT_EQ(entry->getParentObject(), nullptr);
            }
        }
    }
    // Four seconds after its release a segment sits in its slot on the turning ring: the first
    // turret's inner ring, all out after 0.8 s.
    bench->step(48);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        NavFollower* hub = all<NavFollower>(peer)[1];
        const std::vector<Barrier5Type0*> inner = all<Barrier5Type0>(peer);
        ASSERT_EQ(inner.size(), 16u);
        for (size_t j = 0; j < 8; ++j) {
            const float dx = inner[j]->position.x - hub->position.x;
            const float dy = inner[j]->position.y - hub->position.y;
            EXPECT_NEAR(std::hypot(dx, dy), 100.0f, 0.5f) << j;
        }
    }
}

TEST_F(Wave2ChaingunsTest, TheWaveEndsWhenBothTurretsAreDownAndTakesTheHeldSegments)
{
    startProbe(Wave2ChaingunsProbe::staticClass(), 46, 0, FORMATION);
    // The outer rings still hold segments back.
    const std::vector<EnemyQueueTimed*> queues = all<EnemyQueueTimed>(Peer::SERVER);
    ASSERT_EQ(queues.size(), 6u);
    ASSERT_TRUE(queues[2]->holdsAny());
    for (Chaingun* gun : all<Chaingun>(Peer::SERVER)) {
        const int32_t id = gun->objectUID;
        for (int32_t i = 0; i < 20; ++i) {
            auto* alive = lookup<Chaingun>(Peer::SERVER, id);
            if (!alive || alive->health.get() <= 0) break;
            bench->damage(alive, nullptr, 2500, alive->position);
        }
    }
    EXPECT_TRUE(bench->stepUntil(
        [&] {
            return gc(Peer::SERVER)->state == GameController::STATE_WAVE_END &&
                   gc(Peer::CLIENT)->state == GameController::STATE_WAVE_END;
        },
        10.0));
    bench->step(2);
    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        EXPECT_TRUE(all<Barrier5>(peer).empty());
        EXPECT_TRUE(all<EnemyQueueTimed>(peer).empty());
        EXPECT_TRUE(all<NavFollower>(peer).empty());
    }
}

TEST(Wave2ChaingunsCampaignTest, PlaysWaveFortySixUnderTheQuotedIds)
{
    EXPECT_EQ(Campaign::findWaveClass(46), Wave2Chainguns::staticClass());
    ClassRecord* call = RuntimeClassManager::getInstance()->findClassId(0x73a5e20fu);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->getReadableName(), UString(u"RPCWave2ChaingunsCreateWave"));
}

ZEQ_REGISTER_CLASS(Wave2ChaingunsProbe, Wave2Chainguns);

} // namespace wave_2_chainguns_test
