// POSIX implementation of folder creation and atomic file replacement.
#include "platform/FileSystem.h"

#include "platform/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// Creates private folders, replaces whole files in one step and reads at fixed offsets through
// POSIX calls. copyFileAtomically loads its source into memory and hands the bytes to
// writeFileAtomically, which checks the folder and the target name, fills a temporary file and
// renames it into place. renameFileOver makes the same two checks before its own rename. Failures
// come back as false with an optional message, or as -1 from readFileAt. This pointer is the one
// piece of state kept between calls; while it is null no hook runs.
WriteFaultHook writeFaultHook = nullptr;

std::string describe(const char* what, const std::string& path, int error)
{
    return std::string(what) + " '" + path + "': " + std::strerror(error);
}

// write may take fewer bytes than asked, so the loop moves on by what was taken. A size of 0
// succeeds without touching `fd`; on false, errno still holds the reason.
bool writeAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    // "saves/a.dat" gives "saves", "a.dat" gives "." and "/a.dat" gives "/", so the result is
    // never empty for such names.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

bool createPrivateFolder(const std::string& path)
{
    if (path.empty()) return false;
    // EEXIST is also reported when a plain file has the name, so the stat below decides. Only the
    // last path component is created; its parent must exist.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    // stat follows links, so a link to a regular file counts here, while the lstat checks of the
    // writing functions refuse one.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void setWriteFaultHook(WriteFaultHook hook)
{
    writeFaultHook = hook;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error)
{
    // The rename would replace a link or a FIFO by a file without harm, but whatever put it there
    // did not mean the game to own that name: leave it alone and say so.
    if (!isTrustedFolder(folderOf(path))) {
        if (error) *error = "'" + path + "' lies in a folder that other users may write into";
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error) *error = "'" + path + "' is not a regular file (a link, FIFO, device or folder)";
        return false;
    }
    std::string temp = path + ".XXXXXX";
    // mkostemp overwrites the six X characters in place, so it needs a writable, zero-terminated
    // copy. Staying beside the target keeps the later rename within one folder.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = describe("cannot create a temporary file beside", path, errno);
        return false;
    }
    const char* failed = nullptr;
    int savedErrno = 0;
    // Split only to give the hook its place: 5 bytes go out as 2 and then 3, and 0 bytes produce
    // an empty file.
    size_t half = size / 2;
    bool bWritten = writeAll(fd, data, half);
    if (bWritten && writeFaultHook) writeFaultHook(path);
    if (!bWritten || !writeAll(fd, static_cast<const char*>(data) + half, size - half))
        failed = "cannot write";
    else if (::fsync(fd) != 0)
        failed = "cannot flush";
    // Saved before close and unlink, which may overwrite errno; the first failure is the one
    // reported.
    if (failed) savedErrno = errno;
    if (::close(fd) != 0 && !failed) {
        failed = "cannot close";
        savedErrno = errno;
    }
    if (!failed && ::rename(name.data(), path.c_str()) != 0) {
        failed = "cannot replace";
        savedErrno = errno;
    }
    if (failed) {
        ::unlink(name.data());
        if (error) *error = describe(failed, path, savedErrno);
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error)
{
    OpenedFile source = openRegularFileForReading(from, false);
    if (!source.ok()) {
        if (error) *error = source.error;
        return false;
    }
    int fd = source.fd;
    // The whole source is held in memory, and `to` is not touched until the last byte has been
    // read.
    std::vector<char> bytes;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            if (error) *error = describe("cannot read", from, e);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return writeFileAtomically(to, bytes.data(), bytes.size(), error);
}

bool renameFileOver(const std::string& from, const std::string& to, std::string* error)
{
    if (!isTrustedFolder(folderOf(to))) {
        if (error) *error = "'" + to + "' lies in a folder that other users may write into";
        return false;
    }
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (error) *error = "'" + to + "' is not a regular file (a link, FIFO, device or folder)";
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (error) *error = describe("cannot rename", from, errno);
        return false;
    }
    return true;
}

int64_t readFileAt(std::FILE* file, void* buffer, size_t n, int64_t offset)
{
    if (!file || offset < 0) return -1;
    int fd = fileno(file);
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        // pread bypasses the stream's buffer and position. Asking for 10 bytes at offset 100 of a
        // 104-byte file reads 4, then 0, and returns 4.
        ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(offset + int64_t(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    return int64_t(done);
}

} // namespace platform
