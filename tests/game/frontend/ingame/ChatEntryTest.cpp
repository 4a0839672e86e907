// The chat strip in a network game of the game's own server and client over the emulated network:
// where it stands, typing into it wherever the pointer is, Return sending the line to every peer on
// its release (an empty line sends nothing), and Escape closing only the strip while the pause
// menu is open under it; and drawn on the real engine, its box's caption inside its panel.
#include "game/frontend/ingame/ContextChatEntry.h"

#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/runtime/WMhooks.h"
#include "game/frontend/gui/MenuEditBox.h"
#include "game/frontend/gui/MenuItem.h"
#include "game/frontend/ingame/ContextPauseMenu.h"
#include "game/player/PlayerInfo.h"
#include "game/session/MyRootObject.h"
#include "platform/KeyCodes.h"
#include "platform/MainWindow.h"
#include "support/ChatGameFixture.h"
#include "support/GameFixture.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"
#include "support/SdlEvents.h"
#include "support/TestGlobal.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace chat_entry_test
{

using testsupport::Peer;

struct ChatEntryTest : testsupport::ChatGameFixture {
    // One frame with these keys down (the last frame's stay as the previous state).
    void step(std::initializer_list<int32_t> down = {}, char16_t typed = 0)
    {
        keys.next(down);
        input().lastChar = typed;
        game->frame();
        input().lastChar = 0;
    }
    // One frame with these keys down in which these characters were typed, in order.
    void type(const std::vector<int32_t>& down, const UString& typed)
    {
        keys.next({});
        for (int32_t code : down)
            input().keyState[code] = 0x80;
        for (char16_t c : typed)
            input().noteTypedCharacter(c);
        game->frame();
        input().lastChar = 0;
        input().typedText.clear();
    }
    // A key pressed in one frame and released in the next.
    void press(int32_t key)
    {
        step({key});
        step();
    }
    int chatLines(const std::string& line) const
    {
        int n = 0;
        for (const std::string& entry : engine.logLines())
            n += entry.find(line) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(ChatEntryTest, TheStripStandsHalfOffTheBottomEdgeWithABoxOfAMessagesLength)
{
    // The box's frame, so that it has a width of its own.
    game->addSprite(u"gui-game-editbox", 512, 64, 2);
    press(DIK_T);
    ContextChatEntry* chat = strip();
    ASSERT_NE(chat, nullptr);
    const float h = 480.0f;
    EXPECT_FLOAT_EQ(chat->panel->position.y, -h / 2.0f);
    EXPECT_FLOAT_EQ(chat->editBox->position.x, 75.0f);
    EXPECT_FLOAT_EQ(chat->editBox->position.y, 30.0f - h / 2.0f);
    EXPECT_FLOAT_EQ(chat->editBox->frameWidth(), 400.0f);
    EXPECT_EQ(chat->editBox->maxLength, PlayerInfo::MAX_CHAT);
    EXPECT_TRUE(chat->editBox->alwaysHighlighted);
    EXPECT_EQ(chat->editBox->target, &chat->text);
    // Typing with the pointer anywhere, up to a message's 40 characters.
    input().setPointerPosition(V3(5.0f, 470.0f, 0.0f));
    for (int i = 0; i < 45; ++i)
        step({}, u'a' + char16_t(i % 26));
    EXPECT_EQ(chat->text.size(), 40u);
}

// The line takes what a message carries: a line of 38 characters goes out whole, and one typed on
// past 40 stops at 40 in the line; what the line shows is what every player reads.
TEST_F(ChatEntryTest, WhatTheLineShowsGoesOutWholeUpToAMessagesLength)
{
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"meet me at the left edge of the screen", u"meet me at the left edge of the screen"},
        {u"the bottom right corner is safe now, come over", u"the bottom right corner is safe now, com"},
    };
    for (const auto& row : rows) {
        // Named, not bound: a lambda below takes them.
        const char16_t* typed = row.first;
        const char16_t* sent = row.second;
        SCOPED_TRACE(wideToUtf8(typed));
        const auto lines = [&](const std::string& prefix) {
            const std::string whole = prefix + wideToUtf8(sent);
            return std::ranges::count_if(engine.logLines(), [&](const std::string& line) {
                return line.size() >= whole.size() &&
                       line.compare(line.size() - whole.size(), whole.size(), whole) == 0;
            });
        };
        press(DIK_T);
        ASSERT_NE(strip(), nullptr);
        type({}, typed);
        EXPECT_EQ(wideToUtf8(strip()->text), wideToUtf8(sent));
        press(DIK_RETURN);
        ASSERT_TRUE(game->runUntil([&] { return lines("MessageViewer::addMessage(): > Ace: ") == 1; }, 2.0));
        EXPECT_EQ(lines("Chat message: "), 1);
    }
}

TEST_F(ChatEntryTest, ReturnSendsTheLineOnItsReleaseAndAnEmptyLineSendsNothing)
{
    press(DIK_T);
    ASSERT_NE(strip(), nullptr);
    step({}, u'h');
    step({}, u'i');
    ASSERT_NE(strip(), nullptr);
    EXPECT_EQ(strip()->text, u"hi");
    step({DIK_RETURN});
    EXPECT_NE(strip(), nullptr) << "the press does nothing";
    step();
    // The server takes the line and shows it to every player.
    ASSERT_TRUE(game->runUntil([&] { return chatLines("MessageViewer::addMessage(): > Ace: hi") == 1; }, 2.0));
    EXPECT_EQ(chatLines("SERVER PlayerInfo::local_sendChatMessage | Chat message: hi"), 1);
    EXPECT_EQ(strip(), nullptr);

    press(DIK_T);
    ASSERT_NE(strip(), nullptr);
    press(DIK_RETURN);
    game->frames(20);
    EXPECT_EQ(strip(), nullptr);
    EXPECT_EQ(chatLines("Chat message: "), 1) << "nothing more was sent";
}

// What is typed after T goes down and before the line shows (it opens as T goes up) goes into the
// line: a letter typed while T is still held, several characters in one slow frame. T's own letter,
// its repeats while it is held and what came before it in its frame do not.
TEST_F(ChatEntryTest, KeysTypedAfterTheChatKeyBeforeTheLineShowsGoIntoIt)
{
    struct Frame {
        std::vector<int32_t> down;
        const char16_t* typed;
    };
    struct Row {
        const char* what;
        std::vector<Frame> frames;
        const char16_t* line;
    };
    const Row rows[] = {
        {"a letter while T is held, then a slow frame",
         {{{DIK_T}, u"t"}, {{DIK_T, DIK_A}, u"a"}, {{DIK_A}, u""}, {{}, u"t"}, {{}, u" the edge"}},
         u"at the edge"},
        {"one slow frame with T and what follows it", {{{DIK_T}, u"ta"}, {{}, u"t the"}}, u"at the"},
        {"T held until it repeats", {{{DIK_T}, u"t"}, {{DIK_T}, u"t"}, {{DIK_T}, u"tt"}, {{}, u""}}, u""},
        {"typed before T in its frame", {{{DIK_T}, u"xt"}, {{}, u"hi"}}, u"hi"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Frame& frame : row.frames)
            type(frame.down, frame.typed);
        ASSERT_NE(strip(), nullptr);
        EXPECT_EQ(wideToUtf8(strip()->text), wideToUtf8(row.line));
        press(DIK_ESCAPE);
        game->frames(5);
        ASSERT_EQ(strip(), nullptr);
    }
}

// The keys as a keyboard brings them (SDL's key events, read by the input service's own update), each
// pressed and released again before the frame that reads it, as a quick player types on a slow
// machine: T opens the line, what is typed goes into it and Return sends it; also all of it within
// one frame.
TEST_F(ChatEntryTest, KeysTappedWithinOneFrameOpenTheLineAndSendIt)
{
    struct Tap {
        std::vector<SDL_Scancode> keys;
        const char16_t* typed;
    };
    // One frame in which these keys were tapped, in order, typing these characters.
    const auto tappedFrame = [&](const Tap& tap) {
        for (SDL_Scancode k : tap.keys) {
            testsupport::pushKeyEvent(k, true);
            testsupport::pushKeyEvent(k, false);
        }
        for (const char16_t* c = tap.typed; *c; ++c)
            input().noteTypedCharacter(*c);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input().update();
        game->frame();
        input().lastChar = 0;
        input().typedText.clear();
    };
    struct Row {
        const char* what;
        std::vector<Tap> frames;
        std::string line;
    };
    const Row rows[] = {
        {"a frame for each",
         {{{SDL_SCANCODE_T}, u"t"},
          {{SDL_SCANCODE_H, SDL_SCANCODE_E}, u"he"},
          {{SDL_SCANCODE_Y}, u"y"},
          {{SDL_SCANCODE_RETURN}, u"\r"}},
         "hey"},
        {"all in one frame", {{{SDL_SCANCODE_T, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_RETURN}, u"thi\r"}}, "hi"},
    };
    int sent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Tap& tap : row.frames)
            tappedFrame(tap);
        // The keys go up, then stay up (the frames below leave them as the last update showed them).
        tappedFrame({{}, u""});
        tappedFrame({{}, u""});
        ++sent;
        EXPECT_TRUE(
            game->runUntil([&] { return chatLines("MessageViewer::addMessage(): > Ace: " + row.line) == 1; }, 2.0));
        EXPECT_EQ(chatLines("SERVER PlayerInfo::local_sendChatMessage | Chat message: " + row.line), 1);
        EXPECT_EQ(chatLines("Chat message: "), sent);
        EXPECT_EQ(strip(), nullptr);
    }
}

// With the line open, keys tapped within one frame as a keyboard brings them to the window (the
// window's records pumped through the hooks before each update, as the message loop does): O, T, T
// and Return send "ott", and the T typed into the line does not open it again once it has closed.
TEST_F(ChatEntryTest, KeysTypedIntoTheLineWithinOneFrameDoNotOpenItAgain)
{
    platform::MainWindow window;
    ASSERT_TRUE(window.create("chat", 0, 0, 800, 480)) << window.lastError();
    const uint32_t id = window.window()->id();
    const auto pumpedFrame = [&] {
        platform::WindowEvent e;
        while (window.pollEvent(e))
            if (e.type != platform::WindowEvent::CLOSE) WMhooks::dispatch(e);
        input().update();
        game->frame();
        input().lastChar = 0;
        input().typedText.clear();
    };
    pumpedFrame();
    press(DIK_T);
    ASSERT_NE(strip(), nullptr);
    testsupport::pushTypedKey(id, SDL_SCANCODE_O, SDLK_o, "o");
    testsupport::pushTypedKey(id, SDL_SCANCODE_T, SDLK_t, "t");
    testsupport::pushTypedKey(id, SDL_SCANCODE_T, SDLK_t, "t");
    testsupport::pushTypedKey(id, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
    int opened = 0;
    for (int f = 0; f < 20; ++f) {
        const bool bOpen = strip() != nullptr;
        pumpedFrame();
        opened += !bOpen && strip() ? 1 : 0;
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(strip(), nullptr);
    EXPECT_TRUE(game->runUntil([&] { return chatLines("MessageViewer::addMessage(): > Ace: ott") == 1; }, 2.0));
    EXPECT_EQ(chatLines("Chat message: "), 1);
}

TEST_F(ChatEntryTest, EscapeWithTheStripOpenClosesOnlyTheStripAndLeavesThePauseMenuOpen)
{
    game->player(Peer::CLIENT, Peer::CLIENT)->pendingKey = MyRootObject::KEY_ESCAPE;
    ASSERT_TRUE(game->runUntil([&] { return game->root(Peer::CLIENT)->contextOverlay != nullptr; }, 2.0));
    game->frames(30);
    press(DIK_T);
    ASSERT_NE(strip(), nullptr);
    press(DIK_ESCAPE);
    game->frames(30);
    EXPECT_EQ(strip(), nullptr);
    EXPECT_NE(game->root(Peer::CLIENT)->contextOverlay, nullptr);
    EXPECT_NE(game->root(Peer::SERVER)->contextOverlay, nullptr);
}

class ChatStripLook : public testsupport::GameFixture
{
};

TEST_F(ChatStripLook, TheBoxsCaptionStaysInsideThePanel)
{
    toMainMenu();
    ContextChatEntry chat;
    for (int i = 0; i < 30; ++i)
        chat.tick(double(i) / 60.0, 1.0 / 60.0);
    ZeqGraphics* g = zeq->pZeqGraphics;
    g->beginFrame();
    g->clear(0xff000000u);
    chat.render();
    std::unique_ptr<CapturedImage> image(g->captureBackBuffer());
    // The panel spans the screen less its margin; nothing is drawn left or right of it.
    const float w = float(g->screenWidth);
    const float panelLeft = (w - (w - ContextChatEntry::PANEL_MARGIN)) / 2.0f;
    const int leftEdge = int(panelLeft * float(image->width) / w) - 1;
    int outside = 0, drawn = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            if ((image->at(x, y) & 0x00ffffffu) == 0) continue;
            ++drawn;
            outside += x < leftEdge || x > image->width - 1 - leftEdge ? 1 : 0;
        }
    ASSERT_GT(drawn, 1000);
    EXPECT_EQ(outside, 0);
    // The caption is still there, left of the box.
    const int boxLeft =
        int((w / 2.0f + ContextChatEntry::BOX_X - chat.editBox->frameWidth() / 2.0f) * float(image->width) / w);
    int caption = 0;
    for (int y = image->height / 2; y < image->height; ++y)
        for (int x = leftEdge + 8; x < boxLeft - 4; ++x) {
            const uint32_t p = image->at(x, y);
            const unsigned r = (p >> 16) & 0xffu, g = (p >> 8) & 0xffu, b = p & 0xffu;
            // Blue, or white while highlighted.
            caption += (b > 180u && r < 100u && g > 100u) || std::min({r, g, b}) > 200u ? 1 : 0;
        }
    EXPECT_GT(caption, 200);
}

} // namespace chat_entry_test
