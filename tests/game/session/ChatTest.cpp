// A chat line travels from the player's client through the server to every peer's system
// messages, cut and cleaned, and is shown as plain text; a client that floods the chat has its
// lines dropped past five a second.
#include "game/frontend/gui/MessageViewer.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "support/NetHarness.h"
#include "support/SoloGame.h"
#include "support/TestGlobal.h"
#include "support/TestWaves.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

TEST(ChatTest, ALineFromTheClientReachesTheSystemMessagesAsPlainText)
{
    NetTestEngine engine("chat-line");
    TestGlobal game;
    testwaves::WaveClassForTest waves(TestWaveHolds::staticClass());
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    MyRootObject* clientRoot = SoloGame::root(*solo.client);
    // The counter may already stand above zero once the game is playing, so the test waits for a
    // rise over this value.
    const int32_t before = clientRoot->systemMessages;

    PlayerInfo* own = solo.player(*solo.client);
    ASSERT_NE(own, nullptr);
    // The call has to run as the client, so its role is current only around the send and is
    // cleared before the frames run.
    NetRoleBase::setCurrent(solo.client.get());
    // The text is 70 characters long: a five-character terminal colour sequence, four characters
    // that look like format directives, a space and 60 letters. It is thus well over the 40 that
    // may be shown.
    own->sendChatMessage(u"\x1b[31m%s%n " + UString(60, u'z'));
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(solo.runUntil([&] { return clientRoot->systemMessages > before; }, 2.0));

    const auto& lines = solo.client->messageViewer->lines;
    ASSERT_FALSE(lines.empty());
    const UString& shown = lines.back();
    // Searching backwards from position 0 can match only there, so this tests that the line starts
    // with the player's name.
    EXPECT_EQ(shown.rfind(u"Ace: ", 0), 0u);
    // The directives must come through letter for letter, which they would not if the line were
    // used as a format somewhere on its way.
    EXPECT_NE(shown.find(u"%s%n"), UString::npos);
    EXPECT_EQ(shown.find(u'\x1b'), UString::npos);
    EXPECT_LE(shown.size(), UString(u"Ace: ").size() + 40);
}

TEST(ChatTest, AClientThatFloodsTheChatHasAllButFiveLinesASecondDroppedWithALineASecondInTheLog)
{
    NetTestEngine engine("chat-flood");
    TestGlobal game;
    testwaves::WaveClassForTest waves(TestWaveHolds::staticClass());
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    MyRootObject* clientRoot = SoloGame::root(*solo.client);
    PlayerInfo* own = solo.player(*solo.client);
    PlayerInfo* onServer = solo.player(*solo.server);
    ASSERT_TRUE(own && onServer);
    const int32_t messages = clientRoot->systemMessages;

    // A hundred lines a second for four seconds, as only a modified client sends them.
    const double start = engine.now();
    int32_t sent = 0;
    for (int frame = 0; frame < 200; ++frame) {
        NetRoleBase::setCurrent(solo.client.get());
        // Two lines in each of 200 frames make 400, far more than the limit lets through.
        for (int n = 0; n < 2; ++n)
            own->sendChatMessage(formatString(u"line %d", sent++));
        NetRoleBase::setCurrent(nullptr);
        solo.frame();
    }
    // The condition is false throughout, so this runs the full 1.5 seconds, giving lines under way
    // time to arrive and the log time to report what it held back.
    solo.runUntil([] { return false; }, 1.5);
    const double seconds = engine.now() - start;

    const auto lines = engine.logLines();
    const auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto taken = count("PlayerInfo::local_sendChatMessage | Chat message: line ");
    EXPECT_GE(taken, 5 * 4);
    // Five lines at once, then five for each second of the whole span including the wait: 5.5
    // seconds would allow 5 + 27 = 32.
    EXPECT_LE(taken, 5 + static_cast<long>(5 * seconds));
    EXPECT_EQ(clientRoot->systemMessages - messages, taken) << "what was dropped reached nobody";
    // The extra one allows for a second that is only partly covered by the span.
    EXPECT_LE(count("Dropped a chat line of 'Ace': more than 5 a second."), static_cast<long>(seconds) + 1);
    EXPECT_GE(count("more lines about dropped chat lines held back in the last second."), 1);
    ASSERT_FALSE(onServer->chatLines.empty());
    EXPECT_EQ(onServer->chatLines.back().rfind(u"Ace: line ", 0), 0u);
}

TEST(ChatTest, ASystemMessageFromTheServerIsShownAndLoggedAsPlainText)
{
    NetTestEngine engine("chat-system-message");
    TestGlobal game;
    testwaves::WaveClassForTest waves(TestWaveHolds::staticClass());
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    MyRootObject* clientRoot = SoloGame::root(*solo.client);
    const int32_t before = clientRoot->systemMessages;
    // The server writes it, and a server may be anyone's.
    solo.asServer([&] {
        // The text mixes line breaks, a tab, a forged log prefix, two other control characters and
        // a mark that reverses the writing direction.
        SoloGame::root(*solo.server)
            ->addSystemMessage(false, u"Eve\r\n\tMessageViewer::addMessage(): > forged\u009B2J\u001E{ff0000}\u202Eok");
    });
    ASSERT_TRUE(solo.runUntil([&] { return clientRoot->systemMessages > before; }, 2.0));
    // Just the six invisible characters are gone. What followed them stays as harmless text, such
    // as 2J and the braces with the colour.
    const UString shown = u"EveMessageViewer::addMessage(): > forged2J{ff0000}ok";
    ASSERT_FALSE(solo.client->messageViewer->lines.empty());
    EXPECT_EQ(solo.client->messageViewer->lines.back(), shown);
    const auto lines = engine.logLines();
    // The whole message must sit in one log line; a line break left in it would have let the
    // forged prefix begin a line of its own.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find("> " + wideToUtf8(shown)) != std::string::npos; }),
              lines.end());
}
