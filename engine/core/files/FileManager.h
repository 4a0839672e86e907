// The one door through which the engine and the game read their data files. A file is named
// by a relative path with forward slashes; while archives are in use it is looked up in the
// merged directory of the mounted WAD archives, otherwise it is read from disk, where a copy
// in the folder "override.hq2x/" takes precedence. Also writes archives (archive-building
// mode) and the checked blobs of the data folder.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/WadArchive.h"
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class DiskFile;
class FileStream;

// One mounted archive: holds its file open until the file manager goes.
class WadFile : public ZeqBase
{
public:
    explicit WadFile(std::unique_ptr<DiskFile> file);
    ~WadFile() override;
    std::unique_ptr<DiskFile> file;
};

class FileManager
{
    ZEQ_DECLARE_ROOT_CLASS(FileManager);

    FileManager();
    virtual ~FileManager();

    // A stream on the named file, its content size in `size`. Every failure is fatal.
    std::unique_ptr<FileStream> open(const UString& name, int32_t* size = nullptr);
    std::unique_ptr<FileStream> openDisk(const UString& name, int32_t* size = nullptr);
    std::unique_ptr<FileStream> openWad(const UString& name, int32_t* size = nullptr);
    // The whole contents of the named file, read (and inflated) straight into the block that
    // holds them. Every failure is fatal, as for `open`.
    MemoryBlock readWhole(const UString& name);

    bool fileExists(const UString& name);
    bool fileExistsDisk(const UString& name);
    bool fileExistsWad(const UString& name) const;
    void verifyFile(const UString& name);
    void verifyFileDisk(const UString& name);
    void verifyFileWad(const UString& name);

    // Mounts name + ".hq2x" once. Our shipped archives must be readable: a missing or damaged
    // one is fatal, naming the file.
    void useWad(const UString& name);
    // Writes the recorded entries of one archive and drops them from the directory.
    void saveSubWad(bool compress, const UString& wadName);
    void saveRecordedWads();
    // The number of mounted archives.
    int mountedCount() const;

    // The path a disk read of the name opens: the override copy when one can be read, else the
    // name itself, both resolved against `rootFolder`.
    UString getOverridePath(const UString& name);
    // A relative name resolved against `rootFolder`; an absolute path as it is.
    UString resolvePath(const UString& name) const;

    // Checked blobs in the data folder: written through a temporary file and a rename; read
    // back only under the same file name and version and with exactly `size` bytes. On a
    // failed load the destination is left untouched.
    bool saveBlob(const UString& folder, const UString& fileName, const UString& version, const void* data,
                  int32_t size);
    bool loadBlob(const UString& folder, const UString& fileName, const UString& version, void* destination,
                  int32_t size);
    static uint32_t makeBlobKey(const UString& fileName, const UString& version);

    bool bForceDisk = false;
    bool bCreateWad = false;
    bool bUseWad = true;
    std::unordered_map<UString, WadEntry> entries;
    UString currentWadName;
    // Parent of one WadFile per mounted archive.
    ZeqBase openedWads;
    // Where relative names, the override folder and written archives live: the program's
    // folder, so the game finds its data whatever the current directory is.
    UString rootFolder;

private:
    [[noreturn]] void failOpen(const UString& name);
    std::unique_ptr<DiskFile> openArchive(const UString& path);
    // The mounted archive at `path`, held open since it was mounted; null when it is not mounted.
    DiskFile* mountedArchive(const UString& path) const;
    // Reads an entry's contents into `out` from its archive, the mounted one when there is one.
    void readEntry(const WadEntry& entry, uint8_t* out);
    std::unordered_map<UString, DiskFile*> mountedFiles;
    // Names recorded in archive-building mode, in the order they were first read.
    std::vector<UString> recordedOrder;
};
