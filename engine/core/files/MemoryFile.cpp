// Whole files in memory.
#include "engine/core/files/MemoryFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/FileStream.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"

#include <memory>

// Holds a file's contents between load and purge and keeps the shared byte total in step with
// both. Construction either loads at once or, when deferring is asked for and files are being
// verified, only checks the file and leaves loading to a later call.
int32_t MemoryFile::residentBytes = 0;

MemoryFile::MemoryFile(int flags, const UString& name) : filename(name), pFiles(zeq ? zeq->pFileManager : nullptr)
{
    ZEQ_ASSERT(pFiles != nullptr);
    init(flags, zeq->bVerifyFiles);
}

MemoryFile::MemoryFile(FileManager& files, int flags, const UString& name, bool bVerifyFiles)
    : filename(name), pFiles(&files)
{
    init(flags, bVerifyFiles);
}

void MemoryFile::init(int flags, bool bVerifyFiles)
{
    if ((flags & DEFER_LOADING) && bVerifyFiles) {
        pFiles->verifyFile(filename);
        return;
    }
    load();
}

MemoryFile::~MemoryFile()
{
    purge();
}

int32_t MemoryFile::load()
{
    if (data.data) return 0;
    if (filename.empty()) return 0;
    data = pFiles->readWhole(filename);
    residentBytes += data.size;
    return data.size;
}

void MemoryFile::purge()
{
    if (!data.data) return;
    // Subtracted before the block is replaced, while its size is still known.
    residentBytes -= data.size;
    data = MemoryBlock();
}
