// A local-network game of the game's own server and client over the emulated network, the chat key
// T, and the pause menu and chat strip that the root objects open: where the chat line, the strip
// and the keys that type into them are tried.
#pragma once

#include "engine/input/ZeqInput.h"
#include "game/frontend/ingame/ContextChatEntry.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/TestGlobal.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport
{

class ChatGameFixture : public ::testing::Test
{
public:
    ChatGameFixture() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name()), keys(engine)
    {
        testGlobal.configuration.chatKey = DIK_T;
        MyRootObject::pauseMenuFactory = [] { return new ContextPauseMenu(); };
        MyRootObject::chatEntryFactory = [](const UString& typedAhead) { return new ContextChatEntry(typedAhead); };
        PeerGameOptions options;
        options.gameType = NetRole::GAME_LAN;
        game = std::make_unique<PeerGame>(engine, true, options);
    }
    ~ChatGameFixture() override
    {
        game.reset();
        MyRootObject::pauseMenuFactory = nullptr;
        MyRootObject::chatEntryFactory = nullptr;
    }

    ZeqInput& input() const { return *engine.engine->pZeqInput; }
    // The client's open chat strip, or null.
    ContextChatEntry* strip() const { return dynamic_cast<ContextChatEntry*>(game->root(Peer::CLIENT)->chatEntry); }

    TestGlobal testGlobal;
    NetTestEngine engine;
    HeldKeys keys;
    std::unique_ptr<PeerGame> game;
};

} // namespace testsupport
