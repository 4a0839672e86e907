// The dialogs the program shows by itself: the fatal error box and the warning about a data
// folder it cannot use. The text always goes to stderr too; headless runs show no box.
#pragma once

#include <string>

namespace platform
{

// Blocks until the user closes the box. Text is UTF-8.
void showErrorMessage(const std::string& title, const std::string& text);
// The same as a warning: the program goes on once the box is closed.
void showWarningMessage(const std::string& title, const std::string& text);
// Makes the system mouse cursor visible again (after the game hid it).
void showSystemCursor();

} // namespace platform
