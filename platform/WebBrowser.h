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

} // namespace platform
