// The whole contents of one named file in memory, read through the file manager so that it
// comes from the mounted archives or from disk. Contents can be purged and loaded again; the
// class keeps the total of bytes that loaded memory files hold, for the debug overlay.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>

class FileManager;

// An object (not a registered class), so that a loaded file can be entered as a resource.
class MemoryFile : public ZeqBase
{
public:
    // Flag bit 1 defers loading while the engine verifies files: the file is only checked to
    // exist (fatal when it does not) and loaded by the first `load`.
    enum { DEFER_LOADING = 1 };

    // Reads through the engine's file manager, deferring as the engine's `bVerifyFiles` says.
    MemoryFile(int flags, const UString& name);
    // Reads through the given file manager (tools, tests, the file manager itself).
    MemoryFile(FileManager& files, int flags, const UString& name, bool bVerifyFiles = false);
    ~MemoryFile() override;
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Loads the contents when they are not loaded and returns their size; 0 when they
    // already were. A file that cannot be opened or read is fatal.
    int32_t load();
    void purge();
    bool isLoaded() const { return data.data != nullptr; }

    MemoryBlock data;
    bool bForeignMemory = false;
    UString filename;

    static int32_t residentBytes;

private:
    void init(int flags, bool bVerifyFiles);
    FileManager* pFiles;
};
