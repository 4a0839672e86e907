// POSIX implementation of the data folder's safe opens. Every open is non-blocking until the
// descriptor has been checked to be a regular file, so a FIFO or a device never stalls a start.
#include "platform/PrivateFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

OpenedFile failure(const std::string& path, const char* what, int error, bool bRefused)
{
    OpenedFile result;
    result.bRefused = bRefused;
    result.errorNumber = error;
    result.error = "'" + path + "' " + what;
    if (error != 0) result.error += std::string(": ") + std::strerror(error);
    return result;
}

OpenedFile refuse(const std::string& path, int fd, const char* what)
{
    if (fd >= 0) ::close(fd);
    return failure(path, what, 0, true);
}

const char* kindOf(mode_t mode)
{
    if (S_ISLNK(mode)) return "is a symbolic link";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// O_NOFOLLOW reports a final link as ELOOP (or EMLINK on some systems); a FIFO opened for writing
// with nobody reading it reports ENXIO. Both mean something else stands where the file should be.
bool openErrorMeansRefusal(int error)
{
    return error == ELOOP || error == EMLINK || error == ENXIO;
}

bool clearNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// "<name>.XXXXXX" with a name that the folder's owner writes: the temporary that an atomic write
// of that file leaves when it is interrupted.
bool isLeftoverTemporary(std::string_view file, const WrittenNameTest& isWrittenName)
{
    const size_t dot = file.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || file.size() - dot - 1 != 6) return false;
    for (char c : file.substr(dot + 1)) {
        bool bAlnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!bAlnum) return false;
    }
    return isWrittenName(file.substr(0, dot));
}

} // namespace

std::string folderOfPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void closeOpenedFile(int fd)
{
    if (fd >= 0) ::close(fd);
}

bool isTrustedFolder(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return true; // nothing there to be trusted or not: opens fail on their own
    if (st.st_uid == ::geteuid()) return true;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

OpenedFile openRegularFileForReading(const std::string& path, bool bPrivate)
{
    if (bPrivate && !isTrustedFolder(folderOfPath(path)))
        return failure(path, "lies in a folder that other users may write into", 0, true);
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (bPrivate) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        int error = errno;
        if (openErrorMeansRefusal(error)) return failure(path, "is a symbolic link", 0, true);
        return failure(path, "cannot be opened", error, false);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        return failure(path, "cannot be examined", error, false);
    }
    if (!S_ISREG(st.st_mode)) return refuse(path, fd, kindOf(st.st_mode));
    if (bPrivate && st.st_uid != ::geteuid()) return refuse(path, fd, "belongs to another user");
    if (!clearNonBlocking(fd)) {
        int error = errno;
        ::close(fd);
        return failure(path, "cannot be read", error, false);
    }
    OpenedFile result;
    result.fd = fd;
    return result;
}

OpenedFile createPrivateFile(const std::string& path)
{
    if (!isTrustedFolder(folderOfPath(path)))
        return failure(path, "lies in a folder that other users may write into", 0, true);
    // Look before opening, so that O_TRUNC never reaches a device or someone else's file; the
    // checks on the descriptor below close the gap between the look and the open.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return failure(path, kindOf(st.st_mode), 0, true);
        if (st.st_uid != ::geteuid()) return failure(path, "belongs to another user", 0, true);
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        int error = errno;
        if (openErrorMeansRefusal(error)) return failure(path, "is a symbolic link or a FIFO", 0, true);
        return failure(path, "cannot be created", error, false);
    }
    if (::fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        return failure(path, "cannot be examined", error, false);
    }
    if (!S_ISREG(st.st_mode)) return refuse(path, fd, kindOf(st.st_mode));
    if (st.st_uid != ::geteuid()) return refuse(path, fd, "belongs to another user");
    // An old file keeps its mode through O_TRUNC; what we write about the user stays the user's.
    if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    if (!clearNonBlocking(fd)) {
        int error = errno;
        ::close(fd);
        return failure(path, "cannot be written", error, false);
    }
    OpenedFile result;
    result.fd = fd;
    return result;
}

FileContents readPrivateFile(const std::string& path, int64_t maxBytes)
{
    FileContents contents;
    OpenedFile opened = openRegularFileForReading(path, true);
    if (!opened.ok()) {
        contents.state = opened.bRefused                                                 ? ReadState::REFUSED
                         : opened.errorNumber == ENOENT || opened.errorNumber == ENOTDIR ? ReadState::MISSING
                                                                                         : ReadState::UNREADABLE;
        contents.error = opened.error;
        return contents;
    }
    struct stat st;
    if (::fstat(opened.fd, &st) != 0) {
        contents.state = ReadState::UNREADABLE;
        contents.error = "'" + path + "' cannot be examined: " + std::strerror(errno);
        ::close(opened.fd);
        return contents;
    }
    contents.size = static_cast<int64_t>(st.st_size);
    if (contents.size > maxBytes) {
        contents.state = ReadState::TOO_LARGE;
        contents.error = "'" + path + "' holds " + std::to_string(contents.size) + " bytes, more than " +
                         std::to_string(maxBytes) + " such a file can hold";
        ::close(opened.fd);
        return contents;
    }
    contents.bytes.resize(static_cast<size_t>(contents.size));
    size_t done = 0;
    while (done < contents.bytes.size()) {
        ssize_t n = ::read(opened.fd, contents.bytes.data() + done, contents.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // A file that changed length while being read, or failed part-way, is not what was asked for.
    char extra;
    bool bLonger = done == contents.bytes.size() && ::read(opened.fd, &extra, 1) > 0;
    ::close(opened.fd);
    if (done != contents.bytes.size() || bLonger) {
        contents.state = ReadState::UNREADABLE;
        contents.error = "'" + path + "' cannot be read to its end";
        contents.bytes.clear();
        return contents;
    }
    contents.state = ReadState::READ;
    return contents;
}

namespace
{

// A kept copy's name after "<name>.damaged-": the stamp, then "-2", "-3"... for later copies of
// the same second.
struct CopyName {
    std::string stamp;
    long number = 1;
    std::string file;
};

CopyName parseCopyName(const std::string& file, size_t prefixLength)
{
    CopyName copy;
    copy.file = file;
    size_t dash = file.find('-', prefixLength);
    copy.stamp = file.substr(prefixLength, dash == std::string::npos ? std::string::npos : dash - prefixLength);
    if (dash != std::string::npos) copy.number = std::max(1L, std::atol(file.c_str() + dash + 1));
    return copy;
}

// The kept copies of the file `name` in the folder, oldest first (the stamps sort by time).
std::vector<CopyName> damagedCopies(const std::string& folder, const std::string& name)
{
    const std::string prefix = name + ".damaged-";
    std::vector<CopyName> copies;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return copies;
    while (dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            copies.push_back(parseCopyName(entry->d_name, prefix.size()));
    ::closedir(dir);
    std::sort(copies.begin(), copies.end(), [](const CopyName& a, const CopyName& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    return copies;
}

} // namespace

std::string keepDamagedFile(const std::string& path, const std::string& stamp, int keep, std::string* error)
{
    auto fail = [&](const std::string& what, int number) {
        if (error) *error = "'" + path + "' " + what + (number ? std::string(": ") + std::strerror(number) : "");
        return std::string();
    };
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return fail("cannot be examined", errno);
    if (!S_ISREG(st.st_mode)) return fail(kindOf(st.st_mode), 0);
    const std::string folder = folderOfPath(path);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // After every copy of the same second, so that the newest copy always sorts last.
    long number = 1;
    for (const CopyName& copy : damagedCopies(folder, name))
        if (copy.stamp == stamp) number = std::max(number, copy.number + 1);
    // A hard link under the new name fails when that name exists, so no earlier copy is replaced;
    // the damaged name then goes. Both stay on the same file system, so nothing is copied.
    for (int attempt = 0; attempt < 100; ++attempt, ++number) {
        std::string kept = path + ".damaged-" + stamp;
        if (number > 1) kept += "-" + std::to_string(number);
        if (::link(path.c_str(), kept.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return fail("cannot be kept aside", errno);
        }
        if (::unlink(path.c_str()) != 0) {
            int unlinkError = errno;
            ::unlink(kept.c_str());
            return fail("cannot be moved aside", unlinkError);
        }
        ::chmod(kept.c_str(), 0600);
        std::vector<CopyName> copies = damagedCopies(folder, name);
        const uid_t me = ::geteuid();
        for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 1)) < copies.size(); ++i) {
            const std::string old = folder + "/" + copies[i].file;
            // Only copies we made: regular files of ours.
            if (::lstat(old.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me) ::unlink(old.c_str());
        }
        return kept;
    }
    return fail("has too many kept copies of this second", 0);
}

FolderState securePrivateFolder(const std::string& path)
{
    if (path.empty()) return FolderState::UNAVAILABLE;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        int error = errno;
        return error == EACCES || error == EROFS || error == EPERM ? FolderState::READ_ONLY : FolderState::UNAVAILABLE;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FolderState::UNAVAILABLE;
    FolderState state = FolderState::PRIVATE;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        if (st.st_uid != ::geteuid()) return FolderState::FOREIGN;
        if (::chmod(path.c_str(), 0700) == 0) state = FolderState::TIGHTENED;
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) return FolderState::READ_ONLY;
    return state;
}

int tidyPrivateFolder(const std::string& folder, const WrittenNameTest& isWrittenName)
{
    if (!isTrustedFolder(folder)) return 0;
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    uid_t me = ::geteuid();
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat st;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        if (isLeftoverTemporary(name, isWrittenName)) {
            if (::unlinkat(dirFd, name, 0) == 0) ++removed;
        } else if ((st.st_mode & 077) != 0) {
            ::fchmodat(dirFd, name, st.st_mode & 0700, 0);
        }
    }
    ::closedir(dir);
    return removed;
}

} // namespace platform
