// `leveltool edit <file.lev>`: the game's engine and resource loader in a window (headless under
// KZ5_HEADLESS=1), then the level file as the game-wide edited level, shown as the only screen.
// A file without an editor context gets one. F5 writes the file back with the tool's writer and
// logs "Saved <file>."; closing the window with unsaved changes asks Save or Discard first, except
// when the frame limit (KZ5_QUIT_AFTER_FRAMES) closes it. F9 saves a screenshot as in the game.
#pragma once

#include <string>

namespace leveledit
{

// Runs the editor on the file until its window closes; the program's exit status (1 when the
// file cannot be read or used, or a switch is wrong).
int run(const std::string& path);

} // namespace leveledit
