// The HUD of a solo game's client role as it follows the local player: the heat segments, the
// overheat beep and when it re-arms, the score counter, the bonus popups' list, the destruction
// meter; and the server's copy, which does nothing.
#include "game/session/ContextHud.h"

#include "engine/media/audio/Sound.h"
#include "game/effects/BonusPopup.h"
#include "game/level/GameObject.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hud_play_test
{

using testsupport::Peer;

struct HudPlayTest : ::testing::Test {
    HudPlayTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        beep = game->addSound(u"overheatBeep");
        worldSoundListener = [this](const WorldSound& s) { beeps += s.sound == beep ? 1 : 0; };
    }
    ~HudPlayTest() override
    {
        worldSoundListener = nullptr;
        game.reset();
    }
    ContextHud* hud(Peer peer = Peer::CLIENT) const
    {
        return dynamic_cast<ContextHud*>(game->controller(peer)->hudContext);
    }
    PlayerInfo* player() const { return game->player(Peer::CLIENT); }
    PlayerObject* ship() const { return dynamic_cast<PlayerObject*>(player()->ship.get()); }
    // The client's HUD alone, on the HUD's own clock.
    void tick(double dt, int frames = 1)
    {
        game->on(Peer::CLIENT, [&] {
            for (int i = 0; i < frames; ++i) {
                hudTime += dt;
                hud()->tickContents(hudTime, dt);
            }
        });
    }
    void setCoolant(float coolant) { ship()->coolant.set(int32_t(coolant * float(PlayerObject::COOLANT_UNIT))); }

    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
    Sound* beep = nullptr;
    int beeps = 0;
    double hudTime = 0.0;
};

TEST_F(HudPlayTest, TheHeatFillsFiveSegmentsAndTheBeepSoundsOnceUntilTheShipHasCooled)
{
    ASSERT_NE(hud(), nullptr);
    ASSERT_NE(ship(), nullptr);
    struct Case {
        float heat;
        float segments[ContextHud::HEAT_SEGMENTS];
    };
    for (const Case& c : {Case{0.5f, {0.521f, 0.460f, 0.385f, 0.290f, 0.167f}},
                          Case{0.35f, {0.365f, 0.287f, 0.192f, 0.072f, 0.0f}}, Case{1.0f, {1, 1, 1, 1, 1}}}) {
        setCoolant(1.0f - c.heat);
        tick(1.0 / 60.0);
        for (int i = 0; i < ContextHud::HEAT_SEGMENTS; ++i)
            EXPECT_NEAR(hud()->heatSegments[i]->progress, c.segments[i], 0.001f) << c.heat << " segment " << i;
    }

    // Coolant from full to 0.1 beeps once; 0.25 does not re-arm it, 0.35 does.
    setCoolant(1.0f);
    tick(0.1);
    beeps = 0;
    struct Step {
        float coolant;
        int beeps;
    };
    for (const Step& s : {Step{0.5f, 0}, Step{0.1f, 1}, Step{0.05f, 1}, Step{0.25f, 1}, Step{0.1f, 1}, Step{0.35f, 1},
                          Step{0.14f, 2}}) {
        setCoolant(s.coolant);
        tick(0.1);
        EXPECT_EQ(beeps, s.beeps) << s.coolant;
    }
}

TEST_F(HudPlayTest, TheScoreCounterRunsUpInEightTenthsOfASecondAndNeverShowsMoreThanTheScore)
{
    player()->score.set(10000);
    tick(0.4);
    const float half = hud()->scoreCounter.value;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 10003.0f);
    EXPECT_EQ(hud()->shownScore(10000), int32_t(half));
    tick(0.4);
    EXPECT_FLOAT_EQ(hud()->scoreCounter.value, 10003.0f);
    EXPECT_EQ(hud()->shownScore(10000), 10000);
    // A score that falls shows at once.
    player()->score.set(500);
    tick(1.0 / 60.0);
    EXPECT_EQ(hud()->shownScore(500), 500);
}

TEST_F(HudPlayTest, FiveOfSixBonusesStandInTheListWhichScrollsOnceTheFirstHasLivedASecond)
{
    game->on(Peer::SERVER, [&] {
        for (int i = 0; i < 6; ++i)
            game->player(Peer::SERVER)->giveBonus(3, 0);
    });
    game->frames(3);
    std::vector<BonusPopup*> popups;
    for (ZeqBase* c = hud()->bonusList.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        popups.push_back(dynamic_cast<BonusPopup*>(c));
    ASSERT_EQ(popups.size(), 6u);
    for (size_t i = 0; i < popups.size(); ++i) {
        EXPECT_EQ(popups[i]->timeInState > 0.0, i < 5) << i;
        // Left of the screen for the first player, 30 units apart from 50 below the top.
        if (i < 5) {
            EXPECT_EQ(popups[i]->target.x, -float(ContextHud::screenWidth() / 2)) << i;
            EXPECT_EQ(popups[i]->target.y, float(ContextHud::screenHeight() / 2 - 50 - 30 * int(i))) << i;
        }
    }
    tick(0.5);
    EXPECT_EQ(hud()->listScroll, 0.0f);
    // After the first second the list moves up 30 units a second; then the first goes.
    tick(0.1, 10);
    EXPECT_GT(hud()->listScroll, 10.0f);
    tick(0.1, 7);
    EXPECT_EQ(hud()->bonusList.getFirstChild(), popups[1]);
    EXPECT_GT(popups[5]->timeInState, 0.0);
}

TEST_F(HudPlayTest, OneHeavyHitFillsTheDestructionMeterWhichFallsBackWithinAQuarterSecond)
{
    game->controller(Peer::CLIENT)->unlockables[ContextHud::DESTRUCTION_METER] = true;
    tick(1.0 / 60.0);
    EXPECT_NEAR(hud()->destructionLevel.value, ContextHud::RESTING_LEVEL, 0.001);
    player()->damageDealt = 2000;
    tick(1.0 / 60.0);
    EXPECT_EQ(player()->damageDealt, 0);
    EXPECT_FLOAT_EQ(hud()->destructionBar->progress, 1.0f);
    EXPECT_EQ(hud()->destructionLabel.text, UString(u"\x0004") + u"8000");
    // The hit counts for a quarter of a second, renewing the level each frame...
    tick(0.05, 6);
    EXPECT_EQ(hud()->damageRate, 0.0);
    EXPECT_TRUE(hud()->destructionLabel.text.empty());
    // ...which then falls within another quarter to where it rests.
    tick(0.05, 6);
    EXPECT_LE(hud()->destructionLevel.value, float(ContextHud::RESTING_LEVEL) + 0.001f);
}

TEST_F(HudPlayTest, TheServersCopyNeitherCountsNorListens)
{
    player()->score.set(777);
    game->player(Peer::SERVER)->score.set(777);
    game->frames(60);
    EXPECT_GT(hud(Peer::CLIENT)->scoreCounter.value, 0.0f);
    EXPECT_EQ(hud(Peer::SERVER)->scoreCounter.value, 0.0f);
    EXPECT_EQ(hud(Peer::SERVER)->scoreCounter.to, 0.0f);
    // Only the client's HUD is the controller's bonus list.
    EXPECT_EQ(game->controller(Peer::SERVER)->hudBonusList.get(), nullptr);
    EXPECT_EQ(game->controller(Peer::CLIENT)->hudBonusList.get(), &hud(Peer::CLIENT)->bonusList);
}

} // namespace hud_play_test
