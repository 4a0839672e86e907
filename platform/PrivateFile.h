// Opening the files of the user's data folder so that nothing planted there can redirect or
// stall the game: a symbolic link is never followed, a FIFO or device is never waited on, a
// file or folder that belongs to someone else is refused, and what the game creates is 0600.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// An open file descriptor, or why there is none. `bRefused` tells that something other than a
// regular file of ours stood in the way (a link, FIFO, device, folder, a file or folder of
// another user); a plain missing file or a folder we may not write is not a refusal.
struct OpenedFile {
    int fd = -1;
    bool bRefused = false;
    int errorNumber = 0;
    std::string error;
    bool ok() const { return fd >= 0; }
};

// Opens an existing regular file for reading. Never blocks on a FIFO or a device. With
// `bPrivate`, the file must also be ours, sit in a folder that others cannot write, and not be a
// symbolic link; without it a link to a regular file is followed (shipped data may be linked).
OpenedFile openRegularFileForReading(const std::string& path, bool bPrivate);

// Creates or truncates a file for writing, mode 0600 (an old file is tightened to it), refusing
// a symbolic link, FIFO, device or folder in its place, a file of another user, and a folder that
// others may write into but that is not ours.
OpenedFile createPrivateFile(const std::string& path);

// What reading a whole file of the data folder found.
enum class ReadState {
    READ,      // `bytes` holds the whole file
    MISSING,   // nothing at the path
    REFUSED,   // a link, FIFO, device, folder or another user's file stands there; not read
    TOO_LARGE, // a regular file larger than the caller's limit; its size was looked at, not its bytes
    UNREADABLE // a regular file that could not be read to its end
};

struct FileContents {
    ReadState state = ReadState::MISSING;
    std::vector<uint8_t> bytes;
    // The file's size as the file system gives it (also for a file too large to read).
    int64_t size = 0;
    std::string error;
};

// Reads a whole private file (see `openRegularFileForReading`) of at most `maxBytes` bytes. The
// size is checked on the open descriptor before a byte is read, so a huge or sparse file costs
// nothing; a FIFO or device is never waited on.
FileContents readPrivateFile(const std::string& path, int64_t maxBytes);

// Moves the regular file at `path` aside as "<path>.damaged-<stamp>" (with "-2", "-3"... after the
// stamp when that name is taken: a kept copy is never replaced), mode 0600, then removes the
// oldest such copies of the same file beyond `keep` (the stamps sort by time). Returns the
// kept copy's path, or an empty string with `error` set when nothing was moved.
std::string keepDamagedFile(const std::string& path, const std::string& stamp, int keep, std::string* error);

// Closes a descriptor that one of the opens above returned.
void closeOpenedFile(int fd);

// True when only we decide what lies in the folder: it is ours, or nobody else may write into it.
bool isTrustedFolder(const std::string& folder);

// The folder part of a path ("." when it has none).
std::string folderOfPath(const std::string& path);

enum class FolderState {
    PRIVATE,    // exists, ours, not writable by others (perhaps after tightening)
    TIGHTENED,  // was group- or world-writable and has been set to 0700
    FOREIGN,    // writable by others and not ours: must not be used
    READ_ONLY,  // exists but cannot be written
    UNAVAILABLE // missing and cannot be created, or not a folder
};

// Creates the folder 0700 when it is missing; an existing folder that others may write into is
// set to 0700 when it is ours. Says what it found.
FolderState securePrivateFolder(const std::string& path);

// Whether the folder's owner writes a file of this name (no folder part) through
// `writeFileAtomically`.
using WrittenNameTest = std::function<bool(std::string_view name)>;

// Removes the temporary files that interrupted atomic writes left in the folder: regular files of
// ours named "<name>.XXXXXX" (six letters or digits, as `writeFileAtomically` makes them) where
// `isWrittenName` accepts <name>; any other file, however alike, is the user's and stays. Sets
// every regular file of ours that stays to 0600. Returns the number of files removed.
int tidyPrivateFolder(const std::string& folder, const WrittenNameTest& isWrittenName);

} // namespace platform
