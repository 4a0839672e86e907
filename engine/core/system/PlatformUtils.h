// The operating system as the engine sees it, in wide strings: identity texts, folders, file
// existence and copying, sleeping and the user's language. Text formatting and conversion
// live in UString.h.
#pragma once

#include "engine/core/text/UString.h"

#include <cstddef>

UString getPlatformName();
// "KZ5 v0.01BETA.a HQ2X": heads the log and is shown in the front end.
UString getVersionString();

// The user's private data home (see DataFolder.h), created when missing; "." when the system
// gives none. No trailing separator.
UString getCommonAppDataFolder();
// The program file's folder without a trailing separator; "." when unknown.
UString getProgramPathFolder();
// The same with a trailing "/".
UString getProgramDirectory();
// The program file's full path.
UString getProgramPath();
// "Unknown" when it cannot be read.
UString getCurrentDirectory();
UString getComputerName();
UString getUserName();

// True when the file can be opened for reading.
bool fileExistsOnDisk(const UString& path);
// Copies a file over the target through a temporary file and a rename; false on failure.
bool copyFile(const UString& from, const UString& to);
// Creates the folder when missing. The data lives in the user's own home, so a new folder is
// private to the user (mode 0700); existing folders are never widened.
void createFolderForAllUsers(const UString& path);
// Writes a file of user data safely (temporary file, flush to disk, rename over the old one).
// A failure is logged and returned; the old file is then left as it was.
bool writeUserFile(const UString& path, const void* data, size_t size);

void sleepMilliseconds(int milliseconds);
// ISO 639 code of the user's language ("en").
UString getUserLanguageCode();
