// The player record: extra lives and handicaps, food and missiles, bonuses, kills, lives, input
// edges, chat, and the record as a client sees it over the emulated network.
#include "game/player/PlayerInfo.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/text/GameRandom.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/fonts/FloatingText.h"
#include "game/effects/BonusPopup.h"
#include "game/level/GameControllerView.h"
#include "game/session/ProfileManager.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace testsupport;

namespace
{

// Fixture for the tests that need one record and no network peers. The engine takes the running
// test's name, and the controller is a plain member that tests change directly, because the record
// reads it through the global GC rather than through an argument.
struct PlayerInfoTest : ::testing::Test {
    PlayerInfoTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    // A record built by its construction call on the controller's difficulty.
    void construct(PlayerInfo& record, int32_t difficulty)
    {
        // Must be set before construct: the record picks its extra-life spacing from the
        // controller's difficulty at that moment.
        gc.difficulty = difficulty;
        record.construct(7, 0, u"Ace");
    }
    // Declared before the controller, so the engine is built first and destroyed last.
    NetTestEngine engine;
    GameControllerView gc;
};

} // namespace

TEST_F(PlayerInfoTest, ExtraLivesComeAtEachThresholdEvenSeveralInOneAward)
{
    PlayerInfo record;
    construct(record, 1);
    EXPECT_EQ(record.nextExtraLifeScore.get(), 3000000);
    EXPECT_EQ(record.extraLifeStep.get(), 3000000);
    // Written straight into the field, so no thresholds are checked and the wave statistics do not
    // see these points.
    record.score = 2900000;
    // 2,900,000 + 3,200,000 = 6,100,000 passes both 3,000,000 and 6,000,000, so one award has to
    // step over two thresholds.
    record.addScore(3200000);
    // Each extra life brings its own 50,000-point bonus.
    EXPECT_EQ(record.score.get(), 6200000);
    // A constructed record starts with 5 lives when no handicap is set, and the two thresholds add
    // 2.
    EXPECT_EQ(record.lives.get(), 7);
    EXPECT_EQ(record.nextExtraLifeScore.get(), 9000000);
    // The statistics count what was awarded: 3,200,000 plus two bonuses of 50,000. The 2,900,000
    // assigned above is missing on purpose.
    EXPECT_EQ(gc.waveStatistics.score.get(), 3300000);

    // Indexed by difficulty; the first threshold equals the spacing between later ones.
    const int32_t spacing[3] = {1000000, 3000000, 10000000};
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty) {
        PlayerInfo other;
        construct(other, difficulty);
        EXPECT_EQ(other.nextExtraLifeScore.get(), spacing[difficulty]);
    }
    PlayerInfo broken;
    // Only difficulties 0 to 2 have a spacing, so 3 has to stop at the check instead of reading on
    // with no valid value.
    gc.difficulty = 3;
    EXPECT_FATAL(broken.local_construct(7, 0, u"Ace"), "GC->difficulty<=2");
}

TEST_F(PlayerInfoTest, AStepOfZeroOrLessGivesNoMoreExtraLives)
{
    PlayerInfo record;
    construct(record, 0);
    // A threshold of 100 with a step of 0 would still be passed after any number of lives, so such
    // a step has to switch extra lives off altogether.
    record.local_setExtraLifeScore(100, 0);
    record.addScore(1000);
    EXPECT_EQ(record.lives.get(), 5);
    // Exactly the award: not even the first threshold at 100 was paid out, since that would have
    // added its 50,000 points.
    EXPECT_EQ(record.score.get(), 1000);
    // A negative step would move the threshold away from the score, so it is treated like zero.
    record.local_setExtraLifeScore(100, -5);
    record.addScore(1000);
    EXPECT_EQ(record.lives.get(), 5);
}

TEST_F(PlayerInfoTest, HandicapsRaiseEveryAwardAndChangeLivesAndMissiles)
{
    // Set before construct, because the starting number of lives already depends on them: 1 here
    // instead of 5.
    for (int32_t h : {24, 25, 26, 27})
        gc.missionUnlockables[h] = true;
    PlayerInfo record;
    construct(record, 0);
    EXPECT_EQ(record.lives.get(), 1);
    record.addScore(3);
    // With these handicaps together an award grows by a quarter and the fraction is dropped: 3
    // becomes 3.75 and counts as 3, while 100 becomes 125 and brings the total to 128.
    EXPECT_EQ(record.score.get(), 3);
    record.addScore(100);
    EXPECT_EQ(record.score.get(), 128);
    // No extra lives with that handicap, whatever the score.
    record.addScore(10000000);
    // The award is far beyond the first threshold of difficulty 0, which is 1,000,000, so only the
    // handicap can be holding the extra lives back.
    EXPECT_EQ(record.lives.get(), 1);
    // Halved missiles: the threshold is 100 food units.
    record.setFoodCounter(50);
    // 50 units would buy a missile without the handicap. The counter keeps them and waits for 100.
    EXPECT_EQ(record.missiles.get(), 0);
    record.setFoodCounter(100);
    EXPECT_EQ(record.missiles.get(), 1);
    EXPECT_EQ(record.foodCounter.get(), 0);
    // One life: out after losing it, and nothing counts any more.
    record.setLives(0);
    // Reaching zero lives latches this flag. From then on both addScore and setLives return
    // without effect, so a late award or a late life cannot bring the player back.
    EXPECT_TRUE(record.bOutOfLives);
    // Remembered rather than written as a number, since the handicaps have already raised the
    // total above.
    int32_t score = record.score.get();
    record.addScore(1000);
    record.setLives(3);
    EXPECT_EQ(record.score.get(), score);
    EXPECT_EQ(record.lives.get(), 0);
}

TEST_F(PlayerInfoTest, FoodBuysAMissileAtFiftyUnits)
{
    PlayerInfo record;
    construct(record, 0);
    // One unit below the price: the food is kept and nothing is bought.
    record.setFoodCounter(49);
    EXPECT_EQ(record.foodCounter.get(), 49);
    EXPECT_EQ(record.missiles.get(), 0);
    // setFoodCounter takes the new total, not an amount to add. With 49 already there, adding 50
    // would give 99 and leave 49 after the purchase instead of 0.
    record.setFoodCounter(50);
    EXPECT_EQ(record.missiles.get(), 1);
    EXPECT_EQ(record.foodCounter.get(), 0);
    // The missile bonus itself is worth no points.
    EXPECT_EQ(record.score.get(), 0);
}

TEST_F(PlayerInfoTest, BonusKindsGiveTheirPointsAndTitles)
{
    struct Case {
        int32_t kind, count, planet, points, title;
    };
    // The count means something different for each kind. Kind 0 pays 500 per unit, so 3 gives
    // 1,500; kind 4 pays 1,000 times count plus one, so 12 gives 13,000; kind 10 ignores the count
    // here and pays 1,000 times planet plus one, so planet 11 gives 12,000. For kinds 4 and 13 the
    // count also selects the title, as an offset from the first weapon or satellite name, which
    // relies on those string ids being consecutive.
    const Case cases[] = {
        {0, 0, 0, 0, STR_BONUSNAME0},
        {0, 3, 0, 1500, STR_BONUSNAME0},
        {1, 0, 0, 50000, STR_BONUSNAME1},
        {2, 0, 0, 0, STR_BONUSNAME2},
        {3, 0, 0, 100000, STR_BONUSNAME3},
        {4, 0, 0, 1000, STR_WEAPONNAME0},
        {4, 12, 0, 13000, STR_WEAPONNAME0 + 12},
        {5, 2, 0, 1200, STR_BONUSNAME5},
        {6, 4, 0, 400, STR_BONUSNAME6},
        {9, 10, 0, 1500, STR_BONUSNAME9},
        {10, 0, 0, 1000, STR_BONUSNAME10},
        {10, 0, 11, 12000, STR_BONUSNAME10},
        {12, 2, 0, 0, STR_BONUSNAME12},
        {13, 3, 0, 0, STR_SATELLITENAME0 + 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerInfo::bonusPoints(c.kind, c.count, c.planet), c.points) << c.kind;
        EXPECT_EQ(PlayerInfo::bonusTitleId(c.kind, c.count), c.title) << c.kind;
    }
    // 13 is the highest kind, so 14 and -1 are the nearest values outside the range; both have to
    // stop rather than pay nothing silently.
    EXPECT_FATAL(PlayerInfo::bonusPoints(14, 0, 0), "Unknown bonus");
    EXPECT_FATAL(PlayerInfo::bonusPoints(-1, 0, 0), "Unknown bonus");
}

TEST_F(PlayerInfoTest, FourKillsWithinASecondAreAMultiKillUnlessAMissileWasUsed)
{
    struct Case {
        int kills;
        int missilesUsed;
        int32_t points;
        int32_t largest;
    };
    // Three kills pay nothing but still count as the largest chain. Four pay 400. Five with a
    // missile used pay nothing and are not recorded either.
    for (const Case& c : {Case{3, 0, 0, 3}, Case{4, 0, 400, 4}, Case{5, 1, 0, 0}}) {
        PlayerInfo record;
        construct(record, 0);
        // The controller is shared by all rounds of the loop, so each one starts from empty
        // statistics.
        gc.waveStatistics = GameStatistics{};
        // Keeps the early-bird bonus of countKill out of the score, which would otherwise add
        // 1,000 points to every case.
        gc.waveStatistics.enemiesKilled = 1; // not the wave's first kill
        gc.waveStatistics.missilesUsed = c.missilesUsed;
        for (int i = 0; i < c.kills; ++i) {
            // The kills come 0.1 s apart, so the ticks between them must leave the chain open.
            engine.advance(0.1);
            record.countKill();
            record.tick(0.0, 0.1);
        }
        // The chain is counted even when a missile was used; that is only judged when the chain
        // closes.
        EXPECT_EQ(record.multiKillCount, c.kills);
        // With more than a second since the last kill, the next tick closes the chain, pays it and
        // resets the count. Nothing is paid before that tick.
        engine.advance(1.1);
        record.tick(0.0, 0.1);
        EXPECT_EQ(record.score.get(), c.points) << c.kills;
        EXPECT_EQ(gc.waveStatistics.largestMultikill.get(), c.largest) << c.kills;
        EXPECT_EQ(record.multiKillCount, 0);
    }
}

TEST_F(PlayerInfoTest, TheWavesFirstKillWithinFiveSecondsIsAnEarlyBird)
{
    struct Case {
        int32_t planet;
        double flightTime;
        int32_t killed;
        int32_t points;
    };
    // The bonus is 1,000 times planet plus one, as for bonus kind 10. The limit is exclusive, so
    // 4.9 s earns it and 5.0 s does not, and one enemy already killed rules it out however early
    // the kill is.
    for (const Case& c : {Case{0, 4.9, 0, 1000}, Case{11, 0.0, 0, 12000}, Case{0, 5.0, 0, 0}, Case{0, 1.0, 1, 0}}) {
        PlayerInfo record;
        construct(record, 0);
        gc.planet = c.planet;
        gc.waveStatistics = GameStatistics{};
        gc.waveStatistics.flightTime = c.flightTime;
        // This is the count before the kill being reported, so 0 marks that kill as the wave's
        // first.
        gc.waveStatistics.enemiesKilled = c.killed;
        record.countKill();
        EXPECT_EQ(record.score.get(), c.points) << c.planet << " " << c.flightTime;
    }
}

TEST_F(PlayerInfoTest, InputEdgesCompareWithTheStateBeforeTheFramesFirstInput)
{
    PlayerInfo record;
    // The record tells a further input in the same frame from the first one of a new frame by this
    // counter, so the test moves it by hand.
    engine.engine->frameCount = 10;
    record.local_setInput({1, 2, 0}, {0, 0, 0}, true, false, false, 30, 'a');
    EXPECT_TRUE(record.bFirePressed);
    EXPECT_TRUE(record.bStill);
    // A second input in the same frame: the first key stays, edges still against the frame start.
    record.local_setInput({1, 2, 0}, {5, 0, 0}, true, true, false, 31, 'b');
    // The first key and character of a frame win; 31 and 'b' are dropped, so a fast second input
    // cannot replace a key nobody has read yet.
    EXPECT_EQ(record.pressedKey, 30);
    EXPECT_EQ(record.typedChar, 'a');
    // Fire was already down in the previous input, but the comparison is still with the start of
    // the frame, when it was up. Comparing with the previous input would lose the press.
    EXPECT_TRUE(record.bFirePressed);
    EXPECT_TRUE(record.bSatelliteFirePressed);
    EXPECT_FALSE(record.bStill);
    EXPECT_EQ(record.pointerTarget, V3(1, 2, 0));
    // No input in the next frame: the server tick clears the edges and the key.
    engine.engine->frameCount = 11;
    // Only the edges end here. The button itself stays held, as bFire shows, so a missing input is
    // not taken for a release.
    record.tick(0.0, 0.05);
    EXPECT_FALSE(record.bFirePressed);
    EXPECT_EQ(record.pressedKey, 0);
    EXPECT_TRUE(record.bFire);
    record.local_setInput({0, 0, 0}, {5, 0, 0}, false, true, false, 0, 0);
    EXPECT_TRUE(record.bFireReleased);
    // The satellite button was already down before this frame, so holding it is no new press,
    // while fire going up gives a release edge.
    EXPECT_FALSE(record.bSatelliteFirePressed);
}

TEST_F(PlayerInfoTest, ChatLinesAreCutAndCleanedAndNeverFormatted)
{
    UString longLine(200, u'x');
    // At most 40 UTF-16 units of a line are kept.
    EXPECT_EQ(PlayerInfo::cleanChatText(longLine), UString(40, u'x'));
    // Only the control characters go. The printable rest of the escape sequence stays as harmless
    // text, and tab and newline vanish without leaving a space.
    EXPECT_EQ(PlayerInfo::cleanChatText(u"a\x1b[31mb\tc\n"), u"a[31mbc");
    PlayerInfo record;
    construct(record, 0);
    record.local_sendChatMessage(u"%s%n%x");
    ASSERT_EQ(record.chatLines.size(), 1u);
    // The percent signs arrive unchanged, so the line was never used as a format string. The
    // sender's name is put in front by the record.
    EXPECT_EQ(record.chatLines[0], u"Ace: %s%n%x");
    // What the text renderer or a terminal would act on, and reversals of the text around it.
    EXPECT_EQ(PlayerInfo::cleanChatText(u"a\u009B2Jb\u001E{ff0000}c\u202Ed\u2066e\u0085f"), u"a2Jb{ff0000}cdef");
    // The ordinary space stays, while the invisible marks around it are removed.
    EXPECT_EQ(PlayerInfo::cleanChatText(u"h\u200Fi\u200B \uFEFFt\u061Chere\u200E"), u"hi there");
    // The cut never splits a character beyond the basic plane.
    EXPECT_EQ(PlayerInfo::cleanChatText(UString(39, u'x') + u"\U0001F600"), UString(39, u'x'));
    // The emoji takes two UTF-16 units. After 39 letters it would end at 41, so it is dropped
    // whole; after 38 it ends exactly at 40 and only the exclamation mark is cut.
    EXPECT_EQ(PlayerInfo::cleanChatText(UString(38, u'x') + u"\U0001F600!"), UString(38, u'x') + u"\U0001F600");
}

TEST_F(PlayerInfoTest, ANameFromTheServerIsKeptAsPlainText)
{
    // Names reach a client in the construction call, the hand-over of a waiting record and the
    // record's state; a server may be anyone's.
    PlayerInfo record;
    record.local_construct(7, 0, u"A\r\n\u202Eb\u001E{ff0000}\u2066");
    EXPECT_EQ(record.name, u"Ab{ff0000}");
    record.local_setConnection(8, u"C\u009B2Jd\u0007");
    EXPECT_EQ(record.name, u"C2Jd");
    Packet state(PACKET_NETWORK);
    // Assigned directly to get past the cleaning in the calls above, so that the state's own path
    // has to do it.
    record.name = u"E\u001B[5mf\u202D\u200F\u200B\uFEFF";
    record.netSerializeState(state);
    // The same netSerializeState writes or reads depending on the packet, so the packet is turned
    // round before the copy uses it.
    state.rewindToRead();
    PlayerInfo copy;
    copy.netSerializeState(state);
    // Checked first: after a read error the copy's name would prove nothing.
    ASSERT_FALSE(state.hasReadError());
    EXPECT_EQ(copy.name, u"E[5mf");
}

TEST_F(PlayerInfoTest, TheRecordKeepsTheNewestChatLinesAndTakesFiveASecond)
{
    PlayerInfo record;
    construct(record, 0);
    // One line a second: every line is taken, and only the newest stay.
    for (int i = 0; i < 100; ++i) {
        // The clock moves on before each line, so the allowance has recovered and none of the
        // hundred is refused.
        engine.frame(1.0);
        record.local_sendChatMessage(formatString(u"line %d", i));
    }
    ASSERT_EQ(record.chatLines.size(), static_cast<size_t>(PlayerInfo::MAX_CHAT_LINES));
    // Old lines leave from the front, so the first one left is number 100 minus the limit.
    EXPECT_EQ(record.chatLines.front(), formatString(u"Ace: line %d", 100 - PlayerInfo::MAX_CHAT_LINES));
    EXPECT_EQ(record.chatLines.back(), u"Ace: line 99");

    // Twenty in one moment: five are taken; the allowance comes back at five a second.
    record.chatLines.clear();
    // A full second refills the allowance to five, whatever the loop above used.
    engine.frame(1.0);
    for (int i = 0; i < 20; ++i)
        record.local_sendChatMessage(u"burst");
    EXPECT_EQ(record.chatLines.size(), 5u);
    // Half a second at five a second gives back two and a half lines, of which two can be used: 5
    // + 2 = 7.
    engine.frame(0.5);
    for (int i = 0; i < 20; ++i)
        record.local_sendChatMessage(u"later");
    EXPECT_EQ(record.chatLines.size(), 7u);
}

TEST(PlayerInfoNetworkTest, AClientsReplicaMatchesTheServerAndItsInputArrivesEachNetworkTick)
{
    NetTestEngine engine("player-record");
    TestGlobal game0;
    ProfileManager& profiles = game0.profiles;
    // Set before the client gets its record, since the look is sent once, from the profile, and
    // its first exhaust colour arrives as the record's colourKey.
    profiles.getCurrentProfile().exhaustColour1 = 0xff123456u;
    LocalGame game(engine);
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    std::unique_ptr<GameControllerView> serverGc, clientGc;
    // Each peer gets its own controller, created while that peer is the current one; both peers
    // live in this one process.
    game.asClient(client, [&] { clientGc = std::make_unique<GameControllerView>(); });
    PlayerInfo* onServer = nullptr;
    game.asServer([&] {
        serverGc = std::make_unique<GameControllerView>();
        serverGc->difficulty = 1;
        onServer = new PlayerInfo;
        // The record is registered and placed in the world before construct, so that it already
        // exists as a network object when its construction and later changes are to reach the
        // client.
        game.server->registerObject(onServer, 0);
        worldOf(*game.server)->netAddChild(onServer);
        onServer->construct(client.hostUID, 0, u"Ace");
        onServer->addScore(1234);
        onServer->setFoodCounter(20);
    });
    // Set before the frames that deliver the record, because the client runs the construction too
    // and reads the difficulty from its own controller.
    clientGc->difficulty = 1;
    game.frame();
    game.frame();
    // Both copies share the object UID but are separate objects, so every check below compares two
    // real records.
    auto* onClient = dynamic_cast<PlayerInfo*>(client.lookupObject(onServer->objectUID));
    ASSERT_NE(onClient, nullptr);
    EXPECT_EQ(onClient->connectionId, client.hostUID);
    EXPECT_EQ(onClient->name, u"Ace");
    EXPECT_EQ(onClient->score.get(), 1234);
    EXPECT_EQ(onClient->foodCounter.get(), 20);
    EXPECT_EQ(onClient->nextExtraLifeScore.get(), 3000000);
    EXPECT_EQ(onClient->lives.get(), onServer->lives.get());
    // The answer depends on which peer is asking: the record is local only where its connection is
    // that peer's own, so the same player is not local on the server.
    game.asClient(client, [&] { EXPECT_TRUE(onClient->isLocalRecord()); });
    game.asServer([&] { EXPECT_FALSE(onServer->isLocalRecord()); });

    // The local client steers and presses between network ticks; all of it leaves with the next
    // tick, the first key kept, and reaches only the server.
    onClient->localWantedPosition = V3(10, 20, 0);
    // Inputs gather until a network tick takes them. Buttons add up, so the later call without
    // fire does not cancel the press. Key and character are kept separately, the first non-zero of
    // each: 57 stays over 58, and 'q' is taken because the first call brought no character.
    onClient->notePendingInput(true, false, false, 57, 0);
    onClient->notePendingInput(false, false, true, 58, 'q');
    EXPECT_EQ(onClient->pendingKey, 57);
    EXPECT_EQ(onClient->pendingChar, 'q');
    game.asClient(client, [&] { onClient->sendChatMessage(UString(200, u'z')); });
    // Frames shorter than the network tick, each a new engine frame.
    auto runFramesUntil = [&](const std::function<bool()>& done) {
        // At most 200 frames of 0.01 s, about two seconds, so a lost input fails the test instead
        // of hanging it. It stops at the first frame where the condition holds, because edges last
        // only briefly.
        for (int i = 0; i < 200; ++i) {
            // Without a new frame number the server would treat successive inputs as one frame and
            // keep the old key and edges.
            ++engine.engine->frameCount;
            game.frame(0.01);
            if (done()) return true;
        }
        return false;
    };
    ASSERT_TRUE(runFramesUntil([&] { return onServer->pressedKey != 0; }));
    EXPECT_EQ(onServer->pressedKey, 57);
    EXPECT_TRUE(onServer->bFirePressed);
    EXPECT_TRUE(onServer->bMissilePressed);
    // Sending empties the pending input; otherwise the same key press would go out again with
    // every tick.
    EXPECT_EQ(onClient->pendingKey, 0);
    EXPECT_FALSE(onClient->pendingFire);
    EXPECT_FALSE(onClient->positionHistory.empty());
    // The buttons were seen once: the next input lets them go.
    ASSERT_TRUE(runFramesUntil([&] { return onServer->bFireReleased; }));
    EXPECT_TRUE(onServer->bMissileReleased);
    EXPECT_FALSE(onServer->bFire);
    EXPECT_EQ(onServer->wantedPosition, V3(10, 20, 0));
    ASSERT_EQ(onServer->chatLines.size(), 1u);
    // The 200 letters are cut to 40 before the name is added, so the name does not count towards
    // the limit.
    EXPECT_EQ(onServer->chatLines[0], u"Ace: " + UString(40, u'z'));
    EXPECT_TRUE(onClient->chatLines.empty());
    // The wanted position stays at its default on the client: steering travels to the server's
    // record and is not copied back into this one.
    EXPECT_EQ(onClient->wantedPosition, V3());
    // The client sent its ship's look once; every peer keeps its key.
    EXPECT_EQ(onServer->colourKey, 0xff123456u);
    EXPECT_EQ(onClient->colourKey, 0xff123456u);
    expectSameWorld(*game.server, client);
    // Each controller is destroyed while its own peer is current, just as it was created, and
    // before the game goes away.
    game.asClient(client, [&] { clientGc.reset(); });
    game.asServer([&] { serverGc.reset(); });
}

TEST_F(PlayerInfoTest, AWaveSaveKeepsTheCountersAndAPlanetSaveOnlyTheMissiles)
{
    PlayerInfo saved;
    construct(saved, 0);
    saved.score = 1234;
    saved.lives = 4;
    saved.foodCounter = 20;
    saved.missiles = 2;
    // Kind 0 is a wave save and kind 1 a planet save.
    for (int32_t kind : {0, 1}) {
        ObjectPacket out(0);
        saved.serializeSaveState(kind, out);
        // Built over the bytes just written, this packet reads, so the same serializeSaveState
        // call restores instead of saving.
        ObjectPacket in(0, out.buffer, out.size);
        PlayerInfo restored;
        restored.serializeSaveState(kind, in);
        EXPECT_EQ(restored.missiles.get(), 2) << kind;
        EXPECT_EQ(restored.score.get(), kind == 0 ? 1234 : 0) << kind;
        // The restored record was never constructed, so what a planet save leaves out shows the
        // bare defaults: 5 lives, and 0 for the next extra-life score.
        EXPECT_EQ(restored.lives.get(), kind == 0 ? 4 : 5) << kind;
        EXPECT_EQ(restored.foodCounter.get(), kind == 0 ? 20 : 0) << kind;
        EXPECT_EQ(restored.nextExtraLifeScore.get(), kind == 0 ? 1000000 : 0) << kind;
    }
}

TEST(PlayerInfoAccessTest, OnlyThePlayersOwnConnectionMayCallItsRecord)
{
    PlayerInfo record;
    record.connectionId = 42;
    ZeqBase other;
    EXPECT_TRUE(PlayerInfo::acceptsCallFrom(&record, 42));
    EXPECT_FALSE(PlayerInfo::acceptsCallFrom(&record, 43));
    // The rule concerns player records only; a call on any other object passes here whatever
    // connection it comes from.
    EXPECT_TRUE(PlayerInfo::acceptsCallFrom(&other, 43));
    // A record restored from a saved game belongs to nobody until its player is back.
    record.connectionId = PlayerInfo::NO_CONNECTION;
    EXPECT_FALSE(PlayerInfo::acceptsCallFrom(&record, 42));
    // Wrapped in strings so that the text is compared and not the pointers. Extra life and extra
    // missile have their own sounds, while kind 9 gets the general beep.
    EXPECT_EQ(std::u16string(PlayerInfo::bonusSoundName(1)), u"extraLife");
    EXPECT_EQ(std::u16string(PlayerInfo::bonusSoundName(2)), u"extraMissile");
    EXPECT_EQ(std::u16string(PlayerInfo::bonusSoundName(9)), u"bonusBeep");
}

TEST_F(PlayerInfoTest, AResumedWaveNeverHasMoreLivesThanTheProfileRecorded)
{
    TestGlobal game;
    ProfileManager& profiles = game.profiles;
    PlayerInfo saved;
    construct(saved, 0);
    saved.lives = 4;
    ObjectPacket out(0);
    saved.serializeSaveState(0, out);
    // Writing a wave save also notes the lives in the current profile.
    EXPECT_EQ(profiles.getCurrentProfile().livesRecord, 4);
    // Lives lost after the save are remembered by the profile.
    profiles.getCurrentProfile().livesRecord = 2;
    ObjectPacket in(0, out.buffer, out.size);
    PlayerInfo restored;
    restored.serializeSaveState(0, in);
    // The lower of the two counts wins: the save says 4, the profile says 2. Loading an old save
    // therefore does not bring lost lives back.
    EXPECT_EQ(restored.lives.get(), 2);
    // A planet save leaves the lives alone.
    ObjectPacket planetOut(0);
    saved.serializeSaveState(1, planetOut);
    // The saved record still has 4 lives, so a planet save that noted them would have raised this
    // to 4.
    EXPECT_EQ(profiles.getCurrentProfile().livesRecord, 2);
}

TEST(PlayerInfoNetworkTest, OnlyThePlayersOwnMachineShowsBonusPopupsAndTheRisingPoints)
{
    NetTestEngine engine("player-popups");
    // The popup titles are compared as text below, so the language must be fixed.
    zeq->pLanguage->setCurrentLanguage(0);
    TestGlobal global0;
    LocalGame game(engine);
    Client& client = game.addClient();
    ASSERT_TRUE(game.connectAll());
    struct Popup {
        uint32_t colour;
        UString title, line;
    };
    // Declared before the controllers that point at them, so these lists outlive the controllers.
    ZeqBase clientList, serverList;
    ZeqBase clientEffects, serverEffects;
    std::unique_ptr<GameControllerView> serverGc, clientGc;
    // What a HUD's bonus list holds.
    auto shown = [](ZeqBase& list) {
        // Copies the values out, so the checks do not depend on the popups staying alive in the
        // list.
        std::vector<Popup> popups;
        for (ZeqBase* c = list.getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
            if (auto* popup = dynamic_cast<BonusPopup*>(c))
                popups.push_back({popup->color, popup->caption, popup->value});
        return popups;
    };
    // Both peers get the same HUD set-up, points indicator included. An empty list on the server
    // therefore means that the record is not its own, not that there was nowhere to show a popup.
    auto hud = [](GameControllerView& gc, ZeqBase& list, ZeqBase& effects) {
        gc.hudBonusList.set(&list);
        gc.effectsLayer = &effects;
        gc.unlockables[GameControllerView::UNLOCKABLEPOINTSINDICATOR] = true;
        gc.pixelScale = 0.5f;
    };
    game.asClient(client, [&] {
        clientGc = std::make_unique<GameControllerView>();
        hud(*clientGc, clientList, clientEffects);
    });
    PlayerInfo* onServer = nullptr;
    game.asServer([&] {
        serverGc = std::make_unique<GameControllerView>();
        hud(*serverGc, serverList, serverEffects);
        onServer = new PlayerInfo;
        game.server->registerObject(onServer, 0);
        worldOf(*game.server)->netAddChild(onServer);
        onServer->construct(client.hostUID, 0, u"Ace");
    });
    game.frame();
    game.frame();
    ASSERT_NE(client.lookupObject(onServer->objectUID), nullptr);
    game.asServer([&] {
        // Fifty food units buy a missile, which brings the first popup; it is worth no points, so
        // its second line is empty. The multi-kill of four then brings the second popup with its
        // 400 points.
        onServer->setFoodCounter(50);
        onServer->giveBonus(6, 4);
    });
    game.frame();
    game.frame();
    const std::vector<Popup> clientPopups = shown(clientList), serverPopups = shown(serverList);
    ASSERT_EQ(clientPopups.size(), 2u);
    EXPECT_EQ(clientPopups[0].colour, 0x80ff0000u);
    EXPECT_EQ(clientPopups[0].title, u"Extra missile!");
    EXPECT_TRUE(clientPopups[0].line.empty());
    EXPECT_EQ(clientPopups[1].colour, 0x80ff00ffu);
    EXPECT_EQ(clientPopups[1].line, u"400");
    EXPECT_TRUE(serverPopups.empty());
    // The multi-kill's points rise from the ship on the client only, scaled to the camera.
    auto children = [](ZeqBase& list) {
        int n = 0;
        for (ChildIterator it(&list); !it.bDone; it.next())
            ++n;
        return n;
    };
    // Two bonuses but one rising text: the missile gave no points, so nothing rises for it.
    ASSERT_EQ(children(clientEffects), 1);
    auto* text = dynamic_cast<FloatingText*>(clientEffects.getFirstChild());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, u"+400");
    EXPECT_EQ(text->color, 0xff00ff00u);
    EXPECT_EQ(text->velocity, V3(0.0f, 32.0f, 0.0f));
    // The text takes the pixel scale of 0.5 set on the controller.
    EXPECT_FLOAT_EQ(text->scale.x, 0.5f);
    EXPECT_EQ(children(serverEffects), 0);
    game.asClient(client, [&] { clientGc.reset(); });
    game.asServer([&] { serverGc.reset(); });
}

TEST(PlayerInfoBonusTest, PopupColoursAndSecondLines)
{
    NetTestEngine engine("player-bonus-lines");
    EXPECT_EQ(PlayerInfo::bonusColour(0), 0x800080ffu);
    EXPECT_EQ(PlayerInfo::bonusColour(12), 0xffffd000u);
    EXPECT_EQ(PlayerInfo::bonusColour(13), 0xccff8000u);
    // Points are grouped in thousands, and zero points leave the line empty.
    EXPECT_EQ(PlayerInfo::bonusSecondLine(1, 0, 50000), u"50,000");
    EXPECT_EQ(PlayerInfo::bonusSecondLine(2, 0, 0), u"");
    // Medals and keys: the count after the symbol glyph, even with points.
    EXPECT_EQ(PlayerInfo::bonusSecondLine(11, 3, 0), UString(u"(\x000c") + u"3)");
    EXPECT_EQ(PlayerInfo::bonusSecondLine(12, 1, 500), UString(u"(\x000c") + u"1)");
}
