// Input scripts: what a script file may say and the message a bad line gets, the frames the keys
// go down and up in, the characters they type, and the events they put on SDL's queue.
#include "platform/InputScript.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using platform::InputScript;

// One frame's actions as "<key>:<d|u>[:<char>]" words, e.g. "A:d:97 RETURN:u".
std::string describe(const std::vector<InputScript::Action>& actions)
{
    std::string out;
    for (const InputScript::Action& a : actions) {
        if (!out.empty()) out += ' ';
        out += std::string(platform::keyNameOf(a.keyCode)) + (a.bDown ? ":d" : ":u");
        // A zero character means that the action types nothing, so the word then ends after the d
        // or u, as for Escape or a release.
        if (a.character) out += ":" + std::to_string(a.character);
    }
    return out;
}

TEST(InputScriptTest, KeyNamesAreThoseOfTheKeyCodesInAnyCase)
{
    EXPECT_EQ(platform::keyCodeFromName("Return"), DIK_RETURN);
    EXPECT_EQ(platform::keyCodeFromName("escape"), DIK_ESCAPE);
    EXPECT_EQ(platform::keyCodeFromName("LSHIFT"), DIK_LSHIFT);
    EXPECT_EQ(platform::keyCodeFromName("f9"), DIK_F9);
    EXPECT_EQ(platform::keyCodeFromName("Back"), DIK_BACK);
    // Names go without the DIK_ prefix. Zero is the answer for no such key, so a caller has to
    // test for it before using the code.
    EXPECT_EQ(platform::keyCodeFromName("DIK_RETURN"), 0);
    EXPECT_EQ(platform::keyCodeFromName("Retrun"), 0);
    EXPECT_EQ(platform::keyCodeFromName(""), 0);
    EXPECT_EQ(platform::keyNameOf(DIK_PAUSE), "PAUSE");
}

TEST(InputScriptTest, ReadsTimesKeysAndKindsSkippingCommentsAndBlankLines)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("# the intro\n\n1 Escape\n  2.50\tspace   # skip\n2.5 LShift down\n3 lshift UP\n", "s.txt", error))
        << error;
    ASSERT_EQ(script.lines.size(), 4u);
    // Comment and blank lines are skipped but still counted: "1 Escape" is the third line of the
    // text, and 3 is the number a message has to show.
    EXPECT_EQ(script.lines[0].number, 3);
    EXPECT_EQ(script.lines[0].keyCode, DIK_ESCAPE);
    EXPECT_EQ(script.lines[0].kind, InputScript::PRESS);
    EXPECT_EQ(script.lines[1].number, 4);
    EXPECT_DOUBLE_EQ(script.lines[1].seconds, 2.5);
    EXPECT_EQ(script.lines[1].keyCode, DIK_SPACE);
    EXPECT_EQ(script.lines[2].kind, InputScript::DOWN);
    EXPECT_EQ(script.lines[3].kind, InputScript::UP);
    // Parsing again replaces the four lines read before instead of adding to them, and a text
    // without a single line is a valid script.
    EXPECT_TRUE(script.parse("", "empty.txt", error));
    EXPECT_TRUE(script.lines.empty());
}

TEST(InputScriptTest, ABadLineIsNamedWithItsFileLineAndReason)
{
    // Each row holds one mistake and the whole message for it. Times and coordinates are plain
    // decimals, so a sign, an exponent or a point without digits after it is refused even where a
    // C number parser would take it. Line numbers count from 1 and include comments, as the row
    // starting with "# only" shows.
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"1 Escape\n2 Escape\n3 Retrun\n", "KZ5_INPUT_SCRIPT: f.txt:3: unknown key 'Retrun'"},
        {"x Return\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad number 'x'"},
        {"-1 Return\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad number '-1'"},
        {"1. Return\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad number '1.'"},
        {"1e3 Return\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad number '1e3'"},
        {"2 A\n1.5 B\n", "KZ5_INPUT_SCRIPT: f.txt:2: time going back ('1.5' after '2')"},
        {"1 A pressed\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad third word 'pressed' (down or up)"},
        {"1 A down now\n", "KZ5_INPUT_SCRIPT: f.txt:1: extra words from 'now'"},
        {"# only\n1\n", "KZ5_INPUT_SCRIPT: f.txt:2: no key name after '1'"},
        {"1 pointer 5\n", "KZ5_INPUT_SCRIPT: f.txt:1: pointer needs x and y"},
        {"1 pointer left 5\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad pointer x 'left'"},
        {"1 pointer 5 -6\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad pointer y '-6'"},
        {"1 pointer 5 6 7\n", "KZ5_INPUT_SCRIPT: f.txt:1: extra words from '7'"},
        {"1 MouseLeft twice\n", "KZ5_INPUT_SCRIPT: f.txt:1: bad third word 'twice' (down or up)"},
    };
    for (const auto& row : rows) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(row.text, "f.txt", error)) << row.text;
        EXPECT_EQ(error, row.message);
        // A failed parse leaves no lines at all: in the first row two good Escape lines come
        // before the bad one, and they must not be left to run as half a script.
        EXPECT_TRUE(script.lines.empty());
    }
    InputScript script;
    std::string error;
    const std::string missing = testsupport::makeTempDir("input-script") + "/none.txt";
    EXPECT_FALSE(script.load(missing, error));
    // Searching backwards from position 0 makes this a test of the message's beginning only; the
    // text after "cannot be read" is left open.
    EXPECT_EQ(error.rfind("KZ5_INPUT_SCRIPT: " + missing + ": cannot be read", 0), 0u) << error;
}

TEST(InputScriptTest, AScriptLongerThanAnyRealOneOrALineWithoutEndIsRefused)
{
    // Long comment lines, so that a whole mebibyte parses quickly: 1024 lines of 1024 bytes.
    const std::string comment = "#" + std::string(InputScript::MAX_LINE_BYTES - 2, '-') + "\n";
    std::string mebibyte;
    while (mebibyte.size() < InputScript::MAX_SCRIPT_BYTES)
        mebibyte += comment;
    // The loop stops at the first size not below the limit, so this holds only while the limit is
    // a multiple of the comment line's length. Without it the "one byte more" rows would not sit
    // exactly on the border.
    ASSERT_EQ(mebibyte.size(), InputScript::MAX_SCRIPT_BYTES);
    const std::string tooLong = std::string(InputScript::MAX_LINE_BYTES + 1, 'x');
    // "1 Return #" takes 10 bytes, so the dashes bring the line to exactly MAX_LINE_BYTES, its
    // line end not counted.
    const std::string longest = "1 Return #" + std::string(InputScript::MAX_LINE_BYTES - 10, '-');
    const struct {
        const char* name;
        std::string bytes;
        const char* reason; // nullptr: the file loads
    } rows[] = {
        {"whole-mebibyte.txt", mebibyte, nullptr},
        {"one-byte-more.txt", mebibyte + "\n", ":1025: script longer than 1 MiB"},
        {"key-after-it.txt", mebibyte + "2 Return\n", ":1025: script longer than 1 MiB"},
        {"longest-line.txt", longest + "\n", nullptr},
        // A line's end written as CR LF is an end, not a byte of the line: the longest line so
        // ended, alone, as the first of two, and with its CR the last byte of the reader's piece.
        {"longest-line-crlf.txt", longest + "\r\n", nullptr},
        {"longest-lines-crlf.txt", longest + "\r\n" + longest + "\r\n2 Escape\r\n", nullptr},
        {"longest-line-crlf-at-a-piece-end.txt", std::string(4096 - 1 - longest.size(), '\n') + longest + "\r\n",
         nullptr},
        {"one-byte-more-crlf.txt", "1 Escape\r\n" + longest + "-\r\n", ":2: line without end (longer than 1024 bytes)"},
        // A CR that ends nothing is a byte of its line.
        {"lone-cr.txt", longest + "\rx\n", ":1: line without end (longer than 1024 bytes)"},
        {"no-end.txt", tooLong, ":1: line without end (longer than 1024 bytes)"},
        {"zeros.txt", "1 Escape\n2 Escape\n" + std::string(5000, '\0'),
         ":3: line without end (longer than 1024 bytes)"},
        {"long-comment.txt", "1 Escape\n# " + tooLong + "\n2 Escape\n",
         ":2: line without end (longer than 1024 bytes)"},
    };
    const std::string dir = testsupport::makeTempDir("input-script-size");
    for (const auto& row : rows) {
        const std::string path = dir + "/" + row.name;
        testsupport::writeBytes(path, row.bytes);
        InputScript script;
        std::string error;
        if (!row.reason) {
            EXPECT_TRUE(script.load(path, error)) << row.name << ": " << error;
            // The same bytes have to pass by both ways in, from the file in pieces and as one
            // text, so the two cannot drift apart in what they count as a line end.
            EXPECT_TRUE(script.parse(row.bytes, path, error)) << row.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(script.load(path, error)) << row.name;
        EXPECT_EQ(error, "KZ5_INPUT_SCRIPT: " + path + row.reason);
        EXPECT_TRUE(script.lines.empty());
        // A text handed over whole is held to the same line length.
        if (row.bytes.size() <= InputScript::MAX_SCRIPT_BYTES) {
            // The rows over MAX_SCRIPT_BYTES do not get here, so this test fixes the script size
            // limit for load alone.
            EXPECT_FALSE(script.parse(row.bytes, path, error)) << row.name;
            EXPECT_EQ(error, "KZ5_INPUT_SCRIPT: " + path + row.reason);
        }
    }
}

// Each advance call stands for one frame at the given script time and returns what happens in it.
// The times are chosen just before, on and after those in the script.
TEST(InputScriptTest, APressGoesDownWhenItsTimeIsReachedAndUpInTheNextFrame)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 A\n1 A\n1 B\n2 Return down\n2.5 Return up\n", "s", error)) << error;
    EXPECT_EQ(describe(script.advance(0.99)), "");
    // The second A waits for a frame of its own, and B, written after it, waits with it.
    EXPECT_EQ(describe(script.advance(1.0)), "A:d:97");
    // The release takes this frame for itself although the second A is already due. Down and up of
    // one key in the same frame would be lost on a game that only looks at the key state once a
    // frame.
    EXPECT_EQ(describe(script.advance(1.01)), "A:u");
    EXPECT_EQ(describe(script.advance(1.02)), "A:d:97 B:d:98");
    EXPECT_EQ(describe(script.advance(1.03)), "A:u B:u");
    EXPECT_FALSE(script.finished());
    EXPECT_EQ(describe(script.advance(2.4)), "RETURN:d:13");
    // A key put down by a "down" line stays down over later frames, unlike a press, whose release
    // comes by itself in the next one. Only the "up" line at 2.5 ends it.
    EXPECT_EQ(describe(script.advance(2.45)), "");
    EXPECT_EQ(describe(script.advance(2.6)), "RETURN:u");
    EXPECT_TRUE(script.finished());
}

TEST(InputScriptTest, KeysTypeTheirCharactersUpperCaseWhileAScriptedShiftIsDown)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 A\n0 7\n0 Space\n0 Back\n0 Escape\n1 RShift down\n1 N\n2 RShift up\n3 N\n", "s", error))
        << error;
    // Different keys due at the same time share a frame, in script order. Back types the control
    // character 8, while Escape types nothing.
    EXPECT_EQ(describe(script.advance(0.0)), "A:d:97 7:d:55 SPACE:d:32 BACK:d:8 ESCAPE:d");
    EXPECT_EQ(describe(script.advance(0.5)), "A:u 7:u SPACE:u BACK:u ESCAPE:u");
    // The Shift line comes before N and takes effect within the same frame, so N types 78, 'N'.
    // Once RShift is up again, the same key types 110, 'n'.
    EXPECT_EQ(describe(script.advance(1.0)), "RSHIFT:d N:d:78");
    EXPECT_EQ(describe(script.advance(1.5)), "N:u");
    EXPECT_EQ(describe(script.advance(2.0)), "RSHIFT:u");
    EXPECT_EQ(describe(script.advance(3.0)), "N:d:110");
}

TEST(InputScriptTest, ActionsReachSdlsQueueAsAKeyboardsEventsAndText)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left over from starting SDL or from an earlier test would otherwise be counted and
    // shift the indices checked below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 A\n0 Return\n", "s", error)) << error;
    for (const InputScript::Action& action : script.advance(0.0))
        InputScript::push(action, 7);
    for (const InputScript::Action& action : script.advance(0.1))
        InputScript::push(action, 7);
    // There is room for more than the five events expected, so that a surplus event shows up in
    // the count instead of staying unseen in the queue.
    std::vector<SDL_Event> events(8);
    const int n = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The first frame gives three events, as A's press brings a text event with it and Return's
    // does not; the second frame gives the two releases.
    ASSERT_EQ(n, 5);
    EXPECT_EQ(events[0].type, uint32_t(SDL_KEYDOWN));
    EXPECT_EQ(events[0].key.keysym.scancode, SDL_SCANCODE_A);
    EXPECT_EQ(events[0].key.keysym.sym, SDLK_a);
    EXPECT_EQ(events[0].key.windowID, 7u);
    EXPECT_EQ(events[1].type, uint32_t(SDL_TEXTINPUT));
    EXPECT_STREQ(events[1].text.text, "a");
    // Return types its character through the key event alone.
    EXPECT_EQ(events[2].type, uint32_t(SDL_KEYDOWN));
    EXPECT_EQ(events[2].key.keysym.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(events[3].type, uint32_t(SDL_KEYUP));
    EXPECT_EQ(events[3].key.keysym.scancode, SDL_SCANCODE_A);
    EXPECT_EQ(events[4].type, uint32_t(SDL_KEYUP));
    EXPECT_EQ(events[4].key.keysym.scancode, SDL_SCANCODE_RETURN);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The script's coordinates and the pixels in the events are kept apart: the caller turns one into
// the other and hands the result to pushPointer.
TEST(InputScriptTest, PointerLinesAndMouseButtonsReachSdlsQueueAtTheWindowPixelsGiven)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 pointer 400 240.5\n0 mouseleft\n0.5 MouseRight down\n0.5 Pointer 10 20\n"
                             "0.5 MouseMiddle\n",
                             "s", error))
        << error;
    ASSERT_EQ(script.lines.size(), 5u);
    EXPECT_EQ(script.lines[0].keyCode, InputScript::POINTER_CODE);
    EXPECT_FLOAT_EQ(script.lines[0].x, 400.0f);
    EXPECT_FLOAT_EQ(script.lines[0].y, 240.5f);
    // Buttons are numbered left 0, right 1, middle 2 here, whereas SDL counts left 1, middle 2,
    // right 3. The expected events below therefore check the translation too; adding one would
    // swap right and middle.
    EXPECT_EQ(script.lines[1].button, 0);
    EXPECT_EQ(script.lines[2].button, 1);
    EXPECT_EQ(script.lines[2].kind, InputScript::DOWN);
    EXPECT_EQ(script.lines[4].button, 2);

    // Frame by frame: the pointer and the left button together, the left button's release in
    // the next frame; then the right button held, a move and a middle click.
    const struct {
        double seconds;
        // These pixels deliberately differ from the script's 400, 240.5 and 10, 20, so an event
        // carrying the script's own numbers would fail.
        int windowX, windowY;
    } frames[] = {{0.0, 100, 200}, {0.1, 100, 200}, {0.5, 7, 9}, {0.6, 7, 9}};
    std::vector<InputScript::Action> sent;
    for (const auto& f : frames)
        for (const InputScript::Action& action : script.advance(f.seconds)) {
            ASSERT_TRUE(InputScript::isPointerAction(action));
            InputScript::push(action, 7); // keys only: nothing
            InputScript::pushPointer(action, 7, f.windowX, f.windowY);
            sent.push_back(action);
        }
    // Two actions in the first frame, one in the second, three in the third and one in the last.
    // The right button has no "up" line, so no release of it is among them.
    ASSERT_EQ(sent.size(), 7u);
    std::vector<SDL_Event> events(16);
    const int n = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // One event for each action: had push queued anything for a pointer action as well, there
    // would be more than seven.
    ASSERT_EQ(n, 7);
    const struct {
        uint32_t type;
        int button;
        int x, y;
    } expected[] = {
        {SDL_MOUSEMOTION, 0, 100, 200},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 9},
        {SDL_MOUSEMOTION, 0, 7, 9},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 7, 9},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 7, 9},
    };
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        // SDL_Event is a union, so the type decides which member may be read; the button column
        // means nothing for a motion.
        if (expected[i].type == SDL_MOUSEMOTION) {
            EXPECT_EQ(events[i].motion.windowID, 7u);
            EXPECT_EQ(events[i].motion.x, expected[i].x);
            EXPECT_EQ(events[i].motion.y, expected[i].y);
        } else {
            EXPECT_EQ(events[i].button.windowID, 7u);
            EXPECT_EQ(events[i].button.button, expected[i].button);
            EXPECT_EQ(events[i].button.x, expected[i].x);
            EXPECT_EQ(events[i].button.y, expected[i].y);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
