// Timed key presses read from a file and put on SDL's event queue as a keyboard would put them,
// so that a run without a player (KZ5_INPUT_SCRIPT=<file>) can drive the menus. One event a line:
//
//   <seconds> <key name> [down|up]      # a comment; blank lines are skipped
//   <seconds> pointer <x> <y>           # the mouse moves there (screen units, y from the bottom)
//
// Seconds are a decimal >= 0, never less than the line before, counted on a clock the caller
// gives each frame. Key names are those of KeyNames.h, in any case, and the mouse buttons
// MouseLeft, MouseRight and MouseMiddle. Without down or up the key is pressed: down in the first
// frame whose clock reaches the time, up in the next. Two events of one key (or of the pointer)
// never share a frame: a later one waits, and so do the lines after it. Pointer positions are
// decimals >= 0; the caller turns them into window pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

class InputScript
{
public:
    enum Kind { PRESS, DOWN, UP };

    // The pseudo key codes of the pointer and the mouse buttons (button b: MOUSE_BUTTON_CODE - b),
    // which take the place of a key code in a line and an action.
    static constexpr int POINTER_CODE = -1;
    static constexpr int MOUSE_BUTTON_CODE = -10;

    struct Line {
        int number = 0;
        double seconds = 0.0;
        int keyCode = 0;     // KeyCodes.h, or one of the pseudo codes
        std::string keyName; // as the script wrote it
        Kind kind = PRESS;
        int button = -1; // 0 left, 1 right, 2 middle; -1 a key or the pointer
        float x = 0.0f;  // a pointer line's position
        float y = 0.0f;
    };

    // One key going down or up in a frame.
    struct Action {
        int line = 0; // the script line it comes from
        int keyCode = 0;
        std::string keyName;
        bool bDown = false;
        // Whether it is the line's own event; false for the release that ends a press.
        bool bFromLine = true;
        Kind kind = PRESS;
        // What the key types going down (letters lower case, upper case while a scripted Shift is
        // down; digits; space; Return 13; Back 8); 0 for keys that type nothing.
        uint16_t character = 0;
        int button = -1;
        bool bPointer = false;
        float x = 0.0f;
        float y = 0.0f;
    };

    // No script a person writes comes near these; an endless or huge file is refused at them.
    static constexpr size_t MAX_SCRIPT_BYTES = size_t(1) << 20;
    static constexpr size_t MAX_LINE_BYTES = 1024;

    // Reads the file; false with the message ("KZ5_INPUT_SCRIPT: <file>:<line>: <reason>") when it
    // cannot be read, is longer than MAX_SCRIPT_BYTES, or a line does not parse or runs past
    // MAX_LINE_BYTES without its end.
    bool load(const std::string& path, std::string& error);
    // The same from a text, `fileName` naming it in the message.
    bool parse(const std::string& text, const std::string& fileName, std::string& error);

    // The actions of the next frame, whose clock reads `seconds`, in the order they happen. Called
    // once a frame.
    std::vector<Action> advance(double seconds);
    // Every line has been sent and every pressed key released.
    bool finished() const { return next >= lines.size() && pendingUps.empty(); }

    // The SDL scan code of a key code; 0 when SDL has no key for it.
    static int sdlScancodeOf(int keyCode);
    // Puts the action on SDL's event queue for the window: the key event, and for a key that
    // types, the typed text as the keyboard's text input would bring it.
    static void push(const Action& action, uint32_t windowId);
    // Puts a pointer or mouse-button action on SDL's event queue for the window: the motion to,
    // or the button going down or up at, the window pixel (windowX, windowY).
    static void pushPointer(const Action& action, uint32_t windowId, int windowX, int windowY);
    // Whether the action moves the pointer or a mouse button (pushPointer), not a key (push).
    static bool isPointerAction(const Action& action) { return action.bPointer || action.button >= 0; }

    std::vector<Line> lines;

private:
    struct PendingUp {
        Action action;
        long frame;
    };
    size_t next = 0;
    long frame = 0;
    std::vector<PendingUp> pendingUps;
    bool bLeftShift = false;
    bool bRightShift = false;

    uint16_t typedCharacter(int keyCode) const;
    void noteShift(int keyCode, bool bDown);
};

} // namespace platform
