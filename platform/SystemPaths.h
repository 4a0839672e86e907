// Where the program, the user's data and the current folder are, and who and where the user
// is: the few facts about the process that the log header and the data folder need.
#pragma once

#include <string>

namespace platform
{

// Full path of the running program (/proc/self/exe); empty when it cannot be read.
std::string executablePath();
// Empty when it cannot be read.
std::string currentDirectory();
// The user's data home: $XDG_DATA_HOME when it is an absolute path, else the home folder and
// "/.local/share"; "." when there is no home folder. No trailing separator.
std::string userDataHome();
std::string hostName();
std::string userName();
// ISO 639 code of the user's messages locale ("de" from "de_DE.UTF-8"); "en" for the C locale.
std::string userLanguageCode();

} // namespace platform
