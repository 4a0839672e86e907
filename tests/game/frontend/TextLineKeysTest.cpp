// The keys that type into the game's three text lines, as a keyboard brings them to the input
// service: the chat line (what is typed while the chat key is held, before the strip shows), the
// open chat strip's edit box and a new player's name entry. A letter a line took is the line's:
// held on as the line closes, or pressed again with that press still waiting in the keyboard's
// record, it is never shown down to the readers of the game's keys until it is let go.
#include "game/frontend/gui/MenuEditBox.h"
#include "game/frontend/startup/ContextPlayerName.h"
#include "support/ChatGameFixture.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace text_line_keys_test
{

using testsupport::Peer;

// A key going down, typing `text` in the window (Return and Escape type their control characters
// themselves), or going up.
struct Stroke {
    SDL_Scancode key;
    bool bDown;
    const char* text;
};
Stroke press(SDL_Scancode key, const char* text = nullptr)
{
    return {key, true, text};
}
Stroke release(SDL_Scancode key)
{
    return {key, false, nullptr};
}

// One frame's strokes, in order.
using Strokes = std::vector<Stroke>;

struct TextLineKeysTest : testsupport::ChatGameFixture {
    ~TextLineKeysTest() override
    {
        nameEntry.reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // One frame as the program runs it: what the keyboard did since the last one read by the input
    // service, then the game and the screens over it, then the frame's characters forgotten.
    void frame(const Strokes& strokes)
    {
        for (const Stroke& s : strokes) {
            testsupport::pushKeyEvent(s.key, s.bDown,
                                      s.key == SDL_SCANCODE_RETURN   ? SDLK_RETURN
                                      : s.key == SDL_SCANCODE_ESCAPE ? SDLK_ESCAPE
                                                                     : SDLK_UNKNOWN);
            if (s.text) testsupport::pushTextEvent(s.text);
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input().update();
        game->frame();
        if (nameEntry) {
            nameEntry->tick(engine.now(), testsupport::PeerGame::FRAME);
            if (nameEntry->bDone) nameEntry.reset();
        }
        input().clearTypedCharacters();
    }

    std::unique_ptr<ContextPlayerName> nameEntry;
};

TEST_F(TextLineKeysTest, ALetterALineTookIsNoGameKeyUntilItIsLetGo)
{
    enum Line { CHAT, EDIT_BOX, NAME_ENTRY };
    const SDL_Scancode A = SDL_SCANCODE_A, T = SDL_SCANCODE_T, RETURN = SDL_SCANCODE_RETURN,
                       ESCAPE = SDL_SCANCODE_ESCAPE;
    const struct Row {
        const char* what;
        Line line;
        std::vector<Strokes> frames;
        // The key under watch and the frame from which it is the line's.
        int32_t letter;
        size_t from;
        // What the line held as it closed (the name entry's is the profile made).
        std::string text;
    } rows[] = {
        // The chat key held: what is typed before the strip shows.
        {"chat: a letter typed with T held, held on as Escape closes the strip",
         CHAT,
         {{press(T, "t")}, {press(A, "a")}, {release(T)}, {press(ESCAPE), release(ESCAPE)}, {}, {}, {release(A)}, {}},
         DIK_A,
         1,
         "a"},
        {"chat: T, a letter and T's release in one frame, the letter held on",
         CHAT,
         {{press(T, "t"), press(A, "a"), release(T)}, {}, {press(ESCAPE), release(ESCAPE)}, {}, {}, {release(A)}, {}},
         DIK_A,
         0,
         "a"},
        {"chat: a letter tapped and pressed again in one frame with T held, the second press waiting",
         CHAT,
         {{press(T, "t")},
          {press(A, "a"), release(A), press(A, "a")},
          {},
          {release(T)},
          {press(RETURN), release(RETURN)},
          {},
          {},
          {release(A)},
          {}},
         DIK_A,
         1,
         "aa"},
        // The strip open: T typed into it and held on, its release must not open the strip again.
        {"edit box: T typed into the strip, held on as Return sends it",
         EDIT_BOX,
         {{press(T, "t"), release(T)}, {}, {press(T, "t")}, {press(RETURN), release(RETURN)}, {}, {}, {release(T)}, {}},
         DIK_T,
         2,
         "t"},
        {"edit box: T and Return in one frame, T held on",
         EDIT_BOX,
         {{press(T, "t"), release(T)}, {}, {press(T, "t"), press(RETURN), release(RETURN)}, {}, {}, {release(T)}, {}},
         DIK_T,
         2,
         "t"},
        {"edit box: T tapped, pressed again and Return in one frame, the second press waiting",
         EDIT_BOX,
         {{press(T, "t"), release(T)},
          {},
          {press(T, "t"), release(T), press(T, "t"), press(RETURN), release(RETURN)},
          {},
          {},
          {},
          {release(T)},
          {}},
         DIK_T,
         2,
         "tt"},
        // The name entry: Enter makes the profile.
        {"name entry: a letter held on as Enter ends it",
         NAME_ENTRY,
         {{press(A, "a")}, {press(RETURN), release(RETURN)}, {}, {}, {release(A)}, {}},
         DIK_A,
         0,
         "a"},
        {"name entry: a letter and Enter in one frame, the letter held on",
         NAME_ENTRY,
         {{press(A, "a"), press(RETURN), release(RETURN)}, {}, {}, {release(A)}, {}},
         DIK_A,
         0,
         "a"},
        {"name entry: a letter tapped, pressed again and Enter in one frame, the second press waiting",
         NAME_ENTRY,
         {{press(A, "a"), release(A), press(A, "a"), press(RETURN), release(RETURN)}, {}, {}, {}, {release(A)}, {}},
         DIK_A,
         0,
         "aa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.line == NAME_ENTRY) nameEntry = std::make_unique<ContextPlayerName>(true);
        int opened = 0;
        std::string text;
        for (size_t f = 0; f < row.frames.size(); ++f) {
            const bool bOpen = strip() != nullptr;
            frame(row.frames[f]);
            opened += !bOpen && strip() ? 1 : 0;
            if (strip()) text = wideToUtf8(strip()->text);
            if (f < row.from) continue;
            EXPECT_FALSE(input().isKeyDown(row.letter)) << "frame " << f;
            EXPECT_FALSE(input().wasKeyPressed(row.letter)) << "frame " << f;
        }
        EXPECT_EQ(strip(), nullptr);
        EXPECT_EQ(nameEntry, nullptr);
        if (row.line == NAME_ENTRY) {
            EXPECT_EQ(wideToUtf8(testGlobal.profiles.getProfileName(testGlobal.profiles.current)), row.text);
        } else {
            EXPECT_EQ(opened, 1) << "the strip opened once";
            EXPECT_EQ(text, row.text);
        }
        nameEntry.reset();
        game->frames(5);
    }
}

} // namespace text_line_keys_test
