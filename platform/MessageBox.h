// The one dialog the program shows by itself: the fatal error box. Headless runs (and any
// system where no box can be shown) print the title and text to stderr instead.
#pragma once

#include <string>

namespace platform
{

// Blocks until the user closes the box. Text is UTF-8.
void showErrorMessage(const std::string& title, const std::string& text);
// Makes the system mouse cursor visible again (after the game hid it).
void showSystemCursor();

} // namespace platform
