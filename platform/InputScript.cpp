// Input scripts.
#include "platform/InputScript.h"

#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform
{

namespace
{

// Opens the error messages of both load and parse.
const char* const SWITCH = "KZ5_INPUT_SCRIPT";

// A decimal >= 0: digits, optionally a point and more digits.
bool readSeconds(const std::string& word, double& out)
{
    // Checks the shape by hand because strtod alone would also take signs, exponents, hex, "inf"
    // and "nan". "2" and "1.5" pass; ".5", "5." and "-1" don't. Pointer positions go through the
    // same test.
    size_t i = 0, digits = 0;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    if (i < word.size() && word[i] == '.') {
        ++i;
        size_t fraction = 0;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') {
            ++i;
            ++fraction;
        }
        if (fraction == 0) return false;
    }
    if (i != word.size()) return false;
    out = std::strtod(word.c_str(), nullptr);
    return true;
}

// The mouse buttons' names in scripts, lower case, by button number.
const char* const MOUSE_BUTTON_NAMES[] = {"mouseleft", "mouseright", "mousemiddle"};
// SDL's buttons by our numbers.
constexpr uint8_t SDL_BUTTONS[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};

// The cast matters because std::tolower is undefined for the negative values a plain char may
// have.
std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The keys that type a letter, in alphabetical order.
constexpr int LETTER_KEYS[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                 DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                 DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
// Indexed by the digit itself, so 0 comes first; typedCharacter and keycodeOf add the index to
// '0'.
constexpr int DIGIT_KEYS[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};

// Streams need not set errno, so a 0 is reported as a general I/O error and not as success. The
// constant false lets load return the call directly.
bool cannotRead(const std::string& path, std::string& error)
{
    error = std::string(SWITCH) + ": " + path + ": cannot be read (" + std::strerror(errno ? errno : EIO) + ")";
    return false;
}

// Shared by load, which finds an overlong line while still reading, and parse, which also takes
// texts that never went through load.
std::string lineWithoutEnd()
{
    return "line without end (longer than " + std::to_string(InputScript::MAX_LINE_BYTES) + " bytes)";
}

std::string scriptTooLong()
{
    return "script longer than " + std::to_string(InputScript::MAX_SCRIPT_BYTES / (1024 * 1024)) + " MiB";
}

} // namespace

// Checks only sizes while reading and leaves the meaning of the lines to parse. A script refused
// here never reaches parse, so the lines of an earlier script stay as they were.
bool InputScript::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return cannotRead(path, error);
    }
    // Read in bounded pieces, so that an endless file (a device, a pipe) or a huge one is refused
    // after at most MAX_SCRIPT_BYTES instead of filling the memory.
    std::string text;
    // Counts lines from 1 as the bytes go by, so a refusal can name the line it stopped in.
    int number = 1;
    size_t lineLength = 0;
    auto refuse = [&](const std::string& reason) {
        error = std::string(SWITCH) + ": " + path + ":" + std::to_string(number) + ": " + reason;
        return false;
    };
    // A CR is a byte of its line only when no LF follows it: CR LF ends a line as LF does.
    bool bReturnHeld = false;
    char piece[4096];
    // The last piece is usually short, which makes read fail although bytes arrived; gcount lets
    // that piece through, and the next round ends the loop.
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        const size_t count = static_cast<size_t>(in.gcount());
        for (size_t i = 0; i < count; ++i) {
            // The sum is the byte's offset in the file. A file of exactly MAX_SCRIPT_BYTES passes,
            // and one byte more is refused.
            if (text.size() + i == MAX_SCRIPT_BYTES) return refuse(scriptTooLong());
            if (piece[i] == '\n') {
                ++number;
                lineLength = 0;
                bReturnHeld = false;
                continue;
            }
            // A held CR is counted here, once the next byte proves not to be LF. In "a", CR, LF
            // the line's length is 1; in "a", CR, "b" the CR is counted on reaching "b", and the
            // length is 3. A CR that ends the file stays uncounted, which agrees with parse.
            if (bReturnHeld && ++lineLength > MAX_LINE_BYTES) return refuse(lineWithoutEnd());
            bReturnHeld = piece[i] == '\r';
            if (!bReturnHeld && ++lineLength > MAX_LINE_BYTES) return refuse(lineWithoutEnd());
        }
        text.append(piece, count);
    }
    // Tells a real read error from the plain end of the file, which does not set bad().
    if (in.bad()) {
        return cannotRead(path, error);
    }
    return parse(text, path, error);
}

bool InputScript::parse(const std::string& text, const std::string& fileName, std::string& error)
{
    // Starts the playback over with the new text. A failing line clears the list again, so a bad
    // script plays nothing at all instead of its first half.
    lines.clear();
    next = 0;
    frame = 0;
    pendingUps.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    double previous = 0.0;
    std::string previousWord = "0";
    auto fail = [&](const std::string& reason) {
        error = std::string(SWITCH) + ": " + fileName + ":" + std::to_string(number) + ": " + reason;
        lines.clear();
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        // The CR of a CR LF end is no byte of the line.
        const bool bCrLf = !raw.empty() && raw.back() == '\r';
        // Measured before the comment is cut off, so a long comment counts towards the limit as it
        // does in load.
        if (raw.size() - (bCrLf ? 1 : 0) > MAX_LINE_BYTES) return fail(lineWithoutEnd());
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> word;
        for (std::string w; words >> w;)
            word.push_back(w);
        if (word.empty()) continue;
        Line line;
        line.number = number;
        if (!readSeconds(word[0], line.seconds)) return fail("bad number '" + word[0] + "'");
        // Equal times are allowed, which is how several keys go down in one frame. The message
        // quotes both times as the script wrote them.
        if (line.seconds < previous) return fail("time going back ('" + word[0] + "' after '" + previousWord + "')");
        if (word.size() < 2) return fail("no key name after '" + word[0] + "'");
        line.keyName = word[1];
        const std::string lower = lowerCase(word[1]);
        if (lower == "pointer") {
            double x = 0.0, y = 0.0;
            if (word.size() < 4) return fail("pointer needs x and y");
            if (!readSeconds(word[2], x)) return fail("bad pointer x '" + word[2] + "'");
            if (!readSeconds(word[3], y)) return fail("bad pointer y '" + word[3] + "'");
            if (word.size() > 4) return fail("extra words from '" + word[4] + "'");
            // Takes a key code's place, so advance holds back a second pointer move in one frame
            // just as it does a repeated key.
            line.keyCode = POINTER_CODE;
            line.x = static_cast<float>(x);
            line.y = static_cast<float>(y);
            previous = line.seconds;
            previousWord = word[0];
            lines.push_back(line);
            continue;
        }
        for (int b = 0; b < 3; ++b)
            if (lower == MOUSE_BUTTON_NAMES[b]) line.button = b;
        if (line.button >= 0) {
            // Gives left -10, right -11 and middle -12: each button has a code of its own, and
            // none can meet a real key's positive code.
            line.keyCode = MOUSE_BUTTON_CODE - line.button;
        } else {
            line.keyCode = keyCodeFromName(word[1]);
            if (line.keyCode == 0) return fail("unknown key '" + word[1] + "'");
            // Refused while loading, because push would drop such a key without a word in the
            // middle of a run.
            if (sdlScancodeOf(line.keyCode) == 0) return fail("key '" + word[1] + "' has no key on this keyboard");
        }
        // Without a third word the line keeps Line's default kind, PRESS, and advance adds the
        // release itself.
        if (word.size() >= 3) {
            const std::string kind = lowerCase(word[2]);
            if (kind == "down")
                line.kind = DOWN;
            else if (kind == "up")
                line.kind = UP;
            else
                return fail("bad third word '" + word[2] + "' (down or up)");
        }
        if (word.size() > 3) return fail("extra words from '" + word[3] + "'");
        previous = line.seconds;
        previousWord = word[0];
        lines.push_back(line);
    }
    return true;
}

// Shift changes letters only; a digit key types its digit with or without it.
uint16_t InputScript::typedCharacter(int keyCode) const
{
    const bool bShift = bLeftShift || bRightShift;
    for (int i = 0; i < 26; ++i)
        if (LETTER_KEYS[i] == keyCode) return uint16_t((bShift ? 'A' : 'a') + i);
    for (int i = 0; i < 10; ++i)
        if (DIGIT_KEYS[i] == keyCode) return uint16_t('0' + i);
    switch (keyCode) {
    case DIK_SPACE:
        return ' ';
    case DIK_RETURN:
        return 13;
    case DIK_BACK:
        return 8;
    default:
        return 0;
    }
}

// Follows scripted Shift keys only, left and right apart, so letting go of one while the other is
// held keeps the letters upper case.
void InputScript::noteShift(int keyCode, bool bDown)
{
    if (keyCode == DIK_LSHIFT) bLeftShift = bDown;
    if (keyCode == DIK_RSHIFT) bRightShift = bDown;
}

// Sends the releases due from earlier frames, then the lines whose time has come. Two "1.0 A"
// lines take four frames: down, up, down, up, since the second line waits while its key is in
// `used`.
std::vector<InputScript::Action> InputScript::advance(double seconds)
{
    // Counted before anything else, so a release stored for frame + 1 falls due at the very next
    // call, whatever the clock reads.
    ++frame;
    std::vector<Action> out;
    std::vector<int> used;
    auto isUsed = [&](int code) { return std::find(used.begin(), used.end(), code) != used.end(); };
    for (auto it = pendingUps.begin(); it != pendingUps.end();) {
        if (it->frame > frame) {
            ++it;
            continue;
        }
        noteShift(it->action.keyCode, false);
        // A key released in this frame counts as used, so its next press waits a frame and the
        // program sees the key up in between.
        used.push_back(it->action.keyCode);
        out.push_back(it->action);
        it = pendingUps.erase(it);
    }
    // Stops at the first line that must wait, even if later lines are due and use other keys;
    // skipping ahead would change the script's order.
    while (next < lines.size() && lines[next].seconds <= seconds && !isUsed(lines[next].keyCode)) {
        const Line& line = lines[next++];
        Action action;
        action.line = line.number;
        action.keyCode = line.keyCode;
        action.keyName = line.keyName;
        action.kind = line.kind;
        action.bDown = line.kind != UP;
        action.button = line.button;
        action.bPointer = line.keyCode == POINTER_CODE;
        action.x = line.x;
        action.y = line.y;
        // Must run for each line in turn, since the characters of later lines depend on it: "1.0
        // LShift" followed by "1.0 A" goes down in one frame and types 'A'.
        noteShift(line.keyCode, action.bDown);
        if (action.bDown) action.character = typedCharacter(line.keyCode);
        used.push_back(line.keyCode);
        out.push_back(action);
        // A pointer line also has the kind PRESS, but a move has nothing to release. The copy
        // keeps the line's number, key name and button, and loses the character so that the
        // release types nothing.
        if (line.kind == PRESS && !action.bPointer) {
            Action up = action;
            up.bDown = false;
            up.bFromLine = false;
            up.character = 0;
            pendingUps.push_back(PendingUp{up, frame + 1});
        }
    }
    return out;
}

int InputScript::sdlScancodeOf(int keyCode)
{
    // Stops the pseudo codes of the pointer and the mouse buttons, which are negative, and the 0
    // of an unknown name.
    if (keyCode <= 0) return 0;
    // Searches scanCodeForSdl backwards, so the two directions can't disagree; if several scan
    // codes share a key code, the lowest is returned.
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
        if (scanCodeForSdl(sc) == keyCode) return sc;
    return 0;
}

namespace
{
// The key code SDL reports with a scan code: the character keys' own characters, the rest as SDL
// names them by default.
SDL_Keycode keycodeOf(int keyCode, SDL_Scancode sc)
{
    // Letters are reported in lower case even under Shift, as SDL does: the key code names the
    // key, and the typed text carries the case.
    for (int i = 0; i < 26; ++i)
        if (LETTER_KEYS[i] == keyCode) return SDL_Keycode('a' + i);
    for (int i = 0; i < 10; ++i)
        if (DIGIT_KEYS[i] == keyCode) return SDL_Keycode('0' + i);
    // These keys have control characters or the space as their key codes, whereas
    // SDL_SCANCODE_TO_KEYCODE would give the scan code with SDL's mask bit set.
    switch (sc) {
    case SDL_SCANCODE_RETURN:
        return SDLK_RETURN;
    case SDL_SCANCODE_BACKSPACE:
        return SDLK_BACKSPACE;
    case SDL_SCANCODE_ESCAPE:
        return SDLK_ESCAPE;
    case SDL_SCANCODE_TAB:
        return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
        return SDLK_SPACE;
    default:
        return SDL_SCANCODE_TO_KEYCODE(sc);
    }
}
} // namespace

void InputScript::pushPointer(const Action& action, uint32_t windowId, int windowX, int windowY)
{
    SDL_Event e{};
    if (action.bPointer) {
        e.type = SDL_MOUSEMOTION;
        e.motion.timestamp = SDL_GetTicks();
        e.motion.windowID = windowId;
        e.motion.x = windowX;
        e.motion.y = windowY;
        SDL_PushEvent(&e);
        return;
    }
    // Keeps the index within SDL_BUTTONS, and turns away key actions too, whose button is -1.
    if (action.button < 0 || action.button > 2) return;
    e.type = action.bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTONS[action.button];
    e.button.state = action.bDown ? SDL_PRESSED : SDL_RELEASED;
    // Each press goes out as a single click, however quickly two follow each other.
    e.button.clicks = 1;
    e.button.x = windowX;
    e.button.y = windowY;
    SDL_PushEvent(&e);
}

void InputScript::push(const Action& action, uint32_t windowId)
{
    if (isPointerAction(action)) return;
    const auto sc = static_cast<SDL_Scancode>(sdlScancodeOf(action.keyCode));
    // An action built by hand may carry a code without a key; lines from parse have already been
    // checked for this.
    if (sc == SDL_SCANCODE_UNKNOWN) return;
    // Zeroed first, so fields not set below, such as repeat and keysym.mod, read as 0.
    SDL_Event e{};
    e.type = action.bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = windowId;
    e.key.state = action.bDown ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = keycodeOf(action.keyCode, sc);
    SDL_PushEvent(&e);
    // Return and Back reach the program as the key event's characters; the others as text.
    if (!action.bDown || action.character < 32) return;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.timestamp = SDL_GetTicks();
    t.text.windowID = windowId;
    // The characters are plain ASCII, so one byte is valid UTF-8, and the zeroed event supplies
    // the terminator. The key event is queued first, so the program sees the key go down before
    // its text.
    t.text.text[0] = char(action.character);
    SDL_PushEvent(&t);
}

} // namespace platform
