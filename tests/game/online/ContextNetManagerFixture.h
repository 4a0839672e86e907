// What the matchmaking screen's tests share: the real game with one frame in a hundred drawn, the
// high-score screen counted, and screens opened and run until a condition holds (the game until the
// server holds the local player), with the log's lines looked up in order.
#pragma once

#include "game/online/ContextNetManager.h"
#include "game/session/MyRootObject.h"
#include "support/GameFixture.h"
#include "support/TestWaves.h"

#include <functional>
#include <string>
#include <vector>

namespace netmanagertest
{

struct ContextNetManagerTest : testsupport::GameFixture {
    void SetUp() override
    {
        GameFixture::SetUp();
        // No test here reads a pixel, and its games run for thousands of frames: only one in a
        // hundred reaches the rasterizer, as in the headless program (every frame still ticks,
        // renders and issues its draws).
        Zeq::get()->drawOneFrameIn = 100;
        ContextNetManager::openHighScoreScreen = [this] { ++highScoreScreens; };
    }
    void TearDown() override
    {
        ContextNetManager::openHighScoreScreen = nullptr;
        GameFixture::TearDown();
    }
    ContextNetManager* open(int32_t type, bool bFriends = false, bool bDoNotMatch = false)
    {
        auto* screen = new ContextNetManager(type, bFriends, bDoNotMatch);
        game->contextManager->addChildContext(screen);
        frame();
        return screen;
    }
    bool runUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // The screen's game from its start until the server (or the client) holds the local player's
    // record: that role's root, or null when that never comes.
    MyRootObject* playUntilTheServerHasThePlayer(ContextNetManager* screen) { return playUntilHeld(screen, true); }
    MyRootObject* playUntilTheClientHasThePlayer(ContextNetManager* screen) { return playUntilHeld(screen, false); }
    MyRootObject* playUntilHeld(ContextNetManager* screen, bool bServer)
    {
        MyRootObject* root = nullptr;
        const bool bIn = runUntil([&] {
            NetRole* role = bServer ? static_cast<NetRole*>(screen->server) : static_cast<NetRole*>(screen->client);
            root = role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
            return screen->state == ContextNetManager::STATE_PLAYING && root &&
                   root->findPlayerInfoByConnection(screen->client->hostUID);
        });
        return bIn ? root : nullptr;
    }
    bool isOpen(ContextNetManager* screen) const { return dynamic_cast<ContextNetManager*>(top()) == screen; }
    // The log's lines from `from` on that carry `text`, in order: the index after the last one, or -1.
    int expectInOrder(const std::vector<std::string>& texts, int from = 0)
    {
        const auto lines = engine->logLines();
        int at = from;
        for (const std::string& text : texts) {
            int found = -1;
            for (int i = at; i < int(lines.size()); ++i)
                if (lines[i].find(text) != std::string::npos) {
                    found = i;
                    break;
                }
            EXPECT_GE(found, 0) << "missing after line " << at << ": " << text;
            if (found < 0) return -1;
            at = found + 1;
        }
        return at;
    }
    bool has(const std::string& text) const
    {
        for (const std::string& line : engine->logLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    int highScoreScreens = 0;
    testwaves::WaveClassForTest waves{TestWaveHolds::staticClass()};
};

} // namespace netmanagertest
