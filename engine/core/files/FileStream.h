// The one stream interface through which the engine reads files: `DiskFile` for a file on
// disk and `WadMemoryStream` for an archive entry inflated into memory. Streams never report
// failures themselves: an unopened file reads -1 and ignores seeks and writes.
#pragma once

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/text/UString.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class FileStream
{
public:
    virtual ~FileStream() = default;
    // Bytes read, 0 at the end; -1 when there is nothing to read from.
    virtual int32_t read(void* buffer, int32_t n) = 0;
    // Absolute byte position from the start.
    virtual void seek(int32_t position) = 0;
    // The whole contents when the caller may take them from memory; else null.
    virtual uint8_t* getMemory() { return nullptr; }
    // Up to n bytes at an absolute position; streams that can leave their own position alone do.
    virtual int32_t readAt(void* buffer, int32_t n, int32_t position)
    {
        seek(position);
        return read(buffer, n);
    }
};

class DiskFile : public FileStream
{
public:
    // PRIVATE (with READ) is for the data folder's own files: a link, or a file or folder of
    // another user, is refused too. WRITE is always private: no link is followed, nothing but a
    // regular file of ours is truncated, and what is created is 0600.
    enum Mode { READ = 1, WRITE = 2, PRIVATE = 4 };

    // READ opens for reading and measures the size; else WRITE creates or truncates. Only a
    // regular file opens: a FIFO or device is refused at once instead of blocking.
    DiskFile(const UString& path, int mode);
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    int32_t read(void* buffer, int32_t n) override;
    void seek(int32_t position) override;
    // Leaves the file's position alone: readers may share one open file.
    int32_t readAt(void* buffer, int32_t n, int32_t position) override;
    // Appends bytes; returns false when the file is not open or the write failed.
    bool write(const void* bytes, int32_t n);
    // The text as UTF-8 followed by CR LF.
    bool writeLine(const UString& text);
    bool flush();
    // Flushes and closes; false when anything written was not stored.
    bool close();

    int32_t size = 0; // measured when opened for reading
    bool bOpen = false;
    // Set when something other than a regular file of ours stood at the path; `refusal` says what.
    bool bRefused = false;
    UString refusal;

private:
    std::FILE* file = nullptr;
    bool bWriteFailed = false;
};

class WadMemoryStream : public FileStream
{
public:
    // Takes the bytes.
    WadMemoryStream(std::unique_ptr<uint8_t[]> bytes, int32_t length);
    // A zero-filled stream of `length` bytes, for a caller that fills `data` itself.
    explicit WadMemoryStream(int32_t length);

    int32_t read(void* buffer, int32_t n) override;
    void seek(int32_t position) override;

    int32_t size = 0;
    std::unique_ptr<uint8_t[]> data;
    int32_t position = 0;
};
