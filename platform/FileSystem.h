// Folders and whole-file writes on the local file system. User data is written to a
// temporary file in the target's folder, flushed to disk and renamed over the old file, so
// that a crash or a full disk leaves either the old or the new file, never a torn one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform
{

// Creates the folder (mode 0700) when it is missing; an existing folder keeps its access
// rights. True when the path is a folder afterwards.
bool createPrivateFolder(const std::string& path);

bool isRegularFile(const std::string& path);

// Replaces the file at `path` with the bytes, through a temporary file created exclusively
// (0600, random suffix) beside it. A link, FIFO, device or folder at `path`, or a folder that
// other users may write into but that is not ours, is refused. On failure the old file is left
// untouched, the temporary file removed and `error` (when given) says what failed.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Test seam: when set, called with the target path once half of the bytes are in the temporary
// file, before the rest is written, flushed and renamed (a test kills the process there).
using WriteFaultHook = void (*)(const std::string& path);
void setWriteFaultHook(WriteFaultHook hook);

// Copies `from` over `to` the same way.
bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error = nullptr);

// Renames the file `from` to `to` in one step, replacing a regular file there; nothing is copied, and
// a file that is open keeps its descriptor. Refused like `writeFileAtomically` when something
// other than a regular file stands at `to` or its folder is not trusted; on failure both names
// are left as they were and `error` says why.
bool renameFileOver(const std::string& from, const std::string& to, std::string* error = nullptr);

// Reads up to n bytes at `offset` of an open file without moving its position, so that readers
// can share one open file. The count read (short only at the end of the file), -1 on an error.
int64_t readFileAt(std::FILE* file, void* buffer, size_t n, int64_t offset);

} // namespace platform
