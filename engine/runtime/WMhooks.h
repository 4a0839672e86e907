// The window's hooks: what the window procedure passes on to the engine when the window system
// reports focus changes, mouse and touch input, and a typed character. The input hooks do nothing
// while there is no engine or the engine has no input object yet; the focus hooks need only the
// engine.
// The closing hook belongs to the program entry, which owns the game object.
#pragma once

#include "platform/Events.h"

#include <cstdint>

namespace WMhooks
{

void windowFocusGained();
void windowFocusLost();
// One 16-bit character code typed in the current frame, which the input object keeps for that frame
// only; the keyboard's own characters reach it in the record of its events, in step with its keys.
void keyChar(uint16_t code);
// Window pixel positions; buttons 0 left, 1 right, 2 middle.
void mouseMove(int x, int y);
void mouseDown(int x, int y, int button);
void mouseUp(int x, int y, int button);
void mouseWheel(int delta);
void touchDown(const platform::TouchInput& input);
void touchMove(const platform::TouchInput& input);
void touchUp(const platform::TouchInput& input);

// Passes one window record to its hook (everything but the close request, which the program
// entry handles).
void dispatch(const platform::WindowEvent& event);

} // namespace WMhooks
