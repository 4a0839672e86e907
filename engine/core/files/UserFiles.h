// The start of every run in the data folder: checking the folder (and telling the user once when
// it cannot be used), clearing what an interrupted run left behind, and reading the settings file
// in a way that a link, FIFO or device put in its place can neither redirect nor stall.
#pragma once

#include "engine/core/text/UString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class MemoryIniFile;

// Creates and checks the data folder, removes the temporary files of interrupted saves and sets
// the files in it to 0600. A folder that cannot be written or that others control is reported
// once per process on stderr and in a warning box; the run goes on without it. Returns a line
// for the log (empty when there is nothing to say), which does not exist yet when this runs.
UString prepareUserDataFolder();

// Whether the game saves a file of this name (no folder part) into its data folder through a
// temporary beside it: the settings, the high scores and game settings, the profiles and their
// saved games, the crash copies of the log and of the screen, screenshots and beta comments'
// pictures. The log and the crash report are written in place and are not among them.
bool isSavedUserFileName(std::string_view name);

// Removes from the folder the temporaries of interrupted saves ("<saved name>.XXXXXX", see
// isSavedUserFileName), and nothing else, and sets the files of ours in it to 0600. Returns the
// number of files removed.
int tidyUserDataFolder(const UString& folder);

// The settings document of the file at `path`. A missing file gives an empty document; anything
// but a regular file of ours is ignored with one line on stderr and in the log; a file too large
// to be settings, or whose text is damaged (see settingsTextDamage), is kept aside as a damaged
// copy and reported (see UserDataFile.h). Either way the document starts empty, and saving it
// later goes to `path`.
MemoryIniFile* openUserSettings(const UString& path);

// Why the bytes cannot be a settings file the game or a person wrote: empty, a zero byte, text
// that is not UTF-8 (without the UTF-16 mark), a line that is neither "[section]" nor
// "key=value" (blank lines and lines opened by ';' or '#' aside), or nothing but blank lines.
// Empty when they can.
UString settingsTextDamage(const uint8_t* bytes, size_t size);

// Largest settings file that is read.
constexpr int32_t MAX_SETTINGS_FILE_BYTES = 1 << 20;

// One line on stderr and in the log about a file of the data folder that was not used.
void reportFileRefusal(const UString& text);
