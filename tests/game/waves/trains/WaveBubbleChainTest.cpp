// The bubble chain on the enemy bench, played as global wave 67 at 800 x 480, zoom 1: per link
// the enemy, its roam, then the bubble, in that order of ids; one shared draw per link for its
// entry above the view (after a grown creature's own two); each bubble sits on the link before,
// holds both and is as large as the link it sits on; shooting the links down pops the bubbles and
// ends the wave.
#include "engine/media/images/Skin.h"
#include "game/enemies/bubbles/Bubble.h"
#include "game/enemies/creatures/Quoblin.h"
#include "game/enemies/creatures/QuoblinVariants.h"
#include "game/enemies/creatures/Quobling.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/saucers/UfoPilots.h"
#include "tests/game/waves/trains/TrainWaveBench.h"

namespace wave_bubble_chain_test
{

using namespace trainwavetest;

const char* const PROBE_FORMATION = "Wave 67 (WaveBubbleChainProbe): ";

using WaveBubbleChainTest = TrainWaveTest;

// The links of the chain and the bubbles, each in creation order.
struct Chain {
    std::vector<Enemy*> links;
    std::vector<Bubble*> bubbles;
};

Chain chainOn(const WaveBubbleChainTest& test, Peer peer)
{
    Chain chain;
    for (Enemy* e : childrenOf<Enemy>(test.enemyLayer(peer))) {
        if (auto* b = dynamic_cast<Bubble*>(e))
            chain.bubbles.push_back(b);
        else
            chain.links.push_back(e);
    }
    return chain;
}

TEST_F(WaveBubbleChainTest, EachLinkEntersFromItsOwnDrawRoamsForEverAndIsTiedToTheOneBefore)
{
    makeBench(67, 800, 480, NetRole::GAME_LAN);
    bench->addContent({"bubble"});
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return WaveBubbleChainProbe::staticClass();
    };
    ASSERT_TRUE(bench->stepUntil([&] { return countLines(engine.logLines(), PROBE_FORMATION) == 2; }, 20.0))
        << formationLines();

    // Replayed: a grown creature's two draws, then the link's x, -400 plus up to 800.
    struct Link {
        ClassRecord* kind;
        int32_t orientation;
        int32_t bodyStyle;
        int32_t bodyFrame;
        int32_t face;
        // Of the bubble that sits on this link.
        float bubbleSize;
    };
    const Link kinds[4] = {{UfoPilotBomber::staticClass(), 2, -1, 0, 0, 50.0f},
                           {QuoblinHeavy::staticClass(), Navigator::ORIENT_DIRECTION, 1, 32, 1, 40.0f},
                           {Quoblin::staticClass(), Navigator::ORIENT_DIRECTION, 0, 24, 0, 40.0f},
                           {Quobling::staticClass(), Navigator::ORIENT_DIRECTION, -1, 0, 0, 30.0f}};
    NetRandom replay = builds().begin()->second.before;
    std::vector<float> xs;
    bench->game->on(Peer::SERVER, [&] {
        drawShared(role(Peer::SERVER), [&] {
            for (int32_t i = 0; i < 12; ++i) {
                if (kinds[i / 3].bodyStyle >= 0) {
                    replay.next();
                    replay.next();
                }
                xs.push_back(-400.0f + replay.getF(800.0f));
            }
        });
    });
    ASSERT_EQ(drawsBetween(replay, builds().begin()->second.after, 0), 0) << "nothing else drew";

    for (Peer peer : bench->peers()) {
        SCOPED_TRACE(static_cast<int>(peer));
        const Chain chain = chainOn(*this, peer);
        ASSERT_EQ(chain.links.size(), 12u);
        ASSERT_EQ(chain.bubbles.size(), 11u);
        for (size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const Link& kind = kinds[i / 3];
            Enemy* link = chain.links[i];
            EXPECT_EQ(link->getClass(), kind.kind);
            if (kind.bodyStyle >= 0) {
                auto* quoblin = static_cast<Quoblin*>(link);
                EXPECT_EQ(quoblin->bodyStyle, kind.bodyStyle);
                EXPECT_EQ(quoblin->bodyFrame, kind.bodyFrame);
                EXPECT_EQ(quoblin->faceStyle, kind.face);
                EXPECT_EQ(quoblin->lookMode, 2);
            }
            Navigator* navigator = link->getNavigator();
            EXPECT_EQ(navigator->orientationMode, kind.orientation);
            EXPECT_EQ(navigator->loopMode, 2);
            // Waiting at its entry above the top edge (1.2 half heights), its roam queued.
            NavCommand* entry = navigator->getPreviousCommand();
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->position, V3(xs[i], 288.0f, 0.0f));
            const std::vector<NavCommand*> queue = queueOf(navigator);
            ASSERT_EQ(queue.size(), 1u);
            auto* roam = dynamic_cast<NavCurveFollow*>(queue[0]);
            ASSERT_NE(roam, nullptr);
            EXPECT_EQ(roam->speed, 100.0f);
            EXPECT_FALSE(roam->bTimeBased);
            EXPECT_FALSE(roam->bAbsolute);
            EXPECT_EQ(V3(roam->x1, roam->y1, 0.0f), V3(-0.9f, 0.9f, 0.0f));
            EXPECT_EQ(V3(roam->x2, roam->y2, 0.0f), V3(0.9f, -0.6f, 0.0f));
            EXPECT_EQ(roam->tangentLength, 200.0f);
            // The link, its roam, then its bubble, before the next link.
            EXPECT_GT(roam->objectUID, link->objectUID);
            if (i == 0) continue;
            Bubble* bubble = chain.bubbles[i - 1];
            EXPECT_GT(bubble->objectUID, roam->objectUID);
            if (i + 1 < 12) {
                EXPECT_LT(bubble->objectUID, chain.links[i + 1]->objectUID);
            }
            EXPECT_EQ(bubble->anchorLink.get(), link);
            EXPECT_EQ(bubble->secondLink.get(), chain.links[i - 1]);
            NavCommand* seat = bubble->getNavigator()->getPreviousCommand();
            ASSERT_NE(seat, nullptr);
            EXPECT_EQ(seat->position, V3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(seat->pParent.get(), chain.links[i - 1]);
            ASSERT_NE(bubble->pSkin, nullptr);
            EXPECT_FLOAT_EQ(bubble->baseScale * bubble->pSkin->width / 2.0f, kinds[(i - 1) / 3].bubbleSize);
            EXPECT_EQ(bubble->visibleTime, 999.0);
            EXPECT_EQ(bubble->hiddenTime, 1.0);
        }
        // The bubbles between two kinds take the earlier one's size.
        EXPECT_FLOAT_EQ(chain.bubbles[2]->baseScale * chain.bubbles[2]->pSkin->width / 2.0f, 50.0f);
        EXPECT_FLOAT_EQ(chain.bubbles[8]->baseScale * chain.bubbles[8]->pSkin->width / 2.0f, 40.0f);
    }
}

TEST_F(WaveBubbleChainTest, ShootingTheLinksDownPopsTheBubblesAndEndsTheWave)
{
    startBench(67, "Wave 67 (WaveBubbleChain): ");
    const Chain chain = chainOn(*this, Peer::SERVER);
    ASSERT_EQ(chain.links.size(), 12u);
    // Every bubble pops once a link it holds is gone.
    for (Enemy* link : chain.links)
        bench->onServer([&] { link->onKilled(nullptr); });
    bench->step(2);
    for (Bubble* bubble : all<Bubble>(Peer::SERVER))
        EXPECT_TRUE(bubble->bDead) << bubble->objectUID;
    GameController::waveFactory = [](int32_t, int32_t& repeat) {
        repeat = 0;
        return Wave::staticClass();
    };
    // Then the pilots that bailed out of the downed saucers.
    const bool bEnded = bench->stepUntil(
        [&] {
            if (gc(Peer::SERVER)->wave == 68) return true;
            for (Enemy* e : chainOn(*this, Peer::SERVER).links)
                if (!e->bDead) bench->onServer([&] { e->onKilled(nullptr); });
            return false;
        },
        20.0);
    ASSERT_TRUE(bEnded);
    for (Peer peer : bench->peers())
        EXPECT_TRUE(all<Bubble>(peer).empty()) << static_cast<int>(peer);
}

} // namespace wave_bubble_chain_test
