// The program's log file.
#include "engine/core/system/Logger.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/text/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/CrashHandler.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Bytes kept free in every file for the line that ends it, and those its first lines may take
// before a part may end (so that a tiny limit cannot make every entry a part of its own).
constexpr int64_t END_LINE_ROOM = 512;
constexpr int64_t FIRST_LINE_ROOM = 512;

double monotonicSeconds()
{
    return static_cast<double>(platform::monotonicNanoseconds()) / 1e9;
}
} // namespace

UString logFilePath()
{
    return getUserDataFolder() + getGameName() + u".log";
}

UString crashLogPathFor(const UString& logPath)
{
    size_t slash = logPath.find_last_of(u'/');
    UString folder = slash == UString::npos ? UString() : logPath.substr(0, slash + 1);
    return folder + u"crash." + getGameName() + u".log";
}

UString oldLogPathFor(const UString& logPath)
{
    static const UString ending = u".log";
    const bool bLog =
        logPath.size() > ending.size() && logPath.compare(logPath.size() - ending.size(), ending.size(), ending) == 0;
    return bLog ? logPath.substr(0, logPath.size() - ending.size()) + u".old" + ending : logPath + u".old";
}

Logger::Logger() : Logger(logFilePath()) {}

Logger::Logger(const UString& path, Clock clock) : fileName(path), clock(clock ? std::move(clock) : monotonicSeconds)
{
    crashFileName = crashLogPathFor(fileName);
    oldFileName = oldLogPathFor(fileName);
    open();
}

Logger::~Logger()
{
    if (pFile) platform::clearCrashLogFiles(wideToUtf8(fileName));
}

ZEQ_REGISTER_CLASS_NO_FACTORY(Logger, Logger);

void Logger::open()
{
    lastEntryTime = 0.0;
    UString computer = getComputerName();
    UString user = getUserName();
    pFile = std::make_unique<DiskFile>(fileName, DiskFile::WRITE);
    if (!pFile->bOpen) {
        // A folder that cannot be written is reported once with the data folder; something planted
        // in the log's place is worth a line of its own, and stderr is the only place left for it.
        if (pFile->bRefused) {
            std::string text = wideToUtf8(getGameName() + u": not writing a log: " + pFile->refusal);
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
        }
        pFile.reset();
        return;
    }
    pFile->write("\xEF\xBB\xBF", 3);
    pFile->flush();
    fileBytes = 3;
    // From here a crash of the process copies this log to the crash log.
    platform::setCrashLogFiles(wideToUtf8(fileName), wideToUtf8(crashFileName));

    UString version = getVersionString();
    UString program = getProgramPath();
    UString directory = getCurrentDirectory();
    UString date = formatTimeStamp(currentUtcTime());
    log(u"Application: %s", version.c_str());
    log(u"Executing %s->%s->%s", computer.c_str(), user.c_str(), program.c_str());
    log(u"Current directory: %s", directory.c_str());
    for (const UString& parameter : commandLineParameters)
        log(u"Command-line parameter: [%s]", parameter.c_str());
    log(u"Log file: %s", fileName.c_str());
    log(u"Log date: %s UTC", date.c_str());
}

void Logger::log(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    logV(format, args);
    va_end(args);
}

void Logger::logV(const UChar* format, va_list args)
{
    if (!pFile) return;
    UString text = formatStringV(format, args);
    writeEntry(text, clock());
}

void Logger::writeEntry(const UString& text, double now)
{
    double gapMs = (now - lastEntryTime) * 1000.0;
    unsigned long gap = gapMs > 0 ? static_cast<unsigned long>(gapMs) : 0;
    std::string line =
        wideToUtf8(lastEntryTime > 0 && gap != 0 ? formatString(u"+%lu\t%s", gap, text.c_str()) : u"\t" + text);
    line += "\r\n";
    // Room is kept for the line that ends a part; an entry too large for any file is cut.
    const int64_t room = std::max<int64_t>(maxFileBytes - END_LINE_ROOM, 256);
    if (static_cast<int64_t>(line.size()) > room) {
        size_t cut = static_cast<size_t>(room - 2);
        // Whole characters only.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
        line += "\r\n";
    }
    if (fileBytes - bytesPastLimit + static_cast<int64_t>(line.size()) > room && fileBytes > FIRST_LINE_ROOM) {
        startNextPart(now);
        if (!pFile) return;
    }
    pFile->write(line.data(), static_cast<int32_t>(line.size()));
    pFile->flush();
    fileBytes += static_cast<int64_t>(line.size());
    lastEntryTime = now;
}

void Logger::startNextPart(double now)
{
    const UString name = fileName.substr(fileName.find_last_of(u'/') + 1);
    const UString oldName = oldFileName.substr(oldFileName.find_last_of(u'/') + 1);
    // The full file is renamed while it is open, so nothing is copied and its descriptor now writes
    // into the old part. When the rename fails the part stays where it is and the log goes on in
    // it, past the limit; the next try comes when it has grown by another limit.
    std::string error;
    if (!platform::renameFileOver(wideToUtf8(fileName), wideToUtf8(oldFileName), &error)) {
        const std::string line =
            wideToUtf8(formatString(u"\tThe log reached its limit of %lld bytes, but this part could not be kept as "
                                    u"%s (%s): it goes on in this file.",
                                    static_cast<long long>(maxFileBytes), oldName.c_str(), utf8ToWide(error).c_str())) +
            "\r\n";
        pFile->write(line.data(), static_cast<int32_t>(line.size()));
        pFile->flush();
        fileBytes += static_cast<int64_t>(line.size());
        bytesPastLimit = fileBytes;
        return;
    }
    pFile->writeLine(formatString(u"\tThe log reached its limit of %lld bytes: it goes on in a new %s, and this part "
                                  u"is kept as %s.",
                                  static_cast<long long>(maxFileBytes), name.c_str(), oldName.c_str()));
    pFile->close();
    pFile = std::make_unique<DiskFile>(fileName, DiskFile::WRITE);
    if (!pFile->bOpen) {
        pFile.reset();
        platform::clearCrashLogFiles(wideToUtf8(fileName));
        return;
    }
    ++parts;
    bytesPastLimit = 0;
    const UString before = formatString(u"the part before it is in %s%s", oldName.c_str(),
                                        parts > 1 ? u"; older parts were dropped" : u"");
    std::string first =
        "\xEF\xBB\xBF" +
        wideToUtf8(formatString(u"\tLog continued, part %d of this run: %s.", parts + 1, before.c_str())) + "\r\n";
    pFile->write(first.data(), static_cast<int32_t>(first.size()));
    pFile->flush();
    fileBytes = static_cast<int64_t>(first.size());
    lastEntryTime = now;
}

void Logger::makeCrashCopy()
{
    if (!pFile) return;
    pFile->flush();
    pFile.reset();
    platform::clearCrashLogFiles(wideToUtf8(fileName));
    copyFile(fileName, crashFileName);
}
