// Reading the files the player's play has made in the data folder (settings, high scores,
// profiles, saved games) so that none is lost to damage: a file that cannot be used is moved aside
// as "<name>.damaged-<stamp>" before anything writes a new one, and the player is told which file,
// what was kept and that the defaults are in use, on stderr, in the log and on the first screen.
// Anything but a regular file of ours in a file's place is reported the same way and left alone.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <vector>

// Copies of one file's damaged versions that stay in the folder; older ones are removed.
constexpr int KEPT_DAMAGED_COPIES = 3;

enum class UserFileResult {
    LOADED,  // the bytes are there for the caller to check
    MISSING, // no file: the defaults, with nothing to say
    REFUSED, // a link, FIFO, device, folder or another user's file: reported, not read, not moved
    DAMAGED  // too large, unreadable: reported and kept aside (or held, see isUserFileHeld)
};

struct UserFileLoad {
    UserFileResult result = UserFileResult::MISSING;
    std::vector<uint8_t> bytes;
};

// Reads the whole file at `path`. A file larger than `maxBytes` is refused by its size, without
// reading it, and kept aside as damaged. `what` names the contents in messages ("settings").
UserFileLoad loadUserFile(const UString& path, int64_t maxBytes, const UString& what);

// The caller found the bytes of the file at `path` unusable for `reason`: the file is moved aside
// and the player told. When it cannot be moved, it is left in place and no save replaces it.
void keepDamagedUserFile(const UString& path, const UString& what, const UString& reason);

// The messages about damaged and refused files since the last call, for the first screen.
std::vector<UString> takeUserFileNotices();

// True when the file at `path` was found damaged but could not be kept aside: it must not be
// overwritten.
bool isUserFileHeld(const UString& path);

// The time as it appears in the names of kept copies: UTC, "20261213T111500Z".
UString damagedCopyStamp(int64_t secondsSinceEpoch);
