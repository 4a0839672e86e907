// Opens a web address in the user's browser, or a document the program installed, through the
// desktop's opener (xdg-open), started directly without a shell so that nothing in the address is
// ever read as a command.
#pragma once

#include <string>

namespace platform
{

// Only http:// and https:// addresses and the absolute path of an existing regular file are
// opened; anything else (other programs' schemes, relative names, folders, text that would look
// like an option to the opener) is refused. Does not wait for the browser. True when the opener
// was started.
bool openWebAddress(const std::string& address);

// The address passes the rule above.
bool isOpenableWebAddress(const std::string& address);

// What the program's environment says about the ways a page can be shown.
struct OpenerEnvironment {
    std::string searchPath; // PATH
    std::string browser;    // BROWSER: commands, separated by ':'
    std::string desktop;    // XDG_CURRENT_DESKTOP: set in a desktop session
};
OpenerEnvironment currentOpenerEnvironment();

// Whether a page at the address can be shown once the program has closed: the address passes the
// rule above, the opener is on the search path, and something can show the page: the desktop's
// own opener (in a desktop session), a browser that BROWSER names, or one of the browsers the
// opener falls back to on the search path. Only absolute folders of the search path are looked in.
bool canOpenWebAddress(const std::string& address, const OpenerEnvironment& environment);
bool canOpenWebAddress(const std::string& address);

} // namespace platform
