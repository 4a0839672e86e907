// Whole files in memory.
#include "engine/core/files/MemoryFile.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/FileStream.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"

#include <memory>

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
    int32_t size = 0;
    std::unique_ptr<FileStream> stream = pFiles->open(filename, &size);
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    int32_t got = size > 0 ? stream->read(bytes.get(), size) : 0;
    if (got != size) ZEQ_ERROR(u"Failed to read file %s (%d of %d bytes).", filename.c_str(), got, size);
    stream.reset();
    data = MemoryBlock(bytes.get(), size);
    residentBytes += size;
    return size;
}

void MemoryFile::purge()
{
    if (!data.data) return;
    residentBytes -= data.size;
    data = MemoryBlock();
}
