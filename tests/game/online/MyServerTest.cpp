// The game's roles: network ticks by game type, master-server datagrams kept from the host and
// handed to the matchmaking screen, failures reported to it, and which world is drawn.
#include "game/online/MyServer.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/input/ZeqInput.h"
#include "engine/net/NetRole.h"
#include "platform/KeyCodes.h"
#include "support/NetHarness.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace testsupport;

namespace
{

struct RecordingManager : NetManagerLink {
    void onInGameMasterServerPacket(Packet&) override { ++masterPackets; }
    void addMessage(const UString& text) override { messages.push_back(text); }
    int32_t masterPackets = 0;
    std::vector<UString> messages;
};

// Counts how often the world it sits in is drawn.
struct RenderCounter : ZeqBase {
    void render() override { ++renders; }
    int32_t renders = 0;
};

struct MyServerTest : ::testing::Test {
    MyServerTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        RuntimeClassManager::getInstance()->sortClasses();
    }
    NetTestEngine engine;
    TestGlobal testGlobal;
    RecordingManager manager;
};

} // namespace

TEST_F(MyServerTest, GamesOnOneMachineTickTheNetworkEveryFrame)
{
    struct Case {
        int32_t type;
        double period;
    };
    for (const Case& c : {Case{NetRole::GAME_LOCAL, 0.001}, Case{NetRole::GAME_LOCAL2, 0.001},
                          Case{NetRole::GAME_LAN, 0.05}, Case{NetRole::GAME_INTERNET, 0.05}}) {
        MyServer server(c.type, 4, nullptr, u"KZ5", 0.01, u"host");
        MyClient client(c.type, nullptr, u"KZ5", 0.01, u"Ace");
        NetRoleBase::setCurrent(nullptr);
        EXPECT_DOUBLE_EQ(server.tickPeriod, c.period) << c.type;
        EXPECT_DOUBLE_EQ(client.tickPeriod, c.period) << c.type;
    }
}

TEST_F(MyServerTest, MasterServerDatagramsGoToTheManagerAndNeverToTheHost)
{
    testGlobal.configuration.masterServer.setHostAddress(0x0A000001u);
    testGlobal.configuration.masterServer.setHostPort(27900);
    MyServer server(NetRole::GAME_INTERNET, 4, &manager, u"KZ5", 0.01, u"host");
    MyServer bare(NetRole::GAME_INTERNET, 4, nullptr, u"KZ5", 0.01, u"host");
    NetRoleBase::setCurrent(nullptr);
    Packet fromMaster(0, "\x01\x02", 2);
    fromMaster.address = testGlobal.configuration.masterServer;
    server.servicePacket(&fromMaster);
    EXPECT_EQ(manager.masterPackets, 1);
    // Without a manager it is dropped: the host would read it as a peer's datagram.
    bare.servicePacket(&fromMaster);
    EXPECT_EQ(manager.masterPackets, 1);

    // Another port of the same machine is an ordinary peer.
    Packet fromPeer(0, "\x01\x02", 2);
    fromPeer.address = testGlobal.configuration.masterServer;
    fromPeer.address.setHostPort(27901);
    EXPECT_FALSE(isFromMasterServer(fromPeer));
    EXPECT_TRUE(isFromMasterServer(fromMaster));

    server.onFailure(u"no route");
    ASSERT_EQ(manager.messages.size(), 1u);
    EXPECT_EQ(manager.messages[0], UString(u"SERVER failure: no route"));
}

TEST_F(MyServerTest, TheServersWorldIsDrawnOnlyWhileF3IsHeldInDebugMode)
{
    HeldKeys keys(engine);
    MyServer server(NetRole::GAME_LOCAL, 4, nullptr, u"KZ5", 0.01, u"host");
    MyClient client(NetRole::GAME_LOCAL, nullptr, u"KZ5", 0.01, u"Ace");
    NetRoleBase::setCurrent(nullptr);
    // Each role draws its children: in a game, the world's root object.
    auto* serverWorld = new RenderCounter;
    server.addChild(serverWorld);
    auto* clientWorld = new RenderCounter;
    client.addChild(clientWorld);

    struct Case {
        bool bRelease;
        std::vector<int32_t> held;
        int32_t serverDraws, clientDraws;
    };
    // The client's statistics overlay sits in the middle of the top edge.
    EXPECT_EQ(client.statisticsPosition, V3(0.0f, 240.0f, 0.0f));
    const Case cases[] = {{true, {}, 0, 1},
                          {true, {DIK_F3, DIK_F2}, 0, 1},
                          {false, {}, 0, 1},
                          {false, {DIK_F3}, 1, 1},
                          {false, {DIK_F2}, 0, 0}};
    for (const Case& c : cases) {
        engine.engine->bRelease = c.bRelease;
        keys.next({});
        for (int32_t code : c.held)
            engine.engine->pZeqInput->keyState[code] = 0x80;
        serverWorld->renders = clientWorld->renders = 0;
        server.render();
        client.render();
        NetRoleBase::setCurrent(nullptr);
        EXPECT_EQ(serverWorld->renders, c.serverDraws) << c.bRelease << c.held.size();
        EXPECT_EQ(clientWorld->renders, c.clientDraws) << c.bRelease << c.held.size();
    }
    engine.engine->bRelease = true;
}
