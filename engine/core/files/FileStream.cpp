// Disk and in-memory file streams.
#include "engine/core/files/FileStream.h"

#include "platform/FileSystem.h"
#include "platform/PrivateFile.h"

#include <algorithm>
#include <cstring>

// Reads and writes disk files through C stdio and serves bytes already in memory through the same
// stream calls. A disk file takes a descriptor from the platform layer, wraps it in a FILE and,
// for reading, measures its length before it counts as open. A failed write is remembered until
// the file is closed, so later writes, flushes and the close report it too. The memory stream
// copies out of its own buffer and advances its own position.
DiskFile::DiskFile(const UString& path, int mode)
{
    std::string name = wideToUtf8(path);
    platform::OpenedFile opened;
    if (mode & READ)
        opened = platform::openRegularFileForReading(name, (mode & PRIVATE) != 0);
    else if (mode & WRITE)
        opened = platform::createPrivateFile(name);
    if (opened.bRefused) {
        bRefused = true;
        refusal = utf8ToWide(opened.error);
    }
    if (opened.ok()) {
        file = ::fdopen(opened.fd, (mode & READ) ? "rb" : "wb");
        // The descriptor passes to the FILE only when fdopen succeeds; on failure it would leak
        // unless closed here.
        if (!file) platform::closeOpenedFile(opened.fd);
    }
    if (mode & READ) {
        if (file) {
            // A folder opens for reading on Linux but cannot be read; a file of 2 GiB or more
            // does not fit the 32-bit size. Both count as not opened.
            long end = -1;
            if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
            // The second seek returns to the start, as measuring left the position at the end and
            // the first read would find nothing.
            if (end < 0 || end > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) {
                std::fclose(file);
                file = nullptr;
            } else {
                size = static_cast<int32_t>(end);
            }
        }
    }
    bOpen = file != nullptr;
}

DiskFile::~DiskFile()
{
    close();
}

int32_t DiskFile::read(void* buffer, int32_t n)
{
    if (!file) return -1;
    if (n <= 0) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(n), file));
}

int32_t DiskFile::readAt(void* buffer, int32_t n, int32_t position)
{
    if (!file) return -1;
    if (n <= 0) return 0;
    return static_cast<int32_t>(platform::readFileAt(file, buffer, static_cast<size_t>(n), position));
}

void DiskFile::seek(int32_t position)
{
    if (file) std::fseek(file, position, SEEK_SET);
}

bool DiskFile::write(const void* bytes, int32_t n)
{
    if (!file) return false;
    if (n <= 0) return true;
    if (std::fwrite(bytes, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) bWriteFailed = true;
    return !bWriteFailed;
}

bool DiskFile::writeLine(const UString& text)
{
    std::string bytes = wideToUtf8(text);
    bytes += "\r\n";
    return write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool DiskFile::flush()
{
    if (!file) return false;
    if (std::fflush(file) != 0) bWriteFailed = true;
    return !bWriteFailed;
}

bool DiskFile::close()
{
    if (!file) return false;
    bool ok = std::fflush(file) == 0 && !bWriteFailed;
    // fclose stands left of && so that the file is closed even when the flush failed. The
    // destructor drops this result, so a writer that must know calls close itself.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    bOpen = false;
    return ok;
}

WadMemoryStream::WadMemoryStream(std::unique_ptr<uint8_t[]> bytes, int32_t length)
    : size(std::max(length, 0)), data(std::move(bytes))
{
}

WadMemoryStream::WadMemoryStream(int32_t length)
    : size(std::max(length, 0)), data(std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(length, 0))))
{
}

int32_t WadMemoryStream::read(void* buffer, int32_t n)
{
    if (n <= 0 || position < 0 || position >= size || !data) return 0;
    // With size 10 and position 8, a request for 5 bytes copies 2 and the next read returns 0.
    int32_t count = std::min(n, size - position);
    std::memcpy(buffer, data.get() + position, static_cast<size_t>(count));
    position += count;
    return count;
}

void WadMemoryStream::seek(int32_t position)
{
    // Taken unchecked: a position outside the data makes read return 0.
    this->position = position;
}
