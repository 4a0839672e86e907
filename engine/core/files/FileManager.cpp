// Opening files from the mounted archives or from disk, mounting archives, archive building
// and the checked blobs of the data folder.
#include "engine/core/files/FileManager.h"

#include "engine/core/files/FileStream.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/files/SaveBlob.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/system/ZeqServices.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// Finds files by name and hands them out as streams or whole blocks, from mounted archives when
// bUseWad is set and bForceDisk is not, and from disk otherwise. Mounting an archive copies its
// directory into one shared table of entries, which later opens search. When archives are being
// created, disk opens instead record their names under the current archive, and the destructor
// writes the recorded groups out. Saved blobs stand apart from all this: they are plain files
// whose key is made from the file name and a version.
ZEQ_REGISTER_CLASS_NO_FACTORY(FileManager, FileManager);

namespace
{

// A file under this folder takes the place of the disk file with the same relative name.
const UChar* const OVERRIDE_FOLDER = u"override.hq2x/";
const UChar* const WAD_SUFFIX = u".hq2x";

// The key of a name in the archives' directory, which holds names relative to the archive's top
// without a leading "./"; a name given as "./levels/a.lev" is the entry "levels/a.lev".
UString wadKey(const UString& name)
{
    size_t from = 0;
    // Repeated prefixes go too, so "././a.lev" becomes "a.lev", while "../a.lev" is left as it is.
    while (name.size() >= from + 2 && name[from] == u'.' && name[from + 1] == u'/')
        from += 2;
    return from == 0 ? name : name.substr(from);
}

// A raw archive entry as a stream of its own: positions count from the entry's first byte and
// reads stop at its end, so a reader never wanders into the next entry's bytes. Reads name
// their place in the archive, so that every stream can share the archive's one open file.
class WadEntryStream : public FileStream
{
public:
    WadEntryStream(DiskFile* archive, std::unique_ptr<DiskFile> owned, int32_t offset, int32_t size)
        : archive(archive), owned(std::move(owned)), offset(offset), size(size)
    {
    }

    int32_t read(void* buffer, int32_t n) override
    {
        if (n <= 0) return 0;
        // Cuts the request to what is left of the entry: with size 100 and position 90, a request
        // for 32 bytes reads 10, and the next one returns 0.
        int32_t count = std::min(n, size - position);
        if (count <= 0) return 0;
        int32_t got = archive->readAt(buffer, count, offset + position);
        // A failed read leaves the position where it was, so it can be tried again.
        if (got > 0) position += got;
        return got;
    }

    // Seeking outside the entry lands on its nearest end.
    void seek(int32_t to) override { position = std::clamp(to, 0, size); }

private:
    // Either borrowed from a mounted archive or pointing at the file in `owned`. A borrowed one is
    // deleted with the manager's list of archives, so the stream must be gone by then.
    DiskFile* archive;
    std::unique_ptr<DiskFile> owned; // an archive opened for this stream alone
    int32_t offset;
    int32_t size;
    int32_t position = 0;
};

bool isAbsolutePath(const UString& path)
{
    return !path.empty() && path[0] == u'/';
}

} // namespace

// Owns the open archive file; mountedFiles holds only a bare pointer to it.
WadFile::WadFile(std::unique_ptr<DiskFile> file) : file(std::move(file)) {}

WadFile::~WadFile() = default;

FileManager::FileManager() : rootFolder(getProgramFolder())
{
    ZEQ_LOG(u"Starting...");
}

// The recorded archives are written first, while the entries and their order still exist. The bare
// pointers in mountedFiles are then dropped before the files they point at are deleted.
FileManager::~FileManager()
{
    zeqLog(u"%d opened WAD files.", mountedCount());
    if (bCreateWad) saveRecordedWads();
    mountedFiles.clear();
    openedWads.deleteChildren();
    entries.clear();
}

// Joins the two parts without a separator, so rootFolder has to bring its own trailing slash.
UString FileManager::resolvePath(const UString& name) const
{
    if (isAbsolutePath(name) || rootFolder.empty()) return name;
    return rootFolder + name;
}

// Looks on disk at every call, so an override file counts as soon as it exists. Absolute names are
// never overridden.
UString FileManager::getOverridePath(const UString& name)
{
    if (!isAbsolutePath(name)) {
        UString overridePath = resolvePath(formatString(u"%s%s", OVERRIDE_FOLDER, name.c_str()));
        if (fileExistsOnDisk(overridePath)) return overridePath;
    }
    return resolvePath(name);
}

void FileManager::failOpen(const UString& name)
{
    // Taken before anything else, because the calls below may change errno.
    int error = errno;
    UString text = utf8ToWide(std::strerror(error));
    UString cwd = getCurrentDirectory();
    ZEQ_ERROR(u"Failed to open file %s (errno %d:%s, cwd %s)", name.c_str(), error, text.c_str(), cwd.c_str());
}

std::unique_ptr<FileStream> FileManager::open(const UString& name, int32_t* size)
{
    if (bUseWad && !bForceDisk) return openWad(name, size);
    return openDisk(name, size);
}

std::unique_ptr<FileStream> FileManager::openDisk(const UString& name, int32_t* size)
{
    UString path = getOverridePath(name);
    // Cleared so that a failure does not report an error left over from an earlier call.
    errno = 0;
    auto file = std::make_unique<DiskFile>(path, DiskFile::READ);
    if (!file->bOpen) failOpen(path);
    if (size) *size = file->size;
    // Records each name once, in the order of first opening and under the archive current at that
    // moment. Forced disk reads are left out, since saveSubWad makes them while it reads recorded
    // files back.
    if (bCreateWad && !bForceDisk) {
        if (entries.count(name)) {
            zeqLog(u"Skipping already existing file '%s' in wad creation.", name.c_str());
        } else {
            WadEntry entry;
            entry.filename = name;
            entry.wadFileName = currentWadName;
            entries.emplace(name, entry);
            recordedOrder.push_back(name);
        }
    }
    return file;
}

std::unique_ptr<DiskFile> FileManager::openArchive(const UString& path)
{
    errno = 0;
    auto file = std::make_unique<DiskFile>(path, DiskFile::READ);
    if (!file->bOpen) failOpen(path);
    return file;
}

// Expects the resolved path that useWad stored as the key. Null means the archive is not mounted,
// and the callers then open it for themselves.
DiskFile* FileManager::mountedArchive(const UString& path) const
{
    auto it = mountedFiles.find(path);
    return it == mountedFiles.end() ? nullptr : it->second;
}

// The caller provides room for entry.size bytes at `out`. An archive opened just for this read
// closes again on return.
void FileManager::readEntry(const WadEntry& entry, uint8_t* out)
{
    std::unique_ptr<DiskFile> owned;
    DiskFile* archive = mountedArchive(entry.wadFileName);
    if (!archive) {
        owned = openArchive(entry.wadFileName);
        archive = owned.get();
    }
    // The directory was checked against the archive's size when it was mounted, which bounds the
    // buffers; reading it again catches an archive that changed since.
    WadArchive reader(entry.wadFileName);
    if (!reader.readEntry(*archive, entry, out)) ZEQ_ERROR(u"%s", reader.error.c_str());
}

// A raw entry is read from the archive piece by piece as the stream is used, while a compressed
// one is unpacked whole into memory before the stream is returned.
std::unique_ptr<FileStream> FileManager::openWad(const UString& name, int32_t* size)
{
    auto it = entries.find(wadKey(name));
    if (it == entries.end()) ZEQ_ERROR(u"WAD entry %s not found.", name.c_str());
    const WadEntry& entry = it->second;
    if (size) *size = entry.size;
    if (!entry.isCompressed()) {
        DiskFile* archive = mountedArchive(entry.wadFileName);
        std::unique_ptr<DiskFile> owned;
        if (!archive) {
            owned = openArchive(entry.wadFileName);
            archive = owned.get();
        }
        // Moving `owned` does not move the file itself, so the bare pointer stays valid; for a
        // mounted archive `owned` is null.
        return std::make_unique<WadEntryStream>(archive, std::move(owned), entry.offset, entry.size);
    }
    // Filled whole by the inflation: no need to clear it first.
    const int32_t length = std::max(entry.size, 0);
    // The buffer is one byte longer than the entry, but the stream is given the entry's own
    // length.
    auto stream =
        std::make_unique<WadMemoryStream>(std::unique_ptr<uint8_t[]>(new uint8_t[size_t(length) + 1]), length);
    readEntry(entry, stream->data.get());
    return stream;
}

MemoryBlock FileManager::readWhole(const UString& name)
{
    MemoryBlock block;
    if (bUseWad && !bForceDisk) {
        auto it = entries.find(wadKey(name));
        if (it == entries.end()) ZEQ_ERROR(u"WAD entry %s not found.", name.c_str());
        block.allocate(it->second.size);
        if (it->second.size > 0) readEntry(it->second, block.data);
        return block;
    }
    int32_t size = 0;
    std::unique_ptr<FileStream> stream = openDisk(name, &size);
    block.allocate(size);
    // One read has to deliver everything, as a short count is treated as an error. An empty file
    // is not read at all and passes with 0 of 0 bytes.
    int32_t got = size > 0 ? stream->read(block.data, size) : 0;
    if (got != size) ZEQ_ERROR(u"Failed to read file %s (%d of %d bytes).", name.c_str(), got, size);
    return block;
}

int FileManager::mountedCount() const
{
    int count = 0;
    for (BasicLink* child = openedWads.firstChild; child; child = child->next)
        ++count;
    return count;
}

bool FileManager::fileExistsDisk(const UString& name)
{
    // Uses the same override lookup as openDisk, so both look at the same file.
    return fileExistsOnDisk(getOverridePath(name));
}

bool FileManager::fileExistsWad(const UString& name) const
{
    return entries.find(wadKey(name)) != entries.end();
}

bool FileManager::fileExists(const UString& name)
{
    if (bUseWad && !bForceDisk) return fileExistsWad(name);
    return fileExistsDisk(name);
}

void FileManager::verifyFileDisk(const UString& name)
{
    if (fileExistsDisk(name)) return;
    int error = errno;
    UString text = utf8ToWide(std::strerror(error));
    UString cwd = getCurrentDirectory();
    UString path = resolvePath(name);
    ZEQ_ERROR(u"File %s verification failed (errno %d:%s, cwd %s)", path.c_str(), error, text.c_str(), cwd.c_str());
}

void FileManager::verifyFileWad(const UString& name)
{
    if (!fileExistsWad(name)) ZEQ_ERROR(u"File '%s' does not exist.", name.c_str());
}

// Raises an error for a missing file instead of returning a result, and chooses archive or disk by
// the same test as open.
void FileManager::verifyFile(const UString& name)
{
    if (bUseWad && !bForceDisk)
        verifyFileWad(name);
    else
        verifyFileDisk(name);
}

void FileManager::useWad(const UString& name)
{
    UString wadName = name + WAD_SUFFIX;
    // Set before the early return because openDisk files its recorded names under it even when
    // nothing is mounted.
    currentWadName = wadName;
    if (bCreateWad || !bUseWad || entries.count(wadName)) return;

    UString path = resolvePath(wadName);
    std::unique_ptr<DiskFile> file = openArchive(path);
    WadEntry self;
    self.filename = wadName;
    self.wadFileName = path;
    // The archive's own name goes into the table as a marker, which makes a second useWad of the
    // same archive return early.
    entries.emplace(wadName, self);

    WadArchive archive(path);
    if (!archive.readDirectory(*file, file->size)) ZEQ_ERROR(u"%s", archive.error.c_str());

    bool bLog = zeq && !zeq->bRelease;
    for (WadEntry& entry : archive.entries) {
        if (bLog)
            zeqLog(u"%s WAD contents: %s @ %d (%d/%d bytes) %s", wadName.c_str(), entry.filename.c_str(), entry.offset,
                   entry.size, entry.storedSize, entry.isCompressed() ? u"COMPRESSED" : u"OK");
        // The key is copied out first because the entry it comes from is moved in the same call.
        // emplace keeps an existing entry, so when two archives hold the same name, the one
        // mounted first wins.
        UString key = entry.filename;
        entries.emplace(std::move(key), std::move(entry));
    }
    // Must come before the next line, since `file` is null once it has been moved into the
    // WadFile.
    mountedFiles[path] = file.get();
    openedWads.addChild(new WadFile(std::move(file)));
}

// Collects the names recorded for one archive, reads each file back from disk, builds the archive
// in memory and writes it in one go. The names are then forgotten.
void FileManager::saveSubWad(bool compress, const UString& wadName)
{
    std::vector<UString> names;
    for (const UString& name : recordedOrder) {
        auto it = entries.find(name);
        if (it != entries.end() && it->second.wadFileName == wadName) names.push_back(name);
    }
    // The compressed form of "levels.hq2x" goes to "z.dat/levels.hq2x.z", next to nothing of the
    // plain one.
    UString path = compress ? resolvePath(formatString(u"z.dat/%s.z", wadName.c_str())) : resolvePath(wadName);

    bool bWasForced = bForceDisk;
    // MemoryFile reads through this manager, so the switch makes it take the files from disk and
    // keeps them from being recorded again.
    bForceDisk = true;
    WadWriter writer;
    for (const UString& name : names) {
        MemoryFile file(*this, 0, name);
        const uint8_t* bytes = file.data.data;
        writer.add(name, std::vector<uint8_t>(bytes, bytes + file.data.size));
    }
    bForceDisk = bWasForced;

    std::vector<uint8_t> archive;
    if (!writer.build(compress, archive)) ZEQ_ERROR(u"%s", writer.error.c_str());
    zeqLog(u"Writing: WAD %s (%d entries).", wadName.c_str(), static_cast<int>(names.size()));
    for (const WadEntry& entry : writer.written)
        zeqLog(u"Writing: %s (%d/%d bytes).", entry.filename.c_str(), entry.size, entry.storedSize);
    std::string error;
    if (!platform::writeFileAtomically(wideToUtf8(path), archive.data(), archive.size(), &error))
        ZEQ_ERROR(u"Could not write WAD %s: %s", path.c_str(), utf8ToWide(error).c_str());

    // `wadName` may refer to a string inside one of these entries, as it does when
    // saveRecordedWads calls, so it must not be read after this loop.
    for (const UString& name : names)
        entries.erase(name);
    recordedOrder.erase(std::remove_if(recordedOrder.begin(), recordedOrder.end(),
                                       [this](const UString& n) { return entries.count(n) == 0; }),
                        recordedOrder.end());
}

// Writes one archive per round, the one the front name belongs to. With a and c recorded for one
// archive and b for another, in the order a, b, c, the first round writes a and c and the second
// writes b. Each round removes at least the front name, which is what ends the loop.
void FileManager::saveRecordedWads()
{
    while (!recordedOrder.empty()) {
        auto it = entries.find(recordedOrder.front());
        if (it == entries.end()) {
            recordedOrder.erase(recordedOrder.begin());
            continue;
        }
        saveSubWad(false, it->second.wadFileName);
    }
}

uint32_t FileManager::makeBlobKey(const UString& fileName, const UString& version)
{
    // FNV-1a over the 16-bit units of the name followed by the version.
    uint32_t h = 2166136261u;
    for (const UString* text : {&fileName, &version}) {
        for (UChar c : *text) {
            // The low byte goes in before the high one whatever the machine's byte order, and the
            // product wraps at 32 bits. Changing either step would give existing blobs a different
            // key.
            h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
            h = (h ^ static_cast<uint8_t>(c >> 8)) * 16777619u;
        }
    }
    return h;
}

bool FileManager::saveBlob(const UString& folder, const UString& fileName, const UString& version, const void* data,
                           int32_t size)
{
    // Having nothing to save counts as success, and no file is written.
    if (size <= 0) return true;
    SaveBlob blob;
    if (!blob.build(data, size, makeBlobKey(fileName, version))) {
        zeqLog(u"Could not save %s: compression failed.", fileName.c_str());
        return false;
    }
    return blob.writeFile(folder + u"/" + fileName);
}

// Fills `destination`, which must hold `size` bytes, only after every check has passed; on false
// it is left untouched.
bool FileManager::loadBlob(const UString& folder, const UString& fileName, const UString& version, void* destination,
                           int32_t size)
{
    if (size <= 0) return true;
    UString path = folder + u"/" + fileName;
    SaveBlob blob;
    if (!blob.readFile(path, makeBlobKey(fileName, version), size)) {
        // A file that simply is not there yet is no event worth logging; one that exists or was
        // refused is.
        if (blob.bRefused || fileExistsOnDisk(path)) zeqLog(u"Ignoring %s: %s", path.c_str(), blob.error.c_str());
        return false;
    }
    // Only an exact match in length is accepted, so the copy below fills the destination
    // completely and never runs past it.
    if (blob.bytes.size() != static_cast<size_t>(size)) return false;
    std::memcpy(destination, blob.bytes.data(), blob.bytes.size());
    return true;
}
