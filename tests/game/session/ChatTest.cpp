// A chat line travels from the player's client through the server to every peer's system
// messages, cut and cleaned, and is shown as plain text.
#include "game/frontend/gui/MessageViewer.h"
#include "game/online/MyServer.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "support/NetHarness.h"
#include "support/SoloGame.h"
#include "support/TestGlobal.h"
#include "support/TestWaves.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(ChatTest, ALineFromTheClientReachesTheSystemMessagesAsPlainText)
{
    NetTestEngine engine("chat-line");
    TestGlobal game;
    testwaves::WaveClassForTest waves(TestWaveHolds::staticClass());
    SoloGame solo(engine);
    ASSERT_TRUE(solo.playing());
    MyRootObject* clientRoot = SoloGame::root(*solo.client);
    const int32_t before = clientRoot->systemMessages;

    PlayerInfo* own = solo.player(*solo.client);
    ASSERT_NE(own, nullptr);
    NetRoleBase::setCurrent(solo.client.get());
    own->sendChatMessage(u"\x1b[31m%s%n " + UString(60, u'z'));
    NetRoleBase::setCurrent(nullptr);
    ASSERT_TRUE(solo.runUntil([&] { return clientRoot->systemMessages > before; }, 2.0));

    const auto& lines = solo.client->messageViewer->lines;
    ASSERT_FALSE(lines.empty());
    const UString& shown = lines.back();
    EXPECT_EQ(shown.rfind(u"Ace: ", 0), 0u);
    EXPECT_NE(shown.find(u"%s%n"), UString::npos);
    EXPECT_EQ(shown.find(u'\x1b'), UString::npos);
    EXPECT_LE(shown.size(), UString(u"Ace: ").size() + 40);
}
